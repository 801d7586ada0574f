/*
 * These tests run the file layer against real files in temporary folders, reading results back by
 * name to see what reached the disk. They go from opening, copying, locking, linking and renaming
 * to replacing a whole file through a temporary one beside it, and then to the failures these
 * calls report. Failures carry a reason that the tests compare, since callers see that rather than
 * the system's error number. The fault injection tests share a process-wide operation counter:
 * arming it restarts the count, so a test arms it right before the calls it numbers and disarms it
 * with 0. Tests that must lose privileges or crash do so in a forked child and pass the outcome
 * back as an exit status.
 */
#include "platform/file.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/replacement_file.h"
#include "support/test_support.h"

namespace sonivert::platform {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

TEST(FileTest, ReadsSeeksAndWrites) {
  TempDir dir;
  const std::string name = dir.File("a.bin");
  WriteFileBytes(name, "0123456789");
  File file = File::Open(name, Access::ReadWrite);
  EXPECT_EQ(file.Size(), 10);
  char buffer[8] = {};
  // From 6 in a ten-byte file only 4 of the 8 bytes asked for remain. ReadUpTo reports that short
  // count without failing and leaves the position at the end.
  file.Seek(6);
  EXPECT_EQ(file.ReadUpTo(buffer, 8), 4u);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(file.Position(), file.Size());
  file.Seek(8);
  // Two bytes are left at 8 and three are asked for. ReadExact treats the shortfall as an error,
  // where ReadUpTo would return 2.
  EXPECT_THROW(file.ReadExact(buffer, 3), FileError);
  EXPECT_THROW(file.Seek(-1), FileError);
  // The position is set again because two calls have just failed, and the write has to begin
  // exactly at the old end to grow the file from 10 to 12.
  file.Seek(10);
  file.Write("AB", 2);
  EXPECT_EQ(file.Size(), 12);
  file.Seek(4);
  file.Write("x", 1);
  EXPECT_EQ(file.Size(), 12);
  // Truncate cuts at the current position, not at a given size. The one-byte write at 4 left the
  // position at 5, so "0123x" stays and the rest goes, "AB" included.
  file.Truncate();
  EXPECT_EQ(file.Size(), 5);
  file.Close();
  EXPECT_EQ(ReadFileBytes(name), "0123x");
}

TEST(FileTest, OnlyRegularFilesOpen) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  // A plain blocking open of a FIFO for reading waits until a writer comes, so this test would
  // hang if the opening were not guarded against that. The missing name is in the list to show
  // that ReadWrite does not create a file.
  for (const std::string& name : {dir.Path(), dir.File("fifo"), std::string("/dev/null"), dir.File("missing")}) {
    EXPECT_THROW(File::Open(name, Access::ReadOnly), FileOpenError) << name;
    EXPECT_THROW(File::Open(name, Access::ReadWrite), FileOpenError) << name;
    EXPECT_FALSE(test::FileExists(name)) << name;
  }
}

TEST(FileTest, OpenErrorNamesTheFile) {
  try {
    File::Open("/nonexistent/song.ogg", Access::ReadOnly);
    FAIL();
  } catch (const FileOpenError& error) {
    EXPECT_NE(std::string(error.what()).find("/nonexistent/song.ogg"), std::string::npos);
  }
}

TEST(FileTest, CopiesRuns) {
  TempDir dir;
  std::string content(200000, 'x');
  // The pattern repeats after 256 bytes, because 7 is odd. A run that is dropped, doubled or
  // shifted by anything but a multiple of 256 therefore changes the comparison.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  WriteFileBytes(dir.File("in"), content);
  File in = File::Open(dir.File("in"), Access::ReadOnly);
  File out = File::Create(dir.File("out"));
  in.Seek(5);
  // Both copies go on from where the input stands: the first takes bytes 5 to 104, the second 105
  // to the end, which together make content.substr(5).
  CopyBytes(in, out, 100);
  CopyToEnd(in, out);
  out.Close();
  EXPECT_EQ(ReadFileBytes(dir.File("out")), content.substr(5));
  in.Seek(content.size() - 1);
  // One byte is left and two are asked for. A counted copy fails on a short input, whereas
  // CopyToEnd takes the end as its normal stop.
  EXPECT_THROW(CopyBytes(in, out, 2), FileError);
}

// The permission bits are the user's protection of a file: whoever runs the editor, the
// system's administrator too, a file whose owner write bit is off is not changed, and
// its bits stay as they are.
TEST(FileTest, CheckWritableRefusesAReadOnlyFileWhoeverRunsIt) {
  TempDir dir;
  const std::string name = dir.File("song.mp3");
  WriteFileBytes(name, "x");
  // Turns the outcome into a value so that the table can hold refusals and successes alike: no
  // exception counts as None. An exception of another type is not caught and fails the test.
  const auto reasonOf = [&] {
    try {
      CheckWritable(name);
    } catch (const FileError& error) {
      return error.Reason();
    }
    return FailureReason::None;
  };
  const struct {
    unsigned mode;
    FailureReason reason;
  } cases[] = {
      {0444, FailureReason::ReadOnly},
      {0400, FailureReason::ReadOnly},
      {0464, FailureReason::ReadOnly},  // others may write it, its owner may not
      {0000, FailureReason::ReadOnly},
      {0644, FailureReason::None},
      {0600, FailureReason::None},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(chmod(name.c_str(), c.mode), 0);
    EXPECT_EQ(reasonOf(), c.reason) << std::oct << c.mode;
    EXPECT_EQ(FileMode(name), c.mode) << std::oct << c.mode;
  }
  // The loop's last row left the file at 0600, and this check depends on that. On success
  // CheckWritable returns the status it looked up, so a caller gets mode, owner and group from the
  // same call.
  const FileStatus status = CheckWritable(name);
  EXPECT_EQ(status.mode, 0600u);
  EXPECT_EQ(status.owner, geteuid());
  EXPECT_EQ(status.group, getegid());

  // An opening for writing asks first; an opening for reading does not.
  ASSERT_EQ(chmod(name.c_str(), 0444), 0);
  EXPECT_THROW(File::Open(name, Access::ReadWrite), FileError);
  EXPECT_NO_THROW(File::Open(name, Access::ReadOnly));
  EXPECT_EQ(ReadFileBytes(name), "x");
  EXPECT_EQ(FileMode(name), 0444u);
  EXPECT_THROW(CheckWritable(dir.File("missing")), FileError);
  EXPECT_THROW(CheckWritable(dir.Path()), FileError);
}

// A file of another user that its owner may write, but this user may not.
TEST(FileTest, CheckWritableRefusesAFileTheUserMayNotWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "making a file of another user needs root";
  TempDir dir;
  const std::string name = dir.File("theirs.mp3");
  WriteFileBytes(name, "x");
  ASSERT_EQ(chmod(name.c_str(), 0644), 0);
  // The child must be able to search the folder as another user. Without this the refusal could
  // come from the path and not from the file's own permissions, which are what is tested.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
  // Output still buffered would be copied into the child by fork and could be printed twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // A failed expectation in the child would not reach the parent's test run, so the result travels
  // as an exit status: 0 for the right refusal, 1 for a wrong or absent one, 2 if the privileges
  // could not be dropped. Leaving with _exit skips destructors, so the child does not clean up the
  // folder that the parent still uses.
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    // The group has to change first: once the user ID is no longer root's, the process may not
    // change its group this way.
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    try {
      // The owner write bit is on in 0644, so the refusal has to come from what this user may do,
      // not from the bit test that the read-only case relies on. Both give the same reason.
      CheckWritable(name);
    } catch (const FileError& error) {
      _exit(error.Reason() == FailureReason::ReadOnly ? 0 : 1);
    }
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(FileTest, RenameNeverReplaces) {
  TempDir dir;
  WriteFileBytes(dir.File("a"), "A");
  WriteFileBytes(dir.File("b"), "B");
  EXPECT_THROW(RenameNoReplace(dir.File("a"), dir.File("b")), FileError);
  EXPECT_EQ(ReadFileBytes(dir.File("a")), "A");
  EXPECT_EQ(ReadFileBytes(dir.File("b")), "B");
  RenameNoReplace(dir.File("a"), dir.File("c"));
  EXPECT_FALSE(test::FileExists(dir.File("a")));
  EXPECT_EQ(ReadFileBytes(dir.File("c")), "A");
  // The source is gone since the rename to "c", so this fails although the target name is free.
  EXPECT_THROW(RenameNoReplace(dir.File("a"), dir.File("d")), FileError);
}

TEST(FileTest, CreateReplacesAndDoesNotFollowALink) {
  TempDir dir;
  WriteFileBytes(dir.File("victim"), "keep");
  // The link stands at a name a temporary file would take. Opening through it would empty and
  // overwrite "victim"; Create has to put a new file in the link's place.
  ASSERT_EQ(symlink(dir.File("victim").c_str(), dir.File("song.mp3~").c_str()), 0);
  File created = File::Create(dir.File("song.mp3~"));
  created.Write("new", 3);
  created.Close();
  EXPECT_EQ(ReadFileBytes(dir.File("victim")), "keep");
  EXPECT_EQ(ReadFileBytes(dir.File("song.mp3~")), "new");
}

TEST(FileTest, LookUpTellsWhatANameIsWithoutFollowingLinks) {
  TempDir dir;
  WriteFileBytes(dir.File("file"), "12345");
  ASSERT_EQ(symlink(dir.File("file").c_str(), dir.File("link").c_str()), 0);
  const std::optional<FileStatus> file = LookUp(dir.File("file"));
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->regular);
  EXPECT_EQ(file->size, 5);
  EXPECT_EQ(file->owner, geteuid());
  const std::optional<FileStatus> link = LookUp(dir.File("link"));
  ASSERT_TRUE(link);
  EXPECT_FALSE(link->regular);
  EXPECT_NE(link->inode, file->inode);
  EXPECT_FALSE(LookUp(dir.Path())->regular);
  EXPECT_FALSE(LookUp(dir.File("missing")));
  // Here a plain file stands where a folder is needed. The system reports that with a different
  // error than for a missing name, but LookUp gives the same empty result for both.
  EXPECT_FALSE(LookUp(dir.File("file/below")));
  EXPECT_EQ(FileBehind(dir.File("link")), dir.File("file"));
  EXPECT_EQ(FileBehind(dir.File("file")), dir.File("file"));

  File opened = File::Open(dir.File("link"), Access::ReadOnly);
  EXPECT_EQ(opened.Status().inode, file->inode);
  EXPECT_THROW(File::OpenNotFollowing(dir.File("link")), FileOpenError);
  // This handle is open for writing at position 0 and the file is not emptied, so one byte
  // replaces the "1" and the other four stay. The temporary closes at the end of the statement,
  // before the bytes are read back.
  File::OpenNotFollowing(dir.File("file")).Write("x", 1);
  EXPECT_EQ(ReadFileBytes(dir.File("file")), "x2345");
}

TEST(FileTest, CreateExclusiveTakesOnlyAFreeName) {
  TempDir dir;
  WriteFileBytes(dir.File("taken"), "keep");
  // The link's target does not exist. The name is taken all the same, and the check on "nowhere"
  // below shows that nothing was created through the link.
  ASSERT_EQ(symlink(dir.File("nowhere").c_str(), dir.File("link").c_str()), 0);
  for (const char* name : {"taken", "link"}) {
    try {
      File::CreateExclusive(dir.File(name), 0600);
      ADD_FAILURE() << name;
    } catch (const FileOpenError& error) {
      EXPECT_EQ(error.Reason(), FailureReason::NameTaken) << name;
    }
  }
  EXPECT_EQ(ReadFileBytes(dir.File("taken")), "keep");
  EXPECT_FALSE(test::FileExists(dir.File("nowhere")));
  File::CreateExclusive(dir.File("free"), 0600).Write("new", 3);
  EXPECT_EQ(ReadFileBytes(dir.File("free")), "new");
  EXPECT_EQ(FileMode(dir.File("free")), 0600u);
}

// A file made without a name shows up whole under its name, or not at all.
TEST(FileTest, AnUnnamedFileAppearsOnlyWhenLinked) {
  TempDir dir;
  const std::string name = dir.File("journal");
  const auto entries = [&] {
    return std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator());
  };
  // The final name is given at creation, though nothing appears under it until Link, which takes
  // no name. An empty result means the file system cannot do this, which is a case for the caller
  // to handle and not an error.
  std::optional<File> file = File::CreateUnnamed(name, 0600);
  if (!file) GTEST_SKIP() << "no files without a name on this file system";
  file->Write("whole", 5);
  EXPECT_EQ(entries(), 0);
  ASSERT_TRUE(file->Link());
  EXPECT_EQ(ReadFileBytes(name), "whole");
  EXPECT_EQ(FileMode(name), 0600u);

  std::optional<File> second = File::CreateUnnamed(name, 0600);
  ASSERT_TRUE(second);
  second->Write("other", 5);
  try {
    // A name already in use makes Link throw; it does not replace the file there and does not
    // merely return false.
    second->Link();
    ADD_FAILURE();
  } catch (const FileError& error) {
    EXPECT_EQ(error.Reason(), FailureReason::NameTaken);
  }
  // Closing a file that was not linked discards it, so the folder still holds the one entry from
  // the first file.
  second.reset();
  EXPECT_EQ(ReadFileBytes(name), "whole");
  EXPECT_EQ(entries(), 1);
}

// A lock belongs to the handle that took it: another handle of the same process is
// refused until the first one closes.
TEST(FileTest, ARecordLockRefusesEveryOtherHandle) {
  TempDir dir;
  const std::string name = dir.File("journal");
  WriteFileBytes(name, "j");
  std::optional<File> holder = File::Open(name, Access::ReadWrite);
  ASSERT_TRUE(holder->TryLock());
  File other = File::OpenNotFollowing(name);
  EXPECT_FALSE(other.TryLock());
  // Closing a third handle of the file leaves the lock with its holder.
  File::Open(name, Access::ReadOnly).Close();
  // Traditional POSIX record locks belong to the process, and closing any descriptor of the file
  // drops them. With such a lock this attempt would succeed after the close above.
  EXPECT_FALSE(other.TryLock());
  holder.reset();
  EXPECT_TRUE(other.TryLock());
}

TEST(FileTest, FlushFolder) {
  TempDir dir;
  EXPECT_NO_THROW(FlushFolder(dir.Path()));
  EXPECT_NO_THROW(FlushFolder(dir.Path() + "/"));
  EXPECT_NO_THROW(FlushFolder(""));  // the working folder
  try {
    FlushFolder(dir.File("missing"));
    ADD_FAILURE();
  } catch (const FileError& error) {
    EXPECT_EQ(error.Reason(), FailureReason::Missing);
  }
}

// The new file takes the old one's permission bits, owner and group: a save changes
// none of them. (As another user than the administrator, the owner and group are the
// user's own anyway.)
TEST(ReplacementFileTest, CommitReplacesAtomicallyAndKeepsModeOwnerAndGroup) {
  TempDir dir;
  const std::string name = dir.File("song.mp3");
  // 0664 has a group write bit that a common umask of 022 would take from a new file, and 02750
  // has the set-group-ID bit, so the mode must be carried over explicitly to match.
  for (const unsigned mode : {0640u, 0600u, 0664u, 02750u}) {
    WriteFileBytes(name, "old");
    if (geteuid() == 0) {
      ASSERT_EQ(chown(name.c_str(), 65534, 65534), 0);
    }
    // The mode is set after the owner because a change of owner can clear the set-group-ID bit.
    ASSERT_EQ(chmod(name.c_str(), mode), 0);
    const FileStatus before = *LookUp(name);
    {
      ReplacementFile replacement(name);
      replacement.Output().Write("new", 3);
      EXPECT_TRUE(test::FileExists(name + "~"));
      replacement.Commit();
    }
    const FileStatus after = *LookUp(name);
    EXPECT_EQ(ReadFileBytes(name), "new");
    // A different inode shows that a new file took over the name, rather than the old one being
    // rewritten in place.
    EXPECT_NE(after.inode, before.inode);
    EXPECT_EQ(after.mode, mode) << std::oct << mode;
    EXPECT_EQ(after.owner, before.owner);
    EXPECT_EQ(after.group, before.group);
    EXPECT_FALSE(test::FileExists(name + "~"));
  }
}

// A read-only file is refused before anything is made beside it, although its folder
// would take the new file.
TEST(ReplacementFileTest, AReadOnlyTargetIsRefusedBeforeAnythingIsMade) {
  TempDir dir;
  const std::string name = dir.File("song.ogg");
  WriteFileBytes(name, "old");
  ASSERT_EQ(chmod(name.c_str(), 0444), 0);
  try {
    ReplacementFile replacement(name);
    ADD_FAILURE() << "a read-only file was taken";
  } catch (const FileError& error) {
    EXPECT_EQ(error.Reason(), FailureReason::ReadOnly);
  }
  EXPECT_FALSE(test::FileExists(name + "~"));
  EXPECT_EQ(ReadFileBytes(name), "old");
  EXPECT_EQ(FileMode(name), 0444u);
}

TEST(ReplacementFileTest, WithoutCommitTheOriginalStaysAndNoTemporaryFileRemains) {
  TempDir dir;
  const std::string name = dir.File("song.ogg");
  WriteFileBytes(name, "old");
  // A leftover from an earlier save must not block a new one: the constructor takes over the "~"
  // name, and the destructor removes the file when Commit was not called.
  WriteFileBytes(name + "~", "stale");
  {
    ReplacementFile replacement(name);
    replacement.Output().Write("partial", 7);
  }
  EXPECT_EQ(ReadFileBytes(name), "old");
  EXPECT_FALSE(test::FileExists(name + "~"));
}

TEST(FaultInjectionTest, TheChosenOperationFails) {
  TempDir dir;
  const std::string name = dir.File("a");
  WriteFileBytes(name, "0123456789");
  fault_injection::FailOperation(4);  // the look at its permissions, open, read, then the write fails
  File file = File::Open(name, Access::ReadWrite);
  char buffer[4];
  file.ReadExact(buffer, 4);
  EXPECT_THROW(file.Write("x", 1), FileError);
  FileOperation failed;
  EXPECT_TRUE(fault_injection::Triggered(&failed));
  EXPECT_EQ(failed, FileOperation::Write);
  file.Write("x", 1);  // only the chosen one fails
  // Arming with 0 makes nothing fail, sets the count back to zero and clears the triggered state,
  // so the next write is operation 1.
  fault_injection::FailOperation(0);
  EXPECT_EQ(fault_injection::OperationCount(), 0);
  file.Write("y", 1);
  EXPECT_EQ(fault_injection::OperationCount(), 1);
  EXPECT_FALSE(fault_injection::Triggered());
}

// Each counted operation with the name it acted on, in order; a split write (one across
// the end of a page) counts its two halves and writes what a whole one writes.
TEST(FaultInjectionTest, OperationsAreRecordedWithTheirNames) {
  TempDir dir;
  const std::string name = dir.File("a");
  fault_injection::RecordOperations(true);
  fault_injection::SplitWrites(true);
  File file = File::Create(name);
  // The five bytes start two before the page end, so the split gives halves of 2 and 3 bytes and
  // two Write entries. The following single byte lies within the next page and gives one. Seeks
  // are not recorded.
  file.Seek(fault_injection::kWholePage - 2);
  file.Write("01234", 5);
  file.Write("5", 1);
  file.Flush();
  fault_injection::SplitWrites(false);
  file.Write("67", 2);
  file.FlushData();
  FlushFolder(dir.Path());
  RemoveFile(name);
  using Op = FileOperation;
  // Create appears as one Open, with no look at permissions before it, and FlushData is recorded
  // as the same kind of operation as Flush.
  const std::vector<fault_injection::RecordedOperation> expected = {
      {Op::Open, name},  {Op::Write, name}, {Op::Write, name}, {Op::Write, name},
      {Op::Flush, name}, {Op::Write, name}, {Op::Flush, name}, {Op::FolderFlush, dir.Path()},
      {Op::Delete, name},
  };
  EXPECT_EQ(fault_injection::RecordedOperations(), expected);
  fault_injection::RecordOperations(false);
  EXPECT_TRUE(fault_injection::RecordedOperations().empty());
}

// A crash at the chosen operation ends the process before that operation; what was
// written before stays.
TEST(FaultInjectionTest, ACrashEndsTheProcessBeforeTheChosenOperation) {
  TempDir dir;
  const std::string name = dir.File("a");
  // A write across the end of the first page goes out in two halves, one within it whole.
  const size_t start = fault_injection::kWholePage - 2;
  for (const int64_t k : {4, 5, 0}) {
    WriteFileBytes(name, std::string(start + 4, '0'));
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The faults are armed in the child only, so the parent's own file calls are neither counted
      // towards the crash nor ended by it.
      fault_injection::SplitWrites(true);
      fault_injection::CrashAtOperation(k);
      File file = File::Open(name, Access::ReadWrite);  // 1 (its permissions), 2
      file.Seek(static_cast<int64_t>(start));
      file.Write("abcd", 4);                            // 3, 4
      file.Seek(static_cast<int64_t>(start) - 1);
      file.Write("xy", 2);                              // 5: within one page, one write
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), k == 0 ? 0 : fault_injection::kCrashExitStatus) << k;
    // The five bytes from start - 1 begin as "00000". With k = 4 only the first half "ab" is out,
    // giving "0ab00". With k = 5 all of "abcd" is out but not "xy", giving "0abcd". With 0 nothing
    // crashes, and "xy" covers the leading 0 and the "a", giving "xybcd".
    EXPECT_EQ(ReadFileBytes(name).substr(start - 1), k == 4 ? "0ab00" : k == 5 ? "0abcd" : "xybcd") << k;
  }
}

TEST(FaultInjectionTest, AFailedOpenIsAnOpenError) {
  TempDir dir;
  const std::string name = dir.File("a");
  WriteFileBytes(name, "x");
  // Opening for reading does not look at the permissions first, so operation 1 is the open itself.
  // With ReadWrite it would be that look.
  fault_injection::FailOperation(1);
  EXPECT_THROW(File::Open(name, Access::ReadOnly), FileOpenError);
  fault_injection::FailOperation(1);
  EXPECT_THROW(File::Create(dir.File("b")), FileOpenError);
  fault_injection::FailOperation(0);
  EXPECT_FALSE(test::FileExists(dir.File("b")));
}

TEST(FileErrorReasonTest, ErrorNumbersByWhatTheyMeanForTheFile) {
  // ReadOnly and FolderNotWritable are absent here: an error number alone does not yield them in
  // this table. The first comes from the check of permission bits, the second from operations that
  // add or move a name in a folder.
  const struct {
    int errorNumber;
    FailureReason reason;
  } cases[] = {
      {ENOENT, FailureReason::Missing},      {ENOTDIR, FailureReason::Missing},
      {EACCES, FailureReason::NotWritable},  {EPERM, FailureReason::NotWritable},
      {EROFS, FailureReason::NotWritable},   {ETXTBSY, FailureReason::NotWritable},
      {EEXIST, FailureReason::NameTaken},    {ENOSPC, FailureReason::NoSpace},
      {EDQUOT, FailureReason::NoSpace},      {ENOMEM, FailureReason::OutOfMemory},
      {EFBIG, FailureReason::TooLarge},      {EIO, FailureReason::IoError},
  };
  for (const auto& c : cases) EXPECT_EQ(ReasonOfErrorNumber(c.errorNumber), c.reason) << c.errorNumber;
}

// The reason that a failed operation carries, with a message that names the file.
TEST(FileErrorReasonTest, FailedOperationsCarryTheirReason) {
  TempDir dir;
  const std::string name = dir.File("a");
  WriteFileBytes(name, "A");
  WriteFileBytes(dir.File("b"), "B");
  const auto reasonOf = [](const std::function<void()>& operation) {
    try {
      operation();
    } catch (const FileError& error) {
      return error.AsFailure();
    }
    return Failure{};
  };
  const Failure missing = reasonOf([&] { File::Open(dir.File("gone"), Access::ReadOnly); });
  EXPECT_EQ(missing.reason, FailureReason::Missing);
  EXPECT_NE(missing.detail.find(dir.File("gone")), std::string::npos);
  EXPECT_EQ(reasonOf([&] { RenameNoReplace(name, dir.File("b")); }).reason, FailureReason::NameTaken);
  // A folder is refused as Missing, not as a permission problem, because there is no regular file
  // of that name.
  EXPECT_EQ(reasonOf([&] { CheckWritable(dir.Path()); }).reason, FailureReason::Missing);

  {
    // The immutable flag stops root as well, and it leaves the permission bits alone. The opening
    // thus gets past the check of the owner write bit and is refused as NotWritable, not ReadOnly.
    const test::ImmutablePath lock(name);
    if (!lock.Made()) GTEST_SKIP() << "chattr +i is refused here";
    EXPECT_EQ(reasonOf([&] { File::Open(name, Access::ReadWrite); }).reason, FailureReason::NotWritable);
    // A locked file is not replaced, although its folder took the new one.
    File::Create(dir.File("a~")).Close();
    EXPECT_EQ(reasonOf([&] { ReplaceFile(dir.File("a~"), name); }).reason, FailureReason::NotWritable);
  }
  const test::ImmutablePath lock(dir.Path());
  // The first lock worked, so a refusal now is a failure and not a reason to skip.
  ASSERT_TRUE(lock.Made());
  // With the folder itself locked, no name can be added or moved in it. The reason has to point at
  // the folder, since changing the file's own permissions would not help the user.
  EXPECT_EQ(reasonOf([&] { File::Create(dir.File("new")); }).reason, FailureReason::FolderNotWritable);
  EXPECT_EQ(reasonOf([&] { RenameNoReplace(name, dir.File("c")); }).reason, FailureReason::FolderNotWritable);
}

TEST(FileNameTest, SplitsFullNames) {
  // In these rows path and name joined give the full name again. The extension starts at the last
  // dot of the name alone: the dot in the folder "a.b" does not count, "song.tar.ogg" gives
  // ".ogg", and a name that is only a leading dot and letters is its own extension.
  const struct {
    const char* full;
    const char* path;
    const char* name;
    const char* ext;
  } cases[] = {
      {"/music/01.mp3", "/music/", "01.mp3", ".mp3"},
      {"/music/a.b/noext", "/music/a.b/", "noext", ""},
      {"song.tar.ogg", "", "song.tar.ogg", ".ogg"},
      {"/music/.hidden", "/music/", ".hidden", ".hidden"},
      {"/music/", "/music/", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.full), c.path) << c.full;
    EXPECT_EQ(ExtractFileName(c.full), c.name) << c.full;
    EXPECT_EQ(ExtractFileExt(c.full), c.ext) << c.full;
  }
}

}  // namespace
}  // namespace sonivert::platform
