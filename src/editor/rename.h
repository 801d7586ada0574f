#pragma once

// The group renaming by mask: the check of the mask, the name a file gets from its own
// tags, its new full name and list line, and the rename that never replaces a file.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "editor/file_kind.h"
#include "editor/tag_fields.h"
#include "platform/failure.h"

namespace sonivert::editor {

class Formats;

enum class MaskCheck {
  Valid,
  BadLength,  // empty, or longer than four letters
  BadLetter,  // a character that is not one of the mask letters T, A, a and Y
};
MaskCheck CheckMask(std::string_view mask);

// The field that a mask letter names (case matters): T the title, A the artist, a the
// album, Y the year; nothing for any other character.
std::optional<Field> MaskField(char letter);

// The name a valid mask builds: for each letter "_" and then the text of the field it
// names, `text(field)`; the leading "_" dropped.
UnicodeText NameFromMask(std::string_view mask, const std::function<UnicodeText(Field)>& text);

enum class RenameResult {
  Renamed,
  Kept,         // the new name is the old one
  NotRenamed,   // the rename failed (the new name is taken, the file is gone), or the
                // file could not be opened to build its name
  NameRefused,  // the built name holds a character that a file name may not hold here
  NameTooLong,  // the new file name would be longer than a file name may be (255 bytes)
};

struct RenameOutcome {
  RenameResult result = RenameResult::Kept;
  platform::Failure failure;  // why the file was not renamed (NotRenamed)

  // The file did not get the name it was meant to get.
  bool Failed() const {
    return result == RenameResult::NotRenamed || result == RenameResult::NameRefused ||
           result == RenameResult::NameTooLong;
  }
};

// What the first pass decides for one file; both in file-name bytes.
struct NewName {
  // The new full name, or the old one when the file keeps its name.
  std::string path;
  // The line the file list shows for the file once it has its new name or kept its
  // name; a file that fails keeps the line it had.
  std::string line;
  // An outcome the first pass already knows: the file's name cannot be built or
  // applied. Nothing: the second pass renames the file to `path`.
  std::optional<RenameOutcome> decided;
};

// The new name of the file `path`, of kind `kind`, from the name `name` that the mask
// built: the same folder and extension, the name in UTF-8, the encoding file managers
// show names in. An empty name and "_" (the mask found nothing to name the file by) keep
// the file's name, and the line is the file name without its last four characters (the
// ".mp3" or ".ogg" of those files); that of an Ogg Opus or FLAC file, whose extensions
// are longer, is the file name without its extension and the dot before it. A name with
// a character below U+0020, "\", "/" or ":" is refused (NameRefused), and so is one that
// would make a file name of more than 255 bytes (NameTooLong).
NewName PlanNewName(const std::string& path, const UnicodeText& name, FileKind kind);

// The first pass for one file: loads it the editor's way and plans its new name from
// the ID3v2 tag of an MP3 file or the comments of an Ogg Vorbis, Ogg Opus or FLAC file;
// a file of no kind keeps its name. A file that cannot be opened is not renamed, with the open's reason.
NewName PlanRename(const std::string& path, std::string_view mask, Formats& formats);

// Renames `from` to `to` within the file system; never replaces a file. An interrupted
// save of the file is undone first, and a file that must not be changed now (its save
// runs, or its journal cannot be acted on) is not renamed.
RenameOutcome RenameFile(const std::string& from, const std::string& to);

// The second pass for one file, now at `from`: the outcome the plan decided, or the
// rename to its new name.
RenameOutcome ApplyNewName(const std::string& from, const NewName& name);

}  // namespace sonivert::editor
