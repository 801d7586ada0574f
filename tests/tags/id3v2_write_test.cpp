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
using test::WriteFileBytes;

const std::string kEditorFrame = Frame23("TEDT", Latin1("Zelvora editor 00001"));

// The tag that Save writes: version 2.3 header, the frames, zero padding.
std::string Written(const std::string& frames, size_t totalSize) {
  return Tag(3, frames, totalSize - 10 - frames.size());
}

class ID3v2SaveTest : public ::testing::Test {
 protected:
  TID3v2 WithTitle(std::string_view title) {
    TID3v2 tag;
    tag.SetTitle(title);
    return tag;
  }

  TempDir dir_;
  std::string path_ = dir_.File("song.mp3");
};

TEST_F(ID3v2SaveTest, FileWithoutTagGetsA4096ByteTag) {
  const std::string audio = AudioBytes(5000);
  WriteFileBytes(path_, audio);
  ASSERT_TRUE(WithTitle("AB").Save(path_));
  const std::string file = ReadFileBytes(path_);
  ASSERT_EQ(file.size(), 4096 + audio.size());
  EXPECT_EQ(file.substr(0, 10), "ID3" + Bytes({3, 0, 0, 0, 0, 0x1F, 0x76}));
  EXPECT_EQ(file.substr(10, 13), Bytes({0x54, 0x49, 0x54, 0x32, 0, 0, 0, 3, 0, 0, 0, 0x41, 0x42}));
  EXPECT_EQ(file.substr(23, 31),
            Bytes({0x54, 0x45, 0x44, 0x54, 0, 0, 0, 0x15, 0, 0, 0}) + "Zelvora editor 00001");
  EXPECT_EQ(file.substr(54, 4042), std::string(4042, '\0'));
  EXPECT_EQ(file.substr(4096), audio);

  // Saving again finds room in place.
  ASSERT_TRUE(WithTitle("AB").Save(path_));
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
  EXPECT_EQ(ReadFileBytes(path_), Written(kEditorFrame, 4096) + AudioBytes(100));
}

TEST_F(ID3v2SaveTest, SettersStripBothEnds) {
  TID3v2 tag;
  tag.SetTitle("  Title  ");
  tag.SetComment(Bytes({0, '\t', 'A', 0, 'B', '\n', 0}));
  tag.SetLink(" http://a.b/ ");
  EXPECT_EQ(tag.Title(), "Title");
  EXPECT_EQ(tag.Comment(), Bytes({'A', 0, 'B'}));
  EXPECT_EQ(tag.Link(), "http://a.b/");
  tag.SetTrack(65535);
  EXPECT_EQ(tag.Track(), 65535);
}

TEST_F(ID3v2SaveTest, OldTagWithRoomIsWrittenInPlace) {
  // A version 2.4 tag of 1024 bytes: written as version 2.3 in the same 1024 bytes.
  const std::string audio = AudioBytes(3000) + "TAG" + std::string(125, 'v');  // ID3v1 stays
  WriteFileBytes(path_, Tag(4, Frame24("TIT2", Latin1("Old")), 1024 - 10 - 14) + audio);
  ASSERT_TRUE(WithTitle("AB").Save(path_));
  const std::string file = ReadFileBytes(path_);
  EXPECT_EQ(file.substr(0, 10), "ID3" + Bytes({3, 0, 0, 0, 0, 0x07, 0x76}));
  EXPECT_EQ(file, Written(Frame23("TIT2", Latin1("AB")) + kEditorFrame, 1024) + audio);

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
  EXPECT_EQ(ReadFileBytes(path_), Written(Frame23("TIT2", Latin1("AB")) + kEditorFrame, old.size()) + audio);
}

TEST_F(ID3v2SaveTest, RebuildCases) {
  const std::string audio = AudioBytes(2000);
  const std::string frames = Frame23("TIT2", Latin1("AB")) + kEditorFrame;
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
    EXPECT_FALSE(test::FileExists(path_ + "~")) << c.what;
  }
}

// An old tag of more than 4096 bytes with room is written over in place, at its own
// size, whether it keeps a few bytes of padding or almost 1 MiB; a tag and nothing else
// stays a tag and nothing else.
TEST_F(ID3v2SaveTest, LargeTagsWithRoomAreWrittenInPlace) {
  const std::string audio = AudioBytes(2000);
  const std::string frames = Frame23("TIT2", Latin1("AB")) + kEditorFrame;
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
    EXPECT_FALSE(test::FileExists(path_ + "~undo")) << c.what;
    EXPECT_FALSE(test::FileExists(path_ + "~")) << c.what;
  }
}

// Frames that need more than 4096 bytes: the file is rebuilt with a tag of the needed
// size and 4096 bytes of padding, and the next save finds room in place.
TEST_F(ID3v2SaveTest, FramesLargerThan4096BytesRebuildWithPadding) {
  WriteFileBytes(path_, AudioBytes(1000));
  TID3v2 tag;
  tag.SetComment(std::string(5000, 'c'));
  ASSERT_TRUE(tag.Save(path_));
  const std::string frames =
      Frame23("COMM", Latin1("eng") + Bytes({0}) + std::string(5000, 'c')) + kEditorFrame;
  const std::string expected = Tag(3, frames, 4096) + AudioBytes(1000);
  EXPECT_EQ(ReadFileBytes(path_), expected);
  ASSERT_TRUE(tag.Save(path_));
  EXPECT_EQ(ReadFileBytes(path_), expected);
  tag.SetComment(std::string(6000, 'c'));
  ASSERT_TRUE(tag.Save(path_));
  EXPECT_EQ(ReadFileBytes(path_).size(), expected.size());
}

TEST_F(ID3v2SaveTest, FilesThatCannotBeSaved) {
  const std::string shortFile = "ID3" + Bytes({3, 0});
  WriteFileBytes(path_, shortFile);
  EXPECT_FALSE(WithTitle("AB").Save(path_));
  EXPECT_EQ(ReadFileBytes(path_), shortFile);
  EXPECT_FALSE(WithTitle("AB").Save(dir_.File("missing.mp3")));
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
  EXPECT_EQ(tag.VersionID(), 4);
  EXPECT_EQ(tag.Size(), 124);
  EXPECT_EQ(tag.Title(), "New");
}

// Frames of the old tag that the fields do not cover are kept after the fields'
// frames, in their old order, before "TEDT".
TEST_F(ID3v2SaveTest, UnmanagedFramesAreKept) {
  const std::string picture = Frame23("APIC", Bytes({0}) + "image/png" + Bytes({0, 3, 0}) + AudioBytes(288));
  const std::string lyrics =
      Frame23("USLT", Bytes({1}) + "eng" + Bytes({0xFF, 0xFE, 0, 0, 0xFF, 0xFE, 'l', 0}));
  const std::string privateFrame = Frame23("PRIV", "owner" + Bytes({0, 1, 2}), 0x80, 0x00);
  const std::string compressed = Frame23("GEOB", "zzzz", 0, 0x80);
  const std::string oldFrames = Frame23("TIT2", Latin1("Old")) + picture + Frame23("TDRC", Latin1("2000")) +
                                lyrics + Frame23("TEDT", Latin1("Other editor")) + privateFrame + compressed +
                                Frame23("TXXX", Bytes({3}) + "k" + Bytes({0}) + "v");
  const std::string kept =
      picture + lyrics + privateFrame + compressed + Frame23("TXXX", Bytes({3}) + "k" + Bytes({0}) + "v");
  WriteFileBytes(path_, Tag(3, oldFrames, 500) + AudioBytes(300));
  ASSERT_TRUE(WithTitle("AB").Save(path_));
  const std::string frames = Frame23("TIT2", Latin1("AB")) + kept + kEditorFrame;
  EXPECT_EQ(ReadFileBytes(path_), Written(frames, 10 + oldFrames.size() + 500) + AudioBytes(300));
}

TEST_F(ID3v2SaveTest, Version24FramesAreConverted) {
  const std::string data(150, 'd');  // a size of 128 or more shows plain against syncsafe
  const std::string oldFrames = Frame24("PRIV", data, 0x40, 0) + Frame24("PRIV", data, 0x20, 0) +
                                Frame24("PRIV", data, 0x10, 0) + Frame24("PRIV", data, 0x70, 0) +
                                Frame24("GRP1", "g", 0x0F, 0) + Frame24("APIC", data, 0, 0x01) +
                                Frame24("TXXX", data, 0, 0x02) + Frame24("TIT2", Latin1("Old"));
  WriteFileBytes(path_, Tag(4, oldFrames, 100) + AudioBytes(50));
  ASSERT_TRUE(WithTitle("AB").Save(path_));
  // The data-length indicator goes, the format flags become 0.
  const std::string kept = Frame23("PRIV", data, 0x80, 0) + Frame23("PRIV", data, 0x40, 0) +
                           Frame23("PRIV", data, 0x20, 0) + Frame23("PRIV", data, 0xE0, 0) +
                           Frame23("GRP1", "g", 0x00, 0) + Frame23("APIC", data.substr(4)) + Frame23("TXXX", data);
  const std::string frames = Frame23("TIT2", Latin1("AB")) + kept + kEditorFrame;
  EXPECT_EQ(ReadFileBytes(path_), Written(frames, 10 + oldFrames.size() + 100) + AudioBytes(50));
}

// The frames of tags of every version come through in version 2.3 form: those of an
// unsynchronised tag undone, those of version 2.2 under their four-character IDs.
TEST_F(ID3v2SaveTest, FramesOfEveryVersionAreKept) {
  const std::string lyrics = Latin1("eng") + Bytes({0}) + "la la";
  const std::string withFF = "owner" + Bytes({0, 0xFF, 0x00, 0xFF, 0xE0, 0xFF});
  const struct {
    const char* what;
    std::string old;
    std::string kept;
  } cases[] = {
      {"version 2.2",
       Tag(2, Frame22("TT2", Latin1("Old")) + Frame22("ULT", lyrics) + Frame22("TT1", Latin1("Group")), 4200),
       Frame23("USLT", lyrics) + Frame23("TIT1", Latin1("Group"))},
      {"unsynchronised 2.3 tag", Tag(3, Unsynchronised(Frame23("PRIV", withFF, 0x40, 0x20)), 4200, 0x80),
       Frame23("PRIV", withFF, 0x40, 0x20)},
      {"2.4 tag with the unsynchronisation flag", Tag(4, Frame24("PRIV", "p"), 4200, 0x80), Frame23("PRIV", "p")},
      {"2.4 frames with group byte, length and unsynchronisation",
       Tag(4, Frame24("PRIV", Bytes({0x81}) + Syncsafe(8) + Unsynchronised(withFF), 0, 0x43), 4200),
       Frame23("PRIV", withFF)},
  };
  const std::string audio = AudioBytes(100);
  for (const auto& c : cases) {
    WriteFileBytes(path_, c.old + audio);
    ASSERT_TRUE(WithTitle("AB").Save(path_)) << c.what;
    // Each old tag has room: the new one takes its place at its size.
    EXPECT_EQ(ReadFileBytes(path_),
              Written(Frame23("TIT2", Latin1("AB")) + c.kept + kEditorFrame, c.old.size()) + audio)
        << c.what;
  }
}

TEST_F(ID3v2SaveTest, FramesThatCannotBeKept) {
  const std::string audio = AudioBytes(100);
  const std::string frames = Frame23("TIT2", Latin1("AB")) + kEditorFrame;
  const struct {
    const char* what;
    std::string old;
    bool rebuilt = false;  // else written over in place
  } cases[] = {
      {"frame past the tag's end", Tag(3, "PRIV" + BigEndian32(5000) + Bytes({0, 0}) + "p", 4200)},
      {"2.4 size that is not syncsafe",
       Tag(4, "PRIV" + Bytes({0, 0, 0, 0x85, 0, 0}) + std::string(133, 'p'), 4200)},
      {"2.4 compressed", Tag(4, Frame24("PRIV", Syncsafe(9) + "zzzz", 0, 0x09), 4200)},
      {"2.4 encrypted", Tag(4, Frame24("PRIV", "zzzz", 0, 0x04), 4200)},
      {"2.4 undefined format flag", Tag(4, Frame24("PRIV", "p", 0, 0x10), 4200)},
      {"2.4 shorter than its data-length indicator", Tag(4, Frame24("PRIV", "ppp", 0, 0x01), 4200)},
      {"2.2 without a four-character equivalent", Tag(2, Frame22("CRM", "owner") + Frame22("XYZ", "x"), 4200)},
      {"2.2 picture without its image format", Tag(2, Frame22("PIC", Bytes({0, 'J', 'P'})), 4200)},
      {"tag larger than the file", Tag(3, Frame23("PRIV", "p"), 9000).substr(0, 4200), true},
  };
  for (const auto& c : cases) {
    WriteFileBytes(path_, c.old + audio);
    ASSERT_TRUE(WithTitle("AB").Save(path_)) << c.what;
    const size_t tagSize = c.rebuilt ? 4096 : c.old.size();
    EXPECT_TRUE(ReadFileBytes(path_).starts_with(Written(frames, tagSize))) << c.what;
  }
}

// A save of `old` (a tag with room) after `change`: the fields that did not change keep
// their frames, the others are written anew.
struct KeptCase {
  const char* what;
  std::string old;
  std::function<void(TID3v2&)> change;
  std::string frames;  // of the written tag, "TEDT" left out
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
      EXPECT_EQ(ReadFileBytes(path_), Written(c.frames + kEditorFrame, c.old.size()) + audio) << c.what;
    }
  }
};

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
      {"a second artist frame, in slot order",
       Tag(3, Frame23("TALB", Latin1("Old")) + Frame23("TPE1", Latin1("A")) + Frame23("TPE1", Latin1("B")), 200),
       [](TID3v2& tag) { tag.SetAlbum("New"); },
       Frame23("TPE1", Latin1("A")) + Frame23("TPE1", Latin1("B")) + Frame23("TALB", Latin1("New"))},
      {"a comment of any length", Tag(3, longComment, 200), NewTitle, kTitleNew + longComment},
      {"comments in two languages, described ones among the others",
       Tag(3, english + described + german, 200), NewTitle, kTitleNew + english + german + described},
      {"a genre (17)", Tag(3, Frame23("TCON", Latin1("(17)")), 200), NewTitle,
       kTitleNew + Frame23("TCON", Latin1("(17)"))},
      // Read as " Rock", set back as "Rock": the same after the setters' trim.
      {"a genre read with a blank", Tag(3, Frame23("TCON", Latin1("(17) Rock")), 200),
       [](TID3v2& tag) { tag.SetGenre(tag.Genre()); }, Frame23("TCON", Latin1("(17) Rock"))},
      {"a track 0 read from its frame", Tag(3, Frame23("TRCK", Latin1("A1")), 200), NewTitle,
       kTitleNew + Frame23("TRCK", Latin1("A1"))},
      {"an own frame that reads empty", Tag(3, emptyTitle + Frame23("TPE1", Latin1("A")), 200),
       [](TID3v2& tag) { tag.SetArtist("B"); }, emptyTitle + Frame23("TPE1", Latin1("B"))},
      {"a link", Tag(3, Frame23("WXXX", Bytes({0, 0}) + "http://a/"), 200), NewTitle,
       kTitleNew + Frame23("WXXX", Bytes({0, 0}) + "http://a/")},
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
      // A stand-in frame that gave the field its value goes; the field's own frame holds it.
      {"a title from its stand-in", Tag(3, Frame23("TIT1", Latin1("Group")), 200), [](TID3v2&) {},
       Frame23("TIT2", Latin1("Group"))},
      {"an album from its stand-in, the title's stand-in kept",
       Tag(3, Frame23("TIT2", Latin1("T")) + Frame23("TIT1", Latin1("G")) + Frame23("TOAL", Latin1("A")), 200),
       [](TID3v2&) {}, Frame23("TIT2", Latin1("T")) + Frame23("TALB", Latin1("A")) + Frame23("TIT1", Latin1("G"))},
      {"a stand-in that gave no value", Tag(3, Frame23("TIT2", Latin1("T")) + Frame23("TIT2", Latin1("")) +
                                                Frame23("TIT1", Latin1("")), 200),
       NewTitle, kTitleNew + Frame23("TIT1", Latin1(""))},
      {"a frame whose encoding no reading knows", Tag(3, Frame23("TIT2", Bytes({7}) + "x"), 200), [](TID3v2&) {}, ""},
  });
}

// A comment frame with a description stays one when its description, put into UTF-16,
// runs past the 500 bytes that reading looks at: the new comment is what reads back.
TEST_F(ID3v2SaveTest, ALongDescriptionKeepsItsFrameAmongTheOthers) {
  const std::string described = Frame24("COMM", Bytes({3}) + "eng" + std::string(300, 'd') + Bytes({0}) + "data");
  WriteFileBytes(path_, Tag(4, described, 2000) + AudioBytes(100));
  TID3v2 tag;
  ASSERT_TRUE(tag.Load(path_));
  EXPECT_EQ(tag.Comment(), "");
  tag.SetComment("New");
  ASSERT_TRUE(tag.Save(path_));
  TID3v2 reloaded;
  ASSERT_TRUE(reloaded.Load(path_));
  EXPECT_EQ(reloaded.Comment(), "New");
  EXPECT_NE(ReadFileBytes(path_).find(std::string(1, 'd') + '\0' + std::string(1, 'd')), std::string::npos);
}

// "TDAT" and "TIME" date the year: kept with an unchanged year, dropped with a changed
// one. A year taken from "TDRC" is written as "TYER" with the day and time of the date.
TEST_F(ID3v2KeptFramesTest, TheYearsDayAndTime) {
  const std::string year = Frame23("TYER", Latin1("2004"));
  const std::string day = Frame23("TDAT", Latin1("0105"));
  const std::string time = Frame23("TIME", Latin1("1230"));
  const std::string picture = Frame23("APIC", Latin1("image/png") + Bytes({3, 0}) + "png");
  const auto date = [](std::string_view text) { return Frame24("TDRC", Latin1(text)); };
  const auto setYear = [](TID3v2& tag) { tag.SetYear("1999"); };
  Check({
      {"unchanged", Tag(3, day + picture + year + time, 200), NewTitle, kTitleNew + year + day + picture + time},
      {"changed", Tag(3, day + picture + year + time, 200), setYear, Frame23("TYER", Latin1("1999")) + picture},
      {"no year frame, no year", Tag(3, day, 200), NewTitle, kTitleNew + day},
      {"TDRC with day and time", Tag(4, date("2004-05-01T12:30:45Z"), 200), NewTitle,
       kTitleNew + year + day + time},
      {"TDRC with day", Tag(4, date("2004-05-01"), 200), NewTitle, kTitleNew + year + day},
      {"TDRC with a month only", Tag(4, date("2004-05"), 200), NewTitle, kTitleNew + year},
      {"TDRC whose day is no number", Tag(4, date("2004-05-xx"), 200), NewTitle, kTitleNew + year},
      {"TDRC beside a day of its own", Tag(4, Frame24("TDAT", Latin1("3112")) + date("2004-05-01T12:30"), 200),
       NewTitle, kTitleNew + year + time + Frame23("TDAT", Latin1("3112"))},
      {"TDRC changed", Tag(4, date("2004-05-01T12:30"), 200), setYear, Frame23("TYER", Latin1("1999"))},
      {"TDRC beside the TYER that gives the year", Tag(3, year + Frame23("TDRC", Latin1("2005-01-01")), 200),
       NewTitle, kTitleNew + year},
      // A version 2.2 original year lives on as the year only.
      {"2.2 TOR", Tag(2, Frame22("TOR", Latin1("1970")), 200), NewTitle, kTitleNew + Frame23("TYER", Latin1("1970"))},
  });
}

// "TOPE" is the original artist's frame, also when the artist was read from it; in
// version 2.2 "TOA" only stands in for the artist.
TEST_F(ID3v2KeptFramesTest, OriginalArtist) {
  const std::string original = Frame23("TOPE", Latin1("Orig"));
  Check({
      {"artist read from TOPE", Tag(3, original, 200), NewTitle,
       kTitleNew + Frame23("TPE1", Latin1("Orig")) + original},
      {"original artist changed", Tag(3, original, 200), [](TID3v2& tag) { tag.SetOrigArtist("New"); },
       Frame23("TPE1", Latin1("Orig")) + Frame23("TOPE", Latin1("New"))},
      {"2.2 TOA beside an artist", Tag(2, Frame22("TP1", Latin1("A")) + Frame22("TOA", Latin1("X")), 200), NewTitle,
       kTitleNew + Frame23("TPE1", Latin1("A")) + Frame23("TOPE", Latin1("X"))},
      {"2.2 TOA beside an original artist set",
       Tag(2, Frame22("TP1", Latin1("A")) + Frame22("TOA", Latin1("X")), 200),
       [](TID3v2& tag) { tag.SetOrigArtist("O"); }, Frame23("TPE1", Latin1("A")) + Frame23("TOPE", Latin1("O"))},
      {"2.2 TOA that gave the artist", Tag(2, Frame22("TOA", Latin1("X")), 200), NewTitle,
       kTitleNew + Frame23("TPE1", Latin1("X"))},
  });
}

// Frames of the old tag in version 2.3 form: version 2.2 frames under their
// four-character IDs, version 2.4 text in encodings that 2.3 lacks as UTF-16.
TEST_F(ID3v2KeptFramesTest, FramesInVersion23Form) {
  const auto utf16 = [](std::string_view ascii) {
    std::string text = Bytes({0xFF, 0xFE});
    for (char c : ascii) text += std::string(1, c) + '\0';
    return text;
  };
  const std::string end = Bytes({0, 0});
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
      {"2.4 text in UTF-8 and UTF-16 big-endian",
       Tag(4, Frame24("TPE2", Bytes({3}) + "A" + Bytes({0}) + "B") + Frame24("TXXX", Bytes({3}) + "k" + end + "v") +
                  Frame24("TSOP", Bytes({2, 0, 'S', 0, 0, 0, 'T'})) +
                  Frame24("TPE3", Bytes({3}) + "C\xC3\xA9" + Bytes({0})) + Frame24("TPE4", Bytes({3})),
           200),
       [](TID3v2&) {},
       Frame23("TPE2", Bytes({1}) + utf16("A") + end + utf16("B")) +
           Frame23("TXXX", Bytes({1}) + utf16("k") + end + utf16("") + end + utf16("v")) +
           Frame23("TSOP", Bytes({1}) + utf16("S") + end + utf16("T")) +
           Frame23("TPE3", Bytes({1}) + utf16("C") + Bytes({0xE9, 0}) + end) + Frame23("TPE4", Bytes({1}))},
      {"2.4 described frames",
       Tag(4, Frame24("COMM", Bytes({3}) + "eng" + "d" + Bytes({0}) + "text") +
                  Frame24("USLT", Bytes({2}) + "eng" + Bytes({0, 0, 0, 'l'})) +
                  Frame24("WXXX", Bytes({3}) + "d" + Bytes({0}) + "http://d/") +
                  Frame24("APIC", Bytes({3}) + "image/png" + Bytes({0, 3}) + "d" + Bytes({0}) + "\xFF\xD8"),
           200),
       [](TID3v2&) {},
       Frame23("COMM", Bytes({1}) + "eng" + utf16("d") + end + utf16("text")) +
           Frame23("USLT", Bytes({1}) + "eng" + utf16("") + end + utf16("l")) +
           Frame23("WXXX", Bytes({1}) + utf16("d") + end + "http://d/") +
           Frame23("APIC", Bytes({1}) + "image/png" + Bytes({0, 3}) + utf16("d") + end + "\xFF\xD8")},
      // An odd last byte of UTF-16 keeps a character's place.
      {"2.4 UTF-16 big-endian strings of an odd length",
       Tag(4, Frame24("TSOP", Bytes({2, 0, 'S', 0})) + Frame24("WXXX", Bytes({2, 2})) +
                  Frame24("COMM", Bytes({2}) + "eng" + Bytes({2})),
           200),
       [](TID3v2&) {},
       Frame23("TSOP", Bytes({1}) + utf16("S") + Bytes({0xFD, 0xFF})) +
           Frame23("WXXX", Bytes({1}) + utf16("") + Bytes({0xFD, 0xFF})) +
           Frame23("COMM", Bytes({1}) + "eng" + utf16("") + Bytes({0xFD, 0xFF}))},
      // The own frame of an unchanged field, in the same form.
      {"2.4 title in UTF-8", Tag(4, Frame24("TIT2", Bytes({3}) + "Ti"), 200), [](TID3v2&) {},
       Frame23("TIT2", Bytes({1}) + utf16("Ti"))},
      {"2.4 frames of unknown layout as they stand",
       Tag(4, Frame24("PRIV", Bytes({3}) + "owner" + Bytes({0, 3})) + Frame24("GEOB", Bytes({2, 0, 0})), 200),
       [](TID3v2&) {}, Frame23("PRIV", Bytes({3}) + "owner" + Bytes({0, 3})) + Frame23("GEOB", Bytes({2, 0, 0}))},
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
  const std::string frames = Frame23("TIT2", Latin1("Other")) + Frame23("PRIV", "mine") + kEditorFrame;
  EXPECT_EQ(ReadFileBytes(path_), Written(frames, 124) + AudioBytes(10));
}

}  // namespace
}  // namespace sonivert
