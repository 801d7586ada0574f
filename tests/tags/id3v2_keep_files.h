#pragma once

// MP3 files whose ID3v2 tags independent taggers wrote (mutagen, eyeD3, TagLib, ffmpeg,
// id3lib) or that are built byte by byte where no tagger writes such a tag, and the
// checks of a save that changed one field: the frames as the test lists them from the
// bytes, and what mutagen, eyeD3, TagLib, ffprobe and id3lib's id3v2 read.

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_support.h"
#include "tags/field.h"

namespace sonivert::test {

// A frame of a tag, listed from the bytes by the rules of the ID3v2 standards: a version
// 2.2 frame under its version 2.3 ID (a "PIC" as "APIC", its image format a MIME type);
// a frame of a version 2.4 tag whose header says unsynchronised with its data's
// unsynchronisation undone and the flag 0x02 left out, so that it compares equal to the
// same frame written undone into a tag that is not; any other frame as it stands (a
// frame that says unsynchronised itself included). A data-length indicator stays in the
// data; compressed data stays compressed.
struct ListedFrame {
  std::string id;
  int status = 0;
  int format = 0;
  std::string data;
  bool operator==(const ListedFrame&) const = default;
};
void PrintTo(const ListedFrame& frame, std::ostream* out);

struct ListedTag {
  int version = 0;  // 0: no tag
  int revision = 0;
  int flags = 0;
  size_t size = 0;  // in the file, header included
  std::vector<ListedFrame> frames;
};
// The ID3v2 tag at the start of `file`. A version 2.4 tag's frame sizes are read as the
// standard says (syncsafe), or as plain numbers where only that reading walks the tag to
// its end, as some players wrote them.
ListedTag ListTag(std::string_view file);

// What the independent readers read of a file's tag, an entry "reader key" for each
// thing a reader shows (mutagen and eyeD3: each frame; eyeD3 also its title, artist,
// album, genre and dates; TagLib: its properties and the frames it does not support;
// ffprobe: the format's tags and the streams, a cover among them; id3lib's id3v2 -l,
// which reads version 2.3 tags only: each frame of such a tag). The editor's mark is
// left out: the check of the frames covers it.
using ReaderView = std::map<std::string, std::string>;
ReaderView ReadWithIndependentReaders(const std::string& path);

// A file made to save into.
struct MadeFile {
  std::string path;
  // For a byte-built tag of an odd form (plain frame sizes, unsynchronisation): the same
  // frames in plain form, as a reader that misreads the odd form would read them.
  std::string plainTwin;
};
struct TaggedFile {
  const char* name;
  int version;
  std::function<MadeFile(const TempDir&)> make;
  // A reader that misreads the tag as made (but not its plain twin), or empty: its view
  // before the save is taken from the twin.
  std::string misreadBy;
  // Entries that the readers must show before the save: what the file is made to hold.
  std::vector<std::string> shows;
};
void PrintTo(const TaggedFile& file, std::ostream* out);

// Files tagged in version 2.4 and 2.3 by each tagger, and byte-built 2.4 tags with the
// data-length indicator, unsynchronised frames, an unsynchronised tag, plain frame
// sizes, compressed frames, an undefined format bit, and a year in "TYER" beside "TDRC".
std::span<const TaggedFile> TaggedFiles();
// Byte-built tags of versions 2.2, 2.3 and 2.4 with frames in unusual orders: a picture
// first, a user text between text frames, two comments around private data, (2.3, 2.4)
// the editor's mark among them, and a second title last.
std::span<const TaggedFile> OddlyOrderedFiles();

// An entry that a reader shows after a save; `version` 0 for a tag of any version.
struct ReaderEntry {
  std::string name;
  std::string value;
  int version = 0;
};
// A change of one field to a text, and what it must do to the tag.
struct FieldChange {
  const char* what;
  Field field;
  std::string typed;  // ASCII: readable in every code page and encoding
  // The frames (in version 2.3 form) that hold the field: a save drops them and writes
  // one frame in the place of the first of them of the ID that it writes. A "COMM" holds
  // the comment only with an empty description.
  std::vector<std::string> heldBy;
  std::string id23, id24;  // the frame written, by the version of the new tag
  // Its data where it replaces no text frame of its ID; in the place of one it takes
  // that frame's form, its encoding and its terminator.
  std::string data;
  // The keys (after the reader's name) under which readers show the field; they show
  // `shown` afterwards.
  std::vector<std::string> readerKeys;
  std::vector<ReaderEntry> shown;
};

// Genre, year and title; and for the order of frames title (twice in the oddly ordered
// tags), comment (beside a comment with a description) and album (which they have not).
std::span<const FieldChange> GenreYearTitle();
std::span<const FieldChange> TitleCommentAlbum();

// Saves `change` into the file at `path`, as the library or the window does it.
using SaveOneField = std::function<void(const std::string& path, const FieldChange& change)>;

// For each change, into a fresh copy of the file: `save`, then the checks. The tag keeps
// version 2.4 or 2.3 (2.2 becomes 2.3), with revision 0 and no header flags; every frame
// but those of the changed field keeps its place, its ID, flags and data; the changed
// field's new frame takes the place of the first old frame of its ID, or goes after the
// old frames, and the editor's mark ("TEDT") that of an old mark, or goes last; the
// audio after the tag keeps its bytes; and every reader reads everything as before but
// the changed field, which it reads as typed.
void CheckEachChange(const TaggedFile& file, std::span<const FieldChange> changes, const SaveOneField& save);

}  // namespace sonivert::test
