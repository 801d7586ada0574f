#pragma once

// What the editor tells the user about the files it was given: the box of a refused
// save or of a file it does not recognise, the status line of a save that worked and
// of the file list, the question about unsaved edits, what a group operation will do
// and its closing box with the counts and the files not done with why, and the names
// it could not add to the file list. Plain UTF-8 texts; the window shows them as they
// are.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/edited_file.h"
#include "editor/rename.h"
#include "editor/write_fields.h"

namespace sonivert::editor {

// A file that a command did not do, and why.
struct NotDone {
  std::string path;    // file-name bytes
  std::string reason;  // UTF-8; empty where nobody can tell
};

// The text that the screen shows for a full file name (UTF-8).
using ScreenName = std::function<std::string(const std::string& path)>;

// The text of a box, and the longer part that the box unfolds on demand.
struct BoxText {
  std::string text;
  std::string details;  // empty: nothing to unfold
};

// Where a cancelled group operation stopped: after `done` of its `total` entries.
struct Stopped {
  int done;
  int total;
};

// What the group write did, entry by entry.
struct WriteTally {
  int written = 0;
  int skipped = 0;  // of no kind the editor takes
  std::vector<NotDone> notWritten;

  void Add(const std::string& path, const WriteOutcome& outcome);
};

// What the group renaming did, entry by entry.
struct RenameTally {
  int renamed = 0;
  int kept = 0;  // the name the mask built is the file's own, or there was none
  std::vector<NotDone> notRenamed;

  void Add(const std::string& path, const RenameOutcome& outcome);
};

// The closing boxes: the operation's heading, where it stopped when it was cancelled,
// the counts, and the first ten files not done, with "… и ещё K" for the rest; the
// details list every file not done.
BoxText WriteReport(const WriteTally& tally, std::optional<Stopped> stopped,
                    const ScreenName& name);
BoxText RenameReport(const RenameTally& tally, std::optional<Stopped> stopped,
                     const ScreenName& name);

// "Теги не записаны:", the file's name and, where it is known, why.
std::string RefusedSaveText(const std::string& screenName, const std::string& reason);
// "Файл не распознан как MP3, Ogg Vorbis, Opus или FLAC:" and the file's name.
std::string NotRecognisedText(const std::string& screenName);
// "ID3v1 не может хранить эти символы:" and a line per field, its name and the
// characters.
std::string Id3v1MisfitText(const std::vector<Misfit>& misfits);

// The box of a load that found the file as an interrupted save left it, with the save
// not undone because the file is read-only.
std::string NotRecoveredReadOnlyText(const std::string& screenName);

// The status line after a save of a tag of that kind into a file of kind `file`, named
// (without its folder): "ID3v2 записан: NAME", "ID3v1 записан: NAME", and for the
// comments the format's name, "Теги Ogg записаны: NAME", "Теги Opus записаны: NAME",
// "Теги FLAC записаны: NAME".
std::string SavedText(TagKind kind, FileKind file, const std::string& screenName);
// The status line's count of the file list's entries.
std::string ListedFilesText(int count);
// The question before the editor leaves a file whose fields were edited since it was
// loaded or saved last.
std::string UnsavedEditsQuestion(const std::string& screenName);

// What a group operation will do, under its confirmation: over how many files, with
// which fields (their captions, in the window's order) or by which mask.
std::string GroupWriteSummary(int files, const std::vector<std::string>& fieldCaptions);
std::string GroupRenameSummary(int files, const std::string& mask);
// The names that could not be added to the file list, in the pattern of the closing
// boxes.
BoxText NotAddedReport(const std::vector<NotDone>& notAdded, const ScreenName& name);

}  // namespace sonivert::editor
