/*
 * Builds five MP3 files that share the same audio but differ in ID3v2 version, text encodings and
 * size layout, and lists the frames of a file as mutagen sees them. Two tags are written by a
 * mutagen script; the other three are put together byte by byte, to get layouts of other writers.
 * The listing turns a tag into a map from frame key to content, with dates and picture formats
 * brought to one form, so that listings of different tag versions can be compared entry by entry.
 */
#include "tags/id3_fidelity_files.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tags/id3_fixtures.h"

namespace sonivert::test {
namespace {

// 30 frames of 417 bytes make 12510 bytes of audio behind each tag.
constexpr int kAudioFrames = 30;

// Adds a tag of version 2.3 or 2.4 with mutagen, and `padding` bytes of padding.
constexpr const char* kMakeTagScript = R"py(
import sys
from mutagen.id3 import (ID3, TIT2, TPE1, TALB, TRCK, TCON, TDRC, TCOM, TENC, COMM, APIC, USLT,
                         TXXX, UFID, PRIV, WXXX)
path, version, padding, picture = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
utf8 = 3 if version == 4 else 1
utf16be = 2 if version == 4 else 1
notes = "".join("Liner note %d: \u00e9t\u00e9 \u00e0 la plage. " % i for i in range(60))[:1300]
tag = ID3()
tag.add(TIT2(encoding=1, text="\u03a9mega \u2013 the title"))
tag.add(TPE1(encoding=utf8, text=["First Artist", "Second Artist"]))
tag.add(TALB(encoding=utf8, text="Album \u00f1 \u00fc"))
tag.add(TRCK(encoding=0, text="1/10"))
tag.add(TCON(encoding=0, text="(17)"))
tag.add(TDRC(encoding=0, text="2004-05-01T12:30:00"))
tag.add(TCOM(encoding=utf16be, text="Composer \u03b2"))
tag.add(TENC(encoding=utf8, text="LAME 3.100"))
tag.add(COMM(encoding=0, lang="eng", desc="iTunNORM",
             text=" 0000044E 00000061 00009B67 000044C3 00022478 00022182 00007FCC 00007E5C"))
tag.add(COMM(encoding=utf8, lang="eng", desc="", text=notes))
tag.add(COMM(encoding=0, lang="eng", desc="iTunSMPB",
             text=" 00000000 00000210 000007E4 0000000000217A8C 00000000 00123456 00000000"))
tag.add(COMM(encoding=utf16be, lang="deu", desc="", text="Zweiter Kommentar \u00e4"))
tag.add(APIC(encoding=utf8, mime="image/jpeg", type=3, desc="Cover \u00e4",
             data=b"\xff\xd8\xff\xe0" + bytes((i * 7 + i // 256) % 256 for i in range(picture))))
tag.add(USLT(encoding=utf16be, lang="eng", desc="", text="Line one\nLine two \u00df"))
tag.add(TXXX(encoding=utf8, desc="MusicBrainz Album Id", text="1b2c3d4e-0000-4000-8000-000000000001"))
tag.add(UFID(owner="http://musicbrainz.org", data=b"0f1e2d3c-0000-4000-8000-000000000002"))
tag.add(PRIV(owner="WM/MediaClassPrimaryID", data=b"\xbc\x7d\x60\xd1\x23\xe3\xe2\x4b\x86\xa1\x48\xa4"))
tag.add(WXXX(encoding=utf8, desc="Shop \u00e9", url="http://shop.example/album"))
tag.add(WXXX(encoding=0, desc="", url="http://artist.example/"))
tag.save(path, v1=0, v2_version=version, padding=lambda info: padding)
)py";

// One line per frame, "key=content", sorted.
constexpr const char* kDumpScript = R"py(
import sys, hashlib
from mutagen.id3 import ID3, APIC, TextFrame
sys.stdout.reconfigure(encoding="utf-8")
raw = ID3(sys.argv[1], translate=False, load_v1=False)
dated = ID3(sys.argv[1], load_v1=False)
# As mutagen's own update of version 2.2 pictures names their formats.
mimes = {"PNG": "image/png", "JPG": "image/jpeg"}
lines = []
for key, frame in raw.items():
    if key[:4] in ("TYER", "TDAT", "TIME", "TDRC"):
        continue
    if isinstance(frame, APIC):
        content = "%s %d %s %s" % (mimes.get(frame.mime, frame.mime), frame.type, frame.desc,
                                   hashlib.sha1(frame.data).hexdigest())
    elif isinstance(frame, TextFrame):
        content = "|".join(str(text) for text in frame.text)  # a genre such as (17) as it stands
    else:
        content = frame._pprint()
        if hasattr(frame, "data"):
            content += " " + hashlib.sha1(frame.data).hexdigest()
    lines.append("%s=%s" % (key, content.replace("\n", "\\n")))
for unknown in raw.unknown_frames:
    lines.append("%s=%s" % (unknown[:4].decode("latin1"), unknown[10:].hex()))
lines.append("date=%s" % (dated["TDRC"] if "TDRC" in dated else ""))
print("\n".join(sorted(lines)))
)py";

// The content depends on the size alone, so its hash is the same on each run. Every 97th step adds
// a run of six bytes and the others add one; a size of 3000 comes out exact with 30 runs, while
// another size may be passed by up to five bytes when a run comes last.
std::string PictureBytes(size_t size) {
  std::string picture = Bytes({0xFF, 0xD8, 0xFF, 0xE0});
  // Runs that unsynchronisation changes: FF before 00, before E0 and above, and FF FF.
  for (size_t i = 0; picture.size() < size; ++i)
    picture += i % 97 == 0 ? Bytes({0xFF, 0x00, 0xFF, 0xE1, 0xFF, 0xFF}) : std::string(1, static_cast<char>(i * 13));
  return picture;
}

// Encoding byte 1 and the little-endian mark FF FE come first, then each character with a zero
// after it, so "A" becomes 41 00. This holds for ASCII input only.
std::string Utf16(std::string_view ascii) {
  std::string text = Bytes({1, 0xFF, 0xFE});
  for (char c : ascii) text += std::string(1, c) + '\0';
  return text;
}

// Comment and lyrics frames share this layout, so it serves COM, COMM and ULT. An empty
// description leaves just its closing zero, which is how the plain comment differs from the
// iTunNORM one.
std::string Comment(std::string_view description, std::string_view text) {
  return Latin1("eng") + std::string(description) + '\0' + std::string(text);
}

// Version 2.2, as iTunes wrote it: three-letter IDs, a picture of format "JPG".
std::string Tag22() {
  // TDA holds the day before the month, so "0105" with the year 2004 is 1 May, which the dump
  // shows in its date entry.
  const std::string frames =
      Frame22("TT2", Latin1("Title of 2.2")) + Frame22("TP1", Utf16("Artist of 2.2")) +
      Frame22("TAL", Latin1("Album of 2.2")) + Frame22("TRK", Latin1("1/10")) + Frame22("TYE", Latin1("2004")) +
      Frame22("TDA", Latin1("0105")) + Frame22("TCO", Latin1("(17)")) + Frame22("TT1", Latin1("Grouping")) +
      Frame22("TOA", Latin1("Original artist")) + Frame22("COM", Comment("", "A comment of 2.2")) +
      Frame22("COM", Comment("iTunNORM", " 0000044E 00000061 00009B67")) +
      Frame22("PIC", Latin1("JPG") + Bytes({3}) + "Cover" + Bytes({0}) + PictureBytes(3000)) +
      Frame22("ULT", Comment("", "Lyrics of 2.2")) + Frame22("TXX", Latin1("Key") + '\0' + "Value") +
      Frame22("UFI", "http://example.org" + Bytes({0}) + "id-22") + Frame22("TEN", Latin1("iTunes v4.6"));
  return Tag(2, frames, 300);
}

// Version 2.4 with plain frame sizes, as one widespread player wrote it: the picture's
// size is not syncsafe, and the frames after it are found only with plain sizes.
std::string Tag24WithPlainSizes() {
  // Frame23 writes plain sizes although the tag says version 2.4. Below 128 both ways of writing a
  // size give the same bytes, so only the picture tells them apart: 3000, for example, is 0B B8
  // plain but 17 38 syncsafe.
  const std::string frames =
      Frame23("TIT2", Bytes({3}) + "Plain sizes \xC3\xA9") +
      Frame23("APIC", Latin1("image/png") + Bytes({3}) + "Front" + Bytes({0}) + PictureBytes(3000)) +
      Frame23("TPE1", Bytes({3}) + "Artist of plain sizes") + Frame23("TALB", Latin1("Album of plain sizes")) +
      Frame23("TRCK", Latin1("1/10")) + Frame23("TDRC", Latin1("2004-05-01")) +
      Frame23("COMM", Comment("iTunNORM", " 0000044E 00000061")) + Frame23("COMM", Comment("", "Plain comment")) +
      Frame23("TXXX", Bytes({3}) + "Key" + Bytes({0}) + "Value");
  return Tag(4, frames, 200);
}

// Version 2.3 unsynchronised as a whole: frame sizes count the undone bytes.
std::string UnsynchronisedTag23() {
  // The title is UTF-16 text whose first character is stored as FF 00, so both the byte order mark
  // and the text hold pairs that unsynchronisation changes. The last value ends in FF, right where
  // the frames stop.
  const std::string frames =
      Frame23("TIT2", Bytes({1, 0xFF, 0xFE, 0xFF, 0x00, 'y', 0})) + Frame23("TPE1", Latin1("Artist of unsync")) +
      Frame23("APIC", Latin1("image/jpeg") + Bytes({3}) + "Cover" + Bytes({0}) + PictureBytes(3000)) +
      Frame23("TALB", Latin1("Album of unsync")) + Frame23("TRCK", Latin1("1/10")) + Frame23("TYER", Latin1("2004")) +
      Frame23("COMM", Comment("", "Unsynchronised comment\nof two lines")) + Frame23("TXXX", Latin1("Key") + '\0' + "\xFF");
  // The frames are complete, sizes included, before the zeros are inserted: FF FE FF 00 is stored
  // as FF 00 FE FF 00 00. Doing it frame by frame before the sizes are set would count the
  // inserted bytes too. The padding is joined on afterwards and stays 200 bytes.
  const std::string body = Unsynchronised(frames);
  return Tag(3, body + std::string(200, '\0'), 0, 0x80);
}

}  // namespace

// The paths come back in a fixed order, the two mutagen files first, and are valid only as long as
// the folder of `dir` exists.
std::vector<std::string> MakeFidelityFiles(const TempDir& dir) {
  const std::string audio = CbrFrames(kAudioFrames);
  std::vector<std::string> files;
  // One script serves both versions. For 2.3 it uses UTF-16 where 2.4 gets UTF-8 or UTF-16BE,
  // since 2.3 does not have those two encodings. The picture argument leaves out the four
  // signature bytes, so 60000 makes 60004.
  WriteFileBytes(dir.File("make_tag.py"), kMakeTagScript);
  const struct {
    const char* name;
    int version, padding, picture;
  } mutagenTags[] = {
      {"mutagen-2.3.mp3", 3, 100, 60000},  // larger than 4096 bytes: rebuilt
      {"mutagen-2.4.mp3", 4, 400, 200},    // room for the changes: written in place
  };
  for (const auto& made : mutagenTags) {
    const std::string path = dir.File(made.name);
    // The audio has to be there before the script runs, because mutagen puts the tag in front of
    // what the file holds.
    WriteFileBytes(path, audio);
    const auto result = RunCommand(std::string(kPython) + " " + ShellQuote(dir.File("make_tag.py")) + " " +
                                   ShellQuote(path) + " " + std::to_string(made.version) + " " +
                                   std::to_string(made.padding) + " " + std::to_string(made.picture));
    // A failed script does not stop the loop, so the list still names all the files.
    EXPECT_EQ(result.exitCode, 0) << made.name;
    files.push_back(path);
  }
  const struct {
    const char* name;
    std::string tag;
  } builtTags[] = {
      {"built-2.2.mp3", Tag22()},
      {"built-2.4-plain-sizes.mp3", Tag24WithPlainSizes()},
      {"built-2.3-unsynchronised.mp3", UnsynchronisedTag23()},
  };
  for (const auto& built : builtTags) {
    files.push_back(dir.File(built.name));
    WriteFileBytes(files.back(), built.tag + audio);
  }
  return files;
}

// The script loads the tag twice: once as stored, for the frames, and once translated, for a
// single "date" entry that replaces TYER, TDAT, TIME and TDRC. That entry is there, but empty,
// when the tag has no date. Pictures appear as a SHA-1 hash, and line breaks in content are
// escaped so that each frame stays on one line.
std::map<std::string, std::string> MutagenFrames(const std::string& path) {
  const auto dumped =
      RunCommand(std::string(kPython) + " -c " + ShellQuote(kDumpScript) + " " + ShellQuote(path));
  EXPECT_EQ(dumped.exitCode, 0) << path;
  std::map<std::string, std::string> frames;
  std::istringstream in(dumped.output);
  for (std::string line; std::getline(in, line);) {
    const size_t equals = line.find('=');
    // The split is at the first "=", so content may hold more of them: "TIT2=a=b" gives "a=b".
    // Lines with the same key overwrite each other, and the last in sorted order stays.
    frames[line.substr(0, equals)] = equals == std::string::npos ? "" : line.substr(equals + 1);
  }
  return frames;
}

// The pair has the form in which MutagenFrames lists a frame unknown to mutagen: the four-letter
// ID, then the body in hexadecimal without the ten-byte header. The leading "00" is the text
// encoding byte.
std::pair<std::string, std::string> EditorFrameEntry() {
  return {"TEDT", "00" + std::string("5a656c766f726120656469746f72203030303031")};
}

}  // namespace sonivert::test
