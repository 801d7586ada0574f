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

std::string Json(bool value) { return value ? "true" : "false"; }
std::string Json(const std::string& text) { return "\"" + text + "\""; }
std::string Json(int64_t value) { return std::to_string(value); }

std::vector<std::string> ProbeLines(const std::string& file) {
  const auto result = RunCommand(ShellQuote(SONIVERT_TAGPROBE) + " " + ShellQuote(file) + " | " +
                                 test::kPython + " -c " + ShellQuote(kReadProbe));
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
  const std::string text = dir.File("text.txt");
  test::WriteFileBytes(text, std::string(5000, 'x'));

  for (const std::string& file : {mp3, text, dir.File("missing.mp3")}) {
    SCOPED_TRACE(file);
    TMPEGaudio mpeg;
    const bool loaded = mpeg.Load(file);
    const std::vector<std::string> lines = ProbeLines(file);
    ASSERT_EQ(lines.size(), 19u);
    const VBRData& vbr = mpeg.VBR();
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
        EXPECT_EQ(std::stod(lines[i]), mpeg.Duration());
      } else {
        EXPECT_EQ(lines[i], expected[i]) << i;
      }
    }
  }
}

}  // namespace
}  // namespace sonivert
