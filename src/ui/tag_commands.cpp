// The single-file tag commands of the main window: "save tag v1", "save tag v2",
// "saveOGGtag" (also by Ctrl+S) and "copy v1 to v2", and the genre choice of the ID3v1
// column. Each command copies the fields into the format object that the last load
// used and saves it into CurrentFile; a save that the format class refuses is told in
// a box with the file's name and the reason, a save that succeeds says nothing.

#include <string_view>

#include "editor/reason_text.h"
#include "editor/report.h"
#include "editor/track_rule.h"
#include "editor/write_fields.h"
#include "mpeg/mpeg_audio.h"
#include "ogg/ogg_vorbis.h"
#include "platform/text.h"
#include "tags/genres.h"
#include "ui/sonivert.h"

namespace sonivert {

uint8_t TSonivert::ChosenGenreID() const {
  const int chosen = cgenre1->ItemIndex();
  if (chosen >= 0) return static_cast<uint8_t>(chosen);
  // No entry chosen, as after every load: the genre named by the text shown, so that
  // saving keeps the genre the file has.
  const std::string text = cgenre1->TagText();
  for (int number = 0; number < GenreCount; ++number)
    if (text == GenreNames[number]) return static_cast<uint8_t>(number);
  return TID3v1::kNoGenre;
}

void TSonivert::Button2Click() {
  if (CurrentFile.empty()) return;
  TID3v1& v1 = MPEGAnalyser->ID3v1();
  v1.SetTitle(etitle1->TagText());
  v1.SetArtist(eartist1->TagText());
  v1.SetAlbum(ealbum1->TagText());
  v1.SetYear(eyear1->TagText());
  v1.SetComment(ecomment1->TagText());
  v1.SetGenreID(ChosenGenreID());
  if (const auto track = editor::TrackRuleValue(track1->TagText()))
    v1.SetTrack(static_cast<uint8_t>(*track));
  if (!v1.Save(CurrentFile))
    ReportRefusedSave(CurrentFile, v1.LastFailure(), editor::FileKind::Mp3);
}

void TSonivert::Button3Click() {
  if (CurrentFile.empty()) return;
  const editor::WriteOutcome outcome =
      editor::SaveFields(CurrentFile, FieldTextsOnScreen(), MPEGAnalyser->ID3v2());
  if (outcome.result == editor::WriteResult::NotWritten)
    ReportRefusedSave(CurrentFile, outcome.failure, outcome.kind);
}

void TSonivert::Button9Click() {
  TOggVorbis& ogg = *OggReader;
  editor::FieldTexts fields = FieldTextsOnScreen();
  fields[editor::Field::Track].reset();
  editor::SetFields(fields, ogg);
  // Unlike the other commands, this one takes the track through the integer conversion,
  // not the track rule: an empty text raises the conversion error, and "-1" gives 65535.
  ogg.Track = static_cast<uint16_t>(platform::StrToInt(track2->TagText()));
  // Also with no file loaded: the writer's open then fails with the file-open error.
  if (!ogg.Save(CurrentFile))
    ReportRefusedSave(CurrentFile, ogg.LastFailure(), editor::FileKind::Ogg);
}

void TSonivert::SaveShownTags() {
  // The MP3 mode, and the start before any load, show "save tag v2"; the Ogg mode
  // shows "saveOGGtag" in its place.
  if (Button3->isVisibleTo(this))
    Button3Click();
  else
    Button9Click();
}

void TSonivert::ReportRefusedSave(const std::string& fileName, const platform::Failure& failure,
                                  editor::FileKind kind) {
  dialogs_.Information(QString::fromStdString(
      editor::RefusedSaveText(ui::FileNameAsShown(fileName), editor::ReasonText(failure, kind))));
}

void TSonivert::Button4Click() {
  etitle->setText(etitle1->text());
  eartist->setText(eartist1->text());
  ealbum->setText(ealbum1->text());
  eyear->setText(eyear1->text());
  ecomment->setPlainText(ecomment1->text());
  cgenre->setText(cgenre1->currentText());
}

void TSonivert::cgenre1Change() { MPEGAnalyser->ID3v1().SetGenreID(ChosenGenreID()); }

}  // namespace sonivert
