// The disk may give out at any step of a save. For every save path and every k, the
// k-th file operation of the save is made to fail: afterwards the file holds either its
// old bytes or exactly the new file, no "name~" is left beside it, and the result says
// which (false: unchanged, true: the new file). The matrix of outcomes is printed.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <sstream>
#include <vector>

#include "ogg/ogg_fixtures.h"
#include "ogg/ogg_vorbis.h"
#include "platform/fault_injection.h"
#include "platform/file.h"
#include "robustness/robustness_support.h"
#include "support/test_support.h"
#include "tags/id3_fixtures.h"
#include "tags/id3v1.h"
#include "tags/id3v2.h"

namespace sonivert {
namespace {

using platform::FileOperation;
using test::AudioBytes;
using test::Frame23;
using test::Frame24;
using test::Latin1;
using test::ReadFileBytes;
using test::Tag;
using test::TempDir;
using test::WriteFileBytes;

namespace fault_injection = platform::fault_injection;

using test::ID3v1Block;
using test::Result;

struct SavePath {
  std::string name;
  std::string original;
  // The new file; empty to take it from a save without failures.
  std::string expected;
  std::function<bool(const std::string& file)> save;
};

struct Outcome {
  int64_t k;
  FileOperation failed;
  Result result;
};

// Runs the save with its k-th operation failing; `failed` is set when that operation came.
Result SaveFailingAt(const SavePath& path, const std::string& file, int64_t k, bool& triggered,
                     FileOperation& failed) {
  fault_injection::FailOperation(k);
  const Result result = test::ResultOf([&] { return path.save(file); });
  triggered = fault_injection::Triggered(&failed);
  fault_injection::FailOperation(0);
  return result;
}

const char* Describe(Result result) {
  switch (result) {
    case Result::kFalse: return "unchanged/false";
    case Result::kTrue: return "new/true";
    case Result::kRaised: return "unchanged/open error";
  }
  return "?";
}

class FaultMatrixTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { std::cout << matrix_.str() << std::flush; }
  void TearDown() override { fault_injection::FailOperation(0); }

  void Run(SavePath path) {
    SCOPED_TRACE(path.name);
    const std::string file = dir_.File("song");
    if (path.expected.empty()) {
      WriteFileBytes(file, path.original);
      ASSERT_TRUE(path.save(file));
      path.expected = ReadFileBytes(file);
    }
    ASSERT_NE(path.expected, path.original);

    std::vector<Outcome> outcomes;
    for (int64_t k = 1;; ++k) {
      WriteFileBytes(file, path.original);
      bool triggered;
      FileOperation failed;
      const Result result = SaveFailingAt(path, file, k, triggered, failed);
      EXPECT_EQ(ReadFileBytes(file), result == Result::kTrue ? path.expected : path.original) << "k = " << k;
      EXPECT_FALSE(test::FileExists(file + "~")) << "k = " << k;
      if (!triggered) {
        // The save has fewer than k operations: it ran without a failure.
        EXPECT_EQ(result, Result::kTrue);
        break;
      }
      // Only the Ogg reader's opening of the file raises; every other failure is a result.
      EXPECT_TRUE(result != Result::kRaised || failed == FileOperation::Open) << "k = " << k;
      outcomes.push_back({k, failed, result});
    }
    const auto failures = std::count_if(outcomes.begin(), outcomes.end(),
                                        [](const Outcome& o) { return o.result != Result::kTrue; });
    EXPECT_GT(failures, 2);

    // One cell per run of operations of the same kind with the same outcome.
    matrix_ << path.name << " (" << outcomes.size() << " operations):";
    for (size_t first = 0, last; first < outcomes.size(); first = last + 1) {
      last = first;
      while (last + 1 < outcomes.size() && outcomes[last + 1].failed == outcomes[first].failed &&
             outcomes[last + 1].result == outcomes[first].result)
        ++last;
      matrix_ << " " << outcomes[first].k;
      if (last > first) matrix_ << "-" << outcomes[last].k;
      matrix_ << " " << platform::FileOperationName(outcomes[first].failed) << "="
              << Describe(outcomes[first].result) << ",";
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
  const auto save = [tag](const std::string& file) { return tag.Save(file); };
  const std::string saved = kAudio + ID3v1Block("New", 5);
  Run({"ID3v1 save over a tag", kAudio + ID3v1Block("Old", 1), saved, save});
  Run({"ID3v1 save appended", kAudio, saved, save});
  Run({"ID3v1 remove", kAudio + ID3v1Block("Old", 1), kAudio, [tag](const std::string& file) {
         return tag.Remove(file);
       }});
}

TEST_F(FaultMatrixTest, ID3v2) {
  TID3v2 tag;
  tag.SetTitle("New");
  const auto save = [tag](const std::string& file) { return tag.Save(file); };
  const std::string picture = Frame23("APIC", std::string(3000, 'p'));
  Run({"ID3v2 in place",
       Tag(3, Frame23("TIT2", Latin1("Old")) + picture + Frame23("USLT", "lyrics"), 600) + kAudio, "", save});
  Run({"ID3v2 rebuild of a 2.4 tag over 4096 bytes",
       Tag(4, Frame24("TIT2", Latin1("Old")) + Frame24("USLT", "lyrics") + picture.substr(0, 1000), 6000) + kAudio,
       "", save});
  Run({"ID3v2 rebuild of a file without a tag", kAudio, "", save});
  // Tags whose frames the save reads otherwise: undone, with plain sizes, of version 2.2.
  const std::string unsynchronised = Frame23("APIC", test::Bytes({0xFF, 0xE0, 0xFF, 0x00}) + std::string(3000, 'p'));
  Run({"ID3v2 in place over an unsynchronised 2.3 tag",
       Tag(3, test::Unsynchronised(Frame23("TIT2", Latin1("Old")) + unsynchronised), 600, 0x80) + kAudio, "",
       save});
  Run({"ID3v2 in place over a 2.4 tag with plain frame sizes",
       Tag(4, Frame23("TIT2", Latin1("Old")) + picture + Frame23("TPE1", Latin1("Artist")), 600) + kAudio, "", save});
  Run({"ID3v2 rebuild of a 2.2 tag with a picture",
       Tag(2, test::Frame22("TT2", Latin1("Old")) + test::Frame22("PIC", "JPG" + std::string(3000, 'p')), 6000) +
           kAudio,
       "", save});
}

TEST_F(FaultMatrixTest, Ogg) {
  test::VorbisFileLayout layout;
  layout.commentPacket = test::CommentPacket("Enc", {"TITLE=A", "X=" + std::string(500, 'x')});
  layout.earlierAudioPages = 34;  // more than one block of copying
  TOggVorbis ogg;
  ogg.Title = "New";
  Run({"Ogg rewrite", test::VorbisFile(layout), "", [ogg](const std::string& file) { return ogg.Save(file); }});
}

TEST_F(FaultMatrixTest, OggHeaderOnNewPages) {
  test::VorbisFileLayout layout;
  layout.commentPacket = test::CommentPacket("Enc", {"TITLE=A", "X=" + std::string(500, 'x')});
  layout.earlierAudioPages = 100;  // renumbered in more than one block
  TOggVorbis ogg;
  ogg.Comment = std::string(140000, 'c');
  const auto save = [ogg](const std::string& file) { return ogg.Save(file); };
  Run({"Ogg header onto three pages", test::VorbisFile(layout), "", save});
  layout.commentPacket = test::CommentPacket("Enc", {"COMMENT=" + std::string(140000, 'o')});
  Run({"Ogg header anew on as many pages", test::VorbisFile(layout), "", save});
}

}  // namespace
}  // namespace sonivert
