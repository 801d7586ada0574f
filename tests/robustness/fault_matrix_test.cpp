// The disk may give out at any step of a save. For every save path and every k, the
// k-th file operation of the save is made to fail: afterwards the file holds either its
// old bytes or exactly the new file, no "name~" is left beside it, and the result says
// which (false: unchanged, true: the new file). A save through the undo journal leaves
// its journal only where the next opening of the file is to act on it: a save that is
// done but could not delete it, or the journal of an interrupted save that the recovery
// could not act on; that opening then leaves the file old or new as the result said. Saves after an interrupted save
// run the recovery first, and each of its operations fails in turn too. The matrix of
// outcomes is printed.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

#include "flac/flac.h"
#include "mpeg/mpeg_audio.h"
#include "ogg/ogg_fixtures.h"
#include "ogg/ogg_vorbis.h"
#include "opus/opus.h"
#include "opus/opus_fixtures.h"
#include "platform/fault_injection.h"
#include "platform/file.h"
#include "robustness/interrupted_save.h"
#include "robustness/robustness_support.h"
#include "support/test_support.h"
#include "tags/id3_fixtures.h"
#include "tags/id3v1.h"
#include "tags/id3v2.h"

namespace sonivert {
namespace {

using platform::FailureReason;
using platform::FileOperation;
using test::AudioBytes;
using test::Frame23;
using test::Frame24;
using test::JournalOf;
using test::Latin1;
using test::ReadFileBytes;
using test::Tag;
using test::TempDir;
using test::WriteFileBytes;

namespace fault_injection = platform::fault_injection;

using test::ID3v1Block;
using test::Result;

// A save (or removal) of the named file: its result, and LastFailure's reason.
using SaveAction = std::function<bool(const std::string& file, FailureReason& reason)>;

template <typename Format>
SaveAction Saving(Format format) {
  return [format](const std::string& file, FailureReason& reason) {
    const bool saved = format.Save(file);
    reason = format.LastFailure().reason;
    return saved;
  };
}

struct SavePath {
  std::string name;
  std::string original;
  // The new file; empty to take it from a save without failures.
  std::string expected;
  SaveAction save;
  // What an interrupted save left, put beside each fresh copy of `original`, and the
  // file as it was before that save: what the file is when this save gives false.
  std::optional<test::InterruptedSave> interrupted = std::nullopt;
  std::string before = "";
};

struct Outcome {
  int64_t k;
  FileOperation failed;
  Result result;
  bool journalKept;
};

// Runs the save with its k-th operation failing; `failed` is set when that operation came.
Result SaveFailingAt(const SavePath& path, const std::string& file, int64_t k, bool& triggered,
                     FileOperation& failed, FailureReason& reason) {
  fault_injection::FailOperation(k);
  reason = FailureReason::None;
  const Result result = test::ResultOf([&] { return path.save(file, reason); });
  triggered = fault_injection::Triggered(&failed);
  fault_injection::FailOperation(0);
  return result;
}

std::string Describe(const Outcome& outcome) {
  std::string text;
  switch (outcome.result) {
    case Result::kFalse: text = "unchanged/false"; break;
    case Result::kTrue: text = "new/true"; break;
    case Result::kRaised: text = "unchanged/open error"; break;
  }
  return outcome.journalKept ? text + " (journal kept)" : text;
}

class FaultMatrixTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { std::cout << matrix_.str() << std::flush; }
  void TearDown() override { fault_injection::FailOperation(0); }

  void Put(const SavePath& path, const std::string& file) {
    if (path.interrupted) {
      test::PutBack(file, *path.interrupted);
    } else {
      WriteFileBytes(file, path.original);
    }
  }

  void Run(SavePath path) {
    SCOPED_TRACE(path.name);
    const std::string file = dir_.File("song");
    FailureReason reason;
    if (path.expected.empty()) {
      Put(path, file);
      ASSERT_TRUE(path.save(file, reason));
      path.expected = ReadFileBytes(file);
    }
    const std::string old = path.interrupted ? path.before : path.original;
    ASSERT_NE(path.expected, old);

    std::vector<Outcome> outcomes;
    for (int64_t k = 1;; ++k) {
      Put(path, file);
      const std::string journalBefore = path.interrupted ? ReadFileBytes(JournalOf(file)) : "";
      bool triggered;
      FileOperation failed;
      const Result result = SaveFailingAt(path, file, k, triggered, failed, reason);
      // A journal stays only where the save is done but could not delete it, or where the
      // recovery could not act on the journal of the interrupted save, which stays as it
      // was; the next opening of the file acts on it.
      const bool journalKept = test::FileExists(JournalOf(file));
      if (journalKept) {
        if (result == Result::kTrue) {
          EXPECT_EQ(failed, FileOperation::Delete) << "k = " << k;
        } else {
          EXPECT_EQ(ReadFileBytes(JournalOf(file)), journalBefore) << "k = " << k;
        }
        TMPEGaudio().Load(file);
      }
      EXPECT_FALSE(test::FileExists(JournalOf(file))) << "k = " << k;
      EXPECT_EQ(ReadFileBytes(file), result == Result::kTrue ? path.expected : old) << "k = " << k;
      EXPECT_FALSE(test::FileExists(file + "~")) << "k = " << k;
      if (!triggered) {
        // The save has fewer than k operations: it ran without a failure.
        EXPECT_EQ(result, Result::kTrue);
        break;
      }
      // Only the Ogg reader's opening of the file raises; every other failure is a result.
      EXPECT_TRUE(result != Result::kRaised || failed == FileOperation::Open) << "k = " << k;
      outcomes.push_back({k, failed, result, journalKept});
    }
    const auto failures = std::count_if(outcomes.begin(), outcomes.end(),
                                        [](const Outcome& o) { return o.result != Result::kTrue; });
    EXPECT_GT(failures, 2);

    // One cell per run of operations of the same kind with the same outcome.
    matrix_ << path.name << " (" << outcomes.size() << " operations):";
    for (size_t first = 0, last; first < outcomes.size(); first = last + 1) {
      last = first;
      while (last + 1 < outcomes.size() && outcomes[last + 1].failed == outcomes[first].failed &&
             Describe(outcomes[last + 1]) == Describe(outcomes[first]))
        ++last;
      matrix_ << " " << outcomes[first].k;
      if (last > first) matrix_ << "-" << outcomes[last].k;
      matrix_ << " " << platform::FileOperationName(outcomes[first].failed) << "=" << Describe(outcomes[first])
              << ",";
    }
    matrix_ << " none failing=new/true\n";
  }

  TempDir dir_;
  static std::ostringstream matrix_;
};

std::ostringstream FaultMatrixTest::matrix_;

const std::string kAudio = AudioBytes(20000);

TEST_F(FaultMatrixTest, ID3v1) {
  TID3v1 tag;
  tag.SetTitle("New");
  tag.SetTrack(5);
  const SaveAction save = Saving(tag);
  const std::string saved = kAudio + ID3v1Block("New", 5);
  Run({"ID3v1 save over a tag", kAudio + ID3v1Block("Old", 1), saved, save});
  Run({"ID3v1 save appended", kAudio, saved, save});
  Run({"ID3v1 remove", kAudio + ID3v1Block("Old", 1), kAudio, [tag](const std::string& file, FailureReason& reason) {
         const bool removed = tag.Remove(file);
         reason = tag.LastFailure().reason;
         return removed;
       }});
}

// A save writes over an old tag that has room only the bytes from the first that
// differs to the last: in one write within a page, through the undo journal across
// pages; a tag without room is rebuilt.
TEST_F(FaultMatrixTest, ID3v2) {
  TID3v2 tag;
  tag.SetTitle("New");
  const SaveAction save = Saving(tag);
  const std::string picture = Frame23("APIC", std::string(3000, 'p'));
  const std::string large = Frame23("APIC", std::string(5000, 'p'));
  Run({"ID3v2 in place within the first page",
       Tag(3, Frame23("TIT2", Latin1("Old")) + picture + Frame23("USLT", "lyrics"), 600) + kAudio, "", save});
  TID3v2 year;
  year.SetTitle("Old");
  year.SetYear("2024");
  Run({"ID3v2 in place within a later page",
       Tag(3, Frame23("TIT2", Latin1("Old")) + large + Frame23("TYER", Latin1("2003")), 800) + kAudio, "",
       Saving(year)});
  TID3v2 longer;
  longer.SetTitle("A longer new title");
  Run({"ID3v2 in place through the journal, the frames after the title moved",
       Tag(3, Frame23("TIT2", Latin1("Old")) + large + Frame23("USLT", "lyrics"), 600) + kAudio, "",
       Saving(longer)});
  Run({"ID3v2 in place through the journal over a 2.4 tag",
       Tag(4, Frame24("TIT2", Latin1("Old")) + Frame24("USLT", "lyrics") + Frame24("PRIV", std::string(5000, 'p')),
           1000) +
           kAudio,
       "", save});
  Run({"ID3v2 rebuild of a tag over 4096 bytes without room",
       Tag(3, Frame23("TIT2", Latin1("Old")) + large) + kAudio, "", save});
  Run({"ID3v2 rebuild of a file without a tag", kAudio, "", save});
  // Tags whose frames the save reads otherwise: undone, with plain sizes, of version 2.2.
  const std::string unsynchronised = Frame23("APIC", test::Bytes({0xFF, 0xE0, 0xFF, 0x00}) + std::string(3000, 'p'));
  Run({"ID3v2 in place over an unsynchronised 2.3 tag",
       Tag(3, test::Unsynchronised(Frame23("TIT2", Latin1("Old")) + unsynchronised), 600, 0x80) + kAudio, "",
       save});
  Run({"ID3v2 in place over a 2.4 tag with plain frame sizes",
       Tag(4, Frame23("TIT2", Latin1("Old")) + picture + Frame23("TPE1", Latin1("Artist")), 600) + kAudio, "", save});
  Run({"ID3v2 in place through the journal over a 2.2 tag with a picture",
       Tag(2, test::Frame22("TT2", Latin1("Old")) + test::Frame22("PIC", "JPG" + std::string(5000, 'p')), 8000) +
           kAudio,
       "", save});
}

// A save of a file whose last save was cut short in the middle of its tag: the
// recovery writes the old tag back first, then the save goes through its own journal.
TEST_F(FaultMatrixTest, ID3v2AfterAnInterruptedSave) {
  const std::string original =
      Tag(3, Frame23("TIT2", Latin1("Old")) + Frame23("APIC", std::string(5000, 'p')), 4000) + kAudio;
  TID3v2 interrupted;
  interrupted.SetTitle("Interrupted " + std::string(2000, 'i'));
  const std::string file = dir_.File("song");
  SavePath path{"ID3v2 in place after a save interrupted in its tag", "", "", {}};
  path.interrupted = test::InterruptInTheMiddle(file, original, [&] { return interrupted.Save(file); });
  path.before = original;
  ASSERT_NE(path.interrupted->file, original);
  TID3v2 tag;
  tag.SetTitle("New");
  path.save = Saving(tag);
  Run(path);

  TID3v1 v1;
  v1.SetTitle("New");
  path.name = "ID3v1 save after a save interrupted in the ID3v2 tag";
  path.save = Saving(v1);
  Run(path);
}

TEST_F(FaultMatrixTest, Ogg) {
  test::VorbisFileLayout layout;
  layout.commentPacket = test::CommentPacket("Enc", {"TITLE=A", "X=" + std::string(500, 'x')});
  layout.earlierAudioPages = 34;  // more than one block of copying
  TOggVorbis ogg;
  ogg.Title = "New";
  Run({"Ogg rewrite", test::VorbisFile(layout), "", Saving(ogg)});
}

TEST_F(FaultMatrixTest, OggHeaderOnNewPages) {
  test::VorbisFileLayout layout;
  layout.commentPacket = test::CommentPacket("Enc", {"TITLE=A", "X=" + std::string(500, 'x')});
  layout.earlierAudioPages = 100;  // renumbered in more than one block
  TOggVorbis ogg;
  ogg.Comment = std::string(140000, 'c');
  const SaveAction save = Saving(ogg);
  Run({"Ogg header onto three pages", test::VorbisFile(layout), "", save});
  layout.commentPacket = test::CommentPacket("Enc", {"COMMENT=" + std::string(140000, 'o')});
  Run({"Ogg header anew on as many pages", test::VorbisFile(layout), "", save});
}

TEST_F(FaultMatrixTest, Flac) {
  TFlac flac;
  flac.Title = "New title";
  const SaveAction save = Saving(flac);
  Run({"FLAC in place into the padding", test::FlacInPlace(), "", save});
  Run({"FLAC in place through the journal", test::FlacJournaled(), "", save});
  Run({"FLAC rebuilt with new padding", test::FlacRebuilt(), "", save});
}

// A save of a FLAC file whose last save was cut short in the middle of its blocks: the
// recovery writes the old blocks back first, then the save goes through its own journal.
TEST_F(FaultMatrixTest, FlacAfterAnInterruptedSave) {
  TFlac interrupted;
  interrupted.Title = "Interrupted";
  const std::string file = dir_.File("song");
  SavePath path{"FLAC in place after a save interrupted in its blocks", "", "", {}};
  path.interrupted = test::InterruptInTheMiddle(file, test::FlacJournaled(), [&] { return interrupted.Save(file); });
  path.before = test::FlacJournaled();
  ASSERT_NE(path.interrupted->file, path.before);
  TFlac flac;
  flac.Title = "New title";
  path.save = Saving(flac);
  Run(path);
}

TEST_F(FaultMatrixTest, Opus) {
  test::OpusFileLayout layout;
  layout.tags = test::OpusTagsPacket("Enc", {"TITLE=Old", "X=" + std::string(500, 'x')});
  layout.audioPages = 100;  // renumbered in more than one block
  TOpus opus;
  opus.Title = "New";
  Run({"Opus header on as many pages", test::OpusFile(layout), "", Saving(opus)});
  opus.Comment = std::string(140000, 'c');
  Run({"Opus header onto three pages", test::OpusFile(layout), "", Saving(opus)});
}

}  // namespace
}  // namespace sonivert
