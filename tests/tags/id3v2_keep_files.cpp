/*
 * Makes MP3 files tagged by other programs or byte by byte, and checks that a save of one field
 * changes nothing else in them. CheckEachChange builds a file, has Observe record its bytes, its
 * frames and what several independent readers show, then gives the caller's save a fresh copy for
 * each change. ExpectOnlyFieldChanged lists the frames again and runs the readers again. Its
 * expected frames come from FramesAfterSave, and ViewAfterSave works out from those and the old
 * view what the readers should show. ListTag parses the tags with the small helpers here, on its
 * own.
 */
#include "tags/id3v2_keep_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <sstream>

#include "support/audio_files.h"
#include "tags/id3_fixtures.h"

namespace sonivert::test {
namespace {

// The cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the higher
// bits. The caller makes sure that the bytes are there and that count is at most 4, as a longer
// number would not fit: 00 01 2C gives 300.
uint32_t BigEndianAt(std::string_view bytes, size_t at, size_t count) {
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Seven bits count in each byte and the top one is dropped: 00 00 02 01 is 2 * 128 + 1 = 257.
uint32_t SyncsafeAt(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 7 | (static_cast<unsigned char>(bytes[at + i]) & 0x7F);
  return value;
}

bool IsIdCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The frames of a tag's body, or none when they do not walk to its end: a frame ID of
// other characters, data that runs past the body, or anything but zero bytes after the
// last frame.
std::optional<std::vector<ListedFrame>> WalkFrames(std::string_view body, int version, bool syncsafeSizes) {
  // Version 2.2 has a three-letter ID and a three-byte size, 6 bytes together; the later versions
  // have four and four and then two bytes of flags, which makes 10.
  const size_t idSize = version == 2 ? 3 : 4;
  const size_t headerSize = version == 2 ? 6 : 10;
  std::vector<ListedFrame> frames;
  size_t at = 0;
  // A zero byte where an ID should begin is the start of the padding. Fewer bytes than a header
  // also end the loop, and the check after it then refuses them unless they are zeros.
  while (at + headerSize <= body.size() && body[at] != '\0') {
    ListedFrame frame;
    frame.id = std::string(body.substr(at, idSize));
    if (!std::all_of(frame.id.begin(), frame.id.end(), IsIdCharacter)) return std::nullopt;
    const uint32_t size = version == 2 ? BigEndianAt(body, at + 3, 3)
                          : syncsafeSizes ? SyncsafeAt(body, at + 4)
                                          : BigEndianAt(body, at + 4, 4);
    if (version != 2) {
      frame.status = static_cast<unsigned char>(body[at + 8]);
      frame.format = static_cast<unsigned char>(body[at + 9]);
    }
    // Tested before the data is taken, since substr would just give a shorter piece. In a version
    // 2.4 tag this is also one of the ways in which a wrong reading of the sizes comes to light.
    if (at + headerSize + size > body.size()) return std::nullopt;
    frame.data = std::string(body.substr(at + headerSize, size));
    frames.push_back(std::move(frame));
    at += headerSize + size;
  }
  if (body.find_first_not_of('\0', at) != std::string_view::npos) return std::nullopt;
  return frames;
}

// ID3v2.4.0 section 6.1: a reader replaces each FF 00 by FF.
std::string Resynchronised(std::string_view bytes) {
  std::string undone;
  // One zero is dropped after an FF, so FF 00 00 becomes FF 00. In FF FF 00 the first FF has no
  // zero after it and stays as it is, and an FF at the very end has nothing to look at.
  for (size_t i = 0; i < bytes.size(); ++i) {
    undone += bytes[i];
    if (static_cast<unsigned char>(bytes[i]) == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == '\0') ++i;
  }
  return undone;
}

// The version 2.3 IDs of the version 2.2 frames that the fixtures hold, as "ID3v2.3.0"
// lists the frames that replace them.
constexpr struct {
  std::string_view id22, id23;
} kIds23Of22[] = {
    {"COM", "COMM"}, {"PIC", "APIC"}, {"TAL", "TALB"}, {"TCO", "TCON"}, {"TP1", "TPE1"},
    {"TT2", "TIT2"}, {"TXX", "TXXX"}, {"TYE", "TYER"}, {"UFI", "UFID"},
};

// An ID that the table lacks stays as it stands. The data changes just for pictures: the encoding
// byte stays, "PNG" at offsets 1 to 3 becomes "image/png" and a zero byte, and the rest goes on
// from offset 4. A picture must therefore have at least four bytes, or substr throws.
void IntoForm23(ListedFrame& frame) {
  for (const auto& ids : kIds23Of22)
    if (frame.id == ids.id22) frame.id = ids.id23;
  if (frame.id != "APIC") return;
  // "PIC" holds a three-letter image format where "APIC" holds a MIME type.
  std::string format = frame.data.substr(1, 3);
  // Lower case comes first because the comparison with "jpg" needs it: "JPG" ends as "image/jpeg".
  std::transform(format.begin(), format.end(), format.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  frame.data = frame.data.substr(0, 1) + "image/" + (format == "jpg" ? "jpeg" : format) + '\0' + frame.data.substr(4);
}

// Prints a line "reader key<TAB>value" per entry; values with \, newlines, tabs and zero
// bytes escaped.
constexpr const char* kReadersScript = R"py(
import hashlib, json, logging, re, subprocess, sys
sys.stdout.reconfigure(encoding="utf-8")
path = sys.argv[1]
entries = {}
def add(reader, key, value):
    if "TEDT" in key:
        return
    text = "" if value is None else str(value)
    for raw, escaped in (("\\", "\\\\"), ("\n", "\\n"), ("\r", "\\r"), ("\t", "\\t"), ("\0", "\\0")):
        text = text.replace(raw, escaped)
    name = unique = "%s %s" % (reader, key)
    count = 1
    while unique in entries:
        count += 1
        unique = "%s#%d" % (name, count)
    entries[unique] = text
def digest(data):
    return hashlib.sha1(data).hexdigest()[:16]
def picture(mime, kind, description, data):
    # A version 2.2 picture names its format ("PNG"), as "image/png" does in version 2.3.
    mime = mime.decode("latin1") if isinstance(mime, bytes) else mime
    mime = mime.lower()
    if "/" not in mime:
        mime = "image/" + {"jpg": "jpeg"}.get(mime, mime)
    return "%s %d %s %s" % (mime, kind, description, digest(data))

def read_mutagen():
    from mutagen.id3 import ID3, APIC, RVA2, TextFrame, UrlFrame
    tag = ID3(path, translate=False, load_v1=False)
    add("mutagen", "version", "2.%d" % tag.version[1])
    for key, frame in tag.items():
        if isinstance(frame, APIC):
            content = picture(frame.mime, frame.type, frame.desc, frame.data)
        elif isinstance(frame, RVA2):
            content = "%d %.4f %.4f" % (frame.channel, frame.gain, frame.peak)
        elif isinstance(frame, TextFrame):
            content = "|".join(str(text) for text in frame.text)
        elif isinstance(frame, UrlFrame):
            content = frame.url
        else:
            content = frame._pprint()
        add("mutagen", key, content)
    for raw in tag.unknown_frames:
        add("mutagen", raw[:4].decode("latin1"), raw[10:].hex())

def read_eyed3():
    import eyed3
    from eyed3.id3 import frames as eyed3_frames
    logging.getLogger("eyed3").setLevel(logging.CRITICAL)
    tag = eyed3.load(path).tag
    add("eyed3", "version", "%d.%d" % tag.version[:2])
    for name in ("title", "artist", "album", "recording_date", "release_date", "original_release_date"):
        add("eyed3", name, getattr(tag, name))
    add("eyed3", "genre", tag.genre.name if tag.genre else None)
    for fid, frames in tag.frame_set.items():
        for frame in frames:
            key = fid.decode("latin1")
            if isinstance(frame, eyed3_frames.ImageFrame):
                key += ":" + frame.description
                content = picture(frame.mime_type, frame.picture_type, frame.description, frame.image_data)
            elif isinstance(frame, (eyed3_frames.CommentFrame, eyed3_frames.LyricsFrame)):
                key += ":%s:%s" % (frame.description, frame.lang.decode("latin1"))
                content = frame.text
            elif isinstance(frame, eyed3_frames.UserTextFrame):
                key += ":" + frame.description
                content = frame.text
            elif isinstance(frame, eyed3_frames.DateFrame):
                content = frame.date
            elif isinstance(frame, eyed3_frames.TextFrame):
                content = frame.text
            elif isinstance(frame, eyed3_frames.RelVolAdjFrameV24):
                key += ":" + frame.identifier
                content = "%d %.4f %d" % (frame.channel_type, frame.adjustment, frame.peak)
            else:
                content = "%s %s" % (type(frame).__name__, digest(frame.data))
            add("eyed3", key, content)

def read_taglib():
    import taglib
    song = taglib.File(path)
    for key, values in song.tags.items():
        add("taglib", key, "|".join(values))
    for name in song.unsupported:
        add("taglib", "unsupported:" + name, "")

def read_ffprobe():
    probe = json.loads(subprocess.run(
        ["ffprobe", "-v", "quiet", "-of", "json", "-show_entries",
         "format_tags:stream=codec_type,codec_name:stream_tags", path],
        check=True, capture_output=True).stdout)
    for key, value in probe["format"].get("tags", {}).items():
        add("ffprobe", key, value)
    for index, stream in enumerate(probe["streams"]):
        add("ffprobe", "stream%d" % index, "%s %s" % (stream["codec_type"], stream["codec_name"]))
        for key, value in stream.get("tags", {}).items():
            add("ffprobe", "stream%d.%s" % (index, key), value)

def read_id3lib():
    with open(path, "rb") as song:
        if song.read(4) != b"ID3\x03":
            return
    add("id3v2", "version", "2.3")
    listing = subprocess.run(["id3v2", "-l", path], check=True, capture_output=True).stdout
    for line in listing.decode("utf-8", "replace").splitlines():
        frame = re.match(r"([A-Z0-9]{4}) \(.*?\): (.*)$", line)
        if not frame:
            continue
        key, content = frame.groups()
        # "(description)[language]: text" of a comment, "(description): text" of a user text
        described = re.match(r"(\(.*?\)(?:\[.*?\])?): (.*)$", content)
        if described:
            key += described.group(1)
            content = described.group(2)
        add("id3v2", key, content)

# A reader that fails shows that as its only entry.
for reader, read in (("mutagen", read_mutagen), ("eyed3", read_eyed3), ("taglib", read_taglib),
                     ("ffprobe", read_ffprobe), ("id3v2", read_id3lib)):
    try:
        read()
    except Exception as error:
        for name in [name for name in entries if name.startswith(reader + " ")]:
            del entries[name]
        add(reader, "error", type(error).__name__)

for name in sorted(entries):
    print("%s\t%s" % (name, entries[name]))
)py";

// The name of the reader of an entry.
std::string ReaderOf(const std::string& entry) { return entry.substr(0, entry.find(' ')); }

// A reader that failed is in the set too, by its "error" entry; one that added no entry, such as
// the id3v2 listing for a tag that is not version 2.3, is not.
std::set<std::string> ReadersIn(const ReaderView& view) {
  std::set<std::string> readers;
  for (const auto& [name, value] : view) readers.insert(ReaderOf(name));
  return readers;
}

// The names keep the reader in front, so the result can be compared with another reading or merged
// back into a full view.
ReaderView EntriesOf(const ReaderView& view, const std::string& reader) {
  ReaderView entries;
  for (const auto& [name, value] : view)
    if (ReaderOf(name) == reader) entries[name] = value;
  return entries;
}

// The entries that differ, one line each.
std::string Differences(const ReaderView& read, const ReaderView& expected) {
  // Names from both sides, so that an entry that was lost and one that came up anew are both
  // reported.
  std::set<std::string> names;
  for (const auto& [name, value] : read) names.insert(name);
  for (const auto& [name, value] : expected) names.insert(name);
  // A missing entry shows without quotes and an empty value as two quotes, so the two are told
  // apart when compared.
  const auto shown = [](const ReaderView& view, const std::string& name) {
    const auto entry = view.find(name);
    return entry == view.end() ? std::string("(none)") : "\"" + entry->second + "\"";
  };
  std::string lines;
  for (const std::string& name : names)
    if (shown(read, name) != shown(expected, name))
      lines += "  " + name + ": read " + shown(read, name) + ", expected " + shown(expected, name) + "\n";
  return lines;
}

// A two-pixel PNG image.
const std::string kCoverPng = Bytes({
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00,
    0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x44, 0x0c, 0x10,
    0x0a, 0x00, 0x1f, 0xee, 0x03, 0xfd, 0x8b, 0x5f, 0x14, 0xd4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e,
    0x44, 0xae, 0x42, 0x60, 0x82});

// ASSERT_EQ returns from this function alone, so the caller goes on after a failed command; the
// command in the message tells which step it was.
void Run(const std::string& command) {
  const CommandResult result = RunCommand(command);
  ASSERT_EQ(result.exitCode, 0) << command;
}

// Arguments: the file, the version, the cover.
constexpr const char* kMutagenScript = R"py(
import sys
from mutagen.id3 import ID3, APIC, COMM, RVA2, TALB, TCON, TDOR, TDRC, TDRL, TIT2, TMOO, TPE1, TSOP
path, version, cover = sys.argv[1], int(sys.argv[2]), sys.argv[3]
tag = ID3()
tag.add(TIT2(encoding=3, text="T\u00edtulo \u00fcnicode \u2713"))
tag.add(TPE1(encoding=3, text=["First Artist", "Second Artist"]))
tag.add(TALB(encoding=3, text="Album"))
tag.add(TCON(encoding=3, text=["Rock", "Pop"]))
tag.add(TDRC(encoding=0, text="2021-01-06T10:30:15"))
tag.add(TDRL(encoding=0, text="2004-05"))
tag.add(TDOR(encoding=0, text="1999-12-31"))
tag.add(TMOO(encoding=3, text="calm"))
tag.add(TSOP(encoding=3, text="Artist, First"))
tag.add(RVA2(desc="track", channel=1, gain=-3.5, peak=0.9))
tag.add(COMM(encoding=3, lang="eng", desc="", text="Comment \u2713"))
tag.add(APIC(encoding=3, mime="image/png", type=3, desc="Cover", data=open(cover, "rb").read()))
if version == 3:
    tag.update_to_v23()
tag.save(path, v1=0, v2_version=version)
)py";

// eyeD3 makes a version 2.4 tag and saves it in the version asked for, as its
// --to-v2.3 does. Arguments: the file, the version, the cover.
constexpr const char* kEyeD3Script = R"py(
import logging, sys
import eyed3
from eyed3.id3.frames import RelVolAdjFrameV24
logging.getLogger("eyed3").setLevel(logging.ERROR)
path, version, cover = sys.argv[1], int(sys.argv[2]), sys.argv[3]
audio = eyed3.load(path)
audio.initTag(version=(2, 4, 0))
tag = audio.tag
tag.title = "\u00c7a va, d\u00e9j\u00e0"
tag.artist = "Artist"
tag.album = "Album"
tag.genre = "Rock"
tag.recording_date = "2021-01-06T10:30:15"
tag.release_date = "2004-05"
tag.original_release_date = "1999-12-31"
tag.setTextFrame(b"TSOP", "Artist, The")
tag.comments.set("Comment text", "", b"eng")
tag.images.set(3, open(cover, "rb").read(), "image/png", "Front")
if version == 4:
    # Frames that version 2.3 has not.
    tag.setTextFrame(b"TMOO", "calm")
    tag.frame_set[b"RVA2"] = RelVolAdjFrameV24(identifier="track", channel_type=1, adjustment=-3.5, peak=30000)
tag.save(version=(2, version, 0), encoding="utf8" if version == 4 else "utf16")
)py";

// TagLib writes version 2.4 with the text in UTF-8; this binding has no pictures.
constexpr const char* kTagLibScript = R"py(
import sys, taglib
song = taglib.File(sys.argv[1])
song.tags.update({
    "TITLE": ["\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac"], "ARTIST": ["First Artist", "Second Artist"],
    "ALBUM": ["Album"], "GENRE": ["Rock", "Pop"], "DATE": ["2004-05"], "RELEASEDATE": ["2021-01-06T10:30:15"],
    "ORIGINALDATE": ["1999-12-31"], "MOOD": ["calm"], "ARTISTSORT": ["Artist, First"], "COMMENT": ["Comment text"]})
song.save()
)py";

// The scripts and ffmpeg read the picture from a path, so it has to stand in the folder as a file
// before they run.
std::string WriteCover(const TempDir& dir) {
  const std::string cover = dir.File("cover.png");
  WriteFileBytes(cover, kCoverPng);
  return cover;
}

// The script changes the MP3 in place. After "-c" Python numbers the arguments from sys.argv[1]:
// path, version, cover; the TagLib script uses the path alone. The empty second member of the
// result says that there is no plain twin.
MadeFile TaggedByScript(const TempDir& dir, const char* script, int version) {
  const std::string path = MakeMp3(dir, "tagged.mp3");
  Run(std::string(kPython) + " -c " + ShellQuote(script) + " " + ShellQuote(path) + " " + std::to_string(version) +
      " " + ShellQuote(WriteCover(dir)));
  return {path, {}};
}

// ffmpeg writes into a second file, as it cannot edit its input in place. Copying both mapped
// inputs keeps the audio as encoded and carries the PNG along as a video stream, which becomes the
// picture frame; that stream's title and comment turn into the picture's description and type.
MadeFile TaggedByFfmpeg(const TempDir& dir) {
  const std::string lame = MakeMp3(dir, "lame.mp3");
  const std::string path = dir.File("tagged.mp3");
  Run("ffmpeg -nostdin -v error -i " + ShellQuote(lame) + " -i " + ShellQuote(WriteCover(dir)) +
      " -map 0 -map 1 -c copy -id3v2_version 4 -metadata title=" + ShellQuote("T\u00eftle") +
      " -metadata artist=Artist -metadata genre=Rock -metadata date=2021-01-06T10:30:15 -metadata TDRL=2004-05"
      " -metadata TDOR=1999-12-31 -metadata TMOO=calm -metadata artist-sort=" + ShellQuote("Artist, The") +
      " -metadata:s:v title=Front -metadata:s:v comment=" + ShellQuote("Cover (front)") + " " + ShellQuote(path));
  return {path, {}};
}

// id3lib writes version 2.3 in ISO-8859-1.
MadeFile TaggedById3lib(const TempDir& dir) {
  const std::string path = MakeMp3(dir, "tagged.mp3");
  // The comment is given as description, text and language, so the leading colon stands for an
  // empty description, and the id3v2 listing shows it as "COMM()[eng]". Year, day and time go into
  // separate frames, as version 2.3 has no single frame for them.
  Run("id3v2 --id3v2-only -t Title -a Artist -A Album -y 2004 -g 17 -T 3/12 -c " + ShellQuote(":Comment text:eng") +
      " --TCOM Composer --TXXX MOOD:calm --TDAT 0601 --TIME 1030 --TORY 1999 " + ShellQuote(path));
  return {path, {}};
}

// A zlib stream (RFC 1950) of one stored deflate block (RFC 1951, section 3.2.4):
// compressed data as every inflater takes it, made without a compressor.
std::string ZlibStored(std::string_view data) {
  // The Adler-32 checksum that closes a zlib stream, b in its upper half and a in its lower. The
  // single byte 97 gives a = 98 and b = 98, written 00 62 00 62.
  uint32_t a = 1, b = 0;
  for (unsigned char c : data) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block gives its length in two bytes, low byte first, and then the same bits inverted:
  // 300 is 2C 01 and then D3 FE. The data must stay within 65535 bytes for the length to fit.
  const auto size = static_cast<int>(data.size());
  const int inverted = 0xFFFF - size;
  return Bytes({0x78, 0x01, 0x01, size & 0xFF, size >> 8, inverted & 0xFF, inverted >> 8}) +
         std::string(data) + BigEndian32(b << 16 | a);
}

// Format flags of version 2.4 frames (ID3v2.4.0 section 4.1.2).
constexpr uint8_t kCompressed = 0x08;
constexpr uint8_t kUnsynchronisedFrame = 0x02;
constexpr uint8_t kDataLength = 0x01;
constexpr uint8_t kUndefinedFormatBit = 0x20;
// Stands in the flags of the tag header, not in those of a frame.
constexpr uint8_t kUnsynchronisedTag = 0x80;

// A frame of a byte-built version 2.4 tag: its content and format flags.
struct Frame24Content {
  std::string id;
  // The content before any change of form: Tag24 does the compressing and unsynchronising that the
  // flags and the form ask for, so the same list serves for a tag and its plain twin.
  std::string content;
  uint8_t format = 0;
};

// The forms a byte-built version 2.4 tag is written in: frames unsynchronised as their
// flag says; every frame unsynchronised, as the header says; frame sizes as plain
// numbers; and the plain form of all of these: nothing unsynchronised, syncsafe sizes.
enum class Form { AsFlagged, UnsynchronisedTag, PlainSizes, Plain };

std::string Tag24(const std::vector<Frame24Content>& frames, Form form) {
  std::string body;
  for (const Frame24Content& frame : frames) {
    uint8_t format = frame.format;
    // The flag goes with the change it announces: a frame left as it is must not say that it was
    // unsynchronised. Compression and the data length stay in the plain forms too.
    if (form == Form::Plain || form == Form::PlainSizes) format &= ~kUnsynchronisedFrame;
    // The size goes first, in four syncsafe bytes, and it is that of the content before
    // compression; the content or its zlib stream follows.
    std::string data = (format & kDataLength ? Syncsafe(static_cast<uint32_t>(frame.content.size())) : "") +
                       (format & kCompressed ? ZlibStored(frame.content) : frame.content);
    // Comes after the other steps, for a reader undoes it first. With the form for the whole tag
    // this happens also to frames whose own flag is not set, and the frame's size then counts the
    // inserted zeros; that is why ListTag walks the frames before it undoes anything.
    if (form == Form::UnsynchronisedTag || (format & kUnsynchronisedFrame)) data = Unsynchronised(data);
    // A version 2.3 frame header is a 2.4 one with a plain size.
    body += form == Form::PlainSizes ? Frame23(frame.id, data, 0, format) : Frame24(frame.id, data, 0, format);
  }
  // The tag with plain sizes has no padding: every save rebuilds the file. The others
  // have room for the saves in place.
  const size_t padding = form == Form::PlainSizes ? 0 : 256;
  return Tag(4, body, padding, form == Form::UnsynchronisedTag ? kUnsynchronisedTag : 0);
}

// Both files share the same audio and the same frames, so a difference between what a reader shows
// for them comes from the form of the tag. A tag in the flagged form gets no twin, so its table
// row must name no reader that misreads it.
MadeFile ByteBuilt(const TempDir& dir, const std::vector<Frame24Content>& frames, Form form) {
  const std::string audio = ReadFileBytes(MakeMp3(dir, "lame.mp3"));
  MadeFile made{dir.File("tagged.mp3"), {}};
  WriteFileBytes(made.path, Tag24(frames, form) + audio);
  if (form != Form::AsFlagged) {
    made.plainTwin = dir.File("plain-twin.mp3");
    WriteFileBytes(made.plainTwin, Tag24(frames, Form::Plain) + audio);
  }
  return made;
}

// Encoding byte 3 stands for UTF-8, which version 2.3 does not have.
std::string Utf8(std::string_view text) { return "\x03" + std::string(text); }

// A picture whose bytes unsynchronisation changes: FF before 00, before E0, and FF FF.
const std::string kPicture = Latin1(std::string("image/png\0\x03", 11) + "Cover" + '\0') + kCoverPng +
                             Bytes({0xFF, 0x00, 0xFF, 0xE0, 0xFF, 0xFF, 0xFF});

// Frames unsynchronised, compressed, with the data-length indicator and with a format
// bit that the standard does not define; the year in "TYER" and "TDAT" beside
// "TDRC", as some players wrote version 2.4 tags.
MadeFile FrameFlags(const TempDir& dir) {
  // A text with an inner zero gives its length, since a C string would end there: "odd", a zero
  // byte and "flag" are 8 bytes. "TYER" and "TDAT" come before "TDRC", so a year change must drop
  // the first two and put the new year in the place of the third.
  return ByteBuilt(dir,
                   {{"TIT2", Latin1("Title")},
                    {"TPE1", Utf16(u"B\u00e4nd \u00ff"), kUnsynchronisedFrame | kDataLength},
                    {"TIT3", Latin1("Subtitle"), kCompressed | kDataLength},
                    {"TCON", Latin1("Rock")},
                    {"APIC", kPicture, kUnsynchronisedFrame | kDataLength},
                    {"TYER", Latin1("2021")},
                    {"TDAT", Latin1("0601")},
                    {"TXXX", Latin1(std::string("odd\0flag", 8)), kUndefinedFormatBit},
                    {"TDRC", Latin1("2021-01-06T10:30:15")}},
                   Form::AsFlagged);
}

// The header says unsynchronised; some frames say so as well, others do not.
MadeFile UnsynchronisedTag(const TempDir& dir) {
  // U+00FF puts a byte FF into the UTF-16 texts in whichever byte order, so that they hold bytes
  // unsynchronisation has to look at. "TPE2" and "TIT3" lack a flag of their own and are
  // unsynchronised all the same.
  return ByteBuilt(dir,
                   {{"TIT2", Utf16(u"T\u00eftle \u00ff"), kUnsynchronisedFrame},
                    {"TPE2", Utf16(u"B\u00e4nd \u00ff")},
                    {"TCON", Latin1("Rock")},
                    {"APIC", kPicture, kUnsynchronisedFrame | kDataLength},
                    {"TIT3", Utf16(u"Sub \u00ff"), kCompressed | kDataLength},
                    {"TDRC", Latin1("2004-05")}},
                   Form::UnsynchronisedTag);
}

// Sizes as plain numbers: the picture's 300 bytes read as a syncsafe size are 172.
MadeFile PlainSizes(const TempDir& dir) {
  std::string picture = Latin1(std::string("image/png\0\x03", 11) + "Cover" + '\0') + kCoverPng;
  // Without the filling the data would be 1 + 11 + 5 + 1 + 73 = 91 bytes, and below 128 a size
  // reads alike in both forms. At 300 bytes a syncsafe reading lands 172 bytes in, among the 0x7F
  // bytes, which are no ID characters; so WalkFrames refuses it and ListTag tries plain sizes.
  picture.resize(300, '\x7F');
  return ByteBuilt(dir,
                   {{"TIT2", Utf8("T\u00edtle")},
                    {"TPE1", Utf8(std::string("First Artist\0Second Artist", 26))},
                    {"APIC", picture},
                    {"TDRL", Latin1("2004-05")},
                    {"TDRC", Latin1("2021-01-06T10:30:15")},
                    {"TDOR", Latin1("1999-12-31")},
                    {"TCON", Utf8(std::string("Rock\0Pop", 8))},
                    {"TMOO", Utf8("calm")},
                    {"TSOP", Utf8("Artist, First")},
                    {"RVA2", std::string("track\0", 6) + Bytes({0x01, 0xF9, 0x00, 0x10, 0x73, 0x33})}},
                   Form::PlainSizes);
}

// The frames of the oddly ordered tags: a picture first, a user text between two text
// frames, a comment with a description and one without around private data (in 2.2,
// which has no private frame, a file identifier), in 2.3 and 2.4 the editor's mark from
// an earlier save before the genre, and a second title last.
const std::string kMark = Latin1("Zelvora editor 00001");
// The length is given because the zero byte between name and value would end a C string; the
// constants below do the same.
const std::string kUserText = Latin1(std::string("MOOD\0calm", 9));
const std::string kDescribedComment = Latin1(std::string("engiTunNORM\0 0000044E 00000061", 30));
const std::string kComment = Latin1(std::string("eng\0Comment", 11));
// Bytes that are no text, FF 00 among them: a save that took them for unsynchronised data and
// dropped the zero would show in the comparison of the frames.
const std::string kPrivate = std::string("org.example\0", 12) + Bytes({0x00, 0x01, 0xFF, 0x00});

MadeFile OddlyOrdered(const TempDir& dir, int version) {
  const auto frame = [&](std::string_view id, std::string_view data) {
    return version == 4 ? Frame24(id, data) : Frame23(id, data);
  };
  std::string body;
  if (version == 2) {
    // The literal is split after \x03 because a hex escape takes in the hex digits that follow it,
    // and the C of "Cover" is one.
    body = Frame22("PIC", Latin1("PNG\x03" "Cover" + std::string(1, '\0')) + kCoverPng) + Frame22("TT2", Latin1("Title")) +
           Frame22("TXX", kUserText) + Frame22("TP1", Latin1("Artist")) + Frame22("COM", kDescribedComment) +
           Frame22("UFI", std::string("http://musicbrainz.org\0", 23) + "0f1e2d3c") + Frame22("COM", kComment) +
           Frame22("TCO", Latin1("Rock")) + Frame22("TT2", Latin1("Title, once more"));
  } else {
    // The second title matters twice: a title change fills the first place and drops this one,
    // while the other changes keep both. The mark before the genre has to stay there rather than
    // move to the end.
    body = frame("APIC", kPicture) + frame("TIT2", Latin1("Title")) + frame("TXXX", kUserText) +
           frame("TPE1", Latin1("Artist")) + frame("COMM", kDescribedComment) + frame("PRIV", kPrivate) +
           frame("COMM", kComment) + frame("TEDT", kMark) + frame("TCON", Latin1("Rock")) +
           frame("TIT2", Latin1("Title, once more"));
  }
  const std::string path = MakeMp3(dir, "lame.mp3");
  const std::string tagged = dir.File("tagged.mp3");
  WriteFileBytes(tagged, Tag(static_cast<uint8_t>(version), body, 128) + ReadFileBytes(path));
  return {tagged, {}};
}

// A row gives the name, the tag's version, the maker, the reader that misreads the form if there
// is one, and entries that the readers must show before the save. Those entries prove that the
// file really carries the frames it is here for; without them, a frame that a maker left out would
// go unnoticed.
const TaggedFile kTaggedFiles[] = {
    {"mutagen_2_4", 4, [](const TempDir& dir) { return TaggedByScript(dir, kMutagenScript, 4); }, "",
     {"eyed3 RVA2:track", "eyed3 TDRL", "eyed3 TDOR", "eyed3 TMOO", "eyed3 TSOP", "eyed3 APIC:Cover",
      "ffprobe TDOR", "mutagen TPE1", "mutagen TCON"}},
    {"eyed3_2_4", 4, [](const TempDir& dir) { return TaggedByScript(dir, kEyeD3Script, 4); }, "",
     {"eyed3 RVA2:track", "eyed3 TDRL", "eyed3 TDOR", "eyed3 TMOO", "eyed3 TSOP", "eyed3 APIC:Front", "ffprobe TDOR"}},
    {"taglib_2_4", 4, [](const TempDir& dir) { return TaggedByScript(dir, kTagLibScript, 4); }, "",
     {"eyed3 TDRL", "eyed3 TDOR", "eyed3 TMOO", "eyed3 TSOP", "taglib ARTIST", "taglib GENRE"}},
    {"ffmpeg_2_4", 4, TaggedByFfmpeg, "", {"eyed3 TDRL", "eyed3 TDOR", "eyed3 TMOO", "ffprobe stream1.comment"}},
    {"bytes_2_4_frame_flags", 4, FrameFlags, "", {"eyed3 TIT3", "eyed3 TPE1", "taglib SUBTITLE"}},
    // eyeD3 undoes unsynchronisation only in frames flagged 0x02.
    {"bytes_2_4_unsynchronised_tag", 4, UnsynchronisedTag, "eyed3", {"mutagen TPE2", "mutagen TIT3", "taglib SUBTITLE"}},
    // eyeD3 reads version 2.4 frame sizes as syncsafe numbers only.
    {"bytes_2_4_plain_sizes", 4, PlainSizes, "eyed3",
     {"eyed3 RVA2:track", "eyed3 TDRL", "eyed3 TDOR", "eyed3 APIC:Cover", "mutagen TPE1", "ffprobe TDOR"}},
    {"mutagen_2_3", 3, [](const TempDir& dir) { return TaggedByScript(dir, kMutagenScript, 3); }, "",
     {"id3v2 TIT2", "mutagen TDAT", "mutagen TIME", "mutagen TORY", "mutagen RVA2:track"}},
    {"eyed3_2_3", 3, [](const TempDir& dir) { return TaggedByScript(dir, kEyeD3Script, 3); }, "",
     {"id3v2 TIT2", "mutagen TDAT", "mutagen TIME", "mutagen TORY", "eyed3 APIC:Front"}},
    {"id3lib_2_3", 3, TaggedById3lib, "", {"id3v2 TIT2", "id3v2 TDAT", "id3v2 TIME", "id3v2 TXXX(MOOD)"}},
};

// mutagen is to show the frames of the version 2.2 tag under four-letter names even before the
// save, which then makes it a version 2.3 tag.
const TaggedFile kOddlyOrderedFiles[] = {
    {"odd_order_2_2", 2, [](const TempDir& dir) { return OddlyOrdered(dir, 2); }, "",
     {"mutagen APIC:Cover", "mutagen COMM:iTunNORM:eng", "mutagen UFID:http://musicbrainz.org"}},
    {"odd_order_2_3", 3, [](const TempDir& dir) { return OddlyOrdered(dir, 3); }, "",
     {"mutagen APIC:Cover", "mutagen COMM:iTunNORM:eng", "eyed3 PRIV"}},
    {"odd_order_2_4", 4, [](const TempDir& dir) { return OddlyOrdered(dir, 4); }, "",
     {"mutagen APIC:Cover", "mutagen COMM:iTunNORM:eng", "eyed3 PRIV"}},
};

// The keys under which readers show the year: the version 2.3 date frames, "TDRC", and
// TagLib's and ffprobe's dates.
const std::vector<std::string> kYearKeys = {"TYER",           "TDAT", "TIME", "TDRC",
                                            "recording_date", "DATE", "date", "unsupported:UNKNOWN/TDAT",
                                            "unsupported:UNKNOWN/TIME"};

// A row holds the typed value, the IDs of the frames that carry the field, the ID it is written
// under in version 2.3 and in 2.4, the new frame's data, the readers' keys for the field and the
// entries expected after the save. The keys serve to take old entries out, the entries to put new
// ones in. A third value limits an entry to one version: "mutagen TDRC" is expected in 2.4 and
// "mutagen TYER" in 2.3.
const FieldChange kGenreYearTitle[] = {
    {"genre", Field::Genre, "Jazz", {"TCON"}, "TCON", "TCON", Latin1("Jazz"), {"TCON", "genre", "GENRE"},
     {{"mutagen TCON", "Jazz"}, {"eyed3 TCON", "Jazz"}, {"eyed3 genre", "Jazz"}, {"taglib GENRE", "Jazz"},
      {"ffprobe genre", "Jazz"}, {"id3v2 TCON", "Jazz (8)"}}},
    {"year", Field::Year, "1999", {"TYER", "TDRC", "TDAT", "TIME"}, "TYER", "TDRC", Latin1("1999"), kYearKeys,
     {{"mutagen TDRC", "1999", 4}, {"eyed3 TDRC", "1999", 4}, {"mutagen TYER", "1999", 3}, {"eyed3 TYER", "1999", 3},
      {"id3v2 TYER", "1999", 3}, {"eyed3 recording_date", "1999"}, {"taglib DATE", "1999"}, {"ffprobe date", "1999"}}},
    {"title", Field::Title, "New title", {"TIT2"}, "TIT2", "TIT2", Latin1("New title"), {"TIT2", "title", "TITLE"},
     {{"mutagen TIT2", "New title"}, {"eyed3 TIT2", "New title"}, {"eyed3 title", "New title"},
      {"taglib TITLE", "New title"}, {"ffprobe title", "New title"}, {"id3v2 TIT2", "New title"}}},
};

// The title row is taken from the table above by its position, so a new order there changes what
// is tested here.
const FieldChange kTitleCommentAlbum[] = {
    kGenreYearTitle[2],
    {"comment", Field::Comment, "New comment", {"COMM"}, "COMM", "COMM", Latin1(std::string("eng\0New comment", 15)),
     {"COMM::eng", "COMMENT", "comment", "COMM()[eng]"},
     {{"mutagen COMM::eng", "New comment"}, {"eyed3 COMM::eng", "New comment"}, {"taglib COMMENT", "New comment"},
      {"ffprobe comment", "New comment"}, {"id3v2 COMM()[eng]", "New comment"}}},
    {"album", Field::Album, "New album", {"TALB"}, "TALB", "TALB", Latin1("New album"), {"TALB", "album", "ALBUM"},
     {{"mutagen TALB", "New album"}, {"eyed3 TALB", "New album"}, {"eyed3 album", "New album"},
      {"taglib ALBUM", "New album"}, {"ffprobe album", "New album"}, {"id3v2 TALB", "New album"}}},
};

// A comment frame's description is empty: its terminator follows the language.
bool HasEmptyDescription(const ListedFrame& frame) {
  // The data begins with one encoding byte and three of language, so the description starts at
  // offset 4. The min keeps substr from throwing on shorter data, which then does not count as an
  // empty description.
  const std::string_view described = std::string_view(frame.data).substr(std::min<size_t>(4, frame.data.size()));
  const bool wide = !frame.data.empty() && (frame.data[0] == 1 || frame.data[0] == 2);
  // The length 1 matters: made from a bare C string the view would be empty, and starts_with would
  // be true for anything.
  if (!wide) return described.starts_with(std::string_view("\0", 1));
  // In UTF-16 the terminator is two zero bytes, and a byte order mark of either kind may stand
  // before it even when the description is empty.
  return described.starts_with(std::string_view("\0\0", 2)) ||
         described.starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
         described.starts_with(std::string_view("\xFE\xFF\0\0", 4));
}

// A comment with a description, such as the one under iTunNORM, is not the field and has to
// survive a comment change.
bool Holds(const FieldChange& change, const ListedFrame& frame) {
  if (std::find(change.heldBy.begin(), change.heldBy.end(), frame.id) == change.heldBy.end()) return false;
  return frame.id != "COMM" || HasEmptyDescription(frame);
}

// The frames that a save of `change` leaves in a tag of `version`: the old ones in their
// order, the field's new frame in the place of the first old one of its ID, the editor's
// mark in the place of the first old mark; what has no place goes after them, the mark
// last.
// The data of a text frame of the typed text (ASCII) in the form of the text frame
// `old` (its encoding, a terminator after it) where the new tag's version has that
// encoding; `data` otherwise.
std::string InFormOf(const ListedFrame& old, const FieldChange& change, int version) {
  // A frame that is not a text frame, such as a comment, and one without data take the prepared
  // data, which is in ISO-8859-1.
  if (old.id[0] != 'T' || old.data.empty()) return change.data;
  const auto encoding = static_cast<unsigned char>(old.data[0]);
  // Version 2.3 knows the encodings 0 and 1, version 2.4 has 2 and 3 as well; a higher number
  // falls back to the prepared data.
  if (encoding > (version == 4 ? 3 : 1)) return change.data;
  const bool utf16 = encoding == 1 || encoding == 2;
  const std::string_view text = std::string_view(old.data).substr(1);
  // The length must be even for UTF-16, or the last two zero bytes would straddle two characters
  // instead of being one terminator.
  const bool terminated = utf16 ? text.size() >= 2 && text.size() % 2 == 0 && text.ends_with(std::string_view("\0\0", 2))
                                : text.ends_with('\0');
  std::string data(1, static_cast<char>(encoding));
  // Encoding 1 needs a byte order mark, and FF FE says low byte first, so the zero follows the
  // letter: "Jazz" becomes 01 FF FE 4A 00 61 00 7A 00 7A 00. Encoding 2 has no mark and puts the
  // high byte first, so there the zero goes ahead.
  if (encoding == 1) data += "\xFF\xFE";
  for (char c : change.typed) {
    if (encoding == 2) data += '\0';
    data += c;
    if (encoding == 1) data += '\0';
  }
  if (terminated) data.append(utf16 ? 2 : 1, '\0');
  return data;
}

// Take a year change on a 2.4 tag with "TYER", "TDAT" and "TDRC": the new frame is a "TDRC", so
// the first two are dropped, not replaced, and the third gives its place. Without an old "TDRC"
// the new frame would go to the end.
std::vector<ListedFrame> FramesAfterSave(const ListedTag& before, const FieldChange& change, int version) {
  ListedFrame written{version == 4 ? change.id24 : change.id23, 0, 0, change.data};
  const ListedFrame mark{"TEDT", 0, 0, kMark};
  std::vector<ListedFrame> frames;
  bool writtenPlaced = false, markPlaced = false;
  for (const ListedFrame& frame : before.frames) {
    // A further mark is dropped. One that was there keeps its place even when the field's new
    // frame goes to the end, and that frame then stands after it.
    if (frame.id == mark.id) {
      if (!markPlaced) frames.push_back(mark);
      markPlaced = true;
    } else if (!Holds(change, frame)) {
      frames.push_back(frame);
    } else if (!writtenPlaced && frame.id == written.id) {
      // The new text takes over the encoding and the terminator of the frame whose place it gets;
      // a frame added at the end has the prepared data as it is.
      written.data = InFormOf(frame, change, version);
      frames.push_back(written);
      writtenPlaced = true;
    }
  }
  if (!writtenPlaced) frames.push_back(written);
  if (!markPlaced) frames.push_back(mark);
  return frames;
}

// The state before any change: the bytes give each change its fresh copy, and the expected frames
// and entries are worked out from the tag and the view.
struct BeforeSave {
  std::string bytes;
  ListedTag tag;
  ReaderView view;
};

BeforeSave Observe(const TaggedFile& file, const MadeFile& made) {
  BeforeSave before{ReadFileBytes(made.path), {}, ReadWithIndependentReaders(made.path)};
  before.tag = ListTag(before.bytes);
  if (!file.misreadBy.empty()) {
    // Every other reader reads the tag as its plain twin; the one that misreads it
    // reads the twin as the others read both.
    const ReaderView twin = ReadWithIndependentReaders(made.plainTwin);
    for (const std::string& reader : ReadersIn(twin)) {
      if (reader == file.misreadBy) {
        // Should the reader come to read this form, the check fails and shows that the table row
        // no longer holds.
        EXPECT_NE(EntriesOf(before.view, reader), EntriesOf(twin, reader)) << reader << " reads the odd form well";
        // The save writes a form that this reader can read, so its entries from the twin are the
        // ones to start from. The old ones are erased first, because merge keeps an entry that is
        // already there.
        std::erase_if(before.view, [&](const auto& entry) { return ReaderOf(entry.first) == reader; });
        before.view.merge(EntriesOf(twin, reader));
      } else {
        EXPECT_EQ(Differences(EntriesOf(before.view, reader), EntriesOf(twin, reader)), "");
      }
    }
  }
  for (const std::string& entry : file.shows) EXPECT_TRUE(before.view.contains(entry)) << entry;
  return before;
}

// What the readers read after the save, which leaves `framesAfter`.
ReaderView ViewAfterSave(const BeforeSave& before, const FieldChange& change, int version,
                         const std::vector<ListedFrame>& framesAfter) {
  // ffmpeg's "date" is the last of the recording date ("TDRC") and the release date
  // ("TDRL"): where that is the release date, a year change leaves it.
  const auto last = [&](std::string_view id) {
    // With the search going from the end, base() points one past the frame found, so the result is
    // its index plus one, and 0 where no frame has the ID. A tag without "TDRL" therefore can't
    // come out as showing the release date.
    const auto found = std::find_if(framesAfter.rbegin(), framesAfter.rend(),
                                    [&](const ListedFrame& frame) { return frame.id == id; });
    return found.base() - framesAfter.begin();
  };
  // Goes by the order after the save, since that may put a new "TDRC" at the end. In the tag with
  // plain sizes "TDRL" stands before "TDRC", so there ffprobe's date does follow the year.
  const bool releaseDateShown = change.field == Field::Year && last("TDRL") > last("TDRC");
  const auto leftAlone = [&](const std::string& name) { return releaseDateShown && name == "ffprobe date"; };

  ReaderView view;
  // In "mutagen COMM::eng#2" the blank is at 7 and the # at 17, so the key is the 17 - 7 - 1 = 9
  // characters "COMM::eng". Without a # the count becomes huge and substr stops at the end of the
  // name.
  for (const auto& [name, value] : before.view) {
    // A reader's second entry of a key is "key#2".
    const std::string key = name.substr(name.find(' ') + 1, name.find('#') - name.find(' ') - 1);
    // A version 2.2 tag comes out as 2.3, so this entry changes there, while a 2.3 or 2.4 tag
    // keeps its own.
    if (key == "version") {
      view[name] = "2." + std::to_string(version);
    } else if (leftAlone(name) ||
               std::find(change.readerKeys.begin(), change.readerKeys.end(), key) == change.readerKeys.end()) {
      // Entries of the changed field are left out, those numbered "#2" too, and the loop below
      // puts in what should be there now. A frame that the save drops, such as "TDAT", thus has no
      // entry left.
      view[name] = value;
    }
  }
  const std::set<std::string> readers = ReadersIn(before.view);
  // An entry with version 0 counts for both versions. Readers that showed nothing before the save
  // are passed over, as the caller leaves them out of the new reading as well.
  for (const ReaderEntry& entry : change.shown)
    if ((entry.version == 0 || entry.version == version) && readers.contains(ReaderOf(entry.name)) &&
        !leftAlone(entry.name))
      view[entry.name] = entry.value;
  return view;
}

void ExpectOnlyFieldChanged(const BeforeSave& before, const std::string& path, const FieldChange& change) {
  const std::string bytes = ReadFileBytes(path);
  const ListedTag after = ListTag(bytes);
  // A version 2.4 tag stays 2.4, and an older one is expected as 2.3.
  const int version = before.tag.version == 4 ? 4 : 3;
  EXPECT_EQ(after.version, version);
  EXPECT_EQ(after.revision, 0);
  // The saved header carries no flag, so a tag that was unsynchronised as a whole has to come out
  // with that undone.
  EXPECT_EQ(after.flags, 0);
  const std::vector<ListedFrame> frames = FramesAfterSave(before.tag, change, version);
  EXPECT_EQ(after.frames, frames);
  // Each file is cut at the size of its own tag, since the tag may have grown. The comparison
  // stands inside EXPECT_TRUE, so a failure prints the message and not the whole audio.
  EXPECT_TRUE(bytes.substr(after.size) == std::string_view(before.bytes).substr(before.tag.size))
      << "the audio after the tag changed";

  // id3lib reads a version 2.2 tag only once it was saved as 2.3.
  ReaderView read = ReadWithIndependentReaders(path);
  const std::set<std::string> readers = ReadersIn(before.view);
  std::erase_if(read, [&](const auto& entry) { return !readers.contains(ReaderOf(entry.first)); });
  EXPECT_EQ(Differences(read, ViewAfterSave(before, change, version, frames)), "");
}

}  // namespace

// GoogleTest finds PrintTo by the namespace of the argument's type, so this stands outside the
// unnamed one. Printable ASCII shows as it is and another byte as two hex digits, so FF is \xff;
// the data stops after 48 bytes, which keeps whole pictures out of a message.
void PrintTo(const ListedFrame& frame, std::ostream* out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  *out << frame.id << " status " << frame.status << " format " << frame.format << " (" << frame.data.size()
       << " bytes) ";
  for (size_t i = 0; i < std::min<size_t>(frame.data.size(), 48); ++i) {
    const auto byte = static_cast<unsigned char>(frame.data[i]);
    if (byte >= 0x20 && byte < 0x7F) *out << frame.data[i];
    else *out << "\\x" << kDigits[byte >> 4] << kDigits[byte & 0xF];
  }
  if (frame.data.size() > 48) *out << "...";
}

void PrintTo(const TaggedFile& file, std::ostream* out) { *out << file.name; }

// Gives a default ListedTag for a file that has no tag. If the tag does not parse, it adds a test
// failure and returns the header values it has, without frames, so the failure is reported even if
// the caller goes on.
ListedTag ListTag(std::string_view file) {
  ListedTag tag;
  if (file.size() < 10 || !file.starts_with("ID3")) return tag;
  tag.version = static_cast<unsigned char>(file[3]);
  tag.revision = static_cast<unsigned char>(file[4]);
  tag.flags = static_cast<unsigned char>(file[5]);
  // The size field leaves out the ten bytes of the header: 00 00 02 01 stands for 257, so the
  // audio begins at 267.
  const size_t size = 10 + SyncsafeAt(file, 6);
  if (size > file.size()) {
    ADD_FAILURE() << "the tag declares " << size << " bytes in a file of " << file.size();
    return tag;
  }
  tag.size = size;
  const std::string_view body = file.substr(10, size - 10);
  // Version 2.4 tags are made here with both forms of size. Syncsafe is tried first, and plain
  // numbers get their turn when that walk fails; a tag whose frames are all shorter than 128 bytes
  // reads the same in both.
  std::optional<std::vector<ListedFrame>> frames = WalkFrames(body, tag.version, tag.version == 4);
  if (!frames && tag.version == 4) frames = WalkFrames(body, 4, false);
  if (!frames) {
    ADD_FAILURE() << "the frames of the version 2." << tag.version << " tag do not walk to its end";
    return tag;
  }
  for (ListedFrame& frame : *frames) {
    // Brings old frames into the form in which the save is to write them, so that before and after
    // compare directly.
    if (tag.version == 2) IntoForm23(frame);
    // Undone here because the saved tag drops the header's flag. Frames flagged one by one in a
    // tag without it keep their bytes and their flag, since the save has to keep them so.
    if (tag.version == 4 && (tag.flags & kUnsynchronisedTag)) {
      frame.data = Resynchronised(frame.data);
      frame.format &= ~kUnsynchronisedFrame;
    }
    tag.frames.push_back(std::move(frame));
  }
  return tag;
}

ReaderView ReadWithIndependentReaders(const std::string& path) {
  const CommandResult result = RunCommand(std::string(kPython) + " -c " + ShellQuote(kReadersScript) + " " + ShellQuote(path));
  EXPECT_EQ(result.exitCode, 0) << path;
  ReaderView view;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    // The script escapes newlines and tabs inside values, so a value can't break into two lines
    // and the tab found here is the one after the name.
    const size_t tab = line.find('\t');
    view[line.substr(0, tab)] = tab == std::string::npos ? std::string() : line.substr(tab + 1);
  }
  return view;
}

// The spans point into arrays of static duration, so a caller may keep them as long as the program
// runs.
std::span<const TaggedFile> TaggedFiles() { return kTaggedFiles; }
std::span<const TaggedFile> OddlyOrderedFiles() { return kOddlyOrderedFiles; }
std::span<const FieldChange> GenreYearTitle() { return kGenreYearTitle; }
std::span<const FieldChange> TitleCommentAlbum() { return kTitleCommentAlbum; }

void CheckEachChange(const TaggedFile& file, std::span<const FieldChange> changes, const SaveOneField& save) {
  const TempDir dir;
  const MadeFile made = file.make(dir);
  // Observed once for all the changes, as a reading starts several programs.
  const BeforeSave before = Observe(file, made);
  ASSERT_EQ(before.tag.version, file.version);
  const std::string work = dir.File("work.mp3");
  for (const FieldChange& change : changes) {
    SCOPED_TRACE(change.what);
    // Starts from the original bytes again, so that one change does not build on the result of the
    // one before.
    WriteFileBytes(work, before.bytes);
    save(work, change);
    ExpectOnlyFieldChanged(before, work, change);
  }
}

}  // namespace sonivert::test
