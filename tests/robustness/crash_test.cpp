// Saves through the undo journal ended as a crash ends them, at every one of their file
// operations (a write cut in two included), and recoveries ended so too: a fresh load
// of the file then finds it byte for byte old or new, and no journal beside it. So do
// the saves of FLAC and Ogg Opus files on each of their paths: in place within the
// first page of the file, through the undo journal, and rebuilt through "name~". A crash
// of the process keeps what the system holds in its cache, so the order in which a save
// hands its bytes to the disk is checked apart.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "flac/flac.h"
#include "mpeg/mpeg_audio.h"
#include "opus/opus.h"
#include "opus/opus_fixtures.h"
#include "platform/fault_injection.h"
#include "platform/file.h"
#include "robustness/interrupted_save.h"
#include "robustness/robustness_support.h"
#include "support/test_support.h"
#include "tags/id3_fixtures.h"
#include "tags/id3v2.h"

namespace sonivert {
namespace {

namespace fault_injection = platform::fault_injection;
using platform::FileOperation;
using test::ChildEnd;
using test::Frame23;
using test::JournalOf;
using test::Latin1;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// An MP3 file whose tag of more than 4096 bytes has room, and a save of it: through the
// undo journal when the bytes it changes span more than one page, otherwise in a write
// for each place that changes, each within a page.
struct CrashCase {
  const char* what;
  std::string original;
  std::function<void(TID3v2&)> change;
  bool journaled;
};

// Whether `left` is the saved file up to some byte and the original after it: what the
// writes of a save in file order leave when it stops between two of them.
bool SavedUpToSomeByte(const std::string& original, const std::string& saved, const std::string& left) {
  if (left.size() != original.size() || saved.size() != original.size()) return false;
  size_t at = 0;
  while (at < left.size() && left[at] == saved[at]) ++at;
  return left.compare(at, std::string::npos, original, at, std::string::npos) == 0;
}

const std::string kAudio = test::CbrFrames(40);
const std::string kPicture = Frame23("APIC", std::string(6000, 'p'));

std::vector<CrashCase> Cases() {
  return {
      {"a longer title, which moves the picture after it",
       test::Tag(3, Frame23("TIT2", Latin1("Old")) + kPicture + Frame23("TYER", Latin1("2003")), 800) + kAudio,
       [](TID3v2& tag) { tag.SetTitle("A title of some length"); }, true},
      {"another year after the picture",
       test::Tag(3, Frame23("TIT2", Latin1("Old")) + kPicture + Frame23("TYER", Latin1("2003")), 800) + kAudio,
       [](TID3v2& tag) { tag.SetYear("2024"); }, false},
      // The year in the first page, the editor's mark added after the picture.
      {"another year before the picture",
       test::Tag(3, Frame23("TIT2", Latin1("Old")) + Frame23("TYER", Latin1("2003")) + kPicture, 800) + kAudio,
       [](TID3v2& tag) { tag.SetYear("2024"); }, false},
  };
}

// How the crashes of a save at each of its operations ended: with the old file left, the
// new one, or bytes that the recovery undid.
struct Crashes {
  int old = 0, written = 0, undone = 0;
};

// Runs `save` of `file`, which holds `original`, ending it as a crash would at each of its
// operations in turn, and checks what each crash leaves once `recover` (a fresh load)
// ran the recovery: the old file or the new one, or for a save that writes page by page
// the new file up to some byte, and no journal.
Crashes CrashAtEveryOperation(const std::string& file, const std::string& original, bool pageByPage,
                              const std::function<bool()>& save, const std::function<void()>& recover) {
  WriteFileBytes(file, original);
  EXPECT_TRUE(save());
  const std::string saved = ReadFileBytes(file);
  Crashes crashes;
  for (int64_t k = 1;; ++k) {
    WriteFileBytes(file, original);
    const ChildEnd end = test::RunCrashingAt(k, save);
    EXPECT_NE(end, ChildEnd::Failed) << "k = " << k;
    if (end == ChildEnd::Failed) return crashes;
    const std::string left = ReadFileBytes(file);
    if (left != original && left != saved) ++crashes.undone;
    recover();
    const std::string after = ReadFileBytes(file);
    const bool oldOrNew = after == original || after == saved;
    EXPECT_TRUE(oldOrNew || (pageByPage && SavedUpToSomeByte(original, saved, after))) << "k = " << k;
    EXPECT_FALSE(test::FileExists(JournalOf(file))) << "k = " << k;
    if (end == ChildEnd::Completed) {
      EXPECT_EQ(after, saved);
      return crashes;
    }
    if (oldOrNew) ++(after == saved ? crashes.written : crashes.old);
  }
}

// The save the editor makes: the file loaded, a field changed, the tag saved.
std::function<bool()> SaveOf(const CrashCase& c, const std::string& file) {
  return [&c, file] {
    TMPEGaudio mpeg;
    if (!mpeg.Load(file)) return false;
    c.change(mpeg.ID3v2());
    return mpeg.ID3v2().Save(file);
  };
}

TEST(CrashTest, ASaveEndedAtAnyOperationLeavesTheOldOrTheNewFile) {
  for (const CrashCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string file = dir.File("song.mp3");
    const Crashes crashes =
        CrashAtEveryOperation(file, c.original, !c.journaled, SaveOf(c, file), [&] { TMPEGaudio().Load(file); });
    // Crashes before the new bytes were written, within them (undone by the recovery),
    // and after them; a write within one page is never cut, and the writes of a save
    // page by page leave the pages before the stop written.
    EXPECT_GT(crashes.old, 0);
    if (c.journaled) {
      EXPECT_GT(crashes.undone, 0);
      EXPECT_GT(crashes.written, 0);
    }
  }
}

TEST(CrashTest, ARecoveryEndedAtAnyOperationIsDoneAgainByTheNextLoad) {
  const std::vector<CrashCase> cases = Cases();
  const CrashCase& c = cases.front();
  TempDir dir;
  const std::string file = dir.File("song.mp3");
  const test::InterruptedSave interrupted = test::InterruptInTheMiddle(file, c.original, SaveOf(c, file));
  ASSERT_NE(interrupted.file, c.original);
  for (int64_t k = 1;; ++k) {
    test::PutBack(file, interrupted);
    const ChildEnd end = test::RunCrashingAt(k, [&] { return TMPEGaudio().Load(file); });
    ASSERT_NE(end, ChildEnd::Failed) << "k = " << k;
    TMPEGaudio().Load(file);
    EXPECT_EQ(ReadFileBytes(file), c.original) << "k = " << k;
    EXPECT_FALSE(test::FileExists(JournalOf(file))) << "k = " << k;
    if (end == ChildEnd::Completed) break;
  }
}

// The operations that put bytes on the disk, in the order a save and a recovery make
// them: the journal whole and flushed before it has its name, the name flushed with its
// folder before the file is touched, the file flushed before the journal goes.
TEST(CrashTest, BytesReachTheDiskInTheJournalsOrder) {
  const std::vector<CrashCase> cases = Cases();
  const CrashCase& c = cases.front();
  TempDir dir;
  const std::string file = dir.File("song.mp3");
  const std::string journal = JournalOf(file);
  const auto diskOperations = [] {
    std::vector<fault_injection::RecordedOperation> kept;
    for (const auto& recorded : fault_injection::RecordedOperations()) {
      switch (recorded.operation) {
        case FileOperation::Write:
        case FileOperation::Flush:
        case FileOperation::Link:
        case FileOperation::FolderFlush:
        case FileOperation::Delete:
        case FileOperation::Rename:
          kept.push_back(recorded);
          break;
        default:
          break;
      }
    }
    return kept;
  };

  WriteFileBytes(file, c.original);
  fault_injection::RecordOperations(true);
  ASSERT_TRUE(SaveOf(c, file)());
  const std::vector<fault_injection::RecordedOperation> save = {
      {FileOperation::Write, journal},          {FileOperation::Flush, journal}, {FileOperation::Link, journal},
      {FileOperation::FolderFlush, dir.Path() + "/"}, {FileOperation::Write, file},    {FileOperation::Flush, file},
      {FileOperation::Delete, journal},
  };
  EXPECT_EQ(diskOperations(), save);

  const test::InterruptedSave interrupted = test::InterruptInTheMiddle(file, c.original, SaveOf(c, file));
  test::PutBack(file, interrupted);
  fault_injection::RecordOperations(true);
  TMPEGaudio().Load(file);
  const std::vector<fault_injection::RecordedOperation> recovery = {
      {FileOperation::Write, file}, {FileOperation::Flush, file}, {FileOperation::Delete, journal}};
  EXPECT_EQ(diskOperations(), recovery);
  fault_injection::RecordOperations(false);
  EXPECT_EQ(ReadFileBytes(file), c.original);
}

// A save of each path of the FLAC and Ogg Opus files, as the editor makes it: the file
// loaded, the title changed, the comments saved.
struct PathCase {
  const char* what;
  std::string original;
  bool journaled;
  std::function<bool(const std::string& file)> save;
};

template <typename Format>
std::function<bool(const std::string&)> EditorSave() {
  return [](const std::string& file) {
    Format format;
    if (!format.Load(file)) return false;
    format.Title = "A new title";
    return format.Save(file);
  };
}

TEST(CrashTest, EveryFlacAndOpusSavePathEndedAtAnyOperationLeavesTheOldOrTheNewFile) {
  test::OpusFileLayout opus;
  opus.tags = test::OpusTagsPacket("Enc", {"TITLE=Old", "X=" + std::string(3000, 'x')});
  const PathCase cases[] = {
      {"FLAC in place", test::FlacInPlace(), false, EditorSave<TFlac>()},
      {"FLAC through the journal", test::FlacJournaled(), true, EditorSave<TFlac>()},
      {"FLAC rebuilt", test::FlacRebuilt(), false, EditorSave<TFlac>()},
      {"Opus rebuilt", test::OpusFile(opus), false, EditorSave<TOpus>()},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string file = dir.File("song");
    const Crashes crashes =
        CrashAtEveryOperation(file, c.original, false, [&] { return c.save(file); }, [&] { TFlac().Load(file); });
    EXPECT_GT(crashes.old, 0);
    EXPECT_EQ(crashes.undone > 0, c.journaled);
  }
}

TEST(CrashTest, ARecoveryOfAFlacSaveEndedAtAnyOperationIsDoneAgainByTheNextLoad) {
  TempDir dir;
  const std::string file = dir.File("song.flac");
  const std::string original = test::FlacJournaled();
  const auto save = EditorSave<TFlac>();
  const test::InterruptedSave interrupted = test::InterruptInTheMiddle(file, original, [&] { return save(file); });
  ASSERT_NE(interrupted.file, original);
  for (int64_t k = 1;; ++k) {
    test::PutBack(file, interrupted);
    const ChildEnd end = test::RunCrashingAt(k, [&] { return TFlac().Load(file); });
    ASSERT_NE(end, ChildEnd::Failed) << "k = " << k;
    TFlac().Load(file);
    EXPECT_EQ(ReadFileBytes(file), original) << "k = " << k;
    EXPECT_FALSE(test::FileExists(JournalOf(file))) << "k = " << k;
    if (end == ChildEnd::Completed) break;
  }
}

}  // namespace
}  // namespace sonivert
