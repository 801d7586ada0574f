// TFlac on files built block by block: what makes a file FLAC, the stream facts of
// STREAMINFO, and where a save writes the new comment block: in place into the padding
// after it (directly within the file's first 4096 bytes, otherwise through the undo
// journal) or by rebuilding the file, every other block kept byte for byte.

#include <gtest/gtest.h>

#include <algorithm>

#include "flac/flac.h"
#include "flac/flac_fixtures.h"
#include "platform/fault_injection.h"
#include "platform/file.h"
#include "support/test_support.h"
#include "tags/id3_fixtures.h"

namespace sonivert {
namespace {

using platform::FailureReason;
using test::FlacBlock;
using test::FlacCommentContent;
using test::FlacFile;
using test::ReadFileBytes;
using test::StreamInfoContent;
using test::TempDir;
using test::WalkedBlock;
using test::WriteFileBytes;
namespace fault_injection = platform::fault_injection;

constexpr int kSI = test::kStreamInfoBlock, kPad = test::kPaddingBlock, kApp = test::kApplicationBlock,
              kSeek = test::kSeekTableBlock, kVC = test::kCommentBlock, kPic = test::kPictureBlock;

const std::string kInfo = StreamInfoContent();
// 39 bytes: 4 + 3 for the vendor, 4 for the count, 4 + 9 for the title and 4 + 11 for X-KEPT.
// X-KEPT stands for an entry that no field shows and that a save must carry over in its place.
const std::string kOldComments = FlacCommentContent("Enc", {"TITLE=Old", "X-KEPT=kept"});
const std::string kNewComments = FlacCommentContent("Enc", {"TITLE=New Title", "X-KEPT=kept"});  // 6 bytes more
// Large enough to make a shift of whole blocks visible, yet small enough that the layout with
// picture, seek table and 100 bytes of padding ends at offset 3215, within the first 4096 bytes.
const std::string kPicture = std::string(3000, 'p');
const std::string kSeekTable = std::string(18, 's');

// The blocks of a file in order, the last one marked last.
std::vector<WalkedBlock> Blocks(const std::vector<FlacBlock>& blocks) {
  // The flag follows from the position alone, so an expected list whose padding has gone demands
  // that the block before it now carries the flag.
  std::vector<WalkedBlock> walked;
  for (size_t i = 0; i < blocks.size(); ++i)
    walked.push_back({blocks[i].type, i + 1 == blocks.size(), blocks[i].content});
  return walked;
}

// The bytes of the saved file cannot tell InPlace from Journaled, so the layout table states the
// expected path beside the expected blocks.
enum class SavePath { InPlace, Journaled, Rebuilt };

// Lets gtest name the path in a failure message instead of printing a bare value.
std::ostream& operator<<(std::ostream& out, SavePath path) {
  return out << (path == SavePath::InPlace ? "in place" : path == SavePath::Journaled ? "journaled" : "rebuilt");
}

// How `save` wrote the file, from the operations it made: through the undo journal
// (which every save looks for), through "name~", or neither.
template <typename Save>
SavePath PathOf(Save save) {
  // Recording covers `save` alone. Operations from writing the fixture or loading it would
  // otherwise count towards the path.
  fault_injection::RecordOperations(true);
  save();
  const auto operations = fault_injection::RecordedOperations();
  fault_injection::RecordOperations(false);
  const auto any = [&](auto matches) { return std::any_of(operations.begin(), operations.end(), matches); };
  // Only a write to the "~undo" name counts, since merely looking for it happens on every path.
  // This check comes first, so a save that both wrote a journal and renamed a file is Journaled.
  if (any([](const auto& o) { return o.operation == platform::FileOperation::Write && o.name.ends_with("~undo"); }))
    return SavePath::Journaled;
  if (any([](const auto& o) { return o.operation == platform::FileOperation::Rename; })) return SavePath::Rebuilt;
  return SavePath::InPlace;
}

TEST(FlacTest, TheStreamFactsOfStreamInfo) {
  // The bit rate is the audio bytes times 8 over the duration, in kbit/s: 160000 * 8 / 10 s =
  // 128000 bit/s gives 128. 160625 bytes give 128.5, which goes down to 128, and 161875 give
  // 129.5, which goes up to 130. The widest case lasts about 65536 s for 1000 bytes, so its rate
  // rounds to 0.
  const struct {
    uint32_t sampleRate;
    int channels, bits;
    uint64_t samples;
    size_t audioBytes;
    std::optional<double> duration;
    uint32_t bitRate;
  } cases[] = {
      {44100, 2, 16, 441000, 160000, 10.0, 128},
      // Halves go to the even neighbour: 128.5 and 129.5 kbit/s.
      {44100, 2, 16, 441000, 160625, 10.0, 128},
      {44100, 2, 16, 441000, 161875, 10.0, 130},
      // The widest numbers STREAMINFO holds: 20 bits of rate, 8 channels, 32 bits per
      // sample, 36 bits of samples.
      {(1u << 20) - 1, 8, 32, (uint64_t{1} << 36) - 1, 1000, ((uint64_t{1} << 36) - 1) / double((1u << 20) - 1), 0},
      {192000, 6, 24, 96000, 1000000, 0.5, 16000},
      // No total: the play time and so the bit rate are unknown.
      {48000, 1, 8, 0, 5000, std::nullopt, 0},
  };
  TempDir dir;
  const std::string file = dir.File("facts.flac");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.audioBytes);
    WriteFileBytes(file, FlacFile({{kSI, StreamInfoContent(c.sampleRate, c.channels, c.bits, c.samples)},
                                   {kVC, kOldComments}},
                                  std::string(c.audioBytes, '\xFF')));
    TFlac flac;
    ASSERT_TRUE(flac.Load(file)) << flac.LastFailure().detail;
    EXPECT_TRUE(flac.Valid());
    EXPECT_EQ(flac.SampleRate, c.sampleRate);
    EXPECT_EQ(flac.ChannelCount, c.channels);
    EXPECT_EQ(flac.BitsPerSample, c.bits);
    EXPECT_EQ(flac.SampleCount, c.samples);
    EXPECT_EQ(flac.AudioSize, static_cast<int64_t>(c.audioBytes));
    // The whole file, metadata included, whereas AudioSize counts only what follows the last
    // block.
    EXPECT_EQ(flac.FileSize, static_cast<int64_t>(ReadFileBytes(file).size()));
    // Compared exactly, without a tolerance: 10.0 and 0.5 have exact doubles, and the widest case
    // is the same quotient written out in the table.
    EXPECT_EQ(flac.Duration(), c.duration);
    EXPECT_EQ(flac.BitRate(), c.bitRate);
    EXPECT_EQ(flac.Title, "Old");
    EXPECT_EQ(flac.VendorString, "Enc");
  }
}

// The fields with the Ogg rules: names in any case, the fallbacks, the track rule; the
// vendor string is never an entry.
TEST(FlacTest, TheFieldsOfTheCommentBlock) {
  TempDir dir;
  const std::string file = dir.File("fields.flac");
  // The empty ARTIST lets "performer" supply the artist, and with no COMMENT entry DESCRIPTION
  // supplies the comment. The title loses its outer spaces and "7/9" gives track 7. The vendor
  // string looks like a title entry, so a reader that took it for one would show "Vendor".
  WriteFileBytes(file, FlacFile({{kSI, kInfo},
                                 {kVC, FlacCommentContent("TITLE=Vendor", {"title=  Lower  ", "performer=P", "Album=A",
                                                                           "TRACKNUMBER=7/9", "date=1999", "GENRE=G",
                                                                           "DESCRIPTION=D", "ARTIST="})}}));
  TFlac flac;
  ASSERT_TRUE(flac.Load(file));
  EXPECT_EQ(flac.VendorString, "TITLE=Vendor");
  EXPECT_EQ(flac.Title, "Lower");
  EXPECT_EQ(flac.Artist, "P");
  EXPECT_EQ(flac.Album, "A");
  EXPECT_EQ(flac.Track, 7);
  EXPECT_EQ(flac.Date, "1999");
  EXPECT_EQ(flac.Genre, "G");
  EXPECT_EQ(flac.Comment, "D");
}

// FLAC is the marker, after any leading ID3v2 tag, and a whole STREAMINFO block of 34
// bytes first. A file whose later blocks do not parse still loads, and a save refuses
// it; so it does a comment block whose entries do not end inside it.
TEST(FlacTest, WhatLoadsAndWhatASaveRefuses) {
  const std::string audio = std::string(2000, '\xFF');
  // `loads` and `saveReason` are separate because damage behind STREAMINFO stops only the save.
  // The cut at 30 bytes leaves 22 of the 34 bytes of STREAMINFO after the marker and the block
  // header. The picture header claims 0x1388 = 5000 bytes where 100 follow, and the count of 3 has
  // a single entry behind it.
  const struct {
    const char* what;
    std::string bytes;
    bool loads;
    FailureReason saveReason;
  } cases[] = {
      {"a leading ID3v2 tag", test::Tag(3, test::Frame23("TIT2", test::Latin1("ID3")), 300) +
                                  FlacFile({{kSI, kInfo}, {kVC, kOldComments}, {kPad, std::string(100, '\0')}}),
       true, FailureReason::None},
      {"no marker", "fLaX" + FlacFile({{kSI, kInfo}}).substr(4), false, FailureReason::NotRecognised},
      {"a STREAMINFO of 33 bytes", FlacFile({{kSI, kInfo.substr(0, 33)}, {kVC, kOldComments}}), false,
       FailureReason::NotRecognised},
      {"a comment block first", FlacFile({{kVC, kOldComments}, {kSI, kInfo}}), false, FailureReason::NotRecognised},
      {"a STREAMINFO cut short", FlacFile({{kSI, kInfo}}, "").substr(0, 30), false, FailureReason::NotRecognised},
      {"a block that runs past the end",
       "fLaC" + test::FlacBlockBytes(kSI, false, kInfo) + test::FlacBlockBytes(kVC, false, kOldComments) +
           test::Bytes({0x80 | kPic, 0, 0x13, 0x88}) + std::string(100, 'p'),
       true, FailureReason::Unrewritable},
      {"metadata that ends before a last block",
       "fLaC" + test::FlacBlockBytes(kSI, false, kInfo) + test::FlacBlockBytes(kVC, false, kOldComments), true,
       FailureReason::Unrewritable},
      {"a block of type 127", FlacFile({{kSI, kInfo}, {kVC, kOldComments}, {127, "x"}, {kPad, "pad"}}, audio), true,
       FailureReason::Unrewritable},
      {"entries that run past the comment block",
       FlacFile({{kSI, kInfo}, {kVC, FlacCommentContent("Enc", {"TITLE=Old"}, 3)}, {kPad, std::string(100, '\0')}}),
       true, FailureReason::Unrewritable},
      {"an entry count of 2^31", FlacFile({{kSI, kInfo}, {kVC, FlacCommentContent("Enc", {"TITLE=Old"}, 0x80000000u)}}),
       true, FailureReason::Unrewritable},
  };
  TempDir dir;
  const std::string file = dir.File("case.flac");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(file, c.bytes);
    TFlac flac;
    EXPECT_EQ(flac.Load(file), c.loads);
    EXPECT_EQ(flac.Valid(), c.loads);
    if (!c.loads) {
      EXPECT_EQ(flac.LastFailure().reason, FailureReason::NotRecognised);
    }
    // Set even after a failed load, so that Save is called with a change to write and has to
    // refuse because of the file.
    flac.Title = "New";
    EXPECT_EQ(flac.Save(file), c.saveReason == FailureReason::None);
    EXPECT_EQ(flac.LastFailure().reason, c.saveReason) << flac.LastFailure().detail;
    // A refusal must name the file in its detail and leave every byte of it as it was.
    if (c.saveReason != FailureReason::None) {
      EXPECT_NE(flac.LastFailure().detail.find(file), std::string::npos);
      EXPECT_EQ(ReadFileBytes(file), c.bytes);
    }
    EXPECT_FALSE(test::FileExists(file + "~"));
  }
}

// A block's content holds at most 2^24 - 1 bytes: longer comments are refused.
TEST(FlacTest, CommentsLongerThanABlockHoldsAreRefused) {
  TempDir dir;
  const std::string file = dir.File("long.flac");
  const std::string bytes = FlacFile({{kSI, kInfo}, {kVC, kOldComments}});
  WriteFileBytes(file, bytes);
  TFlac flac;
  ASSERT_TRUE(flac.Load(file));
  // The old block's 39 bytes and the new entry's 4-byte length make 43, so this text alone brings
  // the content to 2^24 + 3 bytes, over the limit whatever the entry's name adds.
  flac.Comment = std::string((1u << 24) - 40, 'c');
  EXPECT_FALSE(flac.Save(file));
  EXPECT_EQ(flac.LastFailure().reason, FailureReason::Unrewritable);
  EXPECT_EQ(ReadFileBytes(file), bytes);
  // One that just fits is written.
  flac.Comment = std::string((1u << 24) - 70, 'c');
  // Now the same sum is 2^24 - 27, which leaves 26 bytes for the entry's name and its "=" before
  // the limit of 2^24 - 1.
  ASSERT_TRUE(flac.Save(file)) << flac.LastFailure().detail;
  const auto blocks = test::WalkFlacBlocks(ReadFileBytes(file));
  ASSERT_TRUE(blocks);
  EXPECT_EQ((*blocks)[1].type, kVC);
  EXPECT_LE((*blocks)[1].content.size(), (1u << 24) - 1);
}

TEST(FlacTest, WhereASaveWritesTheCommentBlock) {
  // With no comment block to take a vendor string from, the new block has an empty one: 4 + 4 + 4
  // + 15 = 27 bytes, or 31 with the block header.
  const std::string newOnly = FlacCommentContent("", {"TITLE=New Title"});
  const std::string app = "test" + std::string(6, 'a');
  const std::string secondComments = FlacCommentContent("Other", {"TITLE=Second"});
  const auto pad = [](size_t n) { return std::string(n, '\0'); };
  // In place, the comment block's growth comes out of the padding, whose block takes 4 + n bytes.
  // With a growth of 6, pad(100) leaves 98 bytes, a header and 94 of content; pad(2) leaves 0 and
  // the padding block goes; pad(4) leaves 2, too few for a header, so the file is rebuilt with
  // 4096 bytes of fresh padding. A comment block made anew needs all its 31 bytes: 104 - 31 = 73,
  // a header and 69.
  const struct {
    const char* what;
    std::vector<FlacBlock> before;
    SavePath path;
    std::vector<FlacBlock> after;
  } cases[] = {
      {"into the padding after the comment block", {{kSI, kInfo}, {kVC, kOldComments}, {kPad, pad(1000)}},
       SavePath::InPlace, {{kSI, kInfo}, {kVC, kNewComments}, {kPad, pad(994)}}},
      {"through the journal past the first 4096 bytes", {{kSI, kInfo}, {kVC, kOldComments}, {kPad, pad(8192)}},
       SavePath::Journaled, {{kSI, kInfo}, {kVC, kNewComments}, {kPad, pad(8186)}}},
      {"the blocks between shifted as they stand",
       {{kSI, kInfo}, {kVC, kOldComments}, {kPic, kPicture}, {kSeek, kSeekTable}, {kPad, pad(100)}},
       SavePath::InPlace, {{kSI, kInfo}, {kVC, kNewComments}, {kPic, kPicture}, {kSeek, kSeekTable}, {kPad, pad(94)}}},
      {"a padding block filled exactly: the block before it is last",
       {{kSI, kInfo}, {kVC, kOldComments}, {kApp, app}, {kPad, pad(2)}}, SavePath::InPlace,
       {{kSI, kInfo}, {kVC, kNewComments}, {kApp, app}}},
      {"a padding block of 6 bytes taken whole by the comment block",
       {{kSI, kInfo}, {kVC, kOldComments}, {kPad, pad(2)}, {kApp, app}}, SavePath::InPlace,
       {{kSI, kInfo}, {kVC, kNewComments}, {kApp, app}}},
      {"1 to 3 bytes left are no room for a padding header",
       {{kSI, kInfo}, {kVC, kOldComments}, {kApp, app}, {kPad, pad(4)}}, SavePath::Rebuilt,
       {{kSI, kInfo}, {kVC, kNewComments}, {kApp, app}, {kPad, pad(4096)}}},
      {"no padding, a comment block of the same length",
       {{kSI, kInfo}, {kVC, FlacCommentContent("Enc", {"TITLE=Old Title", "X-KEPT=kept"})}, {kSeek, kSeekTable}},
       SavePath::InPlace, {{kSI, kInfo}, {kVC, kNewComments}, {kSeek, kSeekTable}}},
      {"no padding, a longer comment block", {{kSI, kInfo}, {kVC, kOldComments}, {kSeek, kSeekTable}},
       SavePath::Rebuilt, {{kSI, kInfo}, {kVC, kNewComments}, {kSeek, kSeekTable}, {kPad, pad(4096)}}},
      {"no comment block: made after STREAMINFO in the padding",
       {{kSI, kInfo}, {kSeek, kSeekTable}, {kPad, pad(100)}}, SavePath::InPlace,
       {{kSI, kInfo}, {kVC, newOnly}, {kSeek, kSeekTable}, {kPad, pad(100 - 4 - newOnly.size())}}},
      {"no comment block and no padding", {{kSI, kInfo}}, SavePath::Rebuilt,
       {{kSI, kInfo}, {kVC, newOnly}, {kPad, pad(4096)}}},
      {"padding only before the comment block, dropped by the rebuild",
       {{kSI, kInfo}, {kPad, pad(100)}, {kVC, kOldComments}, {kPic, kPicture}}, SavePath::Rebuilt,
       {{kSI, kInfo}, {kVC, kNewComments}, {kPic, kPicture}, {kPad, pad(4096)}}},
      {"a second comment block kept as it stands",
       {{kSI, kInfo}, {kVC, kOldComments}, {kVC, secondComments}, {kPad, pad(100)}}, SavePath::InPlace,
       {{kSI, kInfo}, {kVC, kNewComments}, {kVC, secondComments}, {kPad, pad(94)}}},
      {"a shorter comment block leaves more padding",
       {{kSI, kInfo}, {kVC, FlacCommentContent("Enc", {"TITLE=" + std::string(40, 't'), "X-KEPT=kept"})}, {kPad, pad(10)}},
       SavePath::InPlace, {{kSI, kInfo}, {kVC, kNewComments}, {kPad, pad(10 + 40 - 9)}}},
  };
  TempDir dir;
  const std::string file = dir.File("song.flac");
  const std::string audio = std::string(5000, '\xF8');
  // Each layout runs a second time behind an ID3v2 tag, where offsets counted from the start of
  // the file instead of the marker would go wrong. The tag's own title must not replace the one in
  // the comment block.
  for (const std::string& leading : {std::string(), test::Tag(3, test::Frame23("TIT2", test::Latin1("Tag")), 50)}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (leading.empty() ? "" : ", after an ID3v2 tag"));
      WriteFileBytes(file, FlacFile(c.before, audio, leading));
      TFlac flac;
      ASSERT_TRUE(flac.Load(file));
      flac.Title = "New Title";
      // A leading tag moves the range past the first 4096 bytes only for large paddings.
      const SavePath path = PathOf([&] { EXPECT_TRUE(flac.Save(file)) << flac.LastFailure().detail; });
      EXPECT_EQ(path, c.path);
      const std::string after = ReadFileBytes(file);
      EXPECT_EQ(after.substr(0, leading.size()), leading);
      const auto blocks = test::WalkFlacBlocks(after, leading.size());
      ASSERT_TRUE(blocks);
      // Compares type, last flag and content of each block in order, so a flag left on the wrong
      // block fails as well.
      EXPECT_TRUE(*blocks == Blocks(c.after));
      // Stray bytes between the last block and the audio would show up here, because everything
      // after the flagged block counts as audio.
      EXPECT_EQ(test::FlacAudio(after, leading.size()), audio);
      TFlac reloaded;
      ASSERT_TRUE(reloaded.Load(file));
      EXPECT_EQ(reloaded.Title, "New Title");
      EXPECT_FALSE(test::FileExists(file + "~"));
      EXPECT_FALSE(test::FileExists(file + "~undo"));
    }
  }
}

// The comment block's bytes after its last entry, which a FLAC file should not have,
// are kept after the new entries.
TEST(FlacTest, BytesAfterTheLastEntryAreKept) {
  TempDir dir;
  const std::string file = dir.File("tail.flac");
  // The hex escape ends before "t", which is no hex digit, so the tail is 5 bytes long. The
  // padding block takes 54 bytes, enough for the 6 bytes of growth.
  WriteFileBytes(file, FlacFile({{kSI, kInfo}, {kVC, kOldComments + "\x01tail"}, {kPad, std::string(50, '\0')}}));
  TFlac flac;
  ASSERT_TRUE(flac.Load(file));
  flac.Title = "New Title";
  ASSERT_TRUE(flac.Save(file));
  const auto blocks = test::WalkFlacBlocks(ReadFileBytes(file));
  ASSERT_TRUE(blocks);
  // Compared as raw content, since FlacComments reports bytes after the last entry as a failure.
  EXPECT_EQ((*blocks)[1].content, kNewComments + "\x01tail");
}

}  // namespace
}  // namespace sonivert
