#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <vector>

#include "id3_fixtures.h"
#include "platform/file.h"
#include "support/test_support.h"
#include "tags/id3v2.h"

namespace sonivert {
namespace {

using test::AudioBytes;
using test::BigEndian32;
using test::Bytes;
using test::Frame22;
using test::Frame23;
using test::Frame24;
using test::Latin1;
using test::ReadFileBytes;
using test::Syncsafe;
using test::Tag;
using test::TempDir;
using test::Unsynchronised;
using test::Utf16;
using test::WriteFileBytes;

const std::string kEditorFrame = Frame23("TEDT", Latin1("Zelvora editor 00001"));
const std::string kEditorFrame24 = Frame24("TEDT", Latin1("Zelvora editor 00001"));

// The tag that Save writes: a version 2.3 (or `version`) header, the frames, zero
// padding.
std::string Written(const std::string& frames, size_t totalSize, uint8_t version = 3) {
  return Tag(version, frames, totalSize - 10 - frames.size());
}

class ID3v2SaveTest : public ::testing::Test {
 protected:
  TID3v2 WithTitle(std::string_view title) {
    TID3v2 tag;
    tag.SetTitle(title);
    return tag;
  }

  // dir_ must stay declared before path_: members are initialised in this order, and path_ asks
  // dir_ for its name.
  TempDir dir_;
  std::string path_ = dir_.File("song.mp3");
};

TEST_F(ID3v2SaveTest, FileWithoutTagGetsA4096ByteTag) {
  const std::string audio = AudioBytes(5000);
  WriteFileBytes(path_, audio);
  ASSERT_TRUE(WithTitle("AB").Save(path_));
  const std::string file = ReadFileBytes(path_);
  ASSERT_EQ(file.size(), 4096 + audio.size());
  // The size in the header leaves out the header itself and carries 7 bits per byte: 4096 - 10 =
  // 4086 = 31 * 128 + 118, hence 1F 76.
  EXPECT_EQ(file.substr(0, 10), "ID3" + Bytes({3, 0, 0, 0, 0, 0x1F, 0x76}));
  // The frame size 3 is the encoding byte and two characters, so this frame takes 13 bytes and the
  // next one starts at 10 + 13 = 23.
  EXPECT_EQ(file.substr(10, 13), Bytes({0x54, 0x49, 0x54, 0x32, 0, 0, 0, 3, 0, 0, 0, 0x41, 0x42}));
  EXPECT_EQ(file.substr(23, 31),
            Bytes({0x54, 0x45, 0x44, 0x54, 0, 0, 0, 0x15, 0, 0, 0}) + "Zelvora editor 00001");
  EXPECT_EQ(file.substr(54, 4042), std::string(4042, '\0'));
  EXPECT_EQ(file.substr(4096), audio);

  // Saving again finds room in place.
  ASSERT_TRUE(WithTitle("AB").Save(path_));
  // The second save has to replace the title and editor frames of the first instead of keeping
  // them beside the new ones, or the file would differ.
  EXPECT_EQ(ReadFileBytes(path_), file);
}

TEST_F(ID3v2SaveTest, EveryFieldAsAFrame) {
  WriteFileBytes(path_, AudioBytes(100));
  TID3v2 tag;
  tag.SetTitle("Title");
  tag.SetArtist("Artist");
  tag.SetAlbum("Album");
  tag.SetTrack(7);
  tag.SetYear("1999");
  tag.SetGenre("Rock");
  tag.SetComment("Nice");
  tag.SetComposer("Composer");
  tag.SetEncoder("Encoder");
  tag.SetCopyright("Copyright");
  tag.SetLanguage("eng");
  tag.SetLink("http://a.b/");
  tag.SetOrigArtist("Orig");
  ASSERT_TRUE(tag.Save(path_));
  // COMM is spelled out in bytes: its size 9 is the encoding byte, three bytes of language, the
  // zero of an empty description and four characters. The language eng does not depend on
  // SetLanguage, as the test with the 5000-byte comment gets the same without it.
  const std::string frames =
      Frame23("TIT2", Latin1("Title")) + Frame23("TPE1", Latin1("Artist")) +
      Frame23("TALB", Latin1("Album")) + Frame23("TRCK", Latin1("7")) + Frame23("TYER", Latin1("1999")) +
      Frame23("TCON", Latin1("Rock")) +
      Bytes({0x43, 0x4F, 0x4D, 0x4D, 0, 0, 0, 9, 0, 0, 0, 0x65, 0x6E, 0x67, 0, 0x4E, 0x69, 0x63, 0x65}) +
      Frame23("TCOM", Latin1("Composer")) + Frame23("TENC", Latin1("Encoder")) +
      Frame23("TCOP", Latin1("Copyright")) + Frame23("TLAN", Latin1("eng")) +
      Frame23("WXXX", Bytes({0, 0}) + "http://a.b/") + Frame23("TOPE", Latin1("Orig")) + kEditorFrame;
  EXPECT_EQ(ReadFileBytes(path_), Written(frames, 4096) + AudioBytes(100));
}

TEST_F(ID3v2SaveTest, EmptyFieldsGiveNoFrames) {
  WriteFileBytes(path_, AudioBytes(100));
  TID3v2 tag;
  ASSERT_TRUE(tag.Save(path_));
  // With no field set, and so with track 0, a tag is still written, because the editor frame does
  // not depend on a field.
  EXPECT_EQ(ReadFileBytes(path_), Written(kEditorFrame, 4096) + AudioBytes(100));
}

TEST_F(ID3v2SaveTest, SettersStripBothEnds) {
  TID3v2 tag;
  tag.SetTitle("  Title  ");
  // Zeros, tabs and line ends are stripped like blanks, but only at the ends: the zero between A
  // and B stays.
  tag.SetComment(Bytes({0, '\t', 'A', 0, 'B', '\n', 0}));
  tag.SetLink(" http://a.b/ ");
  EXPECT_EQ(tag.Title(), "Title");
  EXPECT_EQ(tag.Comment(), Bytes({'A', 0, 'B'}));
  EXPECT_EQ(tag.Link(), "http://a.b/");
  // The largest 16-bit number has to pass through setter and getter unchanged.
  tag.SetTrack(65535);
  EXPECT_EQ(tag.Track(), 65535);
}

TEST_F(ID3v2SaveTest, OldTagWithRoomIsWrittenInPlace) {
  // A version 2.4 tag of 1024 bytes: written as version 2.4 in the same 1024 bytes.
  const std::string audio = AudioBytes(3000) + "TAG" + std::string(125, 'v');  // ID3v1 stays
  WriteFileBytes(path_, Tag(4, Frame24("TIT2", Latin1("Old")), 1024 - 10 - 14) + audio);
  ASSERT_TRUE(WithTitle("AB").Save(path_));
  const std::string file = ReadFileBytes(path_);
  EXPECT_EQ(file.substr(0, 10), "ID3" + Bytes({4, 0, 0, 0, 0, 0x07, 0x76}));
  EXPECT_EQ(file, Written(Frame24("TIT2", Latin1("AB")) + kEditorFrame24, 1024, 4) + audio);

  // A tag of exactly the needed size: in place, no padding.
  WriteFileBytes(path_, Tag(3, std::string(44, '\0')) + audio);
  ASSERT_TRUE(WithTitle("AB").Save(path_));
  EXPECT_EQ(ReadFileBytes(path_), Tag(3, Frame23("TIT2", Latin1("AB")) + kEditorFrame) + audio);
}

TEST_F(ID3v2SaveTest, FooterIsCoveredInPlace) {
  const std::string audio = AudioBytes(700);
  const std::string old =
      Tag(4, Frame24("TIT2", Latin1("Old")), 200, 0x10) + "3DI" + Bytes({4, 0, 0x10}) + Syncsafe(214);
  WriteFileBytes(path_, old + audio);
  ASSERT_TRUE(WithTitle("AB").Save(path_));
  EXPECT_EQ(ReadFileBytes(path_), Written(Frame24("TIT2", Latin1("AB")) + kEditorFrame24, old.size(), 4) + audio);
}

TEST_F(ID3v2SaveTest, RebuildCases) {
  const std::string audio = AudioBytes(2000);
  const std::string frames = Frame23("TIT2", Latin1("AB")) + kEditorFrame;
  // In numbers: the first tag has 1,048,700 bytes, of which header and frames need 54, so
  // 1,048,646 bytes of padding would remain, 70 more than 1 MiB. The second has 30 bytes where 54
  // are needed. The third claims 5,010 bytes in a file of 2,300, so it does not count as a tag
  // and, like the ID4 data, stays whole behind the new one.
  const struct {
    const char* what;
    std::string old;
    std::string after;  // what follows the new tag
  } cases[] = {
      {"old tag that would keep more than 1 MiB of padding",
       Tag(3, Frame23("TIT2", Latin1("Old")), 1024 * 1024 + 100) + audio, audio},
      {"old tag too small", Tag(3, "", 20) + audio, audio},
      {"tag larger than the file", Tag(3, "", 5000).substr(0, 300) + audio,
       Tag(3, "", 5000).substr(0, 300) + audio},
      {"not a tag", "ID4" + audio, "ID4" + audio},
  };
  for (const auto& c : cases) {
    WriteFileBytes(path_, c.old);
    ASSERT_TRUE(WithTitle("AB").Save(path_)) << c.what;
    EXPECT_EQ(ReadFileBytes(path_), Written(frames, 4096) + c.after) << c.what;
    // A rebuild goes through a temporary file with this suffix, which must be gone once the save
    // has succeeded.
    EXPECT_FALSE(test::FileExists(path_ + "~")) << c.what;
  }
}

// An old tag of more than 4096 bytes with room is written over in place, at its own
// size, whether it keeps a few bytes of padding or almost 1 MiB; a tag and nothing else
// stays a tag and nothing else.
TEST_F(ID3v2SaveTest, LargeTagsWithRoomAreWrittenInPlace) {
  const std::string audio = AudioBytes(2000);
  const std::string frames = Frame23("TIT2", Latin1("AB")) + kEditorFrame;
  // The largest old tag still written in place: 10 + 44 + 1,048,576 bytes leave exactly 1 MiB of
  // padding. The limit itself is allowed; RebuildCases goes over it by 70 bytes.
  const size_t mostPadding = 10 + frames.size() + 1024 * 1024;
  const struct {
    const char* what;
    std::string oldTag;
    std::string after;
  } cases[] = {
      {"old tag of 10,000 bytes", Tag(3, Frame23("TIT2", Latin1("Old")), 10000 - 10 - 14), audio},
      {"a tag of zeros, 5,000 bytes to spare", Tag(3, std::string(frames.size() + 5000, '\0')), audio},
      {"1 MiB of padding left", Tag(3, "", mostPadding - 10), audio},
      {"tag and nothing else", Tag(3, Frame23("TIT2", Latin1("Old")), 6000), ""},
  };
  for (const auto& c : cases) {
    WriteFileBytes(path_, c.oldTag + c.after);
    ASSERT_TRUE(WithTitle("AB").Save(path_)) << c.what;
    EXPECT_EQ(ReadFileBytes(path_), Written(frames, c.oldTag.size()) + c.after) << c.what;
    // Writing in place may leave no side file behind either, under neither of the two suffixes.
    EXPECT_FALSE(test::FileExists(path_ + "~undo")) << c.what;
    EXPECT_FALSE(test::FileExists(path_ + "~")) << c.what;
  }
}

// Frames that need more than 4096 bytes: the file is rebuilt with a tag of the needed
// size and 4096 bytes of padding, and the next save finds room in place.
// Bytes after the old frames that are not padding become padding: a reader that sizes
// the frames otherwise than the walk did may find frames in them. Padding is a zero byte
// where the frames end, and in a version 2.4 tag, whose sizes a reader may take for
// plain numbers and so jump past that byte, all the rest of the tag.
TEST_F(ID3v2SaveTest, BytesAfterTheFramesThatAreNoPaddingBecomePadding) {
  const std::string audio = AudioBytes(100);
  const std::string junk = "junk" + Frame24("TPE1", Latin1("Hidden")) + "more junk";
  const std::string afterZero = Bytes({0}) + junk;
  const struct {
    const char* what;
    uint8_t version;
    std::string after;  // the old frames
    bool junkStays;     // where the new frames and their zero byte do not cover it
  } cases[] = {
      {"2.4, the walk stopped at junk", 4, junk, false},
      {"2.4, junk after a zero byte", 4, afterZero, false},
      {"2.3, the walk stopped at junk", 3, junk, false},
      {"2.3, junk after a zero byte", 3, afterZero, true},
  };
  for (const auto& c : cases) {
    const bool v4 = c.version == 4;
    const std::string old = Tag(c.version, (v4 ? Frame24("TIT2", Latin1("Old")) : Frame23("TIT2", Latin1("Old"))) + c.after, 500);
    WriteFileBytes(path_, old + audio);
    ASSERT_TRUE(WithTitle("AB").Save(path_)) << c.what;
    const std::string frames =
        (v4 ? Frame24("TIT2", Latin1("AB")) + kEditorFrame24 : Frame23("TIT2", Latin1("AB")) + kEditorFrame) +
        Bytes({0});
    std::string expected = c.junkStays ? old : old.substr(0, 10) + std::string(old.size() - 10, '\0');
    expected.replace(10, frames.size(), frames);
    EXPECT_EQ(ReadFileBytes(path_), expected + audio) << c.what;
  }
}

// Frames that need more than 4096 bytes: the file is rebuilt with a tag of the needed
// size and 4096 bytes of padding, and the next save finds room in place.
TEST_F(ID3v2SaveTest, FramesLargerThan4096BytesRebuildWithPadding) {
  WriteFileBytes(path_, AudioBytes(1000));
  TID3v2 tag;
  tag.SetComment(std::string(5000, 'c'));
  ASSERT_TRUE(tag.Save(path_));
  // COMM takes 10 + 5 + 5000 = 5015 bytes and the editor frame 31, so the tag is 10 + 5046 + 4096
  // = 9152 bytes long.
  const std::string frames =
      Frame23("COMM", Latin1("eng") + Bytes({0}) + std::string(5000, 'c')) + kEditorFrame;
  const std::string expected = Tag(3, frames, 4096) + AudioBytes(1000);
  EXPECT_EQ(ReadFileBytes(path_), expected);
  ASSERT_TRUE(tag.Save(path_));
  EXPECT_EQ(ReadFileBytes(path_), expected);
  tag.SetComment(std::string(6000, 'c'));
  ASSERT_TRUE(tag.Save(path_));
  // The longer comment uses up 1000 of the 4096 bytes of padding, so the file keeps its size
  // although the frames grew.
  EXPECT_EQ(ReadFileBytes(path_).size(), expected.size());
}

TEST_F(ID3v2SaveTest, FilesThatCannotBeSaved) {
  // Five bytes that begin like a tag but stop short of the 10-byte header. Save refuses them and
  // leaves them as they are, unlike data with another beginning such as ID4, which gets a tag in
  // front.
  const std::string shortFile = "ID3" + Bytes({3, 0});
  WriteFileBytes(path_, shortFile);
  EXPECT_FALSE(WithTitle("AB").Save(path_));
  EXPECT_EQ(ReadFileBytes(path_), shortFile);
  EXPECT_FALSE(WithTitle("AB").Save(dir_.File("missing.mp3")));
  // A failed save must create neither the file nor its temporary copy.
  EXPECT_FALSE(test::FileExists(dir_.File("missing.mp3")));
  EXPECT_FALSE(test::FileExists(dir_.File("missing.mp3~")));
  EXPECT_FALSE(WithTitle("AB").Save(dir_.Path()));
}

// A save keeps the permission bits, in place and rebuilt alike; a read-only file is not
// saved, whoever runs the editor, and stays as it was.
TEST_F(ID3v2SaveTest, PermissionsAfterSave) {
  const struct {
    unsigned mode;
    std::string old;
    bool saved;
  } cases[] = {
      {0444, Tag(3, "", 1000) + AudioBytes(100), false},   // in place
      {0444, Tag(3, "", 6000) + AudioBytes(100), false},   // in place through the journal
      {0444, AudioBytes(100), false},                      // rebuilt
      {0640, AudioBytes(100), true},
      {0604, Tag(3, "", 5000), true},
      {0660, Tag(3, "", 1000) + AudioBytes(100), true},
  };
  for (const auto& c : cases) {
    WriteFileBytes(path_, c.old);
    ASSERT_EQ(chmod(path_.c_str(), c.mode), 0);
    TID3v2 tag = WithTitle("AB");
    EXPECT_EQ(tag.Save(path_), c.saved) << std::oct << c.mode;
    EXPECT_EQ(platform::FileMode(path_), c.mode) << std::oct << c.mode;
    EXPECT_FALSE(test::FileExists(path_ + "~"));
    EXPECT_FALSE(test::FileExists(path_ + "~undo"));
    if (!c.saved) {
      EXPECT_EQ(tag.LastFailure().reason, platform::FailureReason::ReadOnly);
      EXPECT_EQ(ReadFileBytes(path_), c.old);
      continue;
    }
    TID3v2 loaded;
    ASSERT_TRUE(loaded.Load(path_));
    EXPECT_EQ(loaded.Title(), "AB");
  }
}

TEST_F(ID3v2SaveTest, StaleTemporaryFileIsReplaced) {
  WriteFileBytes(path_, AudioBytes(100));
  // A file left at the temporary name must neither block the rebuild nor get into the result,
  // which is 4096 + 100 bytes long.
  WriteFileBytes(path_ + "~", "stale");
  ASSERT_TRUE(WithTitle("AB").Save(path_));
  EXPECT_FALSE(test::FileExists(path_ + "~"));
  EXPECT_EQ(ReadFileBytes(path_).size(), 4196u);
}

TEST_F(ID3v2SaveTest, SaveChangesNoField) {
  WriteFileBytes(path_, Tag(4, Frame24("TIT2", Latin1("Old")), 100) + AudioBytes(100));
  TID3v2 tag;
  ASSERT_TRUE(tag.Load(path_));
  tag.SetTitle("New");
  ASSERT_TRUE(tag.Save(path_));
  // The file now holds a version 2.3 tag, but the object still tells the version and size of the
  // tag it loaded: 10 + 14 + 100 = 124 bytes.
  EXPECT_EQ(tag.VersionID(), 4);
  EXPECT_EQ(tag.Size(), 124);
  EXPECT_EQ(tag.Title(), "New");
}

// Frames of the old tag that the fields do not cover are kept in their places, the
// changed field's frame in the place of its old one, the editor's mark in the place of
// the old mark.
TEST_F(ID3v2SaveTest, UnmanagedFramesAreKeptInTheirPlaces) {
  const std::string picture = Frame23("APIC", Bytes({0}) + "image/png" + Bytes({0, 3, 0}) + AudioBytes(288));
  const std::string lyrics =
      Frame23("USLT", Bytes({1}) + "eng" + Bytes({0xFF, 0xFE, 0, 0, 0xFF, 0xFE, 'l', 0}));
  const std::string privateFrame = Frame23("PRIV", "owner" + Bytes({0, 1, 2}), 0x80, 0x00);
  const std::string compressed = Frame23("GEOB", "zzzz", 0, 0x80);
  const std::string userText = Frame23("TXXX", Bytes({3}) + "k" + Bytes({0}) + "v");
  // The year read from "TDRC" is cleared: its frame goes.
  const std::string oldFrames = Frame23("TIT2", Latin1("Old")) + picture + Frame23("TDRC", Latin1("2000")) +
                                lyrics + Frame23("TEDT", Latin1("Other editor")) + privateFrame + compressed +
                                userText;
  WriteFileBytes(path_, Tag(3, oldFrames, 500) + AudioBytes(300));
  ASSERT_TRUE(WithTitle("AB").Save(path_));
  const std::string frames =
      Frame23("TIT2", Latin1("AB")) + picture + lyrics + kEditorFrame + privateFrame + compressed + userText;
  EXPECT_EQ(ReadFileBytes(path_), Written(frames, 10 + oldFrames.size() + 500) + AudioBytes(300));
}

// A version 2.4 tag stays 2.4: every kept frame as it stands (with its flags, its
// group byte and data-length indicator, its own unsynchronisation, its compression or
// encryption, flags the standard does not define), a size read as a plain number
// written syncsafe.
TEST_F(ID3v2SaveTest, Version24FramesAreKeptAsTheyStand) {
  const std::string data(150, 'd');  // a size of 128 or more shows plain against syncsafe
  const std::string kept = Frame24("PRIV", data, 0x40, 0) + Frame24("PRIV", data, 0x70, 0) +
                           Frame24("GRP1", "g", 0x0F, 0) + Frame24("APIC", Syncsafe(146) + data.substr(4), 0, 0x01) +
                           Frame24("TXXX", data, 0, 0x02) + Frame24("PRIV", Syncsafe(9) + "zzzz", 0, 0x09) +
                           Frame24("PRIV", "zzzz", 0, 0x04) + Frame24("PRIV", "p", 0, 0x10) +
                           Frame24("PRIV", "ppp", 0, 0x01);
  WriteFileBytes(path_, Tag(4, kept + Frame24("TIT2", Latin1("Old")), 100) + AudioBytes(50));
  ASSERT_TRUE(WithTitle("AB").Save(path_));
  const std::string frames = kept + Frame24("TIT2", Latin1("AB")) + kEditorFrame24;
  EXPECT_EQ(ReadFileBytes(path_),
            Written(frames, 10 + kept.size() + Frame24("TIT2", Latin1("Old")).size() + 100, 4) + AudioBytes(50));

  // Plain sizes become syncsafe, one that both rules read alike and one that only the
  // plain rule reads; the frames' data stays.
  const std::string longer(300, 'e');
  for (const std::string& other : {std::string(), Frame23("PRIV", longer)}) {
    const std::string plain = Frame23("PRIV", data) + other + Frame23("TPE2", Latin1("Band"));
    WriteFileBytes(path_, Tag(4, plain, 100) + AudioBytes(50));
    ASSERT_TRUE(WithTitle("AB").Save(path_));
    const std::string syncsafe = Frame24("PRIV", data) + (other.empty() ? "" : Frame24("PRIV", longer)) +
                                 Frame24("TPE2", Latin1("Band")) + Frame24("TIT2", Latin1("AB")) + kEditorFrame24;
    EXPECT_EQ(ReadFileBytes(path_), Written(syncsafe, 10 + plain.size() + 100, 4) + AudioBytes(50));
  }
}

// The frames of old tags come through: those of version 2.2 under their four-character
// IDs in a 2.3 tag, those of an unsynchronised tag undone (a 2.4 tag's after each
// frame's group byte and data-length indicator, with flag 0x02 cleared).
TEST_F(ID3v2SaveTest, FramesOfEveryVersionAreKept) {
  const std::string lyrics = Latin1("eng") + Bytes({0}) + "la la";
  const std::string withFF = "owner" + Bytes({0, 0xFF, 0x00, 0xFF, 0xE0, 0xFF});
  const std::string title = Frame23("TIT2", Latin1("AB")) + kEditorFrame;
  const std::string title24 = Frame24("TIT2", Latin1("AB")) + kEditorFrame24;
  const struct {
    const char* what;
    std::string old;
    std::string frames;
    uint8_t version;
  } cases[] = {
      {"version 2.2",
       Tag(2, Frame22("TT2", Latin1("Old")) + Frame22("ULT", lyrics) + Frame22("TT1", Latin1("Group")), 4200),
       Frame23("TIT2", Latin1("AB")) + Frame23("USLT", lyrics) + Frame23("TIT1", Latin1("Group")) + kEditorFrame, 3},
      {"unsynchronised 2.3 tag", Tag(3, Unsynchronised(Frame23("PRIV", withFF, 0x40, 0x20)), 4200, 0x80),
       Frame23("PRIV", withFF, 0x40, 0x20) + title, 3},
      {"2.4 tag with the unsynchronisation flag",
       Tag(4, Frame24("PRIV", Unsynchronised(withFF)) +
                  Frame24("APIC", Bytes({0x81}) + Syncsafe(11) + Unsynchronised(withFF), 0x40, 0x43),
           4200, 0x80),
       Frame24("PRIV", withFF) + Frame24("APIC", Bytes({0x81}) + Syncsafe(11) + withFF, 0x40, 0x41) + title24, 4},
      {"2.4 frames flagged unsynchronised, in a tag that is not",
       Tag(4, Frame24("PRIV", Bytes({0x81}) + Syncsafe(11) + Unsynchronised(withFF), 0, 0x43), 4200),
       Frame24("PRIV", Bytes({0x81}) + Syncsafe(11) + Unsynchronised(withFF), 0, 0x43) + title24, 4},
  };
  const std::string audio = AudioBytes(100);
  for (const auto& c : cases) {
    WriteFileBytes(path_, c.old + audio);
    ASSERT_TRUE(WithTitle("AB").Save(path_)) << c.what;
    // Each old tag has room: the new one takes its place at its size.
    EXPECT_EQ(ReadFileBytes(path_), Written(c.frames, c.old.size(), c.version) + audio) << c.what;
  }
}

TEST_F(ID3v2SaveTest, FramesThatCannotBeKept) {
  const std::string audio = AudioBytes(100);
  const std::string frames = Frame23("TIT2", Latin1("AB")) + kEditorFrame;
  const std::string frames24 = Frame24("TIT2", Latin1("AB")) + kEditorFrame24;
  const struct {
    const char* what;
    std::string old;
    bool rebuilt = false;  // else written over in place
  } cases[] = {
      {"frame past the tag's end", Tag(3, "PRIV" + BigEndian32(5000) + Bytes({0, 0}) + "p", 4200)},
      // Other readers stop at such an ID, and would not find the frames added after it.
      {"an ID of other characters than A-Z and 0-9",
       Tag(3, Frame23(std::string("CH2\0", 4), "x") + Frame23("Priv", "p"), 4200)},
      // 0x0185: 389 as a plain number, 261 as the syncsafe rule reads it whole.
      {"2.4 size that the rules read otherwise",
       Tag(4, "PRIV" + Bytes({0, 0, 1, 0x85, 0, 0}) + std::string(261, 'p'), 4200)},
      {"2.4 shorter than its data-length indicator in an unsynchronised tag",
       Tag(4, Frame24("PRIV", "ppp", 0, 0x01), 4200, 0x80)},
      {"2.2 without a four-character equivalent", Tag(2, Frame22("CRM", "owner") + Frame22("XYZ", "x"), 4200)},
      {"2.2 picture without its image format", Tag(2, Frame22("PIC", Bytes({0, 'J', 'P'})), 4200)},
      {"tag larger than the file", Tag(3, Frame23("PRIV", "p"), 9000).substr(0, 4200), true},
  };
  for (const auto& c : cases) {
    WriteFileBytes(path_, c.old + audio);
    ASSERT_TRUE(WithTitle("AB").Save(path_)) << c.what;
    const size_t tagSize = c.rebuilt ? 4096 : c.old.size();
    const bool version24 = c.old[3] == 4;
    EXPECT_TRUE(
        ReadFileBytes(path_).starts_with(Written(version24 ? frames24 : frames, tagSize, version24 ? 4 : 3)))
        << c.what;
  }
}

// A save of `old` (a tag with room) after `change`: the fields that did not change keep
// their frames, the others are written anew. A version 2.4 tag stays 2.4, any other
// becomes 2.3.
struct KeptCase {
  const char* what;
  std::string old;
  std::function<void(TID3v2&)> change;
  std::string frames;  // of the written tag, the editor's mark (the last frame) left out
};

class ID3v2KeptFramesTest : public ID3v2SaveTest {
 protected:
  void Check(const std::vector<KeptCase>& cases) {
    const std::string audio = AudioBytes(100);
    for (const auto& c : cases) {
      WriteFileBytes(path_, c.old + audio);
      TID3v2 tag;
      ASSERT_TRUE(tag.Load(path_)) << c.what;
      c.change(tag);
      ASSERT_TRUE(tag.Save(path_)) << c.what;
      const bool version24 = c.old[3] == 4;
      EXPECT_EQ(ReadFileBytes(path_),
                Written(c.frames + (version24 ? kEditorFrame24 : kEditorFrame), c.old.size(), version24 ? 4 : 3) +
                    audio)
          << c.what;
    }
  }
};

// The change for cases about the frames of other fields: it gives Save something new to write
// without touching the frame in question.
void NewTitle(TID3v2& tag) { tag.SetTitle("New"); }

const std::string kTitleNew = Frame23("TIT2", Latin1("New"));

TEST_F(ID3v2KeptFramesTest, UnchangedFieldsKeepTheirFrames) {
  const std::string utf16Title = Frame23("TIT2", Bytes({1, 0xFF, 0xFE, 0xA9, 0x03, 'x', 0}));
  const std::string longComment = Frame23("COMM", Latin1("eng") + Bytes({0}) + std::string(1300, 'c'));
  const std::string english = Frame23("COMM", Latin1("eng") + Bytes({0}) + "One");
  const std::string german = Frame23("COMM", Latin1("deu") + Bytes({0}) + "Zwei");
  const std::string described = Frame23("COMM", Latin1("eng") + "iTunNORM" + Bytes({0}) + " 0000");
  const std::string track = Frame23("TRCK", Latin1("1/10"));
  const std::string emptyTitle = Frame23("TIT2", Latin1(""));
  Check({
      {"a track 1/10", Tag(3, Frame23("TIT2", Latin1("Old")) + track, 200), NewTitle, kTitleNew + track},
      {"a title in another script", Tag(3, utf16Title + Frame23("TYER", Latin1("2004")), 200),
       [](TID3v2& tag) { tag.SetYear("1999"); }, utf16Title + Frame23("TYER", Latin1("1999"))},
      {"a second artist frame, in its place",
       Tag(3, Frame23("TALB", Latin1("Old")) + Frame23("TPE1", Latin1("A")) + Frame23("TPE1", Latin1("B")), 200),
       [](TID3v2& tag) { tag.SetAlbum("New"); },
       Frame23("TALB", Latin1("New")) + Frame23("TPE1", Latin1("A")) + Frame23("TPE1", Latin1("B"))},
      // A field that had no frame gets one after the old frames.
      {"a comment of any length", Tag(3, longComment, 200), NewTitle, longComment + kTitleNew},
      {"comments in two languages and a described one, in their places",
       Tag(3, english + described + german, 200), NewTitle, english + described + german + kTitleNew},
      {"a genre (17)", Tag(3, Frame23("TCON", Latin1("(17)")), 200), NewTitle,
       Frame23("TCON", Latin1("(17)")) + kTitleNew},
      // Read as " Rock", set back as "Rock": the same after the setters' trim.
      {"a genre read with a blank", Tag(3, Frame23("TCON", Latin1("(17) Rock")), 200),
       [](TID3v2& tag) { tag.SetGenre(tag.Genre()); }, Frame23("TCON", Latin1("(17) Rock"))},
      {"a genre read with a blank, not set", Tag(3, Frame23("TCON", Latin1("(17) Rock")), 200), NewTitle,
       Frame23("TCON", Latin1("(17) Rock")) + kTitleNew},
      {"a track 0 read from its frame", Tag(3, Frame23("TRCK", Latin1("A1")), 200), NewTitle,
       Frame23("TRCK", Latin1("A1")) + kTitleNew},
      {"an own frame that reads empty", Tag(3, emptyTitle + Frame23("TPE1", Latin1("A")), 200),
       [](TID3v2& tag) { tag.SetArtist("B"); }, emptyTitle + Frame23("TPE1", Latin1("B"))},
      {"a link", Tag(3, Frame23("WXXX", Bytes({0, 0}) + "http://a/"), 200), NewTitle,
       Frame23("WXXX", Bytes({0, 0}) + "http://a/") + kTitleNew},
      // An unchanged field keeps every frame of its ID, one that no reading takes too.
      {"a frame whose encoding no reading knows", Tag(3, Frame23("TIT2", Bytes({7}) + "x"), 200), [](TID3v2&) {},
       Frame23("TIT2", Bytes({7}) + "x")},
      {"every field as it was", Tag(3, utf16Title + track + longComment, 200), [](TID3v2&) {},
       utf16Title + track + longComment},
  });
}

TEST_F(ID3v2KeptFramesTest, ChangedFieldsAreWrittenAnew) {
  const std::string english = Frame23("COMM", Latin1("eng") + Bytes({0}) + "One");
  const std::string described = Frame23("COMM", Latin1("eng") + "iTunNORM" + Bytes({0}) + " 0000");
  Check({
      {"a changed track", Tag(3, Frame23("TRCK", Latin1("1/10")), 200), [](TID3v2& tag) { tag.SetTrack(2); },
       Frame23("TRCK", Latin1("2"))},
      {"a cleared track", Tag(3, Frame23("TRCK", Latin1("1/10")), 200), [](TID3v2& tag) { tag.SetTrack(0); }, ""},
      {"a changed comment drops every comment without description",
       Tag(3, english + described + Frame23("COMM", Latin1("deu") + Bytes({0}) + "Zwei"), 200),
       [](TID3v2& tag) { tag.SetComment("New"); },
       Frame23("COMM", Latin1("eng") + Bytes({0}) + "New") + described},
      {"two artist frames, one changed value", Tag(3, Frame23("TPE1", Latin1("A")) + Frame23("TPE1", Latin1("B")), 200),
       [](TID3v2& tag) { tag.SetArtist("C"); }, Frame23("TPE1", Latin1("C"))},
      // An empty link frame is the link as reading takes it: a new link replaces both.
      {"a link beside an empty link frame",
       Tag(3, Frame23("WXXX", Bytes({0, 0}) + "http://a/") + Frame23("PRIV", "p") + Frame23("WXXX", ""), 200),
       [](TID3v2& tag) { tag.SetLink("http://b/"); }, Frame23("WXXX", Bytes({0, 0}) + "http://b/") + Frame23("PRIV", "p")},
      {"a stand-in that gave no value", Tag(3, Frame23("TIT2", Latin1("T")) + Frame23("TIT2", Latin1("")) +
                                                Frame23("TIT1", Latin1("")), 200),
       NewTitle, kTitleNew + Frame23("TIT1", Latin1(""))},
  });
}

// A changed text written in the place of a text frame of its ID takes that frame's form
// (its encoding, a terminator after it) where the tag's version has the encoding and the
// encoding holds the text, so that a text of the old length leaves every frame after it
// in place; otherwise, and where it replaces no frame, the text rule's encoding.
TEST_F(ID3v2KeptFramesTest, AChangedTextKeepsTheFormOfTheFrameItReplaces) {
  const std::string picture = Frame23("APIC", Latin1("image/png") + Bytes({3, 0}) + "png");
  const auto setYear = [](TID3v2& tag) { tag.SetYear("1999"); };
  const auto cyrillicTitle = [](TID3v2& tag) { tag.SetText(Field::Title, test::U("Жук")); };
  Check({
      {"UTF-16 with a terminator", Tag(3, Frame23("TYER", Utf16(u"2004") + Bytes({0, 0})) + picture, 200), setYear,
       Frame23("TYER", Utf16(u"1999") + Bytes({0, 0})) + picture},
      {"UTF-8, version 2.4", Tag(4, Frame24("TDRC", Bytes({3}) + "2004" + Bytes({0})) + picture, 200), setYear,
       Frame24("TDRC", Bytes({3}) + "1999" + Bytes({0})) + picture},
      {"UTF-16 big-endian, version 2.4", Tag(4, Frame24("TIT2", Bytes({2, 0, 'A'})), 200), NewTitle,
       Frame24("TIT2", Bytes({2, 0, 'N', 0, 'e', 0, 'w'}))},
      {"Latin-1 that cannot hold the text", Tag(3, Frame23("TIT2", Latin1("Old")), 200), cyrillicTitle,
       Frame23("TIT2", Utf16(u"Жук"))},
      {"version 2.2 in UTF-16", Tag(2, Frame22("TT2", Utf16(u"Old")), 200), NewTitle, Frame23("TIT2", Utf16(u"New"))},
      {"UTF-8 in a version 2.3 tag, which has no UTF-8", Tag(3, Frame23("TIT2", Bytes({3}) + "Old"), 200), NewTitle,
       kTitleNew},
      {"a frame that it does not replace: its stand-in", Tag(3, Frame23("TIT1", Utf16(u"Group")), 200), NewTitle,
       kTitleNew},
  });
}

// A comment frame with a description stays one when its description, put into UTF-16,
// runs past the 500 bytes that reading looks at: the new comment is what reads back.
TEST_F(ID3v2SaveTest, ALongDescriptionKeepsItsFrameAmongTheOthers) {
  // In UTF-8 the terminator is byte 304 of the value, within the first 500. Save turns the
  // description into UTF-16, where encoding, language, mark and 600 bytes of text push it to byte
  // 606.
  const std::string described = Frame24("COMM", Bytes({3}) + "eng" + std::string(300, 'd') + Bytes({0}) + "data");
  WriteFileBytes(path_, Tag(4, described, 2000) + AudioBytes(100));
  TID3v2 tag;
  ASSERT_TRUE(tag.Load(path_));
  // Text under a description is not the comment, so the field starts empty, and setting it must
  // add a frame instead of replacing this one.
  EXPECT_EQ(tag.Comment(), "");
  tag.SetComment("New");
  ASSERT_TRUE(tag.Save(path_));
  TID3v2 reloaded;
  ASSERT_TRUE(reloaded.Load(path_));
  // The cut description must not be taken for comment text when the file is read again.
  EXPECT_EQ(reloaded.Comment(), "New");
  // The bytes d 00 d occur only in the UTF-16 form, which proves that the frame was both kept and
  // converted.
  EXPECT_NE(ReadFileBytes(path_).find(std::string(1, 'd') + '\0' + std::string(1, 'd')), std::string::npos);
}

// A field read from a stand-in frame ("TIT1", "TOPE", "TOAL", a version 2.3 tag's
// "TDRC"; in version 2.2 "TT1", "TOA", "TOT", "TOR") writes nothing while it is
// unchanged, and the stand-in stays; changed, it is written under its own ID in the
// stand-in's place, which goes.
TEST_F(ID3v2KeptFramesTest, FieldsReadFromStandIns) {
  const std::string group = Frame23("TIT1", Latin1("Group"));
  const std::string picture = Frame23("APIC", Latin1("image/png") + Bytes({3, 0}) + "png");
  const std::string title = Frame23("TIT2", Latin1("T"));
  Check({
      {"a title from its stand-in, another field changed", Tag(3, group + picture, 200),
       [](TID3v2& tag) { tag.SetGenre("Rock"); }, group + picture + Frame23("TCON", Latin1("Rock"))},
      {"a title from its stand-in, changed", Tag(3, group + picture, 200), NewTitle, kTitleNew + picture},
      {"an album from its stand-in, unchanged", Tag(3, title + Frame23("TOAL", Latin1("A")), 200), [](TID3v2&) {},
       title + Frame23("TOAL", Latin1("A"))},
      {"an album from its stand-in, changed", Tag(3, Frame23("TOAL", Latin1("A")) + title, 200),
       [](TID3v2& tag) { tag.SetAlbum("B"); }, Frame23("TALB", Latin1("B")) + title},
      {"2.2 stand-ins, unchanged", Tag(2, Frame22("TT1", Latin1("G")) + Frame22("TOT", Latin1("A")), 200),
       [](TID3v2& tag) { tag.SetGenre("Rock"); },
       Frame23("TIT1", Latin1("G")) + Frame23("TOAL", Latin1("A")) + Frame23("TCON", Latin1("Rock"))},
  });
}

// "TDAT" and "TIME" date the year of a version 2.3 tag, "TDRC" that of a 2.4 tag (and of
// some 2.3 tags): an unchanged year keeps them all as they stand, so that a full date
// stays whole; a changed one drops them and is written as one "TYER" (2.3) or "TDRC"
// (2.4) of the year as typed, in the place of the first frame of that ID or of the
// frame it was read from.
TEST_F(ID3v2KeptFramesTest, TheYearsDate) {
  const std::string year = Frame23("TYER", Latin1("2004"));
  const std::string day = Frame23("TDAT", Latin1("0105"));
  const std::string time = Frame23("TIME", Latin1("1230"));
  const std::string picture = Frame23("APIC", Latin1("image/png") + Bytes({3, 0}) + "png");
  const std::string fullDate = Frame24("TDRC", Latin1("2021-01-06T10:30:15"));
  const std::string kTitleNew24 = Frame24("TIT2", Latin1("New"));
  const auto setYear = [](TID3v2& tag) { tag.SetYear("1999"); };
  Check({
      {"unchanged", Tag(3, day + picture + year + time, 200), NewTitle, day + picture + year + time + kTitleNew},
      {"changed", Tag(3, day + picture + year + time, 200), setYear, picture + Frame23("TYER", Latin1("1999"))},
      {"no year frame, no year", Tag(3, day, 200), NewTitle, day + kTitleNew},
      {"2.3 TDRC beside the TYER that gives the year", Tag(3, year + Frame23("TDRC", Latin1("2005-01-01")), 200),
       NewTitle, year + Frame23("TDRC", Latin1("2005-01-01")) + kTitleNew},
      {"2.3 TDRC that gives the year, unchanged", Tag(3, Frame23("TDRC", Latin1("2004-05-01")) + picture, 200),
       NewTitle, Frame23("TDRC", Latin1("2004-05-01")) + picture + kTitleNew},
      {"2.3 TDRC that gives the year, changed", Tag(3, picture + Frame23("TDRC", Latin1("2004-05-01")), 200),
       setYear, picture + Frame23("TYER", Latin1("1999"))},
      {"2.4 full date, unchanged", Tag(4, fullDate + Frame24("TDRL", Latin1("2004-05")), 200), NewTitle,
       fullDate + Frame24("TDRL", Latin1("2004-05")) + kTitleNew24},
      {"2.4 full date, changed", Tag(4, picture + fullDate, 200), setYear,
       picture + Frame24("TDRC", Latin1("1999"))},
      {"2.4 TDRC beside 2.3 date frames, changed",
       Tag(4, Frame24("TDAT", Latin1("3112")) + fullDate + Frame24("TYER", Latin1("2021")), 200), setYear,
       Frame24("TDRC", Latin1("1999"))},
      // A version 2.2 original year lives on as "TORY", and as the year, which no reading
      // takes from "TORY".
      {"2.2 TOR", Tag(2, Frame22("TOR", Latin1("1970")), 200), NewTitle,
       Frame23("TORY", Latin1("1970")) + kTitleNew + Frame23("TYER", Latin1("1970"))},
  });
}

// "TOPE" is the original artist's frame, also when the artist was read from it: a save
// that leaves the original artist keeps it, one that changes it writes the artist the
// file showed under its own ID. In version 2.2 "TOA" only stands in for the artist, and
// becomes "TOPE".
TEST_F(ID3v2KeptFramesTest, OriginalArtist) {
  const std::string original = Frame23("TOPE", Latin1("Orig"));
  Check({
      {"artist read from TOPE", Tag(3, original, 200), NewTitle, original + kTitleNew},
      {"original artist changed", Tag(3, original, 200), [](TID3v2& tag) { tag.SetOrigArtist("New"); },
       Frame23("TPE1", Latin1("Orig")) + Frame23("TOPE", Latin1("New"))},
      {"artist read from TOPE, changed", Tag(3, original, 200), [](TID3v2& tag) { tag.SetArtist("A"); },
       original + Frame23("TPE1", Latin1("A"))},
      {"2.2 TOA beside an artist", Tag(2, Frame22("TP1", Latin1("A")) + Frame22("TOA", Latin1("X")), 200), NewTitle,
       Frame23("TPE1", Latin1("A")) + Frame23("TOPE", Latin1("X")) + kTitleNew},
      {"2.2 TOA beside an original artist set",
       Tag(2, Frame22("TP1", Latin1("A")) + Frame22("TOA", Latin1("X")), 200),
       [](TID3v2& tag) { tag.SetOrigArtist("O"); }, Frame23("TPE1", Latin1("A")) + Frame23("TOPE", Latin1("O"))},
      {"2.2 TOA that gave the artist", Tag(2, Frame22("TOA", Latin1("X")), 200), NewTitle,
       Frame23("TOPE", Latin1("X")) + kTitleNew},
  });
}

// Frames of an old version 2.2 tag in version 2.3 form, under their four-character IDs;
// those of a 2.4 tag as they stand.
TEST_F(ID3v2KeptFramesTest, FramesInVersion23Form) {
  const std::string picture = Bytes({3}) + "Front" + Bytes({0}) + "picture bytes";
  Check({
      {"2.2 picture formats",
       Tag(2, Frame22("PIC", Latin1("JPG") + picture) + Frame22("PIC", Latin1("PNG") + picture) +
                  Frame22("PIC", Latin1("GIF") + picture) + Frame22("PIC", Latin1("Jpg") + picture) +
                  Frame22("PIC", Latin1("-->") + picture),
           200),
       [](TID3v2&) {},
       Frame23("APIC", Latin1("image/jpeg") + Bytes({0}) + picture) +
           Frame23("APIC", Latin1("image/png") + Bytes({0}) + picture) +
           Frame23("APIC", Latin1("image/gif") + Bytes({0}) + picture) +
           Frame23("APIC", Latin1("image/jpg") + Bytes({0}) + picture) +
           Frame23("APIC", Latin1("image/-->") + Bytes({0}) + picture)},
      {"2.2 frames of every kind",
       Tag(2, Frame22("TP2", Latin1("Band")) + Frame22("TCP", Latin1("1")) + Frame22("TXX", Latin1("k") + '\0' + "v") +
                  Frame22("WXX", Latin1("d") + '\0' + "http://d/") + Frame22("CNT", Bytes({0, 0, 0, 9})) +
                  Frame22("TSP", Latin1("Sort")),
           200),
       [](TID3v2&) {},
       Frame23("TPE2", Latin1("Band")) + Frame23("TCMP", Latin1("1")) + Frame23("TXXX", Latin1("k") + '\0' + "v") +
           Frame23("WXXX", Latin1("d") + '\0' + "http://d/") + Frame23("PCNT", Bytes({0, 0, 0, 9})) +
           Frame23("TSOP", Latin1("Sort"))},
      // A version 2.4 tag's frames stay as they stand, in UTF-8 and UTF-16 big-endian too.
      {"2.4 text in UTF-8 and UTF-16 big-endian",
       Tag(4, Frame24("TPE2", Bytes({3}) + "A" + Bytes({0}) + "B") + Frame24("TSOP", Bytes({2, 0, 'S', 0, 0, 0, 'T'})) +
                  Frame24("COMM", Bytes({3}) + "eng" + "d" + Bytes({0}) + "text") + Frame24("TIT2", Bytes({3}) + "Ti"),
           200),
       [](TID3v2&) {},
       Frame24("TPE2", Bytes({3}) + "A" + Bytes({0}) + "B") + Frame24("TSOP", Bytes({2, 0, 'S', 0, 0, 0, 'T'})) +
           Frame24("COMM", Bytes({3}) + "eng" + "d" + Bytes({0}) + "text") + Frame24("TIT2", Bytes({3}) + "Ti")},
  });
}

// A comment or link frame with a description is kept by a save that sets the field: in
// version 2.3 form its description, UTF-16 big-endian of one odd byte, still reads as
// not empty, so the frame does not hide the one just saved.
TEST_F(ID3v2SaveTest, AKeptDescribedFrameStaysDescribedInVersion23Form) {
  const struct {
    const char* file;
    void (TID3v2::*set)(std::string_view);
    const std::string& (TID3v2::*get)() const;
    const char* value;
  } cases[] = {
      {"wxxx-utf16be-odd-byte.mp3", &TID3v2::SetLink, &TID3v2::Link, "http://new.example/"},
      {"comm-utf16be-odd-byte.mp3", &TID3v2::SetComment, &TID3v2::Comment, "Hello"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = test::CopyFindingFile(dir_, c.file);
    TID3v2 tag;
    ASSERT_TRUE(tag.Load(file));
    EXPECT_EQ((tag.*c.get)(), "");
    (tag.*c.set)(c.value);
    ASSERT_TRUE(tag.Save(file));
    TID3v2 reloaded;
    ASSERT_TRUE(reloaded.Load(file));
    EXPECT_EQ((reloaded.*c.get)(), c.value);
    EXPECT_EQ(reloaded.Title(), "Song");
    // Saved once more as it is, the tag reads the same.
    ASSERT_TRUE(reloaded.Save(file));
    TID3v2 again;
    ASSERT_TRUE(again.Load(file));
    EXPECT_EQ((again.*c.get)(), c.value);
  }
}

// Save reads the frames to keep from the file it saves, never from the file loaded.
TEST_F(ID3v2SaveTest, KeptFramesComeFromTheSavedFile) {
  const std::string other = dir_.File("other.mp3");
  WriteFileBytes(other, Tag(3, Frame23("TIT2", Latin1("Other")) + Frame23("APIC", "other picture"), 100));
  WriteFileBytes(path_, Tag(3, Frame23("PRIV", "mine"), 100) + AudioBytes(10));
  TID3v2 tag;
  ASSERT_TRUE(tag.Load(other));
  ASSERT_TRUE(tag.Save(path_));
  const std::string frames = Frame23("PRIV", "mine") + Frame23("TIT2", Latin1("Other")) + kEditorFrame;
  EXPECT_EQ(ReadFileBytes(path_), Written(frames, 124) + AudioBytes(10));
}

}  // namespace
}  // namespace sonivert
