/*
 * Simulates a crash inside a save and captures what is left on disk. A recording run in the parent
 * finds the number of the chosen write, then a forked child repeats the save and ends there, so
 * both runs must start from the same bytes. The resulting file and journal are held in memory and
 * can be put back later under a new inode.
 */
#include "robustness/interrupted_save.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "platform/fault_injection.h"
#include "platform/file.h"
#include "platform/undo_journal.h"
#include "support/test_support.h"
#include "tags/id3_fixtures.h"

namespace sonivert::test {

namespace fault_injection = platform::fault_injection;

std::string Mp3SavedThroughTheJournal(const std::string& audio) {
  // The tag header, the private frame's header and data, the title's header and
  // encoding byte: "O" is the page's last byte.
  const std::string before = Frame23("PRIV", std::string(4096 - 10 - 10 - 10 - 1 - 1, 'p'));
  // The PRIV data is 4064 bytes, so it fills offsets 20 to 4083; the title's header starts at
  // 4084, its encoding byte is at 4094, "O" at 4095 and "ld" from 4096.
  return Tag(3, before + Frame23("TIT2", Latin1("Old")), 1000) + audio;
}

ChildEnd RunCrashingAt(int64_t k, const std::function<bool()>& action) {
  // Empties the stdio buffers before the fork, so the child holds no copy of pending output that
  // could be printed twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return ChildEnd::Failed;
  }
  if (child == 0) {
    fault_injection::SplitWrites(true);
    fault_injection::CrashAtOperation(k);
    _exit(action() ? 0 : 1);
  }
  int status = 0;
  // A child killed by a signal fails WIFEXITED, so a real fault is not taken for the simulated
  // crash.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    ADD_FAILURE() << "the child did not end by itself";
    return ChildEnd::Failed;
  }
  switch (WEXITSTATUS(status)) {
    case fault_injection::kCrashExitStatus: return ChildEnd::Crashed;
    case 0: return ChildEnd::Completed;
    default: return ChildEnd::Failed;
  }
}

InterruptedSave InterruptInTheMiddle(const std::string& file, const std::string& original,
                                     const std::function<bool()>& save) {
  // The operations of the save with its writes split: the crash comes before the
  // second half of the write over the file.
  WriteFileBytes(file, original);
  fault_injection::SplitWrites(true);
  fault_injection::RecordOperations(true);
  const bool saved = save();
  const auto operations = fault_injection::RecordedOperations();
  fault_injection::RecordOperations(false);
  fault_injection::SplitWrites(false);
  EXPECT_TRUE(saved);
  int64_t secondHalf = 0;
  int writes = 0;
  // Short-circuiting lets `writes` count writes to `file` alone, not those to the journal. Indexes
  // start at 0 and operations at 1: a second write at index 6 gives 7.
  for (size_t i = 0; i < operations.size() && secondHalf == 0; ++i)
    if (operations[i].operation == platform::FileOperation::Write && operations[i].name == file && ++writes == 2)
      secondHalf = static_cast<int64_t>(i) + 1;
  EXPECT_NE(secondHalf, 0) << "the save wrote over the file in fewer than two pieces";

  // The recording run changed the file, so it is reset for the child to repeat the same
  // operations.
  WriteFileBytes(file, original);
  EXPECT_EQ(RunCrashingAt(secondHalf, save), ChildEnd::Crashed);
  InterruptedSave interrupted{ReadFileBytes(file), ReadFileBytes(JournalOf(file))};
  std::remove(JournalOf(file).c_str());
  WriteFileBytes(file, original);
  return interrupted;
}

void PutBack(const std::string& file, const InterruptedSave& interrupted) {
  // Comes before the lookup, which needs the file in place to give its inode and size.
  WriteFileBytes(file, interrupted.file);
  platform::JournalHeader header;
  ASSERT_GE(interrupted.journal.size(), sizeof header);
  std::memcpy(&header, interrupted.journal.data(), sizeof header);
  platform::JournalRecord record = platform::DecodeJournalHeader(header);
  const platform::FileStatus status = *platform::LookUp(file);
  record.device = status.device;
  record.inode = status.inode;
  record.fileSize = static_cast<uint64_t>(status.size);
  header = platform::EncodeJournalHeader(record);
  WriteFileBytes(JournalOf(file), std::string(reinterpret_cast<const char*>(&header), sizeof header) +
                                      interrupted.journal.substr(sizeof header));
}

}  // namespace sonivert::test
