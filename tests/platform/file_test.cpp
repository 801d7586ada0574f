/*
 * Checks the file layer on real files in temporary folders: handles, names, links, locks,
 * replacement through a temporary file, and the reasons that errors carry. Most results are
 * confirmed by reading the file back by name, after the handle is closed where that matters. The
 * later tests use fault injection, which counts operations across the process and can fail one,
 * record them or end the process at one. Arming it restarts the count, so a test arms it just
 * before the operations it means to number, and disarms it with 0.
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
  // Reads and writes share one position. Reading 8 bytes from 6 gives the 4 that are left, and
  // writing at 10 extends the file to 12.
  File file = File::Open(name, Access::ReadWrite);
  EXPECT_EQ(file.Size(), 10);
  char buffer[8] = {};
  file.Seek(6);
  EXPECT_EQ(file.ReadUpTo(buffer, 8), 4u);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(file.Position(), file.Size());
  file.Seek(8);
  EXPECT_THROW(file.ReadExact(buffer, 3), FileError);
  EXPECT_THROW(file.Seek(-1), FileError);
  file.Seek(10);
  file.Write("AB", 2);
  EXPECT_EQ(file.Size(), 12);
  file.Seek(4);
  file.Write("x", 1);
  EXPECT_EQ(file.Size(), 12);
  // The file is cut at the current position, which is 5 after one byte was written at 4. That
  // leaves "0123x".
  file.Truncate();
  EXPECT_EQ(file.Size(), 5);
  file.Close();
  EXPECT_EQ(ReadFileBytes(name), "0123x");
}

TEST(FileTest, OnlyRegularFilesOpen) {
  TempDir dir;
  // An ordinary blocking open of a fifo waits for a writer, so a missing refusal could show up as
  // a hang and not as a failed check.
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  for (const std::string& name : {dir.Path(), dir.File("fifo"), std::string("/dev/null"), dir.File("missing")}) {
    EXPECT_THROW(File::Open(name, Access::ReadOnly), FileOpenError) << name;
    EXPECT_THROW(File::Open(name, Access::ReadWrite), FileOpenError) << name;
    // This also shows that opening the missing name for writing did not create it.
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
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  WriteFileBytes(dir.File("in"), content);
  File in = File::Open(dir.File("in"), Access::ReadOnly);
  File out = File::Create(dir.File("out"));
  in.Seek(5);
  // The first copy takes bytes 5 to 104 and leaves the input at 105, where CopyToEnd goes on. The
  // output must then equal the content without its first five bytes.
  CopyBytes(in, out, 100);
  CopyToEnd(in, out);
  out.Close();
  EXPECT_EQ(ReadFileBytes(dir.File("out")), content.substr(5));
  in.Seek(content.size() - 1);
  EXPECT_THROW(CopyBytes(in, out, 2), FileError);
}

TEST(FileTest, ClearAttributesGivesOwnerWrite) {
  TempDir dir;
  const std::string name = dir.File("ro");
  WriteFileBytes(name, "x");
  chmod(name.c_str(), 0444);
  ClearAttributes(name);
  // Only the owner's write bit is added: 0444 becomes 0644, and group and others still cannot
  // write.
  EXPECT_EQ(FileMode(name), 0644u);
  EXPECT_THROW(ClearAttributes(dir.File("missing")), FileError);
  EXPECT_THROW(ClearAttributes(dir.Path()), FileError);
}

TEST(FileTest, RenameNeverReplaces) {
  TempDir dir;
  WriteFileBytes(dir.File("a"), "A");
  WriteFileBytes(dir.File("b"), "B");
  // A plain POSIX rename would silently replace the existing target, so both files are checked to
  // be unchanged after the refusal.
  EXPECT_THROW(RenameNoReplace(dir.File("a"), dir.File("b")), FileError);
  EXPECT_EQ(ReadFileBytes(dir.File("a")), "A");
  EXPECT_EQ(ReadFileBytes(dir.File("b")), "B");
  RenameNoReplace(dir.File("a"), dir.File("c"));
  EXPECT_FALSE(test::FileExists(dir.File("a")));
  EXPECT_EQ(ReadFileBytes(dir.File("c")), "A");
  // The source has already moved away, so this fails even though the target name is free.
  EXPECT_THROW(RenameNoReplace(dir.File("a"), dir.File("d")), FileError);
}

TEST(FileTest, CreateReplacesAndDoesNotFollowALink) {
  TempDir dir;
  WriteFileBytes(dir.File("victim"), "keep");
  // The link stands at the name to be created. Opening it in the usual way would empty the victim,
  // so Create has to put a new file in place of the link.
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
  // LookUp describes the name itself: a link has its own inode and is not regular, even when it
  // leads to a regular file.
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
  // A path that goes through a regular file counts as absent, just as a missing name does, and
  // raises no error.
  EXPECT_FALSE(LookUp(dir.File("file/below")));
  EXPECT_EQ(FileBehind(dir.File("link")), dir.File("file"));
  EXPECT_EQ(FileBehind(dir.File("file")), dir.File("file"));

  // Open follows the link to the file's inode, while OpenNotFollowing refuses the link.
  File opened = File::Open(dir.File("link"), Access::ReadOnly);
  EXPECT_EQ(opened.Status().inode, file->inode);
  EXPECT_THROW(File::OpenNotFollowing(dir.File("link")), FileOpenError);
  // The handle starts at position 0 and does not empty the file, so one byte turns "12345" into
  // "x2345". The temporary closes at the end of the statement, before the file is read back.
  File::OpenNotFollowing(dir.File("file")).Write("x", 1);
  EXPECT_EQ(ReadFileBytes(dir.File("file")), "x2345");
}

TEST(FileTest, CreateExclusiveTakesOnlyAFreeName) {
  TempDir dir;
  WriteFileBytes(dir.File("taken"), "keep");
  // The link leads nowhere, yet its name is taken. Following it would create the file "nowhere",
  // which is checked below.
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
  // Counts the entries of the folder, which reveals a temporary name as well as the final one.
  const auto entries = [&] {
    return std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator());
  };
  // An empty result means that the file system cannot do this, and the test is then skipped.
  std::optional<File> file = File::CreateUnnamed(name, 0600);
  if (!file) GTEST_SKIP() << "no files without a name on this file system";
  file->Write("whole", 5);
  EXPECT_EQ(entries(), 0);
  ASSERT_TRUE(file->Link());
  EXPECT_EQ(ReadFileBytes(name), "whole");
  EXPECT_EQ(FileMode(name), 0600u);

  // Making a second unnamed file for a taken name succeeds, because the name is claimed only by
  // Link. The conflict therefore appears there and leaves the first file as it was.
  std::optional<File> second = File::CreateUnnamed(name, 0600);
  ASSERT_TRUE(second);
  second->Write("other", 5);
  try {
    second->Link();
    ADD_FAILURE();
  } catch (const FileError& error) {
    EXPECT_EQ(error.Reason(), FailureReason::NameTaken);
  }
  // A file that was never linked disappears with its last handle, so one entry remains.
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
  // The optional lets the test close the holder at a chosen moment. Traditional POSIX record locks
  // would not pass here: they belong to the process, so a second handle would be granted the lock,
  // and closing any handle of the file would drop it.
  std::optional<File> holder = File::Open(name, Access::ReadWrite);
  ASSERT_TRUE(holder->TryLock());
  File other = File::OpenNotFollowing(name);
  EXPECT_FALSE(other.TryLock());
  // Closing a third handle of the file leaves the lock with its holder.
  File::Open(name, Access::ReadOnly).Close();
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

TEST(ReplacementFileTest, CommitReplacesAtomicallyAndKeepsPermissions) {
  TempDir dir;
  const std::string name = dir.File("song.mp3");
  WriteFileBytes(name, "old");
  // The saved file ends up as 0640: the group's read permission is carried over and the owner's
  // write bit is added.
  chmod(name.c_str(), 0440);
  {
    // The new content goes to the name with "~" beside the original, which keeps its bytes until
    // Commit. The block ends before the checks so that they also cover what the destructor does
    // after a commit.
    ReplacementFile replacement(name);
    replacement.Output().Write("new", 3);
    EXPECT_TRUE(test::FileExists(name + "~"));
    replacement.Commit();
  }
  EXPECT_EQ(ReadFileBytes(name), "new");
  EXPECT_EQ(FileMode(name), 0640u);
  EXPECT_FALSE(test::FileExists(name + "~"));
}

TEST(ReplacementFileTest, WithoutCommitTheOriginalStaysAndNoTemporaryFileRemains) {
  TempDir dir;
  const std::string name = dir.File("song.ogg");
  WriteFileBytes(name, "old");
  // A leftover temporary file must not stop a new replacement. It is taken over, then removed when
  // the block ends without a commit.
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
  fault_injection::FailOperation(3);  // open, read, then the write fails
  File file = File::Open(name, Access::ReadWrite);
  char buffer[4];
  file.ReadExact(buffer, 4);
  EXPECT_THROW(file.Write("x", 1), FileError);
  FileOperation failed;
  // Triggered tells whether the chosen operation was reached and, through the pointer, which kind
  // it was.
  EXPECT_TRUE(fault_injection::Triggered(&failed));
  EXPECT_EQ(failed, FileOperation::Write);
  file.Write("x", 1);  // only the chosen one fails
  // Arming with 0 clears the count and the triggered state, so the next write is number 1.
  fault_injection::FailOperation(0);
  EXPECT_EQ(fault_injection::OperationCount(), 0);
  file.Write("y", 1);
  EXPECT_EQ(fault_injection::OperationCount(), 1);
  EXPECT_FALSE(fault_injection::Triggered());
}

// Each counted operation with the name it acted on, in order; a split write counts
// its two halves and writes what a whole one writes.
TEST(FaultInjectionTest, OperationsAreRecordedWithTheirNames) {
  TempDir dir;
  const std::string name = dir.File("a");
  fault_injection::RecordOperations(true);
  // A write of one byte cannot be halved and counts once, so "01234" and "5" give three writes.
  // With splitting off, "67" gives one.
  fault_injection::SplitWrites(true);
  File file = File::Create(name);
  file.Write("01234", 5);
  file.Write("5", 1);
  file.Flush();
  fault_injection::SplitWrites(false);
  file.Write("67", 2);
  // FlushData is recorded as the same kind of operation as Flush.
  file.FlushData();
  FlushFolder(dir.Path());
  RemoveFile(name);
  using Op = FileOperation;
  const std::vector<fault_injection::RecordedOperation> expected = {
      {Op::Open, name},  {Op::Write, name}, {Op::Write, name}, {Op::Write, name},
      {Op::Flush, name}, {Op::Write, name}, {Op::Flush, name}, {Op::FolderFlush, dir.Path()},
      {Op::Delete, name},
  };
  EXPECT_EQ(fault_injection::RecordedOperations(), expected);
  // Switching the recording off also empties the list, so it has to be compared first.
  fault_injection::RecordOperations(false);
  EXPECT_TRUE(fault_injection::RecordedOperations().empty());
}

// A crash at the chosen operation ends the process before that operation; what was
// written before stays.
TEST(FaultInjectionTest, ACrashEndsTheProcessBeforeTheChosenOperation) {
  TempDir dir;
  const std::string name = dir.File("a");
  // With k = 3 the second half of "ab" is never written, leaving "a000". With k = 4 the first
  // write is complete and gives "ab00". With 0 nothing crashes and the file becomes "abcd".
  for (const int64_t k : {3, 4, 0}) {
    WriteFileBytes(name, "0000");
    // The child inherits a copy of the stdio buffers, and pending output could otherwise be
    // printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      fault_injection::SplitWrites(true);
      fault_injection::CrashAtOperation(k);
      File file = File::Open(name, Access::ReadWrite);  // 1
      file.Write("ab", 2);                              // 2, 3
      file.Write("cd", 2);                              // 4, 5
      // The child must leave here, or it would go on to run the parent's checks and the remaining
      // tests. _exit also skips the exit handlers inherited from the parent.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The simulated crash is an exit with its own status, not a death by signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), k == 0 ? 0 : fault_injection::kCrashExitStatus) << k;
    EXPECT_EQ(ReadFileBytes(name), k == 3 ? "a000" : k == 4 ? "ab00" : "abcd") << k;
  }
}

TEST(FaultInjectionTest, AFailedOpenIsAnOpenError) {
  TempDir dir;
  const std::string name = dir.File("a");
  WriteFileBytes(name, "x");
  fault_injection::FailOperation(1);
  EXPECT_THROW(File::Open(name, Access::ReadOnly), FileOpenError);
  // The previous failure used up the first arming, so it is armed again for Create. The failed
  // call must not leave an empty file behind.
  fault_injection::FailOperation(1);
  EXPECT_THROW(File::Create(dir.File("b")), FileOpenError);
  fault_injection::FailOperation(0);
  EXPECT_FALSE(test::FileExists(dir.File("b")));
}

TEST(FileErrorReasonTest, ErrorNumbersByWhatTheyMeanForTheFile) {
  // An error number alone cannot tell whether the file or its folder refused, so EACCES and EPERM
  // map to the file here. FolderNotWritable comes from the operations in the next test.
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
  // Runs the operation and returns the failure it threw, or a default Failure if it succeeded.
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
  // A folder is not a file whose attributes can be cleared, and it is reported as Missing even
  // though the name exists.
  EXPECT_EQ(reasonOf([&] { ClearAttributes(dir.Path()); }).reason, FailureReason::Missing);

  {
    // Permission bits would not stop a test run as root, but the immutable attribute does. Setting
    // it needs privileges, hence the skip.
    const test::ImmutablePath lock(name);
    if (!lock.Made()) GTEST_SKIP() << "chattr +i is refused here";
    EXPECT_EQ(reasonOf([&] { File::Open(name, Access::ReadWrite); }).reason, FailureReason::NotWritable);
    // A locked file is not replaced, although its folder took the new one.
    File::Create(dir.File("a~")).Close();
    EXPECT_EQ(reasonOf([&] { ReplaceFile(dir.File("a~"), name); }).reason, FailureReason::NotWritable);
  }
  // An immutable folder accepts no new or renamed entries, so the same kind of refusal now has to
  // be blamed on the folder. The file lock worked above, so this one is required to work too.
  const test::ImmutablePath lock(dir.Path());
  ASSERT_TRUE(lock.Made());
  EXPECT_EQ(reasonOf([&] { File::Create(dir.File("new")); }).reason, FailureReason::FolderNotWritable);
  EXPECT_EQ(reasonOf([&] { RenameNoReplace(name, dir.File("c")); }).reason, FailureReason::FolderNotWritable);
}

TEST(FileErrorReasonTest, ClearingAttributesBeforeASaveGoesOnOrRefusesByItsRule) {
  TempDir dir;
  // GoOn swallows the failure to clear a missing file, while Refuse passes the same failure on as
  // an exception.
  EXPECT_NO_THROW(ClearAttributesBeforeSave(dir.File("gone"), UnclearedAttributes::GoOn));
  EXPECT_THROW(ClearAttributesBeforeSave(dir.File("gone"), UnclearedAttributes::Refuse), FileError);
  const std::string name = dir.File("ro");
  WriteFileBytes(name, "x");
  chmod(name.c_str(), 0444);
  ClearAttributesBeforeSave(name, UnclearedAttributes::Refuse);
  EXPECT_EQ(FileMode(name), 0644u);
}

TEST(FileNameTest, SplitsFullNames) {
  // The path keeps its final slash, so path and name joined give the full name again. The
  // extension starts at the last dot of the name: "song.tar.ogg" gives ".ogg", ".hidden" is all
  // extension, and the dot in the folder "a.b" does not count.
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
