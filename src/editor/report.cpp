/*
 * Builds the texts the editor shows, and keeps the tallies behind the closing boxes of the group
 * operations. Add sorts each outcome into a counter or a list of files not done, fixing the
 * reason's wording at that moment. WriteReport and RenameReport then join Heading, the Count lines
 * and that list through Compose. Paths stay in file-name bytes in the tallies and pass through
 * ScreenName only when a box is composed.
 */
#include "editor/report.h"

#include "editor/reason_text.h"
#include "platform/codepage.h"

namespace sonivert::editor {
namespace {

// The box shows this many files not done; its details show them all.
constexpr size_t kListedInBox = 10;

// Label and number with a colon between: "записано" and 3 give "записано: 3".
std::string Count(const char* label, int count) {
  return std::string(label) + ": " + std::to_string(count);
}

std::string EntryLine(const NotDone& entry, const ScreenName& name) {
  const std::string shown = name(entry.path);
  return entry.reason.empty() ? shown : shown + ": " + entry.reason;
}

// `lines`, then the first files not done and how many more there are, one per line;
// every file not done in the details.
BoxText Compose(std::vector<std::string> lines, const std::vector<NotDone>& notDone,
                const ScreenName& name) {
  BoxText box;
  // One pass fills both parts. With 12 files not done, the box gets 10 of them and "… и ещё 2",
  // while the details get all 12; with exactly 10 the "ещё" line is absent, yet the details are
  // still filled.
  for (size_t i = 0; i < notDone.size(); ++i) {
    const std::string line = EntryLine(notDone[i], name);
    if (i < kListedInBox) lines.push_back(line);
    // The break goes before each line but the first, so the text doesn't end in an empty line.
    if (i > 0) box.details += '\n';
    box.details += line;
  }
  if (notDone.size() > kListedInBox)
    lines.push_back("… и ещё " + std::to_string(notDone.size() - kListedInBox));
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) box.text += '\n';
    box.text += lines[i];
  }
  return box;
}

// The format's name in the status line of a save of its comments.
std::string CommentsFormatName(FileKind kind) {
  switch (kind) {
    case FileKind::Opus: return "Opus";
    case FileKind::Flac: return "FLAC";
    case FileKind::Mp3:
    case FileKind::Ogg:
    case FileKind::None: break;
  }
  // Mp3 and None share the Ogg name; SavedText asks for it only for Vorbis comments.
  return "Ogg";
}

std::vector<std::string> Heading(const char* heading, std::optional<Stopped> stopped) {
  std::vector<std::string> lines = {heading};
  // A cancel adds a second line: done 3 of total 10 reads "операция отменена: обработано 3 из 10,
  // остальные не тронуты".
  if (stopped)
    lines.push_back("операция отменена: обработано " + std::to_string(stopped->done) + " из " +
                    std::to_string(stopped->total) + ", остальные не тронуты");
  return lines;
}

}  // namespace

void WriteTally::Add(const std::string& path, const WriteOutcome& outcome) {
  switch (outcome.result) {
    case WriteResult::Written: ++written; return;
    case WriteResult::Skipped: ++skipped; return;
    case WriteResult::NotWritten:
      // The outcome's kind goes along because the wording of some reasons depends on it.
      notWritten.push_back({path, ReasonText(outcome.failure, outcome.kind)});
      return;
  }
}

void RenameTally::Add(const std::string& path, const RenameOutcome& outcome) {
  switch (outcome.result) {
    case RenameResult::Renamed: ++renamed; return;
    case RenameResult::Kept: ++kept; return;
    case RenameResult::NotRenamed:
      // A rename outcome carries no file kind, so None selects the wording that fits any format.
      notRenamed.push_back({path, ReasonText(outcome.failure, FileKind::None)});
      return;
    case RenameResult::NameRefused:
      // PlanNewName refuses a name with an empty failure, from which ReasonText would give no
      // text; this result and NameTooLong are therefore worded here.
      notRenamed.push_back({path, "имя содержит недопустимые символы"});
      return;
    case RenameResult::NameTooLong:
      notRenamed.push_back({path, "имя длиннее 255 байт"});
      return;
  }
}

BoxText WriteReport(const WriteTally& tally, std::optional<Stopped> stopped,
                    const ScreenName& name) {
  std::vector<std::string> lines = Heading("операция с тегами окончена", stopped);
  lines.push_back(Count("записано", tally.written));
  lines.push_back(Count("пропущено (не MP3, Ogg Vorbis, Opus или FLAC)", tally.skipped));
  // Taken from the list itself, so the count can't disagree with the files named below it.
  lines.push_back(Count("не записано", static_cast<int>(tally.notWritten.size())));
  return Compose(std::move(lines), tally.notWritten, name);
}

BoxText RenameReport(const RenameTally& tally, std::optional<Stopped> stopped,
                     const ScreenName& name) {
  std::vector<std::string> lines = Heading("переименование закончено", stopped);
  lines.push_back(Count("переименовано", tally.renamed));
  lines.push_back(Count("оставлено с прежним именем", tally.kept));
  lines.push_back(Count("не переименовано", static_cast<int>(tally.notRenamed.size())));
  return Compose(std::move(lines), tally.notRenamed, name);
}

std::string RefusedSaveText(const std::string& screenName, const std::string& reason) {
  std::string text = "Теги не записаны:\n" + screenName;
  // An unknown reason adds no line, and the text ends with the file name.
  if (!reason.empty()) text += "\n" + reason;
  return text;
}

std::string NotRecognisedText(const std::string& screenName) {
  return "Файл не распознан как MP3, Ogg Vorbis, Opus или FLAC:\n" + screenName;
}

std::string Id3v1MisfitText(const std::vector<Misfit>& misfits) {
  std::string text = "ID3v1 не может хранить эти символы:";
  for (const Misfit& misfit : misfits) {
    text += "\n" + std::string(FieldName(misfit.field)) + ": ";
    // The misfits are held as code points and go back to UTF-8 one by one, directly after the
    // field's name and with nothing between them.
    for (char32_t character : misfit.characters) platform::AppendUtf8(text, character);
  }
  return text;
}

std::string NotRecoveredReadOnlyText(const std::string& screenName) {
  return "Файл не загружен: прерванное сохранение не отменено, потому что файл только для чтения. "
         "Файл остаётся таким, каким его оставило прерванное сохранение:\n" +
         screenName;
}

std::string SavedText(TagKind kind, FileKind file, const std::string& screenName) {
  switch (kind) {
    case TagKind::Id3v2: return "ID3v2 записан: " + screenName;
    case TagKind::Id3v1: return "ID3v1 записан: " + screenName;
    // Only this case looks at the file kind, since Ogg, Opus and FLAC files share this tag kind.
    case TagKind::VorbisComments: return "Теги " + CommentsFormatName(file) + " записаны: " + screenName;
  }
  return {};
}

std::string ListedFilesText(int count) { return Count("Файлов в списке", count); }

std::string UnsavedEditsQuestion(const std::string& screenName) {
  return "Изменения в " + screenName + " не сохранены. Сохранить?";
}

std::string GroupWriteSummary(int files, const std::vector<std::string>& fieldCaptions) {
  std::string fields;
  // The separator is empty while nothing has been gathered, so captions A and B give "A, B".
  for (const std::string& caption : fieldCaptions) fields += (fields.empty() ? "" : ", ") + caption;
  return Count("Файлов", files) + "; поля: " + fields;
}

std::string GroupRenameSummary(int files, const std::string& mask) {
  return Count("Файлов", files) + "; маска: " + mask;
}

BoxText NotAddedReport(const std::vector<NotDone>& notAdded, const ScreenName& name) {
  // There are no counts here: the heading is the only line before the names, and Compose cuts the
  // list at ten as in the closing boxes.
  return Compose({"Не добавлено в список:"}, notAdded, name);
}

}  // namespace sonivert::editor
