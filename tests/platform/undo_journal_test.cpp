// The undo journal: its header layout, a save through it, and what the recovery does
// with each journal it may find beside a file.

#include "platform/undo_journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/crc32.h"
#include "platform/fault_injection.h"
#include "platform/file.h"
#include "support/test_support.h"

namespace sonivert::platform {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

std::string BytesOf(const JournalHeader& header) { return {reinterpret_cast<const char*>(&header), sizeof header}; }

// The reason of the FileError that `action` raises; None when it raises none.
FailureReason ReasonOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const FileError& error) {
    return error.Reason();
  }
  return FailureReason::None;
}

// `size` bytes that differ from those of another seed.
std::string Content(size_t size, char seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 % 251);
  return bytes;
}

TEST(JournalHeaderTest, NumbersAreLittleEndianAtTheirOffsets) {
  const JournalRecord record{1, 0x0102030405060708, 0x1112, 0x2122232425, 0x31, 0x4142434445464748, 0xA1A2A3A4,
                             0xB1B2B3B4};
  const std::string bytes = BytesOf(EncodeJournalHeader(record));
  ASSERT_EQ(bytes.size(), 72u);
  EXPECT_EQ(bytes.substr(0, 16), "Sonivert journal");
  EXPECT_EQ(bytes.substr(16, 4), test::Bytes({1, 0, 0, 0}));
  EXPECT_EQ(bytes.substr(20, 8), test::Bytes({8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(bytes.substr(28, 8), test::Bytes({0x12, 0x11, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(bytes.substr(36, 8), test::Bytes({0x25, 0x24, 0x23, 0x22, 0x21, 0, 0, 0}));
  EXPECT_EQ(bytes.substr(44, 8), test::Bytes({0x31, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(bytes.substr(52, 8), test::Bytes({0x48, 0x47, 0x46, 0x45, 0x44, 0x43, 0x42, 0x41}));
  EXPECT_EQ(bytes.substr(60, 4), test::Bytes({0xA4, 0xA3, 0xA2, 0xA1}));
  EXPECT_EQ(bytes.substr(64, 4), test::Bytes({0xB4, 0xB3, 0xB2, 0xB1}));
  EXPECT_EQ(bytes.substr(68, 4), test::LittleEndian32(Crc32(bytes.substr(0, 68))));

  const JournalHeader header = EncodeJournalHeader(record);
  EXPECT_TRUE(HeaderCrcMatches(header));
  EXPECT_TRUE(DecodeJournalHeader(header) == record);
  // The sum covers every byte before it, the magic included.
  for (size_t byte = 0; byte < sizeof header; ++byte) {
    JournalHeader damaged = header;
    reinterpret_cast<unsigned char*>(&damaged)[byte] ^= 0x01;
    EXPECT_FALSE(HeaderCrcMatches(damaged)) << byte;
  }
}

// A file of 10,000 bytes and a save of 3,000 new ones over it from offset 1,000, of
// which bytes 500 to 2,499 differ from the old ones.
class UndoJournalTest : public ::testing::Test {
 protected:
  static constexpr uint64_t kOffset = 1000;

  void SetUp() override {
    old_ = Content(10000, 'o');
    range_ = old_.substr(kOffset, 3000);
    newRange_ = range_;
    newRange_.replace(500, 2000, Content(2000, 'n'));
    new_ = old_;
    new_.replace(kOffset, newRange_.size(), newRange_);
    WriteFileBytes(file_, old_);
  }
  void TearDown() override { fault_injection::FailOperation(0); }

  // The journal that the save leaves when it is cut short after step 1: the part that
  // changes, its old bytes, the file as it stands now.
  JournalRecord Record() const {
    const FileStatus status = *LookUp(file_);
    return {kJournalVersion,
            kOffset + 500,
            2000,
            static_cast<uint64_t>(status.size),
            status.device,
            status.inode,
            Crc32(std::string_view(old_).substr(kOffset + 500, 2000)),
            Crc32(std::string_view(new_).substr(kOffset + 500, 2000))};
  }
  std::string Journal(const JournalRecord& record) const {
    return BytesOf(EncodeJournalHeader(record)) + old_.substr(kOffset + 500, 2000);
  }
  // The file as a crash in the middle of writing the new bytes leaves it.
  std::string Torn() const { return new_.substr(0, kOffset + 1500) + old_.substr(kOffset + 1500); }

  JournalFinding Recover(JournalUse use = JournalUse::Reading) const { return RecoverInterruptedSave(file_, use); }

  TempDir dir_;
  const std::string file_ = dir_.File("song.mp3");
  const std::string journal_ = file_ + "~undo";
  std::string old_, new_, range_, newRange_;
};

TEST_F(UndoJournalTest, ASaveWritesOnlyTheChangedBytesAndLeavesNoJournal) {
  fault_injection::RecordOperations(true);
  WriteThroughJournal(file_, kOffset, newRange_);
  EXPECT_EQ(ReadFileBytes(file_), new_);
  EXPECT_FALSE(LookUp(journal_));
  size_t written = 0;
  for (const auto& [operation, name] : fault_injection::RecordedOperations())
    if (operation == FileOperation::Write && name == file_) ++written;
  EXPECT_EQ(written, 1u);
  fault_injection::RecordOperations(false);

  // The same bytes again: nothing changes, so nothing is journaled or written.
  fault_injection::RecordOperations(true);
  WriteThroughJournal(file_, kOffset, newRange_);
  const std::vector<fault_injection::RecordedOperation> expected = {
      {FileOperation::Attributes, file_}, {FileOperation::Open, file_}, {FileOperation::Read, file_}};
  EXPECT_EQ(fault_injection::RecordedOperations(), expected);
  fault_injection::RecordOperations(false);
  EXPECT_EQ(ReadFileBytes(file_), new_);
}

TEST_F(UndoJournalTest, ASaveThroughALinkJournalsBesideTheFileItLeadsTo) {
  std::filesystem::create_directory(dir_.File("links"));
  const std::string link = dir_.File("links/link.mp3");
  ASSERT_EQ(symlink(file_.c_str(), link.c_str()), 0);
  WriteThroughJournal(link, kOffset, newRange_);
  EXPECT_EQ(ReadFileBytes(file_), new_);
  EXPECT_TRUE(std::filesystem::is_symlink(link));

  // And the recovery through the link finds it there.
  WriteFileBytes(file_, Torn());
  WriteFileBytes(journal_, Journal(Record()));
  EXPECT_EQ(RecoverInterruptedSave(link, JournalUse::Reading), JournalFinding::RolledBack);
  EXPECT_EQ(ReadFileBytes(file_), old_);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.File("links")),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(UndoJournalTest, WithoutAJournalTheRecoveryLooksOnce) {
  fault_injection::FailOperation(0);
  EXPECT_EQ(Recover(), JournalFinding::None);
  EXPECT_EQ(fault_injection::OperationCount(), 1);
  EXPECT_EQ(Recover(JournalUse::Changing), JournalFinding::None);
  EXPECT_EQ(RecoverInterruptedSave(dir_.File("missing.mp3"), JournalUse::Changing), JournalFinding::None);
}

// A journal of each kind beside the file: what the recovery finds, and what the file
// and the journal are afterwards.
TEST_F(UndoJournalTest, EachJournalIsActedOnAsItsContentSays) {
  enum class After { Deleted, Kept };
  const auto record = [&](const std::function<void(JournalRecord&)>& change) {
    JournalRecord r = Record();
    change(r);
    return Journal(r);
  };
  const std::string whole = Journal(Record());
  std::string badHeaderCrc = whole;
  badHeaderCrc[25] ^= 1;
  std::string badOldBytes = whole;
  badOldBytes[100] ^= 1;
  std::string version2 = record([](JournalRecord& r) { r.version = 2; });
  const struct {
    const char* what;
    std::string file;
    std::string journal;
    JournalFinding finding;
    std::string fileAfter;
    After journalAfter;
  } cases[] = {
      {"torn in the middle of the new bytes", Torn(), whole, JournalFinding::RolledBack, old_, After::Deleted},
      {"cut off before the new bytes", old_, whole, JournalFinding::RolledBack, old_, After::Deleted},
      {"the new bytes in place", new_, whole, JournalFinding::Completed, new_, After::Deleted},
      {"journal cut short in the old bytes", old_, whole.substr(0, whole.size() - 10), JournalFinding::CutShort, old_,
       After::Deleted},
      {"journal cut short in the header", old_, whole.substr(0, 40), JournalFinding::CutShort, old_, After::Deleted},
      {"journal of the magic alone", old_, whole.substr(0, 16), JournalFinding::CutShort, old_, After::Deleted},
      {"header CRC that does not match", old_, badHeaderCrc, JournalFinding::CutShort, old_, After::Deleted},
      {"old bytes that do not match their CRC", Torn(), badOldBytes, JournalFinding::CutShort, Torn(),
       After::Deleted},
      {"format version 2", Torn(), version2, JournalFinding::UnknownVersion, Torn(), After::Kept},
      {"another file size", Torn(), record([](JournalRecord& r) { ++r.fileSize; }), JournalFinding::OtherFile,
       Torn(), After::Deleted},
      {"another inode", Torn(), record([](JournalRecord& r) { ++r.inode; }), JournalFinding::OtherFile, Torn(),
       After::Deleted},
      {"another device", Torn(), record([](JournalRecord& r) { ++r.device; }), JournalFinding::OtherFile, Torn(),
       After::Deleted},
      {"a range past the file's end", Torn(), record([](JournalRecord& r) { r.offset = r.fileSize - 1; }),
       JournalFinding::OtherFile, Torn(), After::Deleted},
      {"no magic", Torn(), "Sonivert journaL" + whole.substr(16), JournalFinding::NotAJournal, Torn(), After::Kept},
      {"a short text", Torn(), "notes", JournalFinding::NotAJournal, Torn(), After::Kept},
      // A crash right after the name was made, before the journal's bytes.
      {"empty", Torn(), "", JournalFinding::CutShort, Torn(), After::Deleted},
      {"cut short within the magic", Torn(), whole.substr(0, 9), JournalFinding::CutShort, Torn(), After::Deleted},
      {"the magic less its last byte", Torn(), whole.substr(0, 15), JournalFinding::CutShort, Torn(),
       After::Deleted},
      {"short text unlike the magic", Torn(), "Sonivert J", JournalFinding::NotAJournal, Torn(), After::Kept},
  };
  for (const auto& c : cases) {
    WriteFileBytes(file_, c.file);
    WriteFileBytes(journal_, c.journal);
    EXPECT_EQ(Recover(), c.finding) << c.what;
    EXPECT_EQ(ReadFileBytes(file_), c.fileAfter) << c.what;
    EXPECT_EQ(test::FileExists(journal_), c.journalAfter == After::Kept) << c.what;
    if (c.journalAfter == After::Kept) {
      EXPECT_EQ(ReadFileBytes(journal_), c.journal) << c.what;
      std::filesystem::remove(journal_);
    }
  }
}

TEST_F(UndoJournalTest, AJournalOfAnUnknownVersionRefusesAChange) {
  JournalRecord record = Record();
  record.version = 2;
  WriteFileBytes(journal_, Journal(record));
  EXPECT_EQ(ReasonOf([&] { Recover(JournalUse::Changing); }), FailureReason::UnknownJournal);
  EXPECT_TRUE(test::FileExists(journal_));
}

// The file was replaced by another of the same size (a new inode), say by a program
// that rebuilt it: the journal is not for it.
TEST_F(UndoJournalTest, AJournalOfAReplacedFileIsDeleted) {
  WriteFileBytes(journal_, Journal(Record()));
  const std::string other = Content(old_.size(), 'x');
  WriteFileBytes(dir_.File("other"), other);
  std::filesystem::rename(dir_.File("other"), file_);
  EXPECT_EQ(Recover(), JournalFinding::OtherFile);
  EXPECT_EQ(ReadFileBytes(file_), other);
  EXPECT_FALSE(test::FileExists(journal_));

  WriteFileBytes(journal_, Journal(Record()));
  std::filesystem::remove(file_);
  EXPECT_EQ(Recover(), JournalFinding::OtherFile);
  EXPECT_FALSE(test::FileExists(journal_));
  EXPECT_FALSE(test::FileExists(file_));
}

// A lock on the journal: another save of the file is running. A reading takes the
// file as it stands; a change is refused.
TEST_F(UndoJournalTest, ALockedJournalIsLeftToItsSave) {
  WriteFileBytes(file_, Torn());
  WriteFileBytes(journal_, Journal(Record()));
  File holder = File::Open(journal_, Access::ReadWrite);
  ASSERT_TRUE(holder.TryLock());
  EXPECT_EQ(Recover(), JournalFinding::Locked);
  EXPECT_EQ(ReasonOf([&] { Recover(JournalUse::Changing); }), FailureReason::SaveInProgress);
  EXPECT_EQ(ReadFileBytes(file_), Torn());
  EXPECT_TRUE(test::FileExists(journal_));
  holder.Close();
  EXPECT_EQ(Recover(), JournalFinding::RolledBack);
  EXPECT_EQ(ReadFileBytes(file_), old_);
}

// Names that are not a journal the recovery may act on: left alone, the file untouched.
TEST_F(UndoJournalTest, OnlyARegularFileOfTheFilesOwnerIsTakenForAJournal) {
  WriteFileBytes(file_, Torn());
  const std::string whole = Journal(Record());
  WriteFileBytes(dir_.File("elsewhere"), whole);
  const std::function<void()> makers[] = {
      [&] { std::filesystem::create_directory(journal_); },
      [&] { ASSERT_EQ(mkfifo(journal_.c_str(), 0600), 0); },
      [&] { ASSERT_EQ(symlink(dir_.File("elsewhere").c_str(), journal_.c_str()), 0); },
  };
  for (const auto& make : makers) {
    make();
    EXPECT_EQ(Recover(), JournalFinding::NotAJournal);
    EXPECT_EQ(ReadFileBytes(file_), Torn());
    std::filesystem::remove(journal_);
  }
  EXPECT_EQ(ReadFileBytes(dir_.File("elsewhere")), whole);

  // A journal that another user put there.
  WriteFileBytes(journal_, whole);
  if (chown(journal_.c_str(), 4242, 4242) != 0) GTEST_SKIP() << "files cannot be given away here";
  if (geteuid() == 4242) GTEST_SKIP();
  EXPECT_EQ(Recover(), JournalFinding::NotAJournal);
  EXPECT_EQ(ReadFileBytes(file_), Torn());
  EXPECT_TRUE(test::FileExists(journal_));
}

// The old bytes cannot be written back: the journal stays for a later recovery, and a
// change of the file is refused until then.
TEST_F(UndoJournalTest, ARecoveryThatFailsKeepsTheJournal) {
  WriteFileBytes(file_, Torn());
  WriteFileBytes(journal_, Journal(Record()));
  {
    const test::ImmutablePath lock(file_);
    if (!lock.Made()) GTEST_SKIP() << "chattr +i is refused here";
    EXPECT_EQ(Recover(), JournalFinding::Unrecovered);
    EXPECT_EQ(ReasonOf([&] { Recover(JournalUse::Changing); }), FailureReason::RecoveryFailed);
    EXPECT_TRUE(test::FileExists(journal_));
  }
  EXPECT_EQ(ReadFileBytes(file_), Torn());
  EXPECT_EQ(Recover(), JournalFinding::RolledBack);
  EXPECT_EQ(ReadFileBytes(file_), old_);
}

// A read-only file is not written back, whoever runs the recovery: its bytes and its
// mode stay as the interrupted save left them, and so does the journal, for the
// recovery after the user makes the file writable again. A load refuses the file rather
// than read what the save left; a change of it is refused as read-only.
TEST_F(UndoJournalTest, TheRollbackLeavesAReadOnlyFileAsItIs) {
  WriteFileBytes(file_, Torn());
  WriteFileBytes(journal_, Journal(Record()));
  ASSERT_EQ(chmod(file_.c_str(), 0444), 0);
  EXPECT_EQ(Recover(), JournalFinding::ReadOnly);
  EXPECT_EQ(ReasonOf([&] { Recover(JournalUse::Changing); }), FailureReason::ReadOnly);
  try {
    OpenForReading(file_);
    ADD_FAILURE() << "a file that an interrupted save left was read";
  } catch (const FileOpenError& error) {
    EXPECT_EQ(error.Reason(), FailureReason::ReadOnly);
  }
  EXPECT_EQ(ReadFileBytes(file_), Torn());
  EXPECT_EQ(FileMode(file_), 0444u);
  EXPECT_TRUE(test::FileExists(journal_));

  ASSERT_EQ(chmod(file_.c_str(), 0644), 0);
  EXPECT_EQ(Recover(), JournalFinding::RolledBack);
  EXPECT_EQ(ReadFileBytes(file_), old_);
  EXPECT_EQ(FileMode(file_), 0644u);
}

// The journal of a save that had completed, or one that is not the file's, goes
// without a write of the file: a read-only file loses it as any other does.
TEST_F(UndoJournalTest, AJournalThatNeedsNoWriteGoesAlsoBesideAReadOnlyFile) {
  WriteFileBytes(file_, new_);
  WriteFileBytes(journal_, Journal(Record()));
  ASSERT_EQ(chmod(file_.c_str(), 0444), 0);
  EXPECT_EQ(Recover(), JournalFinding::Completed);
  EXPECT_FALSE(test::FileExists(journal_));
  EXPECT_EQ(ReadFileBytes(file_), new_);
  EXPECT_EQ(FileMode(file_), 0444u);
}

// A save writing in place through the journal never touches the permission bits, and
// refuses a read-only file before its journal is made.
TEST_F(UndoJournalTest, ASaveKeepsTheModeAndRefusesAReadOnlyFile) {
  ASSERT_EQ(chmod(file_.c_str(), 0640), 0);
  WriteThroughJournal(file_, kOffset, newRange_);
  EXPECT_EQ(ReadFileBytes(file_), new_);
  EXPECT_EQ(FileMode(file_), 0640u);

  WriteFileBytes(file_, old_);
  ASSERT_EQ(chmod(file_.c_str(), 0444), 0);
  EXPECT_EQ(ReasonOf([&] { WriteThroughJournal(file_, kOffset, newRange_); }), FailureReason::ReadOnly);
  EXPECT_EQ(ReadFileBytes(file_), old_);
  EXPECT_EQ(FileMode(file_), 0444u);
  EXPECT_FALSE(test::FileExists(journal_));
}

// What holds the journal's name when a save comes to give it to its own journal: a
// file that is not a journal is replaced, a journal is recovered first, and a locked
// journal refuses the save.
TEST_F(UndoJournalTest, ASaveNeverReplacesAJournal) {
  WriteFileBytes(journal_, "not a journal");
  WriteThroughJournal(file_, kOffset, newRange_);
  EXPECT_EQ(ReadFileBytes(file_), new_);
  EXPECT_FALSE(test::FileExists(journal_));

  WriteFileBytes(file_, old_);
  WriteFileBytes(journal_, Journal(Record()));
  File holder = File::Open(journal_, Access::ReadWrite);
  ASSERT_TRUE(holder.TryLock());
  EXPECT_EQ(ReasonOf([&] { WriteThroughJournal(file_, kOffset, newRange_); }), FailureReason::SaveInProgress);
  EXPECT_EQ(ReadFileBytes(file_), old_);
  holder.Close();

  // The journal of a save that stopped before it wrote: deleted by the recovery, and
  // the save goes on.
  WriteFileBytes(journal_, Journal(Record()).substr(0, 50));
  WriteThroughJournal(file_, kOffset, newRange_);
  EXPECT_EQ(ReadFileBytes(file_), new_);
  EXPECT_FALSE(test::FileExists(journal_));
}

}  // namespace
}  // namespace sonivert::platform
