/*
 * Makes small audio files with command-line encoders, tags them through mutagen scripts or as raw
 * bytes, and reads tags and audio back with outside tools or plain byte access. Commands go
 * through RunCommand with paths and values quoted for the shell, and text passes to and from the
 * Python scripts in hexadecimal, so line breaks and non-ASCII bytes survive. A failing command is
 * recorded as a gtest failure, but the helper still returns, so a caller can receive the path of a
 * file that was not made, or an empty result.
 */
#include "support/audio_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string_view>

namespace sonivert::test {

std::string Id3v1Block(const Id3v1Fields& fields) {
  // Cuts or zero-fills to the exact width; a text that fills its field has no terminating zero.
  auto field = [](const std::string& text, size_t size) {
    std::string bytes = text.substr(0, size);
    bytes.resize(size, '\0');
    return bytes;
  };
  // 3 + 3 * 30 + 4 + 28 + 1 + 1 + 1 = 128 bytes. The zero after the 28 comment bytes is what marks
  // the next byte as a track number.
  return "TAG" + field(fields.title, 30) + field(fields.artist, 30) + field(fields.album, 30) +
         field(fields.year, 4) + field(fields.comment, 28) + '\0' +
         static_cast<char>(fields.track) + static_cast<char>(fields.genre);
}

namespace {

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  // The unsigned type keeps bytes from 0x80 up from becoming negative indexes: 0xC3 gives "c3".
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

// Expects pairs of hexadecimal digits: "4f6c" gives "Ol". A lone last digit is dropped, and
// std::stoi throws on a pair that does not start with a digit.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// ASSERT_EQ leaves only this function, so the calling helper carries on after a failed command.
void Run(const std::string& command) {
  const CommandResult result = RunCommand(command);
  ASSERT_EQ(result.exitCode, 0) << command;
}

// Uses EXPECT_EQ because gtest's fatal assertions need a function that returns void; whatever was
// printed is returned even after a failure.
std::string Output(const std::string& command) {
  const CommandResult result = RunCommand(command);
  EXPECT_EQ(result.exitCode, 0) << command;
  return result.output;
}

}  // namespace

std::string MakeMp3(const TempDir& dir, const std::string& name) {
  const std::string wav = dir.File(name + ".wav");
  const std::string mp3 = dir.File(name);
  WriteToneWav(wav, 1.0, 44100, 2);
  Run("lame --quiet -b 128 -m s " + ShellQuote(wav) + " " + ShellQuote(mp3));
  return mp3;
}

// Starts from an empty ID3 object, so the saved tag replaces an earlier one, and a repeated frame
// ID keeps its last text. v1=0 makes mutagen remove an ID3v1 tag, so AppendId3v1 has to come after
// this call.
void WriteId3v2(const std::string& path,
                const std::vector<std::pair<std::string, std::string>>& frames) {
  // Each frame goes to the script as its ID and its text in hexadecimal.
  std::string arguments;
  // Under "python -c" the path is argv[1], so IDs sit at 2, 4, ... and texts at 3, 5, ...; an
  // argument lost on the way would shift each pair after it.
  for (const auto& [id, text] : frames)
    arguments += " " + ShellQuote(id) + " " + ShellQuote(Hex(text));
  const std::string script =
      "import sys\n"
      "from mutagen.id3 import ID3, COMM, WXXX, Frames\n"
      "tags = ID3()\n"
      "for frame_id, hex_text in zip(sys.argv[2::2], sys.argv[3::2]):\n"
      "    text = bytes.fromhex(hex_text).decode('utf-8', 'replace')\n"
      "    if frame_id == 'COMM':\n"
      "        tags.add(COMM(encoding=1, lang='eng', desc='', text=text))\n"
      "    elif frame_id == 'WXXX':\n"
      "        tags.add(WXXX(encoding=0, desc='', url=text))\n"
      "    else:\n"
      "        tags.add(Frames[frame_id](encoding=1, text=text))\n"
      "tags.save(sys.argv[1], v2_version=3, v1=0)\n";
  Run(std::string(kPython) + " -c " + ShellQuote(script) + " " + ShellQuote(path) + arguments);
}

// Like WriteId3v2, but the caller picks the tag version and each frame's encoding, so arguments
// come in threes after the path and version. Decoding is strict here: text that is not valid UTF-8
// fails the script instead of being replaced.
void WriteId3v2Frames(const std::string& path, int version, const std::vector<TextFrame>& frames) {
  std::string arguments;
  for (const TextFrame& frame : frames)
    arguments += " " + ShellQuote(frame.id) + " " + std::to_string(frame.encoding) + " " + ShellQuote(Hex(frame.text));
  const std::string script =
      "import sys\n"
      "from mutagen.id3 import ID3, COMM, Frames\n"
      "tags = ID3()\n"
      "args = sys.argv[3:]\n"
      "for frame_id, encoding, hex_text in zip(args[0::3], args[1::3], args[2::3]):\n"
      "    text = bytes.fromhex(hex_text).decode('utf-8')\n"
      "    if frame_id == 'COMM':\n"
      "        tags.add(COMM(encoding=int(encoding), lang='eng', desc='', text=text))\n"
      "    else:\n"
      "        tags.add(Frames[frame_id](encoding=int(encoding), text=text))\n"
      "tags.save(sys.argv[1], v2_version=int(sys.argv[2]), v1=0)\n";
  Run(std::string(kPython) + " -c " + ShellQuote(script) + " " + ShellQuote(path) + " " + std::to_string(version) +
      arguments);
}

// Adds 128 bytes without looking for an existing block; after two calls both remain, and ReadId3v1
// sees the last.
void AppendId3v1(const std::string& path, const Id3v1Fields& fields) {
  WriteFileBytes(path, ReadFileBytes(path) + Id3v1Block(fields));
}

std::string MakeOgg(const TempDir& dir, const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& comments) {
  const std::string wav = dir.File(name + ".wav");
  const std::string ogg = dir.File(name);
  WriteToneWav(wav, 1.0, 44100, 2);
  std::string command = "oggenc --quiet -b 128 -o " + ShellQuote(ogg);
  // One switch per pair, in the given order, so a field name may occur more than once.
  for (const auto& [field, value] : comments) command += " -c " + ShellQuote(field + "=" + value);
  Run(command + " " + ShellQuote(wav));
  return ogg;
}

std::string MakeFlac(const TempDir& dir, const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& comments, const std::string& options) {
  const std::string wav = dir.File(name + ".wav");
  const std::string flac = dir.File(name);
  WriteToneWav(wav, 1.0, 44100, 2);
  // The options go in unquoted, so one string can hold several switches.
  std::string command = "flac --silent --force " + options + " -o " + ShellQuote(flac);
  for (const auto& [field, value] : comments) command += " -T " + ShellQuote(field + "=" + value);
  Run(command + " " + ShellQuote(wav));
  return flac;
}

std::string MakeOpus(const TempDir& dir, const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& comments) {
  const std::string wav = dir.File(name + ".wav");
  const std::string opus = dir.File(name);
  // Opus works at 48 kHz, so this source needs no resampling, unlike one at 44100.
  WriteToneWav(wav, 1.0, 48000, 2);
  std::string command = "opusenc --quiet";
  for (const auto& [field, value] : comments) command += " --comment " + ShellQuote(field + "=" + value);
  Run(command + " " + ShellQuote(wav) + " " + ShellQuote(opus));
  return opus;
}

// translate=False leaves frames as the tag's own version stores them, and load_v1=False stops
// mutagen from falling back to ID3v1. Several values are joined with "/", and the first frame of
// an ID wins. Frames mutagen does not know are taken only if they start with T and hold Latin-1:
// the encoding byte is at 10, after the frame header, and the text starts at 11. Known frames
// other than WXXX must have a text.
std::optional<Id3v2Read> ReadId3v2WithMutagen(const std::string& path) {
  // The version on the first line, then a line for each frame: its ID and its text in
  // hexadecimal.
  const std::string script =
      "import sys\n"
      "from mutagen.id3 import ID3, ID3NoHeaderError\n"
      "try:\n"
      "    tag = ID3(sys.argv[1], translate=False, load_v1=False)\n"
      "except ID3NoHeaderError:\n"
      "    sys.exit()\n"
      "frames = {}\n"
      "for frame in tag.values():\n"
      "    text = frame.url if frame.FrameID == 'WXXX' else '/'.join(map(str, frame.text))\n"
      "    frames.setdefault(frame.FrameID, text)\n"
      "for raw in tag.unknown_frames:\n"
      "    if raw[:1] == b'T' and raw[10:11] == b'\\x00':\n"
      "        frames.setdefault(raw[:4].decode(), raw[11:].rstrip(b'\\x00').decode('latin-1'))\n"
      "print(tag.version[1])\n"
      "for frame_id, text in frames.items():\n"
      "    print(frame_id, text.encode('utf-8', 'replace').hex())\n";
  std::istringstream lines(
      Output(std::string(kPython) + " -c " + ShellQuote(script) + " " + ShellQuote(path)));
  std::string line;
  // A file without an ID3v2 header makes the script exit quietly with no output, which becomes
  // nullopt.
  if (!std::getline(lines, line)) return std::nullopt;
  Id3v2Read read;
  read.majorVersion = std::stoi(line);
  while (std::getline(lines, line)) {
    // "TIT2 4f6c64" becomes frames["TIT2"] = "Old"; an empty text still leaves the space, so the
    // split holds.
    const size_t space = line.find(' ');
    read.frames[line.substr(0, space)] = FromHex(line.substr(space + 1));
  }
  return read;
}

std::optional<Id3v1Fields> ReadId3v1(const std::string& path) {
  const std::string bytes = ReadFileBytes(path);
  if (bytes.size() < 128 || bytes.compare(bytes.size() - 128, 3, "TAG") != 0) return std::nullopt;
  const std::string block = bytes.substr(bytes.size() - 128);
  auto text = [&](size_t offset, size_t size) {
    const std::string field = block.substr(offset, size);
    // Stops at the first zero; when there is none, find gives npos and the whole field is kept.
    return field.substr(0, field.find('\0'));
  };
  Id3v1Fields fields;
  fields.title = text(3, 30);
  fields.artist = text(33, 30);
  fields.album = text(63, 30);
  fields.year = text(93, 4);
  // A track needs a zero at 125 and a nonzero byte at 126. Otherwise the comment runs its full 30
  // bytes, 97 to 126, and the track is reported as 0.
  const bool hasTrack = block[125] == '\0' && block[126] != '\0';
  fields.comment = text(97, hasTrack ? 28 : 30);
  fields.track = hasTrack ? static_cast<unsigned char>(block[126]) : 0;
  fields.genre = static_cast<unsigned char>(block[127]);
  return fields;
}

// Returns the first match, comparing case exactly; "(none)" tells a missing field from an empty
// one.
std::string CommentValue(const std::vector<std::pair<std::string, std::string>>& comments,
                         const std::string& name) {
  for (const auto& [field, value] : comments)
    if (field == name) return value;
  return "(none)";
}

std::vector<std::pair<std::string, std::string>> ReadVorbisComments(const std::string& path) {
  // With escapes, each comment is one line: \n, \r, \0 and \\ stand for themselves.
  const std::string listing = Output("vorbiscomment -l -R -e " + ShellQuote(path));
  std::vector<std::pair<std::string, std::string>> comments;
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find('\n', start);
    // A last line without a line break ends at the end of the listing; start then passes the size
    // and the loop stops.
    if (end == std::string::npos) end = listing.size();
    const std::string line = listing.substr(start, end - start);
    start = end + 1;
    const size_t equals = line.find('=');
    std::string value;
    // Without "=" the npos + 1 wraps to 0, so the whole line serves as both name and value.
    for (size_t i = equals + 1; i < line.size(); ++i) {
      if (line[i] != '\\' || i + 1 == line.size()) {
        value += line[i];
        continue;
      }
      // Taking both characters at once keeps an escaped backslash followed by n as a backslash and
      // an n, not a line break. A single backslash at the line's end is kept as it is.
      const char escaped = line[++i];
      value += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped == '0' ? '\0' : escaped;
    }
    comments.emplace_back(line.substr(0, equals), value);
  }
  return comments;
}

// Hashes decoded samples, not file bytes, so a change of tags alone leaves the result equal; -map
// 0:a keeps embedded pictures out.
std::string DecodedAudioMd5(const std::string& path) {
  return Output("ffmpeg -nostdin -v error -i " + ShellQuote(path) + " -map 0:a -f md5 -");
}

std::vector<std::string> MutagenComments(const std::string& path) {
  // One line per string, in hexadecimal, so that values may hold line breaks.
  const std::string script =
      "import sys\n"
      "import mutagen\n"
      "tags = mutagen.File(sys.argv[1]).tags\n"
      "print(tags.vendor.encode('utf-8').hex())\n"
      "for name, value in tags:\n"
      "    print((name + '=' + value).encode('utf-8').hex())\n";
  const CommandResult result = RunCommand(std::string(kPython) + " -c " + ShellQuote(script) + " " + ShellQuote(path));
  EXPECT_EQ(result.exitCode, 0) << "mutagen could not read " << path;
  std::vector<std::string> strings;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) strings.push_back(FromHex(line));
  // The vendor string stays first and the rest is sorted, so comparisons ignore comment order. The
  // check matters because begin() + 1 is invalid on an empty vector.
  if (!strings.empty()) std::sort(strings.begin() + 1, strings.end());
  return strings;
}

}  // namespace sonivert::test
