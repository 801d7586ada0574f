// Tags written by TID3v1 and TID3v2 into MP3 files that Debian's lame made, checked
// with an independent reader (mutagen): it must read exactly the fields written, the
// frames we do not manage (cover art, lyrics, user texts, private data) must come
// through unchanged, and the audio after the tag must keep every byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "support/test_support.h"
#include "tags/id3v1.h"
#include "tags/id3v2.h"

namespace sonivert {
namespace {

using test::kPython;
using test::ReadFileBytes;
using test::RunCommand;
using test::ShellQuote;
using test::TempDir;
using test::WriteFileBytes;

// Adds a tag with mutagen: version (3 or 4), padding, and a cover of `coverSize` bytes.
constexpr const char* kMakeTagScript = R"(
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TDRC, TYER, COMM, APIC, USLT, TXXX, PRIV, WOAR
path, version, padding, cover_size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
tag = ID3()
tag.add(TIT2(encoding=3, text="Old title"))
tag.add(TPE1(encoding=1, text="Old artist"))
tag.add(TALB(encoding=0, text="Old album"))
tag.add(TYER(encoding=0, text="1990") if version == 3 else TDRC(encoding=3, text="1990-02-03"))
tag.add(COMM(encoding=1, lang="eng", desc="", text="Old comment"))
tag.add(APIC(encoding=0, mime="image/png", type=3, desc="Cover", data=bytes(i * 7 % 256 for i in range(cover_size))))
tag.add(USLT(encoding=1, lang="eng", desc="", text="First line\nSecond line"))
tag.add(TXXX(encoding=3, desc="MOOD", text="calm"))
tag.add(PRIV(owner="org.example", data=b"\x00\x01\xff\x00"))
tag.add(WOAR(url="http://artist.example/"))
tag.save(path, v1=0, v2_version=version, padding=lambda info: padding)
)";

// One line per frame, sorted: "ID[:description...]=content". Raw frames, no version
// translation, no ID3v1 merged in.
constexpr const char* kDumpScript = R"(
import sys, hashlib
from mutagen.id3 import ID3, APIC, USLT, TextFrame, UrlFrame
sys.stdout.reconfigure(encoding="utf-8")
tag = ID3(sys.argv[1], translate=False, load_v1=False)
print("version=%d.%d" % tag.version[:2])
print("size=%d" % tag.size)
lines = []
for key, frame in tag.items():
    if isinstance(frame, APIC):
        content = "%s %d %s" % (frame.mime, frame.type, hashlib.sha1(frame.data).hexdigest())
    elif isinstance(frame, USLT):
        content = frame.text.replace("\n", "\\n")
    elif isinstance(frame, TextFrame):
        content = "|".join(str(t) for t in frame.text)
    elif isinstance(frame, UrlFrame):
        content = frame.url
    else:
        content = hashlib.sha1(frame._writeData()).hexdigest()
    lines.append("%s=%s" % (key, content))
# Frames that mutagen does not know (such as "TEDT") stay raw: ID, flags, data.
for raw in tag.unknown_frames:
    data = raw[10:]
    text = data[1:].decode("latin1") if data[:1] == b"\0" else data.hex()
    lines.append("%s=%s" % (raw[:4].decode("latin1"), text))
print("\n".join(sorted(lines)))
)";

// The ID3v1 tag as mutagen reads it.
constexpr const char* kDumpV1Script = R"(
import sys
from mutagen.id3 import ParseID3v1
sys.stdout.reconfigure(encoding="utf-8")
with open(sys.argv[1], "rb") as f:
    f.seek(-128, 2)
    frames = ParseID3v1(f.read(128))
for key in sorted(frames):
    print("%s=%s" % (key, frames[key]))
)";

class ID3InteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(dir_.File("make_tag.py"), kMakeTagScript);
    WriteFileBytes(dir_.File("dump.py"), kDumpScript);
    WriteFileBytes(dir_.File("dump_v1.py"), kDumpV1Script);
    test::WriteToneWav(dir_.File("tone.wav"), 1.0, 44100, 2);
    const auto lame = RunCommand("lame --quiet -b 128 " + ShellQuote(dir_.File("tone.wav")) + " " +
                                 ShellQuote(dir_.File("plain.mp3")));
    ASSERT_EQ(lame.exitCode, 0);
    plain_ = ReadFileBytes(dir_.File("plain.mp3"));
    ASSERT_GT(plain_.size(), 10000u);
  }

  // A copy of the lame file with a mutagen tag.
  std::string TaggedCopy(const std::string& name, int version, int padding, int coverSize) {
    const std::string path = dir_.File(name);
    WriteFileBytes(path, plain_);
    const auto made = RunCommand(std::string(kPython) + " " + ShellQuote(dir_.File("make_tag.py")) + " " +
                                 ShellQuote(path) + " " + std::to_string(version) + " " +
                                 std::to_string(padding) + " " + std::to_string(coverSize));
    EXPECT_EQ(made.exitCode, 0);
    return path;
  }

  // The frame lines of the mutagen dump; "version=" and "size=" come first.
  std::vector<std::string> Dump(const std::string& path, const char* script = "dump.py") {
    const auto dumped =
        RunCommand(std::string(kPython) + " " + ShellQuote(dir_.File(script)) + " " + ShellQuote(path));
    EXPECT_EQ(dumped.exitCode, 0) << path;
    std::vector<std::string> lines;
    std::istringstream in(dumped.output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  static int32_t TagSize(const std::string& path) {
    TID3v2 tag;
    EXPECT_TRUE(tag.Load(path));
    return tag.Size();
  }

  // Sets every field: texts in code page 1252, all within Latin-1.
  static void SetFields(TID3v2& tag) {
    tag.SetTitle("T\xEBst title");
    tag.SetArtist("Artist");
    tag.SetOrigArtist("Original artist");
    tag.SetAlbum("Album");
    tag.SetYear("2024");
    tag.SetGenre("Rock");
    tag.SetComment("A comment");
    tag.SetComposer("Composer");
    tag.SetEncoder("Encoder");
    tag.SetCopyright("Copyright");
    tag.SetLanguage("eng");
    tag.SetLink("http://example.org/");
    tag.SetTrack(7);
  }

  // What mutagen must read of the fields that SetFields gave, in a tag of `version`:
  // the year is "TDRC" in version 2.4, "TYER" in 2.3.
  static std::vector<std::string> WrittenFields(int version) {
    return {"COMM::eng=A comment",
            "TALB=Album",
            "TCOM=Composer",
            "TCON=Rock",
            "TCOP=Copyright",
            "TEDT=Zelvora editor 00001",
            "TENC=Encoder",
            "TIT2=T\xC3\xABst title",
            "TLAN=eng",
            "TOPE=Original artist",
            "TPE1=Artist",
            "TRCK=7",
            version == 4 ? "TDRC=2024" : "TYER=2024",
            "WXXX:=http://example.org/"};
  }

  // Saves the fields into `path` and checks the result with mutagen: a tag of the old
  // one's version, exactly the written fields and the frames we do not manage, and the
  // audio unchanged. Returns the size of the new tag.
  int32_t SaveAndCheck(const std::string& path) {
    const std::vector<std::string> before = Dump(path);
    EXPECT_GE(before.size(), 2u);
    const int version = before[0] == "version=2.4" ? 4 : 3;
    const int32_t oldSize = TagSize(path);
    const std::string audio = ReadFileBytes(path).substr(oldSize);

    TID3v2 tag;
    EXPECT_TRUE(tag.Load(path));
    SetFields(tag);
    EXPECT_TRUE(tag.Save(path));
    const int32_t newSize = TagSize(path);

    std::set<std::string> expected(before.begin() + 2, before.end());
    static const std::set<std::string> managed = {"TIT2", "TPE1", "TALB", "TRCK", "TYER", "TCON",
                                                  "COMM", "TCOM", "TENC", "TCOP", "TLAN", "WXXX",
                                                  "TDRC", "TOPE", "TIT1", "TOAL", "TEDT"};
    std::erase_if(expected, [&](const std::string& line) { return managed.count(line.substr(0, 4)) > 0; });
    EXPECT_EQ(expected.size(), 5u) << "APIC, USLT, TXXX, PRIV, WOAR";
    for (const std::string& line : WrittenFields(version)) expected.insert(line);

    const std::vector<std::string> after = Dump(path);
    EXPECT_GE(after.size(), 2u);
    if (after.size() < 2) return newSize;
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], "size=" + std::to_string(newSize));
    EXPECT_EQ(std::set<std::string>(after.begin() + 2, after.end()), expected);
    EXPECT_EQ(ReadFileBytes(path).substr(newSize), audio) << "audio after the tag";

    TID3v2 reread;
    EXPECT_TRUE(reread.Load(path));
    EXPECT_EQ(reread.Title(), "T\xEBst title");
    EXPECT_EQ(reread.Link(), "http://example.org/");
    EXPECT_EQ(reread.Track(), 7);
    return newSize;
  }

  TempDir dir_;
  std::string plain_;
};

// A version 2.4 tag with room: written over in place as version 2.4, its other frames
// kept.
TEST_F(ID3InteropTest, Version24TagWithRoomIsWrittenInPlace) {
  const std::string path = TaggedCopy("v24.mp3", 4, 2000, 600);
  const int32_t oldSize = TagSize(path);
  ASSERT_LE(oldSize, 4096);
  const size_t oldLength = ReadFileBytes(path).size();
  EXPECT_EQ(SaveAndCheck(path), oldSize);
  EXPECT_EQ(ReadFileBytes(path).size(), oldLength);
}

// A version 2.3 tag with room: the other frames are kept byte for byte.
TEST_F(ID3InteropTest, Version23FramesAreCopiedByteForByte) {
  const std::string path = TaggedCopy("v23.mp3", 3, 2000, 600);
  const std::string old = ReadFileBytes(path);
  const size_t cover = old.find("APIC");
  ASSERT_NE(cover, std::string::npos);
  const uint32_t coverSize =
      static_cast<unsigned char>(old[cover + 4]) << 24 | static_cast<unsigned char>(old[cover + 5]) << 16 |
      static_cast<unsigned char>(old[cover + 6]) << 8 | static_cast<unsigned char>(old[cover + 7]);
  const std::string coverFrame = old.substr(cover, 10 + coverSize);
  const int32_t oldSize = TagSize(path);
  EXPECT_EQ(SaveAndCheck(path), oldSize);
  EXPECT_NE(ReadFileBytes(path).find(coverFrame), std::string::npos);
}

// A cover too large for 4096 bytes in a tag without room for the fields: the file is
// rebuilt with a tag of the needed size and 4096 bytes of padding, and the next save
// writes over it in place, with the same result.
TEST_F(ID3InteropTest, LargeCoverIsKeptThroughARebuildAndInPlace) {
  const std::string path = TaggedCopy("cover.mp3", 4, 100, 20000);
  ASSERT_GT(TagSize(path), 4096);
  const int32_t size = SaveAndCheck(path);
  EXPECT_GT(size, 20000 + 4096);
  const std::string once = ReadFileBytes(path);
  // The tag ends with the editor's frame and the padding.
  EXPECT_EQ(once.substr(size - 4096 - 31, 4), "TEDT");
  EXPECT_EQ(once.substr(size - 4096, 4096), std::string(4096, '\0'));
  EXPECT_EQ(SaveAndCheck(path), size);
  EXPECT_EQ(ReadFileBytes(path), once);
  EXPECT_FALSE(test::FileExists(path + "~undo"));
}

// A file without a tag gets one of 4096 bytes in front of the untouched stream.
TEST_F(ID3InteropTest, FileWithoutTagGetsOne) {
  const std::string path = dir_.File("plain.mp3");
  TID3v2 tag;
  ASSERT_TRUE(tag.Load(path));
  SetFields(tag);
  ASSERT_TRUE(tag.Save(path));
  const std::vector<std::string> after = Dump(path);
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after[1], "size=4096");
  const auto fields = WrittenFields(3);
  EXPECT_EQ(std::set<std::string>(after.begin() + 2, after.end()),
            std::set<std::string>(fields.begin(), fields.end()));
  EXPECT_EQ(ReadFileBytes(path).substr(4096), plain_);
}

TEST_F(ID3InteropTest, ID3v1AsMutagenReadsIt) {
  const std::string path = dir_.File("plain.mp3");
  TID3v1 tag;
  tag.SetTitle("T\xEBst");
  tag.SetArtist("Artist");
  tag.SetAlbum("Album");
  tag.SetYear("2001");
  tag.SetComment("Comment");
  tag.SetTrack(4);
  tag.SetGenreID(17);
  ASSERT_TRUE(tag.Save(path));
  const std::vector<std::string> expected = {"COMM=Comment",     "TALB=Album",  "TCON=17", "TDRC=2001",
                                             "TIT2=T\xC3\xABst", "TPE1=Artist", "TRCK=4"};
  EXPECT_EQ(Dump(path, "dump_v1.py"), expected);
  EXPECT_EQ(ReadFileBytes(path).substr(0, plain_.size()), plain_);
}

}  // namespace
}  // namespace sonivert
