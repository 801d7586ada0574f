#include "editor/group_operations.h"

#include "editor/rename.h"
#include "editor/write_fields.h"

namespace sonivert::editor {
namespace {

std::string Counted(const char* what, int done, int total) {
  return std::string(what) + ": " + std::to_string(done) + " из " + std::to_string(total);
}

constexpr const char* kFilesDone = "Обработано файлов";
constexpr const char* kNamesBuilt = "Прочитано файлов";

// Where the operation stopped, when it was cancelled before its last entry.
std::optional<Stopped> StoppedAt(int done, int total) {
  if (done == total) return std::nullopt;
  return Stopped{done, total};
}

}  // namespace

GroupWrite WriteGroup(const std::vector<std::string>& paths, const FieldTexts& fields, Formats& formats,
                      Progress& progress) {
  GroupWrite write;
  const int n = static_cast<int>(paths.size());
  progress.SetDone(0, n, Counted(kFilesDone, 0, n));
  int done = 0;
  while (done < n && !progress.Cancelled()) {
    const std::string& path = paths[static_cast<size_t>(done)];
    const WriteOutcome outcome = WriteFields(path, fields, formats);
    write.results.push_back(outcome.result);
    write.tally.Add(path, outcome);
    ++done;
    progress.SetDone(done, n, Counted(kFilesDone, done, n));
  }
  write.stopped = StoppedAt(done, n);
  return write;
}

GroupRename RenameGroup(const std::vector<std::string>& paths, std::string_view mask, Formats& formats,
                        Progress& progress) {
  const int n = static_cast<int>(paths.size());
  GroupRename rename{paths, std::vector<std::optional<std::string>>(paths.size()), {}, {}};
  // Both passes count on one bar.
  progress.SetDone(0, 2 * n, Counted(kNamesBuilt, 0, n));

  // First pass: every new name is planned before any file is renamed.
  std::vector<NewName> plans;
  plans.reserve(paths.size());
  while (static_cast<int>(plans.size()) < n && !progress.Cancelled()) {
    plans.push_back(PlanRename(paths[plans.size()], mask, formats));
    const int planned = static_cast<int>(plans.size());
    progress.SetDone(planned, 2 * n, Counted(kNamesBuilt, planned, n));
  }
  if (progress.Cancelled()) {
    // Before any rename: nothing is renamed, and the list stays as it was.
    rename.stopped = StoppedAt(0, n);
    return rename;
  }

  // Second pass. A file that fails keeps its path and line.
  int done = 0;
  while (done < n && !progress.Cancelled()) {
    const size_t i = static_cast<size_t>(done);
    const RenameOutcome outcome = ApplyNewName(paths[i], plans[i]);
    if (outcome.result == RenameResult::Renamed) rename.paths[i] = plans[i].path;
    if (!outcome.Failed()) rename.lines[i] = plans[i].line;
    rename.tally.Add(paths[i], outcome);
    ++done;
    progress.SetDone(n + done, 2 * n, Counted(kFilesDone, done, n));
  }
  rename.stopped = StoppedAt(done, n);
  return rename;
}

}  // namespace sonivert::editor
