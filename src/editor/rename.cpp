#include "editor/rename.h"

#include <vector>

#include "editor/edited_file.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/undo_journal.h"

namespace sonivert::editor {
namespace {

constexpr size_t kMaxMaskLength = 4;
constexpr size_t kHiddenNameLength = 4;
// The longest file name that Linux file systems take (NAME_MAX), in bytes.
constexpr size_t kLongestFileName = 255;

// A built name (UTF-8) that would leave the file's folder, name a drive or stream, or cut
// the path short at a zero byte is not applied.
bool ApplicableName(std::string_view name) {
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32 || c == '\\' || c == '/' || c == ':') return false;
  return true;
}

// A file name without its last `count` characters, not bytes. A UTF-8 sequence is one
// character (one beyond 16 bits too, which the screen holds as a surrogate pair), and
// so is each byte that begins none, which the screen shows as one replacement
// character.
std::string WithoutLastCharacters(std::string_view name, size_t count) {
  std::vector<size_t> starts;
  size_t pos = 0;
  while (pos < name.size()) {
    starts.push_back(pos);
    char32_t character;
    if (!platform::DecodeUtf8Sequence(name, pos, character)) ++pos;
  }
  const size_t kept = starts.size() > count ? starts[starts.size() - count] : 0;
  return std::string(name.substr(0, kept));
}

// The list line of a file that keeps its name.
std::string KeptNameLine(const std::string& path, FileKind kind) {
  const std::string fileName = platform::ExtractFileName(path);
  if (kind == FileKind::Opus || kind == FileKind::Flac)
    return fileName.substr(0, fileName.size() - platform::ExtractFileExt(fileName).size());
  return WithoutLastCharacters(fileName, kHiddenNameLength);
}

}  // namespace

MaskCheck CheckMask(std::string_view mask) {
  if (mask.empty() || mask.size() > kMaxMaskLength) return MaskCheck::BadLength;
  for (char letter : mask)
    if (!MaskField(letter)) return MaskCheck::BadLetter;
  return MaskCheck::Valid;
}

std::optional<Field> MaskField(char letter) {
  switch (letter) {
    case 'T': return Field::Title;
    case 'A': return Field::Artist;
    case 'a': return Field::Album;
    case 'Y': return Field::Year;
    default: return std::nullopt;
  }
}

UnicodeText NameFromMask(std::string_view mask, const std::function<UnicodeText(Field)>& text) {
  std::string built;
  for (char letter : mask) {
    built += '_';
    built += text(*MaskField(letter)).Utf8();
  }
  return UnicodeText::FromUtf8(built.empty() ? built : built.substr(1));
}

NewName PlanNewName(const std::string& path, const UnicodeText& name, FileKind kind) {
  const std::string& fileName = name.Utf8();
  if (fileName.empty() || fileName == "_") return {path, KeptNameLine(path, kind), std::nullopt};
  if (!ApplicableName(fileName)) return {path, fileName, RenameOutcome{RenameResult::NameRefused, {}}};
  const std::string extension = platform::ExtractFileExt(path);
  if (fileName.size() + extension.size() > kLongestFileName)
    return {path, fileName, RenameOutcome{RenameResult::NameTooLong, {}}};
  return {platform::ExtractFilePath(path) + fileName + extension, fileName, std::nullopt};
}

NewName PlanRename(const std::string& path, std::string_view mask, Formats& formats) {
  std::unique_ptr<EditedFile> file;
  try {
    file = formats.Load(path);
  } catch (const platform::FileOpenError& error) {
    return {path, {}, RenameOutcome{RenameResult::NotRenamed, error.AsFailure()}};
  }
  // A file of neither kind builds no name, not even the "_" of each letter.
  if (file->Kind() == FileKind::None) return PlanNewName(path, {}, FileKind::None);
  const EditedTag& tag = file->MainTag();
  return PlanNewName(path, NameFromMask(mask, [&](Field field) { return tag.Text(field); }), file->Kind());
}

RenameOutcome RenameFile(const std::string& from, const std::string& to) {
  if (to == from) return {RenameResult::Kept, {}};
  try {
    // An interrupted save is undone before the file leaves the name its journal is
    // found by.
    platform::RecoverInterruptedSave(from, platform::JournalUse::Changing);
    platform::RenameNoReplace(from, to);
  } catch (const platform::FileError& error) {
    return {RenameResult::NotRenamed, error.AsFailure()};
  }
  return {RenameResult::Renamed, {}};
}

RenameOutcome ApplyNewName(const std::string& from, const NewName& name) {
  if (name.decided) return *name.decided;
  return RenameFile(from, name.path);
}

}  // namespace sonivert::editor
