// The single-file tag commands of the main window: "save tag v1", "save tag v2",
// "saveOGGtag" (also by Ctrl+S) and "copy v1 to v2", and the genre choice of the ID3v1
// column. Each command copies the fields into the format object that the last load
// used and saves it into CurrentFile; a save that the format class refuses is told in
// a box with the file's name and the reason, a save that succeeds in the status line,
// and what its column shows becomes what the question about unsaved edits compares
// with.

#include <string_view>

#include "editor/edited_file.h"
#include "editor/reason_text.h"
#include "editor/report.h"
#include "editor/track_rule.h"
#include "ui/sonivert.h"

namespace sonivert {

void TSonivert::Button2Click() { SaveTagV1(); }

void TSonivert::Button3Click() { SaveTagV2(); }

void TSonivert::Button9Click() { SaveOggTag(); }

bool TSonivert::SaveTagV1() {
  if (CurrentFile.empty()) return false;
  // The genre goes by the name shown: entry k of cgenre1 is the name of genre k, and
  // a chosen entry shows its name.
  const editor::FieldTexts texts = Id3v1TextsOnScreen();
  if (!SaveTag(formats_->Id3v1(), texts)) return false;
  RecordShownTexts(Column::Id3v1);
  // The tag holds a character that its code page lacks as '?': the user is told which.
  const std::vector<editor::Misfit> misfits = editor::Id3v1Misfits(texts);
  if (!misfits.empty()) dialogs_.Information(QString::fromStdString(editor::Id3v1MisfitText(misfits)));
  return true;
}

bool TSonivert::SaveTagV2() {
  if (CurrentFile.empty()) return false;
  if (!SaveTag(formats_->Id3v2(), FieldTextsOnScreen())) return false;
  RecordShownTexts(Column::Left);
  return true;
}

bool TSonivert::SaveOggTag() {
  // The comments of the format of the Ogg mode's file; outside that mode those of Ogg
  // Vorbis files, as the button's name says.
  editor::EditedTag& comments = formats_->Comments(mode_);
  editor::FieldTexts fields = FieldTextsOnScreen();
  fields[Field::Track].reset();
  comments.SetFields(fields);
  // Unlike the other commands, this one takes the track through the integer conversion,
  // not the track rule: an empty text raises the conversion error, and "-1" gives 65535.
  editor::FieldTexts track;
  track[Field::Track] = editor::OggSaveTrackText(track2->TagText().Utf8());
  // Also with no file loaded: the writer's open then fails with the file-open error.
  if (!SaveTag(comments, track)) return false;
  RecordShownTexts(Column::Left);
  return true;
}

bool TSonivert::SaveTag(editor::EditedTag& tag, const editor::FieldTexts& fields) {
  tag.SetFields(fields);
  const editor::WriteOutcome outcome = tag.Save(CurrentFile);
  if (outcome.result != editor::WriteResult::Written) {
    ReportRefusedSave(CurrentFile, outcome.failure, outcome.kind);
    return false;
  }
  ShowSaved(tag.Kind(), outcome.kind);
  return true;
}

void TSonivert::SaveShownTags() {
  // The MP3 mode, and the start before any load, show "save tag v2"; the Ogg mode
  // shows "saveOGGtag" in its place.
  if (editor::HasVorbisComments(mode_))
    Button9Click();
  else
    Button3Click();
}

void TSonivert::ReportRefusedSave(const std::string& fileName, const platform::Failure& failure,
                                  editor::FileKind kind) {
  dialogs_.Information(QString::fromStdString(
      editor::RefusedSaveText(ui::FileNameAsShown(fileName), editor::ReasonText(failure, kind))));
}

void TSonivert::Button4Click() {
  // What the ID3v1 fields show, the track aside.
  for (const Id3v1Row& v1 : id3v1Rows_) {
    if (v1.field == Field::Track) continue;
    for (const FieldRow& v2 : fieldRows_)
      if (v2.field == v1.field) v2.control->SetScreenText(v1.control->ScreenText());
  }
}

void TSonivert::cgenre1Change() {
  editor::FieldTexts genre;
  genre[Field::Genre] = cgenre1->TagText();
  formats_->Id3v1().SetFields(genre);
}

}  // namespace sonivert
