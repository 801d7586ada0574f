#pragma once

// Why a load, save or removal of the format library gave false. The format classes
// keep their bool results and offer the reason of the last false one beside them, so
// that the editor can tell the user what went wrong with which file.

#include <string>

namespace sonivert::platform {

enum class FailureReason {
  None,
  NotRecognised,      // not the kind of file the class reads (no MPEG audio, no Ogg Vorbis stream)
  Missing,            // the file is gone, or the name is not a regular file
  ReadOnly,           // the user has made the file read-only (its owner write bit is off), or may not write it
  NotWritable,        // the file cannot be changed: a locked file, a read-only disk
  FolderNotWritable,  // the file's folder takes no new file beside it
  TooLarge,           // 2 GiB or more, or a tag larger than its header can declare
  Unrewritable,       // its tag or comment header cannot be rewritten as it stands
  NameTaken,          // a rename found its new name taken
  NoSpace,            // the disk or the user's quota is full
  OutOfMemory,
  SaveInProgress,     // another save of the file is running: its undo journal is locked
  UnknownJournal,     // beside the file lies an undo journal of a format version not known here
  RecoveryFailed,     // an interrupted save could not be undone; its journal stays
  IoError,            // any other failure of a file operation; the detail says which
};

struct Failure {
  FailureReason reason = FailureReason::None;
  // The system's own words, naming the file, where there are any.
  std::string detail;
};

}  // namespace sonivert::platform
