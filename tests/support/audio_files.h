#pragma once

// Audio files for the tests, made by the Debian encoders and tagged by mutagen, and
// what the independent tools read from them.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace sonivert::test {

// The 128 bytes of an ID3v1.1 tag; text fields are cut or zero-padded to their size.
struct Id3v1Fields {
  std::string title, artist, album, year, comment;
  int track = 0;
  int genre = 255;
};
std::string Id3v1Block(const Id3v1Fields& fields);

// An MP3 file of a one-second stereo tone at 44100 Hz, CBR 128 kbit/s, made by lame.
std::string MakeMp3(const TempDir& dir, const std::string& name);
// Writes an ID3v2.3 tag with mutagen. Frames are pairs of ID and UTF-8 text; text
// frames and COMM are written in UTF-16, WXXX as its URL.
void WriteId3v2(const std::string& path,
                const std::vector<std::pair<std::string, std::string>>& frames);
// A text frame (or "COMM") that WriteId3v2Frames writes: its ID, its text in UTF-8, and
// the encoding byte. Encoding 0 takes each character of the text as the byte of its
// value (below 256), so that any bytes of a code page can be written.
struct TextFrame {
  std::string id;
  std::string text;
  int encoding = 1;
};
// Writes an ID3v2 tag of `version` (3 or 4) with mutagen, the frames in order.
void WriteId3v2Frames(const std::string& path, int version, const std::vector<TextFrame>& frames);
// Appends an ID3v1 tag.
void AppendId3v1(const std::string& path, const Id3v1Fields& fields);
// An Ogg Vorbis file of a one-second stereo tone at 44100 Hz, nominal 128 kbit/s, made
// by oggenc with the given comments (pairs of name and UTF-8 value).
std::string MakeOgg(const TempDir& dir, const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& comments);

// A FLAC file of a one-second stereo tone at 44100 Hz, 16 bits per sample, made by
// flac with the given comments (pairs of name and UTF-8 value) and `options` (say a
// --picture, or --no-padding).
std::string MakeFlac(const TempDir& dir, const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& comments,
                     const std::string& options = "");
// An Ogg Opus file of a one-second stereo tone at 48000 Hz, made by opusenc with the
// given comments (pairs of name and UTF-8 value).
std::string MakeOpus(const TempDir& dir, const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& comments);

// What independent tools read from written files.
struct Id3v2Read {
  int majorVersion = 0;
  // Frame ID to its text in UTF-8 (a list of strings joined by "/"); WXXX to its URL.
  // The first frame of each ID.
  std::map<std::string, std::string> frames;
};
// The ID3v2 tag as mutagen reads it; nothing when the file has none.
std::optional<Id3v2Read> ReadId3v2WithMutagen(const std::string& path);
// The ID3v1 tag of the last 128 bytes, read from the bytes; nothing when there is none.
std::optional<Id3v1Fields> ReadId3v1(const std::string& path);
// The comments as vorbiscomment lists them (names and UTF-8 values, in file order).
std::vector<std::pair<std::string, std::string>> ReadVorbisComments(const std::string& path);
// The value of the first comment of that name in such a listing, or "(none)".
std::string CommentValue(const std::vector<std::pair<std::string, std::string>>& comments,
                         const std::string& name);
// The Vorbis comments of an Ogg Vorbis, Ogg Opus or FLAC file as mutagen reads them:
// the vendor string, then every entry as "name=value" (UTF-8), sorted.
std::vector<std::string> MutagenComments(const std::string& path);
// The MD5 of the decoded audio, as ffmpeg computes it.
std::string DecodedAudioMd5(const std::string& path);

}  // namespace sonivert::test
