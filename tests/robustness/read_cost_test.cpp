// What reading costs, counted in read operations of the file layer: a tag of many tiny
// frames or a comment header of many tiny entries is read in blocks (about one pass
// over its bytes, not one read per piece), a large file costs no more reads than a
// small one with the same tags, and a load or a save opens its file and looks for its
// undo journal once.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "editor/edited_file.h"
#include "editor/format_objects.h"
#include "flac/flac.h"
#include "flac/flac_fixtures.h"
#include "mpeg/mpeg_audio.h"
#include "ogg/ogg_fixtures.h"
#include "ogg/ogg_vorbis.h"
#include "opus/opus_fixtures.h"
#include "platform/buffered_reader.h"
#include "platform/fault_injection.h"
#include "support/test_support.h"
#include "tags/id3_fixtures.h"
#include "tags/id3v2.h"

namespace sonivert {
namespace {

namespace fault_injection = platform::fault_injection;
using test::BigEndian32;
using test::Bytes;
using test::Frame23;
using test::LittleEndian32;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

constexpr int64_t kBlock = platform::BufferedReader::kBlockSize;

// The file operations (reads, opens, writes...) that `action` performs.
template <typename Action>
int64_t OperationsOf(Action action) {
  fault_injection::FailOperation(0);
  action();
  return fault_injection::OperationCount();
}

// A tag of 200,000 tiny frames, each title frame taken by a slot and each "XXXX" frame
// kept by a save: every read of a piece would be 400,000 reads.
TEST(ReadCostTest, TagOfTinyFramesIsReadInBlocks) {
  TempDir dir;
  const std::string name = dir.File("tiny-frames.mp3");
  std::string frames;
  for (int i = 0; i < 100000; ++i)
    frames += "TIT2" + BigEndian32(2) + Bytes({0, 0, 0, 'a' + i % 26}) + "XXXX" + BigEndian32(0) + Bytes({0, 0});
  const std::string file = test::Tag(3, frames, 100) + test::CbrFrames(20);
  WriteFileBytes(name, file);
  const int64_t blocks = static_cast<int64_t>(file.size()) / kBlock + 1;

  TID3v2 tag;
  EXPECT_LE(OperationsOf([&] { ASSERT_TRUE(tag.Load(name)); }), blocks + 4);
  EXPECT_EQ(tag.Title(), std::string(1, 'a' + 99999 % 26));  // the last title frame wins

  tag.SetTitle("New");
  // Reading the old tag for the frames to keep, then one copy of the rest: the old tag
  // would keep more than 1 MiB of padding, so the file is rebuilt.
  EXPECT_LE(OperationsOf([&] { ASSERT_TRUE(tag.Save(name)); }), 2 * blocks + 16);
  TID3v2 reread;
  ASSERT_TRUE(reread.Load(name));
  EXPECT_EQ(reread.Title(), "New");
  const std::string saved = ReadFileBytes(name);
  constexpr size_t kPadding = 4096;
  EXPECT_EQ(saved.size(), 10 + Frame23("TIT2", Bytes({0}) + "New").size() + 100000 * 10 +
                              Frame23("TEDT", Bytes({0}) + "Zelvora editor 00001").size() + kPadding +
                              test::CbrFrames(20).size());
}

// A comment header of a title and a million empty entries, on pages of 255 segments.
TEST(ReadCostTest, CommentHeaderOfTinyEntriesIsReadInBlocks) {
  TempDir dir;
  const std::string name = dir.File("tiny-entries.ogg");
  test::VorbisFileLayout layout;
  layout.commentPacket = "\x03vorbis" + LittleEndian32(3) + "Enc" + LittleEndian32(1000001) + LittleEndian32(7) + "TITLE=T";
  for (int i = 0; i < 1000000; ++i) layout.commentPacket += LittleEndian32(0);
  layout.commentPacket += "\x01";
  const std::string file = test::VorbisFile(layout);
  WriteFileBytes(name, file);
  const int64_t blocks = static_cast<int64_t>(file.size()) / kBlock + 1;
  constexpr int kHeaderReads = 6, kGranuleWindows = 50;

  TOggVorbis ogg;
  EXPECT_LE(OperationsOf([&] { ASSERT_TRUE(ogg.Load(name)); }), blocks + kHeaderReads + kGranuleWindows + 2);
  EXPECT_EQ(ogg.Title, "T");
  ogg.Title = "New";
  // The entries read, the header pages read whole, then the new pages written and the
  // audio copied.
  EXPECT_LE(OperationsOf([&] { EXPECT_TRUE(ogg.Save(name)); }), 2 * blocks + kHeaderReads + kGranuleWindows + 16);
  TOggVorbis reread;
  ASSERT_TRUE(reread.Load(name));
  EXPECT_EQ(reread.Title, "New");
}

// A FLAC comment block of a title and a million empty entries is read in blocks, and a
// picture block of 2 MB in front of it is stepped over unread.
TEST(ReadCostTest, FlacCommentBlockIsReadInBlocksAndPicturesAreSteppedOver) {
  TempDir dir;
  const std::string name = dir.File("tiny-entries.flac");
  std::string comments = LittleEndian32(3) + "Enc" + LittleEndian32(1000001) + LittleEndian32(7) + "TITLE=T";
  for (int i = 0; i < 1000000; ++i) comments += LittleEndian32(0);
  WriteFileBytes(name, test::FlacFile({{test::kStreamInfoBlock, test::StreamInfoContent()},
                                       {test::kPictureBlock, std::string(2000000, 'p')},
                                       {test::kCommentBlock, comments}}));
  const auto blocks = static_cast<int64_t>(comments.size()) / kBlock + 1;
  TFlac flac;
  EXPECT_LE(OperationsOf([&] { ASSERT_TRUE(flac.Load(name)); }), blocks + 8);
  EXPECT_EQ(flac.Title, "T");
}

// The rest of an entry beyond its first 250 bytes is skipped, page by page: of a
// picture entry of 2 MB on 33 pages only the page headers are read.
TEST(ReadCostTest, ALongEntryAcrossPagesIsSkipped) {
  TempDir dir;
  const std::string name = dir.File("picture.ogg");
  test::VorbisFileLayout layout;
  layout.commentPacket =
      test::CommentPacket("Enc", {"METADATA_BLOCK_PICTURE=" + std::string(2000000, 'p'), "TITLE=After the picture"});
  WriteFileBytes(name, test::VorbisFile(layout));
  constexpr int kPages = 33, kHeaderReads = 6, kGranuleWindows = 50;

  TOggVorbis ogg;
  EXPECT_LE(OperationsOf([&] { ASSERT_TRUE(ogg.Load(name)); }), kPages + kHeaderReads + kGranuleWindows + 2);
  EXPECT_EQ(ogg.Title, "After the picture");
}

// The same tags in front of 50 KB and of 50 MB of audio (sparse): the same reads.
TEST(ReadCostTest, LargeFilesCostNoMoreReadsThanSmallOnes) {
  TempDir dir;
  const std::string name = dir.File("file");
  const std::string id3v2 = test::Tag(3, Frame23("TIT2", Bytes({0}) + "T") + Frame23("APIC", std::string(300000, 'p')) +
                                             Frame23("TPE1", Bytes({0}) + "A"),
                                      1000);
  const std::string id3v1 = "TAG" + std::string(125, 'v');
  test::VorbisFileLayout layout;
  layout.commentPacket = test::CommentPacket("Enc", {"TITLE=T", "ARTIST=" + std::string(1000, 'a')});
  const std::string ogg = test::VorbisFile(layout);
  const std::string lastPage = ogg.substr(ogg.rfind("OggS"));

  const auto mp3Reads = [&](uint64_t audio) {
    WriteFileBytes(name, id3v2 + test::CbrFrames(10));
    std::filesystem::resize_file(name, id3v2.size() + audio);
    std::ofstream(name, std::ios::binary | std::ios::app) << id3v1;
    TMPEGaudio mpeg;
    const int64_t operations = OperationsOf([&] { mpeg.Load(name); });
    EXPECT_TRUE(mpeg.Valid());
    EXPECT_EQ(mpeg.ID3v2().Artist(), "A");
    return operations;
  };
  EXPECT_EQ(mp3Reads(50000000), mp3Reads(50000));

  const auto oggReads = [&](uint64_t audio) {
    WriteFileBytes(name, ogg);
    std::filesystem::resize_file(name, ogg.size() + audio);
    std::ofstream(name, std::ios::binary | std::ios::app) << lastPage;
    TOggVorbis vorbis;
    const int64_t operations = OperationsOf([&] { vorbis.Load(name); });
    EXPECT_TRUE(vorbis.Valid());
    EXPECT_EQ(vorbis.Artist, std::string(250 - 7, 'a'));  // an entry's first 250 bytes
    return operations;
  };
  EXPECT_EQ(oggReads(50000000), oggReads(50000));
}

// The operations of `action` on the file `name` (its journal's name included), by kind.
template <typename Action>
std::map<platform::FileOperation, int> OperationsOn(const std::string& name, Action action) {
  fault_injection::RecordOperations(true);
  action();
  std::map<platform::FileOperation, int> counted;
  for (const auto& [operation, on] : fault_injection::RecordedOperations())
    if (on.rfind(name, 0) == 0) ++counted[operation];
  fault_injection::RecordOperations(false);
  return counted;
}

// One load for editing of an MP3, an Ogg Vorbis, an Ogg Opus and a FLAC file: one
// opening, one look for the journal, and each byte read once: the MP3 file's start,
// its ID3v1 tag and the window before it where the encoder is searched; each other
// file, read by the readers before its own first, is one block. One save of the ID3v2 tag in place: one opening that reads the old tag
// once, in one read, and writes what changed in one write; one of the Ogg comments: one
// opening of the file to read and copy, then the new file.
TEST(ReadCostTest, ALoadOrASaveOpensItsFileAndLooksForItsJournalOnce) {
  using Operation = platform::FileOperation;
  TempDir dir;
  const std::string mp3 = dir.File("a.mp3");
  WriteFileBytes(mp3, test::Tag(3, Frame23("TIT2", Bytes({0}) + "T"), 1000) + test::CbrFrames(40) +
                          "TAG" + std::string(125, 'v'));
  const std::string ogg = dir.File("b.ogg");
  test::VorbisFileLayout layout;
  layout.commentPacket = test::CommentPacket("Enc", {"TITLE=T"});
  WriteFileBytes(ogg, test::VorbisFile(layout));
  const std::string opus = dir.File("c.opus");
  test::OpusFileLayout opusLayout;
  opusLayout.audioPages = 1;  // one block
  WriteFileBytes(opus, test::OpusFile(opusLayout));
  const std::string flac = dir.File("d.flac");
  WriteFileBytes(flac, test::FlacFile({{test::kStreamInfoBlock, test::StreamInfoContent()},
                                       {test::kCommentBlock, test::FlacCommentContent("Enc", {"TITLE=T"})}}));
  editor::FormatObjects objects;
  editor::Formats& formats = objects.formats;
  TMPEGaudio& mpeg = objects.mpeg;
  TOggVorbis& vorbis = objects.ogg;

  const std::map<Operation, int> mp3Load = {{Operation::Open, 1}, {Operation::Lookup, 1}, {Operation::Read, 3}};
  EXPECT_EQ(OperationsOn(mp3, [&] { ASSERT_EQ(formats.Load(mp3)->Kind(), editor::FileKind::Mp3); }), mp3Load);
  const std::map<Operation, int> oneBlockLoad = {{Operation::Open, 1}, {Operation::Lookup, 1}, {Operation::Read, 1}};
  EXPECT_EQ(OperationsOn(ogg, [&] { ASSERT_EQ(formats.Load(ogg)->Kind(), editor::FileKind::Ogg); }), oneBlockLoad);
  EXPECT_EQ(OperationsOn(opus, [&] { ASSERT_EQ(formats.Load(opus)->Kind(), editor::FileKind::Opus); }), oneBlockLoad);
  EXPECT_EQ(OperationsOn(flac, [&] { ASSERT_EQ(formats.Load(flac)->Kind(), editor::FileKind::Flac); }), oneBlockLoad);

  mpeg.ID3v2().SetTitle("New");
  const std::map<Operation, int> mp3Save = {
      {Operation::Lookup, 1}, {Operation::Open, 1}, {Operation::Read, 1}, {Operation::Attributes, 1},
      {Operation::Write, 1}};
  EXPECT_EQ(OperationsOn(mp3, [&] { ASSERT_TRUE(mpeg.ID3v2().Save(mp3)); }), mp3Save);
  vorbis.Title = "New";
  const std::map<Operation, int> oggSave = OperationsOn(ogg, [&] { ASSERT_TRUE(vorbis.Save(ogg)); });
  EXPECT_EQ(oggSave.at(Operation::Lookup), 1);
  // The file, then "b.ogg~", which replaces it.
  EXPECT_EQ(oggSave.at(Operation::Open), 2);
}

}  // namespace
}  // namespace sonivert
