#include "mpeg/mpeg_audio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/fault_injection.h"
#include "support/test_support.h"

namespace sonivert {
namespace {

using test::BigEndian32;
using test::Bytes;
using test::TempDir;
using test::WriteFileBytes;

// MPEG 1 Layer III, 128 kbit/s, joint stereo: 417-byte frames at 44100 Hz, 384-byte
// frames at 48000 Hz.
const std::string kHeader44100 = Bytes({0xFF, 0xFB, 0x90, 0x64});
// The third byte holds both differences from the header above: 0x94 selects sample-rate index 1,
// and 0x96 also sets the padding bit, which makes the frame 385 bytes long.
const std::string kHeader48000 = Bytes({0xFF, 0xFB, 0x94, 0x64});
const std::string kHeader48000Padded = Bytes({0xFF, 0xFB, 0x96, 0x64});
constexpr int kLength44100 = 417;

// `size` bytes of zeros with a frame header at `offset` and its follower 417 bytes on.
std::string CbrAudio(size_t size, size_t offset = 0) {
  // Two headers are enough, since a frame is confirmed by one follower. The size must be at least
  // offset + 421; with less, replace would lengthen the string or throw.
  std::string audio(size, '\0');
  audio.replace(offset, 4, kHeader44100);
  audio.replace(offset + kLength44100, 4, kHeader44100);
  return audio;
}

// An ID3v2.3 tag of `total` bytes holding one "TIT2" frame, the rest padding.
std::string Id3v2Tag(uint32_t total) {
  // The stored size leaves out the ten header bytes and is split into four groups of seven bits.
  // For a total of 2048 it is 2038 = 15 × 128 + 118, stored as 0, 0, 15, 118. The text frame's own
  // size of 6 is its encoding byte and five letters. The total must be at least 26, or the padding
  // length below would wrap around.
  const uint32_t size = total - 10;
  std::string tag = "ID3" + Bytes({3, 0, 0, int(size >> 21 & 0x7F), int(size >> 14 & 0x7F),
                                   int(size >> 7 & 0x7F), int(size & 0x7F)});
  tag += "TIT2" + BigEndian32(6) + Bytes({0, 0, 0}) + "Title";
  return tag + std::string(total - tag.size(), '\0');
}

std::string Id3v1Tag() {
  // The title follows the three-letter mark directly, and zeros fill the tag to its fixed 128
  // bytes.
  std::string tag = "TAG" + std::string("Title");
  return tag + std::string(128 - tag.size(), '\0');
}

// A Xing header as an encoder writes it, with the frame and byte counts; "Info" is the
// signature of a constant-bit-rate stream.
std::string XingHeader(uint32_t frames, uint32_t bytes, const std::string& signature = "Xing") {
  return signature + BigEndian32(3) + BigEndian32(frames) + BigEndian32(bytes) + std::string(103, '\0') + "\x39" +
         "LAME3.99";
}

// An MPEG 1 stereo stream whose first frame carries a Xing header at 36.
std::string XingAudio(const std::string& header, int length, uint32_t frames, uint32_t bytes) {
  // The file is 8000 bytes long whatever counts the header declares, so a bit rate or duration
  // that matches the counts cannot have come from the file size. The Xing header ends at 164, well
  // before the follower.
  std::string audio(8000, '\0');
  audio.replace(0, 4, header);
  audio.replace(36, 128, XingHeader(frames, bytes));
  audio.replace(length, 4, header);
  return audio;
}

// The frame's codes start as reserved or out-of-range values, not zero, because 0 is a real
// version, sample-rate index, mode and emphasis. That is what gives the unknown names and zero
// rates. The tags belong to this state too, so a file that fails must not leave its title behind.
void ExpectResetState(const TMPEGaudio& mpeg) {
  EXPECT_EQ(mpeg.FileLength(), 0);
  EXPECT_EQ(mpeg.Encoder(), "");
  EXPECT_FALSE(mpeg.VBR().Present);
  EXPECT_EQ(mpeg.VBR().FrameCount, 0);
  EXPECT_FALSE(mpeg.Frame().Detected);
  EXPECT_EQ(mpeg.Frame().Offset, 0);
  EXPECT_EQ(mpeg.Frame().Length, 0);
  EXPECT_EQ(mpeg.Frame().VersionCode, 1);
  EXPECT_EQ(mpeg.Frame().LayerCode, 0);
  EXPECT_EQ(mpeg.Frame().BitRateIndex, 0);
  EXPECT_EQ(mpeg.Frame().SampleRateIndex, 3);
  EXPECT_EQ(mpeg.Frame().ModeCode, 4);
  EXPECT_EQ(mpeg.Frame().ModeExtension, 4);
  EXPECT_EQ(mpeg.Frame().EmphasisCode, 2);
  EXPECT_EQ(mpeg.Version(), "MPEG ?");
  EXPECT_EQ(mpeg.Layer(), "Layer ?");
  EXPECT_EQ(mpeg.ChannelMode(), "Unknown");
  EXPECT_EQ(mpeg.BitRate(), 0);
  EXPECT_EQ(mpeg.SampleRate(), 0);
  EXPECT_EQ(mpeg.Duration(), 0);
  EXPECT_FALSE(mpeg.Valid());
  EXPECT_FALSE(mpeg.ID3v1().Exists());
  EXPECT_EQ(mpeg.ID3v1().Title(), "");
  EXPECT_FALSE(mpeg.ID3v2().Exists());
  EXPECT_EQ(mpeg.ID3v2().Size(), 0);
  EXPECT_EQ(mpeg.ID3v2().Title(), "");
}

TEST(MpegAudioTest, NewAndResetObjectsHoldTheResetState) {
  TMPEGaudio mpeg;
  ExpectResetState(mpeg);

  TempDir dir;
  const std::string name = dir.File("a.mp3");
  WriteFileBytes(name, Id3v2Tag(100) + CbrAudio(10000) + Id3v1Tag());
  // The file has both tags and a valid stream, so that Reset has something to clear in every part.
  ASSERT_TRUE(mpeg.Load(name));
  ASSERT_TRUE(mpeg.Valid());
  mpeg.Reset();
  ExpectResetState(mpeg);
}

TEST(MpegAudioTest, ConstantBitRateStream) {
  struct Case {
    std::string id3v2, id3v1;
    int32_t fileLength;
  };
  // The second file is 2048 + 4180000 + 128 = 4182176 bytes long, yet the frame offset stays 0
  // because it counts from the end of the ID3v2 tag. The duration is the same for both: 4180000 ×
  // 8 / 128000 = 261.25 s, without the tags.
  const Case cases[] = {
      {"", "", 4180000},
      {Id3v2Tag(2048), Id3v1Tag(), 4182176},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string name = dir.File("cbr.mp3");
    WriteFileBytes(name, c.id3v2 + CbrAudio(4180000) + c.id3v1);
    TMPEGaudio mpeg;
    EXPECT_TRUE(mpeg.Load(name));
    EXPECT_EQ(mpeg.FileLength(), c.fileLength);
    EXPECT_EQ(mpeg.ID3v2().Size(), static_cast<int32_t>(c.id3v2.size()));
    EXPECT_EQ(mpeg.ID3v1().Exists(), !c.id3v1.empty());
    EXPECT_EQ(mpeg.ID3v2().Title(), c.id3v2.empty() ? "" : "Title");
    EXPECT_TRUE(mpeg.Frame().Detected);
    EXPECT_EQ(mpeg.Frame().Offset, 0);
    EXPECT_EQ(mpeg.Frame().Length, kLength44100);
    EXPECT_FALSE(mpeg.VBR().Present);
    EXPECT_EQ(mpeg.Version(), "MPEG 1");
    EXPECT_EQ(mpeg.Layer(), "Layer III");
    EXPECT_EQ(mpeg.ChannelMode(), "Joint Stereo");
    EXPECT_EQ(mpeg.BitRate(), 128);
    EXPECT_EQ(mpeg.SampleRate(), 44100);
    EXPECT_EQ(mpeg.Duration(), 261.25);
    EXPECT_TRUE(mpeg.Valid());
  }
}

TEST(MpegAudioTest, VbrHeaderGivesBitRateAndDuration) {
  struct Case {
    std::string header;
    double sampleRate;
    int length;
    uint32_t frames, bytes;
    uint16_t bitRate;
    bool valid;
    const char* what;
  };
  // The bit rate is (bytes / frames - padding) × sample rate / 144 / 1000, with halves rounded to
  // even: 4000000 / 10000 × 44100 / 144000 = 122.5 gives 122. In the padded case 376.5 - 1 = 375.5
  // bytes gives 125.17, so 125; without the subtraction 125.5 would give 126. The result is kept
  // in 16 bits, so 65664 becomes 128 and counts as valid. Validity needs 8 to 448 kbit/s and at
  // least 0.1 s, which two frames do not reach.
  const Case cases[] = {
      {kHeader44100, 44100, 417, 10000, 4000000, 122, true, "122.5 goes to the even neighbour"},
      {kHeader48000, 48000, 384, 2, 741, 124, false, "123.5 goes to the even neighbour; 0.048 s"},
      {kHeader48000Padded, 48000, 385, 2, 753, 125, false, "the first frame's padding byte is subtracted"},
      {kHeader44100, 44100, 417, 3000000, 3000000u * 417, 128, true, "a long stream"},
      {kHeader48000, 48000, 384, 1000, 21000, 7, false, "7 kbit/s"},
      {kHeader48000, 48000, 384, 1000, 24000, 8, true, "8 kbit/s"},
      {kHeader48000, 48000, 384, 1000, 1344000, 448, true, "448 kbit/s"},
      {kHeader48000, 48000, 384, 1000, 1347000, 449, false, "449 kbit/s"},
      {kHeader48000, 48000, 384, 10, 1969920, 128, true, "65664 kbit/s keeps its low 16 bits"},
      {kHeader48000, 48000, 384, 1000, static_cast<uint32_t>(-3000), 65535, false, "-1 kbit/s keeps its low 16 bits"},
  };
  TempDir dir;
  const std::string name = dir.File("vbr.mp3");
  for (const Case& c : cases) {
    // The signature at the very end lies where the encoder search begins, so an empty Encoder
    // shows that no search took place.
    WriteFileBytes(name, XingAudio(c.header, c.length, c.frames, c.bytes) + "LAME3.99");
    TMPEGaudio mpeg;
    EXPECT_TRUE(mpeg.Load(name)) << c.what;
    ASSERT_TRUE(mpeg.VBR().Present) << c.what;
    EXPECT_EQ(mpeg.BitRate(), c.bitRate) << c.what;
    EXPECT_EQ(mpeg.Duration(), static_cast<double>(c.frames) * 144 * 8 / c.sampleRate) << c.what;
    EXPECT_EQ(mpeg.Valid(), c.valid) << c.what;
    EXPECT_EQ(mpeg.Encoder(), "") << c.what << ": a stream with a VBR header has no encoder search";
  }
}

// MPEG 1 Layer III, 64 kbit/s, 44100 Hz, joint stereo: a frame of 208 bytes.
const std::string kHeader64k = Bytes({0xFF, 0xFB, 0x50, 0x64});
constexpr int kLength64k = 208;

// A 128 kbit/s stream of `size` bytes whose first frame is an Info header frame coded at
// 64 kbit/s, as encoders code it when the header fits in a frame of a lower rate. A
// "LAME" signature ends it.
std::string InfoAudio(size_t size, uint32_t frames, uint32_t bytes) {
  std::string audio(size, '\0');
  audio.replace(0, 4, kHeader64k);
  audio.replace(36, 128, XingHeader(frames, bytes, "Info"));
  audio.replace(kLength64k, 4, kHeader44100);
  audio.replace(size - 8, 8, "LAME3.99");
  return audio;
}

TEST(MpegAudioTest, InfoHeaderMarksAConstantBitRate) {
  struct Case {
    size_t size;
    uint32_t frames;
    double duration;
    const char* what;
  };
  const Case cases[] = {
      {20000, 2000, 2000.0 * 1152 / 44100, "the play time of the declared frames"},
      {20000, 1, 1152.0 / 44100, "one frame"},
      {20000, 0, 20000.0 / 128 / 1000 * 8, "no frames: the stream's bytes at its rate"},
      {20000, 0xFFFFFFFF, 20000.0 / 128 / 1000 * 8, "a negative count"},
      {3000, 7, 7.0 * 1152 / 44100, "shorter than the window searched for an encoder"},
  };
  TempDir dir;
  const std::string name = dir.File("info.mp3");
  for (const Case& c : cases) {
    WriteFileBytes(name, InfoAudio(c.size, c.frames, 1234));
    TMPEGaudio mpeg;
    EXPECT_TRUE(mpeg.Load(name)) << c.what;
    EXPECT_EQ(mpeg.Frame().Length, kLength64k) << c.what;
    ASSERT_TRUE(mpeg.VBR().Present) << c.what;
    EXPECT_EQ(std::string(mpeg.VBR().Signature, 4), "Info") << c.what;
    EXPECT_EQ(mpeg.VBR().EncoderTag, "LAME3.99") << c.what;
    // The rate of the frames after the header frame, whatever the header's counts.
    EXPECT_EQ(mpeg.BitRate(), 128) << c.what;
    EXPECT_DOUBLE_EQ(mpeg.Duration(), c.duration) << c.what;
    EXPECT_EQ(mpeg.Valid(), c.duration >= 0.1) << c.what;
    EXPECT_EQ(mpeg.Encoder(), "") << c.what << ": as with a Xing header, no encoder search";
  }
}

TEST(MpegAudioTest, LongVbrStreamDuration) {
  TempDir dir;
  const std::string name = dir.File("long.mp3");
  // The stream has 3000000 × 1152 = 3456000000 samples, more than a signed 32-bit integer holds,
  // so the product has to be formed in a wider type.
  WriteFileBytes(name, XingAudio(kHeader44100, 417, 3000000, 400000000));
  TMPEGaudio mpeg;
  mpeg.Load(name);
  EXPECT_NEAR(mpeg.Duration(), 78367.35, 0.005);
}

TEST(MpegAudioTest, VbrHeaderWithoutFramesFallsBackToTheTableBitRate) {
  // The second value reads as -1 in the signed frame count. Neither count can be used for an
  // average, so the first header's 128 kbit/s and the file size apply: 8000 × 8 / 128000 = 0.5 s.
  // The VBR header still counts as present.
  for (uint32_t frames : {0u, 0xFFFFFFFFu}) {
    TempDir dir;
    const std::string name = dir.File("vbr.mp3");
    const std::string audio = XingAudio(kHeader44100, 417, frames, 4000000);
    WriteFileBytes(name, audio);
    TMPEGaudio mpeg;
    mpeg.Load(name);
    EXPECT_TRUE(mpeg.VBR().Present);
    EXPECT_EQ(mpeg.BitRate(), 128) << frames;
    EXPECT_EQ(mpeg.Duration(), static_cast<double>(audio.size()) / 128 / 1000 * 8) << frames;
  }
}

TEST(MpegAudioTest, FilesShorterThanTheTailWindowKeepTheirFrame) {
  struct Case {
    size_t size;
    bool load;
    double duration;
    bool valid;
  };
  // The tail window needs 3458 bytes. Below that Load gives false and no encoder, but the frame,
  // file length and duration stay, and Valid does not depend on Load's result. 1600 bytes last
  // exactly 0.1 s, the shortest valid duration; one byte less is too short.
  const Case cases[] = {
      {3458, true, 3458.0 / 128 / 1000 * 8, true},
      {3000, false, 0.1875, true},
      {1600, false, 0.1, true},
      {1599, false, 0.0999375, false},
  };
  TempDir dir;
  const std::string name = dir.File("short.mp3");
  for (const Case& c : cases) {
    // "LAME" at the very end would be found if the tail window were read.
    std::string audio = CbrAudio(c.size);
    audio.replace(c.size - 8, 8, "LAME3.99");
    WriteFileBytes(name, audio);
    TMPEGaudio mpeg;
    EXPECT_EQ(mpeg.Load(name), c.load) << c.size;
    EXPECT_TRUE(mpeg.Frame().Detected) << c.size;
    EXPECT_EQ(mpeg.FileLength(), static_cast<int32_t>(c.size));
    EXPECT_EQ(mpeg.Encoder(), c.load ? "LAME3.99" : "") << c.size;
    EXPECT_DOUBLE_EQ(mpeg.Duration(), c.duration) << c.size;
    EXPECT_EQ(mpeg.Valid(), c.valid) << c.size;
  }
}

TEST(MpegAudioTest, WithinATaggedFileTheTailWindowEndsBeforeTheID3v1Tag) {
  struct Case {
    bool id3v1;
    int fromEnd;  // start of "LAME" before the end of the stream
    std::string encoder;
  };
  // The search span is 5 frame lengths: groups start at most 5 × 417 + 8 bytes before
  // the end.
  const Case cases[] = {
      {false, 8, "LAME3.99"},         {false, 5 * 417 + 8, "LAME3.99"}, {false, 5 * 417 + 9, ""},
      {true, 8, "LAME3.99"},          {true, 5 * 417 + 8, "LAME3.99"},  {true, 5 * 417 + 9, ""},
      {true, 7, ""},
  };
  TempDir dir;
  const std::string name = dir.File("lame.mp3");
  for (const Case& c : cases) {
    std::string audio = CbrAudio(20000);
    // For a distance of 7 the eight letters run one past the end, and the substr below cuts the
    // stream back to 20000 bytes. The stream then ends in "LAME3.9" with the tag's "T" right
    // behind it, so a window that reached into the tag would find a signature.
    audio.replace(audio.size() - c.fromEnd, 8, "LAME3.99");
    WriteFileBytes(name, audio.substr(0, 20000) + (c.id3v1 ? Id3v1Tag() : ""));
    TMPEGaudio mpeg;
    EXPECT_TRUE(mpeg.Load(name));
    EXPECT_EQ(mpeg.Encoder(), c.encoder) << c.id3v1 << " " << c.fromEnd;
  }
}

TEST(MpegAudioTest, GogoSignatureGivesItsFourLetters) {
  TempDir dir;
  const std::string name = dir.File("gogo.mp3");
  std::string audio = CbrAudio(20000);
  audio.replace(audio.size() - 100, 8, "GOGO3.13");
  WriteFileBytes(name, audio);
  TMPEGaudio mpeg;
  mpeg.Load(name);
  EXPECT_EQ(mpeg.Encoder(), "GOGO");
}

// Load gives true because every read succeeded; that no frame was found shows only in the state.
// The tags around the audio were readable, but they are cleared along with the rest.
TEST(MpegAudioTest, FileWithoutConfirmedFrameEndsReset) {
  TempDir dir;
  const std::string name = dir.File("none.mp3");
  // A lone header with no follower, between two tags.
  std::string audio(10000, '\x55');
  audio.replace(100, 4, kHeader44100);
  WriteFileBytes(name, Id3v2Tag(300) + audio + Id3v1Tag());
  TMPEGaudio mpeg;
  EXPECT_TRUE(mpeg.Load(name));
  ExpectResetState(mpeg);
}

TEST(MpegAudioTest, SecondWindowLiesInTheMiddleOfTheAudio) {
  TempDir dir;
  const std::string name = dir.File("middle.mp3");
  struct Case {
    uint32_t tagSize;
    size_t audioSize;
    const char* what;
  };
  const Case cases[] = {
      {0, 1000000, "no tags: from offset 500000"},
      // Half the file length would lie inside the tag's padding.
      {600000, 400000, "a large tag: from offset 800000"},
  };
  for (const Case& c : cases) {
    // The second window starts at the tag size plus half the audio, 600000 + 200000 = 800000 in
    // the tagged file. The frame lies 100 bytes into it, and Offset counts from the window's
    // start, not from the start of the audio. The duration subtracts that same 100, so the
    // untagged file gives 999900 × 8 / 128000 = 62.49 s.
    const size_t middle = c.audioSize / 2;
    WriteFileBytes(name, (c.tagSize ? Id3v2Tag(c.tagSize) : "") + CbrAudio(c.audioSize, middle + 100));
    TMPEGaudio mpeg;
    EXPECT_TRUE(mpeg.Load(name)) << c.what;
    EXPECT_TRUE(mpeg.Frame().Detected) << c.what;
    EXPECT_EQ(mpeg.Frame().Offset, 100) << c.what;
    const double bytes = static_cast<double>(c.tagSize + c.audioSize) - c.tagSize - 100;
    EXPECT_EQ(mpeg.Duration(), bytes / 128 / 1000 * 8) << c.what;
  }
}

TEST(MpegAudioTest, SecondWindowOnlyAfterAFullFirstWindow) {
  TempDir dir;
  const std::string name = dir.File("short.mp3");
  // A stream that starts at offset 1800, beyond the start offsets of the first window.
  for (size_t size : {3457, 3458}) {
    WriteFileBytes(name, CbrAudio(size, 1800));
    TMPEGaudio mpeg;
    // With 3457 bytes the first window is not full, so no second one is tried. Load is still true:
    // without a frame the tail window, which would not fit, is not needed.
    EXPECT_TRUE(mpeg.Load(name)) << size;
    EXPECT_EQ(mpeg.Frame().Detected, size == 3458) << size;
    if (size == 3458) {
      // The second window starts at 3458 / 2 = 1729, which puts the stream 71 bytes into it.
      EXPECT_EQ(mpeg.Frame().Offset, 1800 - 3458 / 2);
    } else {
      ExpectResetState(mpeg);
    }
  }
}

TEST(MpegAudioTest, StreamBeyondTheFirstStartOffsetsIsNotFoundInAShortFile) {
  TempDir dir;
  const std::string name = dir.File("late.mp3");
  // 1730 is one past the last start offset. The file is too short to fill the first window, so no
  // second window can make up for it.
  WriteFileBytes(name, CbrAudio(3000, 1730));
  TMPEGaudio mpeg;
  EXPECT_TRUE(mpeg.Load(name));
  EXPECT_FALSE(mpeg.Valid());
}

TEST(MpegAudioTest, UnreadableFilesGiveFalseAndTheResetState) {
  TempDir dir;
  WriteFileBytes(dir.File("empty.mp3"), "");
  WriteFileBytes(dir.File("9.mp3"), std::string(9, '\xFF'));
  WriteFileBytes(dir.File("127.mp3"), CbrAudio(127 + 417).substr(417));
  // Nine bytes are one short of an ID3v2 header, and 127 are one short of an ID3v1 tag. The
  // directory stands for a path that exists but cannot be read as a file.
  const std::string names[] = {dir.File("missing.mp3"), dir.Path(), dir.File("empty.mp3"), dir.File("9.mp3"),
                               dir.File("127.mp3")};
  for (const std::string& name : names) {
    TMPEGaudio mpeg;
    WriteFileBytes(dir.File("good.mp3"), Id3v2Tag(100) + CbrAudio(10000) + Id3v1Tag());
    // A good file is loaded into the same object first, so that the failed Load has old values it
    // must clear.
    ASSERT_TRUE(mpeg.Load(dir.File("good.mp3")));
    EXPECT_FALSE(mpeg.Load(name)) << name;
    ExpectResetState(mpeg);
  }
}

TEST(MpegAudioTest, FailingReadsGiveFalseAndTheResetState) {
  TempDir dir;
  const std::string name = dir.File("tagged.mp3");
  std::string audio = CbrAudio(20000);
  audio.replace(audio.size() - 100, 8, "LAME3.99");
  WriteFileBytes(name, Id3v2Tag(500) + audio + Id3v1Tag());

  TMPEGaudio mpeg;
  platform::fault_injection::FailOperation(0);
  ASSERT_TRUE(mpeg.Load(name));
  ASSERT_EQ(mpeg.Encoder(), "LAME3.99");
  // One opening, a look for the journal of an interrupted save beside the file, one
  // read of the file's start (the ID3v2 tag and the first window), one of the ID3v1 tag
  // and one of the tail window, which a file without a Xing or Info header has searched.
  ASSERT_EQ(platform::fault_injection::OperationCount(), 5);

  // A failed look leaves the file to be read as it stands.
  platform::fault_injection::FailOperation(2);
  EXPECT_TRUE(mpeg.Load(name));
  EXPECT_EQ(mpeg.Encoder(), "LAME3.99");
  for (int64_t k : {1, 3, 4}) {
    platform::fault_injection::FailOperation(k);
    bool loaded = true;
    EXPECT_NO_THROW(loaded = mpeg.Load(name)) << k;
    platform::fault_injection::FailOperation(0);
    // The file could not be opened, or a tag object could not read its tag.
    EXPECT_FALSE(loaded) << k;
    ExpectResetState(mpeg);
  }
}

// Files made of pieces that steer the analysis (tag headers with any size, frame
// headers, VBR signatures with any counts, encoder signatures) among random bytes.
TEST(MpegAudioTest, ArbitraryBytesGiveAResult) {
  // The fixed seed repeats the same sequence of random numbers in each run, so a round number in a
  // failure message can be run again.
  std::mt19937 random(20240611);
  auto byte = [&] { return static_cast<char>(random() & 0xFF); };
  const std::string pieces[] = {
      "ID3\x03\x00\x00", "ID3\x04\x00\x10", kHeader44100, kHeader48000Padded, Bytes({0xFF, 0xE3, 0x18, 0xC0}),
      Bytes({0xFF, 0xFD, 0xEA, 0x04}), "Xing", "VBRI", "LAME", "GOGO", "TAG",
  };
  TempDir dir;
  const std::string name = dir.File("random.mp3");
  int detected = 0;
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    // Sizes up to 8999 fall on both sides of the 3458-byte window, so short files and files with a
    // middle window both occur.
    const size_t size = random() % 9000;
    while (bytes.size() < size) {
      if (random() % 4 == 0) {
        bytes += pieces[random() % std::size(pieces)];
      } else if (random() % 128 == 0) {
        // A confirmed frame whose Xing header declares any counts.
        bytes += XingAudio(kHeader44100, kLength44100, random(), random()).substr(0, kLength44100 + 4);
      } else {
        for (int i = random() % 40; i >= 0; --i) bytes += byte();
      }
    }
    WriteFileBytes(name, bytes);
    TMPEGaudio mpeg;
    bool loaded = false;
    ASSERT_NO_THROW(loaded = mpeg.Load(name)) << round;
    detected += mpeg.Frame().Detected;
    if (!mpeg.Frame().Detected) {
      EXPECT_EQ(mpeg.FileLength(), 0) << round;
      EXPECT_FALSE(mpeg.Valid()) << round;
    } else {
      EXPECT_EQ(mpeg.FileLength(), static_cast<int32_t>(bytes.size())) << round;
      EXPECT_EQ(mpeg.Frame().Length, FrameLength(mpeg.Frame())) << round;
    }
    // An encoder can only be reported when the tail window was read, which means a successful Load
    // and no VBR header.
    EXPECT_TRUE(mpeg.Encoder().empty() || (loaded && !mpeg.VBR().Present)) << round;
  }
  // Without this lower bound the test could pass on files that hardly ever contain a frame, and
  // the checks on detected frames would prove nothing.
  EXPECT_GT(detected, 50);
}

// A sparse file of `size` bytes: a stream at its start and an ID3v1 tag at its end.
void WriteLargeFile(const std::string& name, uint64_t size) {
  WriteFileBytes(name, CbrAudio(5000));
  // Growing the file fills it with zeros without writing them, which keeps a file of several GiB
  // cheap where the file system supports holes. It has to be opened for reading and writing below,
  // since opening for output alone would empty it.
  std::filesystem::resize_file(name, size);
  std::fstream file(name, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(size - 128));
  const std::string tag = Id3v1Tag();
  file.write(tag.data(), static_cast<std::streamsize>(tag.size()));
  ASSERT_TRUE(file.good());
}

TEST(MpegAudioTest, FilesOf2GiBOrMoreAreNotMpegAudio) {
  TempDir dir;
  const std::string name = dir.File("large.mp3");
  // The first size is one more than a signed 32-bit length can hold. The second would look like an
  // ordinary file of 5000 bytes if its length were cut to 32 bits.
  for (uint64_t size : {uint64_t{1} << 31, (uint64_t{1} << 32) + 5000}) {
    WriteLargeFile(name, size);
    TMPEGaudio mpeg;
    EXPECT_FALSE(mpeg.Load(name)) << size;
    ExpectResetState(mpeg);
  }
  // The largest accepted size is 2147483647 bytes. The duration leaves out the 128 tag bytes and
  // comes to about 134217.72 s.
  const uint64_t largest = (uint64_t{1} << 31) - 1;
  WriteLargeFile(name, largest);
  TMPEGaudio mpeg;
  EXPECT_TRUE(mpeg.Load(name));
  EXPECT_EQ(mpeg.FileLength(), INT32_MAX);
  EXPECT_TRUE(mpeg.ID3v1().Exists());
  EXPECT_EQ(mpeg.Duration(), static_cast<double>(largest - 128) / 128 / 1000 * 8);
  EXPECT_TRUE(mpeg.Valid());
}

}  // namespace
}  // namespace sonivert
