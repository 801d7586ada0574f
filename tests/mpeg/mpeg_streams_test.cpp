// Streams made by Debian's encoders (lame and ffmpeg's libmp3lame for Layer III, ffmpeg
// for Layer II), analysed by TMPEGaudio and checked against mutagen and ffprobe.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "mpeg/mpeg_audio.h"
#include "support/test_support.h"

namespace sonivert {
namespace {

using test::RunCommand;
using test::ShellQuote;
using test::TempDir;

struct Oracle {
  std::string version;  // "1", "2" or "2.5"
  int layer = 0;
  int sampleRate = 0;
  int mode = -1;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
  int bitRate = 0;  // bit/s
  double length = 0;
};

// mutagen's reading of the stream. Its length leaves out the encoder delay and padding
// that a LAME header declares.
Oracle ReadWithMutagen(const std::string& name) {
  const std::string script =
      "import sys\n"
      "from mutagen.mp3 import MP3\n"
      "i = MP3(sys.argv[1]).info\n"
      "print('%g %d %d %d %d %.6f' % (i.version, i.layer, i.sample_rate, i.mode, i.bitrate, i.length))\n";
  const auto result = RunCommand(std::string(test::kPython) + " -c " + ShellQuote(script) + " " + ShellQuote(name));
  Oracle oracle;
  std::istringstream(result.output) >> oracle.version >> oracle.layer >> oracle.sampleRate >> oracle.mode >>
      oracle.bitRate >> oracle.length;
  return oracle;
}

// ffprobe's reading of the audio stream: its play time (from an Info or Xing header's
// frame count where there is one, left whole) and bit rate.
Oracle ReadWithFfprobe(const std::string& name) {
  const auto result = RunCommand("ffprobe -v error -select_streams a:0 -show_entries stream=duration,bit_rate -of "
                                 "default=noprint_wrappers=1 " +
                                 ShellQuote(name));
  Oracle oracle;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key == "duration") oracle.length = std::stod(value);
    if (key == "bit_rate") oracle.bitRate = std::stoi(value);
  }
  return oracle;
}

struct Stream {
  const char* name;
  int sampleRate, channels;
  double seconds;
  std::string encode;  // shell command with $IN and $OUT
  const char* version;
  const char* layer;
  const char* mode;
  const char* vbrHeader;  // "Xing", "Info" (the header of a constant bit rate), or ""
  const char* encoder = "";
};

// lame and ffmpeg write an "Info" header into a constant-bit-rate stream unless told not
// to (lame -t, ffmpeg -write_xing 0); LAME then signs the stream's last frames.
std::string Lame(const std::string& options) { return "lame --quiet " + options + " \"$IN\" \"$OUT\""; }
std::string Ffmpeg(const std::string& options) {
  return "ffmpeg -nostdin -loglevel error -y -i \"$IN\" " + options + " -f mp2 \"$OUT\"";
}
std::string FfmpegMp3(const std::string& options) {
  return "ffmpeg -nostdin -loglevel error -y -i \"$IN\" -c:a libmp3lame " + options + " -f mp3 \"$OUT\"";
}

const Stream kStreams[] = {
    {"cbr-joint", 44100, 2, 3, Lame("-b 128 -m j"), "MPEG 1", "Layer III", "Joint Stereo", "Info"},
    {"cbr-stereo-48k", 48000, 2, 3, Lame("-b 160 -m s"), "MPEG 1", "Layer III", "Stereo", "Info"},
    {"cbr-mono-32k", 32000, 1, 3, Lame("-b 64 -m m"), "MPEG 1", "Layer III", "Mono", "Info"},
    {"cbr-dual", 44100, 2, 3, Lame("-b 192 -m d"), "MPEG 1", "Layer III", "Dual Channel", "Info"},
    {"cbr-tagged", 44100, 2, 3, Lame("-b 128 --add-id3v2 --tt Title --ta Artist --ty 2001"), "MPEG 1", "Layer III",
     "Joint Stereo", "Info"},
    {"cbr-no-header", 44100, 2, 3, Lame("-t -b 128 -m j"), "MPEG 1", "Layer III", "Joint Stereo", "", "LAME3.10"},
    {"vbr-joint", 44100, 2, 3, Lame("-V 2"), "MPEG 1", "Layer III", "Joint Stereo", "Xing"},
    {"vbr-mono", 44100, 1, 3, Lame("-V 6 -m m"), "MPEG 1", "Layer III", "Mono", "Xing"},
    {"abr", 44100, 2, 3, Lame("--abr 128"), "MPEG 1", "Layer III", "Joint Stereo", "Xing"},
    // lame writes no header into frames too small for it.
    {"mpeg2-cbr-mono", 22050, 1, 3, Lame("-b 32 -m m"), "MPEG 2", "Layer III", "Mono", "", "LAME3.10"},
    {"mpeg2-cbr-joint", 16000, 2, 3, Lame("-b 48 -m j"), "MPEG 2", "Layer III", "Joint Stereo", "Info"},
    {"mpeg2-vbr-stereo", 24000, 2, 3, Lame("-V 5 -m s"), "MPEG 2", "Layer III", "Stereo", "Xing"},
    {"mpeg25-cbr-mono", 11025, 1, 3, Lame("-b 16 -m m"), "MPEG 2.5", "Layer III", "Mono", ""},
    {"mpeg25-cbr-stereo", 12000, 2, 3, Lame("-b 32 -m s"), "MPEG 2.5", "Layer III", "Stereo", "Info"},
    {"mpeg25-vbr-mono", 8000, 1, 4, Lame("-V 7 -m m"), "MPEG 2.5", "Layer III", "Mono", "Xing"},
    // ffmpeg codes its header frame at the lowest rate that the header fits in, which is
    // not the stream's at low rates: 56 kbit/s for a 32 kbit/s stream at 22,050 Hz.
    {"ffmpeg-cbr-stereo", 44100, 2, 3, FfmpegMp3("-b:a 128k"), "MPEG 1", "Layer III", "Stereo", "Info"},
    {"ffmpeg-cbr-48k", 48000, 2, 2, FfmpegMp3("-b:a 320k"), "MPEG 1", "Layer III", "Stereo", "Info"},
    {"ffmpeg-cbr-mono-22k", 22050, 1, 0.627, FfmpegMp3("-b:a 32k"), "MPEG 2", "Layer III", "Mono", "Info"},
    {"ffmpeg-cbr-mono-8k", 8000, 1, 3, FfmpegMp3("-b:a 8k"), "MPEG 2.5", "Layer III", "Mono", "Info"},
    // Seven frames: shorter than the window searched for an encoder signature.
    {"ffmpeg-cbr-short", 44100, 1, 0.144, FfmpegMp3("-b:a 128k"), "MPEG 1", "Layer III", "Mono", "Info"},
    {"ffmpeg-cbr-no-header", 44100, 2, 3, FfmpegMp3("-b:a 192k -write_xing 0"), "MPEG 1", "Layer III",
     "Joint Stereo", "", "LAME3.10"},
    {"layer2-stereo", 48000, 2, 3, Ffmpeg("-c:a mp2 -b:a 192k"), "MPEG 1", "Layer II", "Stereo", ""},
    {"layer2-44k", 44100, 2, 3, Ffmpeg("-c:a mp2 -b:a 128k"), "MPEG 1", "Layer II", "Stereo", ""},
    {"layer2-mpeg2-mono", 22050, 1, 3, Ffmpeg("-c:a mp2 -b:a 64k"), "MPEG 2", "Layer II", "Mono", ""},
};

std::string VersionText(const std::string& mutagenVersion) { return "MPEG " + mutagenVersion; }

TEST(MpegStreamsTest, EncodedStreamsAgreeWithMutagenAndFfprobe) {
  const char* const kLayers[] = {"", "Layer I", "Layer II", "Layer III"};
  const char* const kModes[] = {"Stereo", "Joint Stereo", "Dual Channel", "Mono"};
  TempDir dir;
  for (const Stream& s : kStreams) {
    SCOPED_TRACE(s.name);
    const std::string wav = dir.File(std::string(s.name) + ".wav");
    const std::string mp3 = dir.File(std::string(s.name) + ".mp3");
    test::WriteToneWav(wav, s.seconds, s.sampleRate, s.channels);
    const std::string command = "IN=" + ShellQuote(wav) + " OUT=" + ShellQuote(mp3) + "; " + s.encode;
    ASSERT_EQ(RunCommand(command).exitCode, 0) << command;

    TMPEGaudio mpeg;
    EXPECT_TRUE(mpeg.Load(mp3));
    ASSERT_TRUE(mpeg.Valid());
    const Oracle oracle = ReadWithMutagen(mp3);
    const Oracle probed = ReadWithFfprobe(mp3);

    // The stream is what the case asks for, as both readers see it.
    EXPECT_EQ(mpeg.Version(), s.version);
    EXPECT_EQ(mpeg.Layer(), s.layer);
    EXPECT_EQ(mpeg.ChannelMode(), s.mode);
    EXPECT_EQ(mpeg.SampleRate(), s.sampleRate);
    const std::string header = s.vbrHeader;
    EXPECT_EQ(mpeg.VBR().Present, !header.empty());
    EXPECT_EQ(std::string(mpeg.VBR().Signature, 4), header.empty() ? std::string(4, '\0') : header);
    EXPECT_EQ(mpeg.Encoder(), s.encoder);
    EXPECT_EQ(mpeg.Version(), VersionText(oracle.version));
    ASSERT_GE(oracle.layer, 1);
    ASSERT_LE(oracle.layer, 3);
    EXPECT_EQ(mpeg.Layer(), kLayers[oracle.layer]);
    ASSERT_GE(oracle.mode, 0);
    ASSERT_LE(oracle.mode, 3);
    EXPECT_EQ(mpeg.ChannelMode(), kModes[oracle.mode]);
    EXPECT_EQ(mpeg.SampleRate(), oracle.sampleRate);

    // Play time counts the frames that a header declares, or without one the stream's
    // bytes at the table bit rate, a frame begun included; mutagen leaves out the
    // encoder delay and padding that a LAME header declares, which lame keeps below
    // 2304 samples. ffprobe counts as this reader does.
    const double frame = SizeFactor(mpeg.Frame()) * 8.0 / mpeg.SampleRate();
    const double allowance = frame + 2304.0 / mpeg.SampleRate();
    EXPECT_NEAR(mpeg.Duration(), oracle.length, allowance);
    EXPECT_GE(mpeg.Duration(), oracle.length - 0.001);
    EXPECT_NEAR(mpeg.Duration(), probed.length, frame);

    // A constant bit rate is the table's, of the frames after an Info header's frame;
    // an average one spreads the stream's bytes over the header's frames, so it
    // differs by the play-time ratio at most.
    if (header == "Xing") {
      const double kbits = oracle.bitRate / 1000.0;
      EXPECT_NEAR(mpeg.BitRate(), kbits, kbits * allowance / oracle.length + 1);
    } else {
      EXPECT_EQ(mpeg.BitRate(), std::lround(oracle.bitRate / 1000.0));
      EXPECT_EQ(mpeg.BitRate(), probed.bitRate / 1000);
    }
  }
}

}  // namespace
}  // namespace sonivert
