// The group operations of the main window, started by "run group" (Button8Click):
// writing the ticked fields into every listed file (WriteGroupTags), or renaming every
// listed file from its own tags by the mask in `mas` (RenameGroup). Both walk the file
// list from its first entry to its last, load each file into MPEGAnalyser or OggReader,
// and show their progress in a modal window when they run long.

#include <QString>
#include <string_view>
#include <vector>

#include "mpeg/mpeg_audio.h"
#include "ogg/ogg_vorbis.h"
#include "platform/file.h"
#include "ui/progress_window.h"
#include "ui/sonivert.h"
#include "ui/track_rule.h"

namespace sonivert {
namespace {

const QString kConfirmation = QStringLiteral("Будет произведена групповая операция, уверенны?");
const QString kTagsDone = QStringLiteral("операция с тегами окончена");
const QString kMaskLength =
    QStringLiteral("НЕПРАВИЛЬНО ЗАДАНА МАСКА ИМЕНИ ФАЙЛА(НЕ ЗАДАНА ИЛИ ДЛИНА БОЛЬШЕ 4 ");
const QString kMaskLetters =
    QStringLiteral("Неправильно задана маска (допустимые символы - T, A, a, Y)");
const QString kRenameDone = QStringLiteral("переименование закончено");

constexpr size_t kMaxMaskLength = 4;
constexpr std::string_view kMaskLetterSet = "TAaY";

// The four fields a mask letter names, from either kind of file.
struct NameFields {
  std::string_view Title, Artist, Album, Year;

  std::string_view ForLetter(char letter) const {
    switch (letter) {
      case 'T': return Title;
      case 'A': return Artist;
      case 'a': return Album;
      default: return Year;
    }
  }
};

// For every letter of the mask, "_" and then the field the letter names.
std::string BuildFromMask(std::string_view mask, const NameFields& fields) {
  std::string built;
  for (char letter : mask) {
    built += '_';
    built += fields.ForLetter(letter);
  }
  return built;
}

// A built name that would leave the file's folder, name a drive or stream, or cut the
// path short at a zero byte is not applied.
bool ApplicableName(std::string_view name) {
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32 || c == '\\' || c == '/' || c == ':') return false;
  return true;
}

// A file name without its last `count` characters (not bytes).
QString WithoutLastCharacters(QString name, int count) {
  for (int i = 0; i < count && !name.isEmpty(); ++i) {
    const qsizetype size = name.size();
    const bool pair =
        size >= 2 && name[size - 1].isLowSurrogate() && name[size - 2].isHighSurrogate();
    name.chop(pair ? 2 : 1);
  }
  return name;
}

}  // namespace

void TSonivert::Button8Click() {
  if (pli->count() == 0) return;
  if (!dialogs_.Confirm(kConfirmation)) return;
  if (rtags->isChecked())
    WriteGroupTags();
  else if (rfname->isChecked())
    RenameGroup();
}

void TSonivert::callClick() {
  const bool ticked = call->isChecked();
  for (QCheckBox* box : {ctitle, cartist, calbum, cyear, ccomment, chgenre, ccomposer, cencoder,
                         ccopyr, clink, clang})
    box->setChecked(ticked);
}

void TSonivert::WriteGroupTags() {
  const int n = pli->count();
  ui::ProgressWindow progress(this, n, progressDelay_);
  for (int i = 0; i < n; ++i) {
    const std::string path = pli->FilePath(i);
    MPEGAnalyser->Load(path);
    if (MPEGAnalyser->Valid()) {
      FillTickedFields(1);
      MPEGAnalyser->ID3v2().Save(path);
    } else {
      // A file that cannot be opened stops the whole operation here.
      OggReader->Load(path);
      if (OggReader->Valid()) {
        FillTickedFields(2);
        OggReader->Save(path);
      }
    }
    progress.SetDone(i + 1);
  }
  progress.Close();
  dialogs_.Information(kTagsDone);
}

void TSonivert::FillTickedFields(int Kind) {
  const std::string track = track2->TagText();
  if (Kind == 1) {
    TID3v2& v2 = MPEGAnalyser->ID3v2();
    if (corart->isChecked()) v2.SetOrigArtist(eorart->TagText());
    if (ctitle->isChecked()) v2.SetTitle(etitle->TagText());
    if (cartist->isChecked()) v2.SetArtist(eartist->TagText());
    if (calbum->isChecked()) v2.SetAlbum(ealbum->TagText());
    if (cyear->isChecked()) v2.SetYear(eyear->TagText());
    if (ccomment->isChecked()) v2.SetComment(ecomment->TagText());
    if (chgenre->isChecked()) v2.SetGenre(cgenre->TagText());
    if (ccomposer->isChecked()) v2.SetComposer(ecomposer->TagText());
    if (cencoder->isChecked()) v2.SetEncoder(eencoder->TagText());
    if (ccopyr->isChecked()) v2.SetCopyright(ecopyright->TagText());
    if (clink->isChecked()) v2.SetLink(elink->TagText());
    if (clang->isChecked()) v2.SetLanguage(elanguage->TagText());
    if (ctrack2->isChecked())
      if (const auto value = ui::TrackRuleValue(track)) v2.SetTrack(static_cast<uint16_t>(*value));
  } else if (Kind == 2) {
    TOggVorbis& ogg = *OggReader;
    if (ctitle->isChecked()) ogg.Title = etitle->TagText();
    if (cartist->isChecked()) ogg.Artist = eartist->TagText();
    if (calbum->isChecked()) ogg.Album = ealbum->TagText();
    if (cyear->isChecked()) ogg.Date = eyear->TagText();
    if (ccomment->isChecked()) ogg.Comment = ecomment->TagText();
    if (chgenre->isChecked()) ogg.Genre = cgenre->TagText();
    if (ctrack2->isChecked())
      if (const auto value = ui::TrackRuleValue(track)) ogg.Track = static_cast<uint16_t>(*value);
  }
}

void TSonivert::RenameGroup() {
  const std::string mask = mas->TagText();
  if (mask.empty() || mask.size() > kMaxMaskLength) {
    dialogs_.Information(kMaskLength);
    return;
  }
  for (char letter : mask)
    if (kMaskLetterSet.find(letter) == std::string_view::npos) {
      dialogs_.Information(kMaskLetters);
      return;
    }

  const int n = pli->count();
  ui::ProgressWindow progress(this, n, progressDelay_);

  // First pass: every new name is built before any file is renamed.
  std::vector<std::string> newPaths;
  newPaths.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    std::string built;
    const std::string path = pli->FilePath(i);
    MPEGAnalyser->Load(path);
    if (MPEGAnalyser->Valid()) {
      const TID3v2& v2 = MPEGAnalyser->ID3v2();
      built = BuildFromMask(mask, {v2.Title(), v2.Artist(), v2.Album(), v2.Year()});
    } else {
      // A file that cannot be opened stops the whole operation here, before any rename.
      OggReader->Load(path);
      if (OggReader->Valid()) {
        const TOggVorbis& ogg = *OggReader;
        built = BuildFromMask(mask, {ogg.Title, ogg.Artist, ogg.Album, ogg.Date});
      }
    }
    const std::string name = built.empty() ? std::string() : built.substr(1);

    std::string newPath = path;
    QString line;
    if (name.empty() || name == "_") {
      // Nothing to name the file by: it keeps its name.
      line = WithoutLastCharacters(ui::FileNameToScreen(platform::ExtractFileName(path)), 4);
    } else {
      line = ui::TagTextToScreen(name);
      // Tag text is in the code page; the file system takes the same characters in
      // its own encoding.
      if (ApplicableName(name))
        newPath = platform::ExtractFilePath(path) + ui::FileNameFromScreen(line) +
                  platform::ExtractFileExt(path);
    }
    pli->SetLine(i, line);
    newPaths.push_back(std::move(newPath));
    progress.SetDone(i + 1);
  }

  // Second pass. A rename never replaces a file: a taken name or a vanished file
  // leaves the entry's path as it was.
  for (int j = 0; j < n; ++j) {
    const std::string oldPath = pli->FilePath(j);
    const std::string& newPath = newPaths[static_cast<size_t>(j)];
    if (newPath == oldPath) continue;
    try {
      platform::RenameNoReplace(oldPath, newPath);
      pli->SetFilePath(j, newPath);
    } catch (const platform::FileError&) {
    }
  }
  progress.Close();
  dialogs_.Information(kRenameDone);
}

}  // namespace sonivert
