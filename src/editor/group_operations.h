#pragma once

// The two group operations over the file list: writing the ticked fields into every
// listed file, and renaming every listed file from its own tags by a mask. Both walk
// the list from its first entry to its last, loading each file through the editor's
// format objects, tell their progress as they go, and look at a cancel between files
// only: the file in hand is done whole, the rest are not touched.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/report.h"
#include "editor/tag_fields.h"

namespace sonivert::editor {

class Formats;

// Where a group operation stands, for the user to see, and whether the user asked it to
// stop.
class Progress {
 public:
  // `done` of the operation's `total` steps are finished, as `what` (UTF-8) says.
  virtual void SetDone(int done, int total, const std::string& what) = 0;
  virtual bool Cancelled() const = 0;

 protected:
  ~Progress() = default;
};

struct GroupWrite {
  // By entry, for the entries the operation came to: what came of each.
  std::vector<WriteResult> results;
  WriteTally tally;
  std::optional<Stopped> stopped;  // where a cancel stopped it
};

// Writes `fields` into each file of `paths` by the group write's step (WriteFields). A
// track text beyond a signed 32-bit integer raises platform::ConvertError at the first
// file of a kind the editor takes, before it is written.
GroupWrite WriteGroup(const std::vector<std::string>& paths, const FieldTexts& fields, Formats& formats,
                      Progress& progress);

struct GroupRename {
  // By entry: the path it has afterwards, and the line the file list is to show for it,
  // in file-name bytes; no line where the entry keeps the line it had (a file that was
  // not renamed, or that a cancel left alone).
  std::vector<std::string> paths;
  std::vector<std::optional<std::string>> lines;
  RenameTally tally;
  std::optional<Stopped> stopped;  // where a cancel stopped it
};

// Renames the files of `paths` by the mask, which must be valid (CheckMask), in two
// passes: every new name is planned before any file is renamed, and a cancel in the
// first pass renames nothing. A rename never replaces a file.
GroupRename RenameGroup(const std::vector<std::string>& paths, std::string_view mask, Formats& formats,
                        Progress& progress);

}  // namespace sonivert::editor
