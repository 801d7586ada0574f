// tagprobe's "mpeg" object, read back with Python's json module.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "mpeg/mpeg_audio.h"
#include "support/test_support.h"

namespace sonivert {
namespace {

using test::RunCommand;
using test::ShellQuote;
using test::TempDir;

// Prints the members of the "mpeg" object one per line, in the order of its keys;
// fails unless the keys are exactly these.
const char* const kReadProbe = R"(
import json, sys
mpeg = json.loads(sys.stdin.readline())["mpeg"]
keys = ["load", "valid", "version", "layer", "channel_mode", "bitrate", "sample_rate", "duration",
        "file_length", "encoder", "frame", "vbr"]
assert list(mpeg) == keys, list(mpeg)
assert list(mpeg["frame"]) == ["detected", "offset", "length"]
assert list(mpeg["vbr"]) == ["present", "signature", "frame_count", "byte_count", "quality", "encoder_tag"]
for value in [mpeg[k] for k in keys[:10]] + list(mpeg["frame"].values()) + list(mpeg["vbr"].values()):
    print(json.dumps(value))
)";

// A bare int would be ambiguous between the bool and int64_t overloads, and a string literal would
// pick bool, so callers write int64_t{...} or std::string(...).
std::string Json(bool value) { return value ? "true" : "false"; }
// Escapes nothing, so it matches Python's json.dumps only for plain ASCII text without quotes,
// backslashes or control characters.
std::string Json(const std::string& text) { return "\"" + text + "\""; }
std::string Json(int64_t value) { return std::to_string(value); }

// Pipes the probe's first output line through kReadProbe and returns one JSON value per element.
// The pipeline's exit code is Python's, so a probe that prints no usable object shows up as a
// failed parse or assertion there.
std::vector<std::string> ProbeLines(const std::string& file) {
  const auto result = RunCommand(ShellQuote(SONIVERT_TAGPROBE) + " " + ShellQuote(file) + " | " +
                                 test::kPython + " -c " + ShellQuote(kReadProbe));
  // EXPECT, since ASSERT cannot be used in a function that returns a value; callers check the line
  // count themselves.
  EXPECT_EQ(result.exitCode, 0);
  std::vector<std::string> lines;
  std::istringstream in(result.output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(TagprobeMpegTest, PrintsTheAnalysisOfEveryFile) {
  TempDir dir;
  const std::string wav = dir.File("tone.wav");
  const std::string mp3 = dir.File("tone.mp3");
  test::WriteToneWav(wav, 2, 44100, 2);
  ASSERT_EQ(RunCommand("lame --quiet -V 4 " + ShellQuote(wav) + " " + ShellQuote(mp3)).exitCode, 0);
  const std::string cbr = dir.File("cbr.mp3");
  ASSERT_EQ(RunCommand("lame --quiet -b 128 " + ShellQuote(wav) + " " + ShellQuote(cbr)).exitCode, 0);
  const std::string text = dir.File("text.txt");
  // A frame header begins with the byte 0xFF, which never occurs in this text, so no frame can be
  // found.
  test::WriteFileBytes(text, std::string(5000, 'x'));

  // The last file is never created: the probe must still print a complete object for it.
  for (const std::string& file : {mp3, cbr, text, dir.File("missing.mp3")}) {
    SCOPED_TRACE(file);
    TMPEGaudio mpeg;
    const bool loaded = mpeg.Load(file);
    const std::vector<std::string> lines = ProbeLines(file);
    // 10 top-level values, 3 of the frame and 6 of the VBR header. A different count must stop the
    // test here, as the loop below indexes expected with the same i.
    ASSERT_EQ(lines.size(), 19u);
    const VBRData& vbr = mpeg.VBR();
    // Without a VBR header the field holds four zero bytes, while the probe is expected to print
    // an empty string.
    const std::string signature = vbr.Present ? std::string(vbr.Signature, 4) : "";
    const std::string expected[] = {
        Json(loaded),
        Json(mpeg.Valid()),
        Json(mpeg.Version()),
        Json(mpeg.Layer()),
        Json(mpeg.ChannelMode()),
        Json(int64_t{mpeg.BitRate()}),
        Json(int64_t{mpeg.SampleRate()}),
        "",  // duration, compared as a number below
        Json(int64_t{mpeg.FileLength()}),
        Json(mpeg.Encoder()),
        Json(mpeg.Frame().Detected),
        Json(int64_t{mpeg.Frame().Offset}),
        Json(int64_t{mpeg.Frame().Length}),
        Json(vbr.Present),
        Json(signature),
        Json(int64_t{vbr.FrameCount}),
        Json(int64_t{vbr.ByteCount}),
        Json(int64_t{vbr.Quality}),
        Json(vbr.EncoderTag),
    };
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i == 7) {
        // Exact equality, so the probe has to print enough digits for the double to survive the
        // trip through text and Python.
        EXPECT_EQ(std::stod(lines[i]), mpeg.Duration());
      } else {
        EXPECT_EQ(lines[i], expected[i]) << i;
      }
    }
    // The header that lame writes into a constant-bit-rate stream.
    if (file == cbr) {
      // Index 14 is the signature: 10 top-level values, 3 of the frame, then "present" at 13. The
      // loop only compares the probe with TMPEGaudio, so this ties both to a known value.
      EXPECT_EQ(lines[14], Json(std::string("Info")));
    }
  }
}

// The fields go to the shell unquoted: spaces separate them, and a value with shell characters
// needs its own quoting.
test::CommandResult Save(const std::string& kind, const std::string& file, const std::string& fields) {
  return RunCommand(ShellQuote(SONIVERT_TAGPROBE) + " --save " + kind + " " + ShellQuote(file) + " " + fields);
}

// The probe's entire output for one save, newline included; the path is inserted unescaped.
std::string Saved(const std::string& file, bool saved) {
  return "{\"file\": \"" + file + "\", \"saved\": " + (saved ? "true" : "false") + "}\n";
}

// --save loads the file as the editor does, through the MPEG analysis, and writes
// only into valid MPEG audio.
TEST(TagprobeMpegTest, SavesOnlyIntoValidMpegAudio) {
  TempDir dir;
  struct Case {
    std::string file;
    bool valid;
    const char* what;
  };
  const std::string audio = test::CbrFrames(8);
  // A 10-byte ID3v2.3 header whose size field says 20, followed by 20 zero bytes of padding: a
  // well-formed tag, so its presence alone must not make the file savable.
  const std::string id3v2 = "ID3" + test::Bytes({3, 0, 0, 0, 0, 0, 20}) + std::string(20, '\0');
  test::WriteFileBytes(dir.File("text.mp3"), id3v2 + std::string(5000, 'x'));
  test::WriteFileBytes(dir.File("short.mp3"), audio.substr(0, 3000));
  const Case cases[] = {
      {dir.File("text.mp3"), false, "a tag before bytes that are no MPEG audio"},
      {test::CopyRealWorldFile(dir, "mutagen/lame397v9short.mp3"), false, "frames of 0.072 s"},
      {dir.File("short.mp3"), true, "valid, though too short for the tail window"},
  };
  for (const Case& c : cases) {
    for (const char* kind : {"v1", "v2"}) {
      SCOPED_TRACE(std::string(c.what) + " " + kind);
      // Read anew for each kind, so that each refusal is checked against the bytes just before it.
      const std::string before = test::ReadFileBytes(c.file);
      const auto result = Save(kind, c.file, "Title=New");
      // A refused save also exits with 0; only "saved" in the output tells the two apart.
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_EQ(result.output, Saved(c.file, c.valid));
      if (!c.valid) {
        EXPECT_EQ(test::ReadFileBytes(c.file), before);
      }
    }
    if (c.valid) {
      // Checked after both saves, so this also shows that writing the ID3v2 tag kept the ID3v1 tag
      // written before it.
      TMPEGaudio mpeg;
      mpeg.Load(c.file);
      EXPECT_EQ(mpeg.ID3v1().Title(), "New");
      EXPECT_EQ(mpeg.ID3v2().Title(), "New");
    }
  }
}

// The fields not named keep what the analysis read from the file's tags.
TEST(TagprobeMpegTest, SaveKeepsTheFieldsTheAnalysisRead) {
  TempDir dir;
  const std::string wav = dir.File("tone.wav");
  const std::string mp3 = dir.File("tone.mp3");
  test::WriteToneWav(wav, 1, 44100, 1);
  ASSERT_EQ(RunCommand("lame --quiet -b 64 --add-id3v2 --ta Artist --tl Album " + ShellQuote(wav) + " " +
                       ShellQuote(mp3))
                .exitCode,
            0);
  // Each save names a single field, so the artist and album expected below can only come from what
  // was loaded.
  EXPECT_EQ(Save("v2", mp3, "Title=New").output, Saved(mp3, true));
  EXPECT_EQ(Save("v1", mp3, "Comment=Note").output, Saved(mp3, true));

  const std::string script =
      "import sys\n"
      "from mutagen.id3 import ID3\n"
      "t = ID3(sys.argv[1], v2_version=3)\n"
      "print(t['TIT2'].text[0], t['TPE1'].text[0], t['TALB'].text[0])\n";
  const auto mutagen = RunCommand(std::string(test::kPython) + " -c " + ShellQuote(script) + " " + ShellQuote(mp3));
  // A missing frame would raise KeyError in the script and leave the output empty. The new title
  // also has to outlast the ID3v1 save that followed it.
  EXPECT_EQ(mutagen.output, "New Artist Album\n");
  const std::string bytes = test::ReadFileBytes(mp3);
  // An ID3v1 tag is the last 128 bytes of the file, with fields at fixed places: title at 3,
  // artist at 3 + 30 = 33, album at 63, year at 93 and comment at 93 + 4 = 97.
  const std::string id3v1 = bytes.substr(bytes.size() - 128);
  EXPECT_EQ(id3v1.substr(0, 3), "TAG");
  EXPECT_EQ(id3v1.substr(33, 6), "Artist");
  EXPECT_EQ(id3v1.substr(63, 5), "Album");
  EXPECT_EQ(id3v1.substr(97, 4), "Note");
}

}  // namespace
}  // namespace sonivert
