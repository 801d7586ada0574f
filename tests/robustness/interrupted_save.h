#pragma once

// Saves cut short as a crash cuts them: a child process that runs a save and ends at a
// chosen file operation, and the file and journal that a save interrupted in the middle
// of writing its tag leaves behind.

#include <cstdint>
#include <functional>
#include <string>

namespace sonivert::test {

inline std::string JournalOf(const std::string& file) { return file + "~undo"; }

enum class ChildEnd {
  Crashed,    // ended at the chosen operation
  Completed,  // the action returned true before it came
  Failed,     // the action returned false before it came
};

// An MP3 file (of `audio` after its tag) whose ID3v2 tag has room for a new title, whose
// text "Old" lies across the end of the file's first page: a save of a title of the old
// one's length changes bytes in two pages at once, and goes through the undo journal.
std::string Mp3SavedThroughTheJournal(const std::string& audio);

// Runs `action` in a child process, with the writes of the file layer split in two
// (those that cross the end of a page of the file), that ends as a crash would before
// its k-th file operation.
ChildEnd RunCrashingAt(int64_t k, const std::function<bool()>& action);

// A file as an interrupted save left it, and its journal.
struct InterruptedSave {
  std::string file;
  std::string journal;
};

// What `save` (of the file `file`, which holds `original`) leaves when it crashes in
// the middle of writing the new bytes over the file. `file` holds `original` again
// afterwards.
InterruptedSave InterruptInTheMiddle(const std::string& file, const std::string& original,
                                     const std::function<bool()>& save);

// Puts `interrupted` at `file` again: the file's bytes, and beside it the journal
// stamped with the file's device, inode and size as they are now.
void PutBack(const std::string& file, const InterruptedSave& interrupted);

}  // namespace sonivert::test
