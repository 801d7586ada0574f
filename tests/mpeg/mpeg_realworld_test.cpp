// The sample files of independent projects, with the facts that their bytes give:
// the ID3v2 size from the tag header, the first header confirmed by its follower
// (after the tag, or in the window at the middle of the audio), the Xing or VBRI
// fields at the offset for the frame's version and mode, and the encoder signature
// within five frame lengths of the end of a stream that has no VBR header.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mpeg/mpeg_audio.h"
#include "support/test_support.h"

namespace sonivert {
namespace {

using test::Bytes;
using test::RealWorldFile;

struct Expected {
  std::string file;
  bool load = true;
  bool detected = false;
  bool valid = false;
  std::string version, layer, mode;
  uint16_t bitRate = 0, sampleRate = 0;
  double duration = 0;
  int32_t offset = 0;
  uint16_t length = 0;
  std::string signature;  // "" when there is no VBR header
  int32_t frames = 0, bytes = 0;
  int quality = 0;
  std::string encoderTag;
  std::string encoder;
  int32_t id3v2Size = 0;
  bool id3v1 = false;
};

// A file in which no frame is confirmed: the object ends reset.
Expected NoAudio(const std::string& file, bool load = true) {
  Expected e;
  e.file = file;
  e.load = load;
  return e;
}

struct Stream {
  const char* version;
  const char* mode;
  uint16_t bitRate, sampleRate;
  int32_t id3v2Size;
  bool id3v1;
};

// A stream without VBR header, whose play time follows from the file length.
Expected Cbr(const std::string& file, const Stream& s, double duration, int32_t offset, uint16_t length,
             bool load = true, bool valid = true, const std::string& encoder = "") {
  Expected e;
  e.file = file;
  e.load = load;
  e.detected = true;
  e.valid = valid;
  e.version = s.version;
  e.layer = "Layer III";
  e.mode = s.mode;
  e.bitRate = s.bitRate;
  e.sampleRate = s.sampleRate;
  e.duration = duration;
  e.offset = offset;
  e.length = length;
  e.encoder = encoder;
  e.id3v2Size = s.id3v2Size;
  e.id3v1 = s.id3v1;
  return e;
}

struct VbrHeader {
  const char* signature;
  int32_t frames, bytes;
  int quality;
  std::string encoderTag;
};

// A stream whose first frame, at the start of the audio, carries a Xing, Info or VBRI
// header.
Expected Vbr(const std::string& file, const Stream& s, double duration, uint16_t length, const VbrHeader& v,
             bool valid = true) {
  Expected e = Cbr(file, s, duration, 0, length, true, valid);
  e.signature = v.signature;
  e.frames = v.frames;
  e.bytes = v.bytes;
  e.quality = v.quality;
  e.encoderTag = v.encoderTag;
  return e;
}

std::vector<Expected> ExpectedFacts() {
  return {
      // mutagen's files.
      Cbr("mutagen/97-unknown-23-update.mp3", {"MPEG 1", "Joint Stereo", 32, 44100, 1314, true},
          (16384.0 - 1314 - 128) / 32 / 1000 * 8, 0, 104),
      // "LAME" strings 763 bytes before the ID3v1 tag lie beyond 5 × 104 + 8 bytes.
      Cbr("mutagen/silence-44-s.mp3", {"MPEG 1", "Joint Stereo", 32, 44100, 1314, true},
          (16384.0 - 1314 - 128) / 32 / 1000 * 8, 0, 104),
      Cbr("mutagen/silence-44-s-v1.mp3", {"MPEG 1", "Joint Stereo", 32, 44100, 0, true},
          (15070.0 - 128) / 32 / 1000 * 8, 0, 104),
      // Its last 128 bytes belong to a trailing ID3v2 tag, not to the ID3v1 tag before it.
      Cbr("mutagen/audacious-trailing-id32-id31.mp3", {"MPEG 1", "Joint Stereo", 32, 44100, 0, false},
          15272.0 / 32 / 1000 * 8, 0, 104),
      // An "Info" header: its frame count is that of the stream the sample was cut from,
      // and no encoder signature is looked for.
      Vbr("mutagen/apev2-lyricsv2.mp3", {"MPEG 1", "Joint Stereo", 192, 44100, 1280, true},
          8076.0 * 144 * 8 / 44100, 626, {"Info", 8076, 5063783, 60, "LAME3.93"}),
      Vbr("mutagen/audacious-trailing-id32-apev2.mp3", {"MPEG 2", "Mono", 19, 16000, 0, false},
          30.0 * 72 * 8 / 16000, 288, {"Xing", 30, 2556, 57, "LAME3.99"}),
      // The file ends 21 bytes after the follower of the first frame.
      Vbr("mutagen/bad-POPM-frame.mp3", {"MPEG 1", "Stereo", 128, 44100, 1562, false},
          7230.0 * 144 * 8 / 44100, 417, {"Xing", 7230, 3015142, 55, "LAME3.92"}),
      Cbr("mutagen/bad-TYER-frame.mp3", {"MPEG 1", "Joint Stereo", 320, 44100, 1167, true},
          (38912.0 - 1167 - 128) / 320 / 1000 * 8, 0, 1045),
      // A frame count of 0: the table bit rate and the file length rule; the encoder
      // tag takes the follower's header bytes.
      Vbr("mutagen/bad-xing.mp3", {"MPEG 1", "Joint Stereo", 48, 44100, 1582, false},
          (4096.0 - 1582) / 48 / 1000 * 8, 156,
          {"Xing", 0, 2939346, 100, Bytes({0xFF, 0xFB, 0x60, 0x6C, 0x00, 0x0F, 0xF0, 0x00})}),
      NoAudio("mutagen/emptyfile.mp3", false),
      Cbr("mutagen/id3v1v2-combined.mp3", {"MPEG 1", "Joint Stereo", 160, 44100, 2225, true},
          (5248.0 - 2225 - 128) / 160 / 1000 * 8, 0, 522),
      Cbr("mutagen/id3v22-test.mp3", {"MPEG 1", "Joint Stereo", 160, 44100, 2225, false},
          (5120.0 - 2225) / 160 / 1000 * 8, 0, 522),
      // 2088 bytes, shorter than the tail window, which an "Info" header spares it.
      Vbr("mutagen/lame-peak.mp3", {"MPEG 1", "Joint Stereo", 128, 44100, 0, false}, 4.0 * 144 * 8 / 44100, 417,
          {"Info", 4, 2088, 57, "LAME3.99"}),
      Vbr("mutagen/lame.mp3", {"MPEG 1", "Joint Stereo", 160, 44100, 0, false}, 4.0 * 144 * 8 / 44100, 417,
          {"Xing", 4, 2086, 80, "LAME3.99"}),
      // Three frames: 0.072 s is too short to be valid, yet the findings stay.
      Vbr("mutagen/lame397v9short.mp3", {"MPEG 2", "Joint Stereo", 61, 24000, 0, false}, 3.0 * 72 * 8 / 24000,
          192, {"Xing", 3, 552, 7, "LAME3.97"}, false),
      Vbr("mutagen/no-tags.mp3", {"MPEG 1", "Joint Stereo", 192, 44100, 0, false}, 4.0 * 144 * 8 / 44100, 417,
          {"Xing", 4, 2504, 57, "LAME3.10"}),
      Vbr("mutagen/silence-44-s-mpeg2.mp3", {"MPEG 2", "Joint Stereo", 18, 24000, 0, false},
          157.0 * 72 * 8 / 24000, 192, {"Xing", 157, 8568, 7, "LAME3.98"}),
      Vbr("mutagen/silence-44-s-mpeg25.mp3", {"MPEG 2.5", "Joint Stereo", 9, 12000, 0, false},
          80.0 * 72 * 8 / 12000, 192, {"Xing", 80, 4464, 7, "LAME3.98"}),
      // 522 bytes after the tag: one frame without a follower, and no second window.
      NoAudio("mutagen/too-short.mp3"),
      Vbr("mutagen/vbri.mp3", {"MPEG 1", "Stereo", 233, 44100, 1007, false}, 8506.0 * 144 * 8 / 44100, 522,
          {"VBRI", 8506, 6478737, 100, ""}),
      // Its "Xing" stands near the end, not in the first frame.
      Cbr("mutagen/xing.mp3", {"MPEG 1", "Joint Stereo", 32, 44100, 0, false}, 8208.0 / 32 / 1000 * 8, 0, 104),
      NoAudio("mutagen/id3v23_unsynch.id3"),
      NoAudio("mutagen/id3v24_extended_header.id3"),
      // Zero bytes follow the tag; the stream starts 835 bytes into the window.
      Cbr("mutagen/issue_21.id3", {"MPEG 1", "Joint Stereo", 256, 44100, 256, false},
          (32768.0 - 256 - 835) / 256 / 1000 * 8, 835, 835),
      NoAudio("mutagen/empty.ogg"),
      NoAudio("mutagen/multipage-setup.ogg"),
      NoAudio("mutagen/multipagecomment.ogg"),

      // TagLib's files.
      Cbr("taglib/ape.mp3", {"MPEG 1", "Joint Stereo", 32, 44100, 0, false}, 8291.0 / 32 / 1000 * 8, 0, 104),
      Cbr("taglib/ape-id3v1.mp3", {"MPEG 1", "Joint Stereo", 32, 44100, 0, true}, (8419.0 - 128) / 32 / 1000 * 8,
          0, 104),
      Cbr("taglib/ape-id3v2.mp3", {"MPEG 1", "Joint Stereo", 32, 44100, 1050, false},
          (9341.0 - 1050) / 32 / 1000 * 8, 0, 104),
      Cbr("taglib/bladeenc.mp3", {"MPEG 1", "Mono", 64, 44100, 0, false}, 28422.0 / 64 / 1000 * 8, 0, 209),
      // Tags that declare more bytes than the file has: searched from offset 0.
      NoAudio("taglib/compressed_id3_frame.mp3"),
      NoAudio("taglib/compressed_id3_frame_invalid.mp3"),
      NoAudio("taglib/excessive_alloc.mp3"),
      NoAudio("taglib/w000.mp3"),
      // The second tag fills the first window; the window in the middle of the audio,
      // at 3943 + (10138 - 3943) / 2 = 7040, holds the first frame at 1009, right after
      // that tag.
      Cbr("taglib/duplicate_id3v2.mp3", {"MPEG 1", "Joint Stereo", 128, 44100, 3943, false},
          (10138.0 - 3943 - 1009) / 128 / 1000 * 8, 1009, 417),
      NoAudio("taglib/extended-header.mp3"),
      // 2255 bytes of garbage: the stream is found in the window at 4095, 39 bytes in.
      Cbr("taglib/garbage.mp3", {"MPEG 1", "Mono", 64, 44100, 0, false}, (8190.0 - 39) / 64 / 1000 * 8, 39, 209),
      Cbr("taglib/id3v22-tda.mp3", {"MPEG 1", "Joint Stereo", 32, 44100, 512, false},
          (4096.0 - 512) / 32 / 1000 * 8, 0, 104),
      Cbr("taglib/invalid-frames1.mp3", {"MPEG 1", "Joint Stereo", 160, 44100, 0, false},
          (8164.0 - 327) / 160 / 1000 * 8, 327, 523),
      Cbr("taglib/invalid-frames2.mp3", {"MPEG 1", "Stereo", 192, 44100, 0, false}, (7898.0 - 374) / 192 / 1000 * 8,
          374, 627),
      Cbr("taglib/invalid-frames3.mp3", {"MPEG 1", "Joint Stereo", 320, 44100, 0, false},
          (8192.0 - 969) / 320 / 1000 * 8, 969, 1044),
      // An "Info" header and two frames after a 10 KB tag: 0.052 s, too short to be valid.
      Vbr("taglib/itunes10.mp3", {"MPEG 1", "Joint Stereo", 192, 44100, 10433, false}, 2.0 * 144 * 8 / 44100, 626,
          {"Info", 2, 1879, 57, "LAME3.96"}, false),
      Vbr("taglib/toc_many_children.mp3", {"MPEG 1", "Mono", 192, 44100, 9646, false}, 500.0 * 144 * 8 / 44100,
          626, {"Info", 500, 314095, 58, "LAME3.98"}),
      // An "Info" header at 21 in a mono frame, declaring the 31 minutes of the stream
      // that the sample was cut from.
      Vbr("taglib/lame_cbr.mp3", {"MPEG 1", "Mono", 64, 44100, 208, false}, 72243.0 * 144 * 8 / 44100, 208,
          {"Info", 72243, 15097520, 57, "LAME3.99"}),
      Vbr("taglib/lame_vbr.mp3", {"MPEG 1", "Mono", 70, 44100, 1876, false}, 72243.0 * 144 * 8 / 44100, 417,
          {"Xing", 72243, 16578604, 50, "LAME3.99"}),
      Vbr("taglib/mpeg2.mp3", {"MPEG 2", "Mono", 25, 22050, 0, false}, 206232.0 * 72 * 8 / 22050, 208,
          {"Xing", 206232, 16878342, 58, "LAME3.96"}),
      Vbr("taglib/rare_frames.mp3", {"MPEG 1", "Stereo", 233, 44100, 1007, true}, 8506.0 * 144 * 8 / 44100, 522,
          {"VBRI", 8506, 6478737, 100, ""}),
      NoAudio("taglib/005411.id3"),
      NoAudio("taglib/broken-tenc.id3"),
      // 28 bytes: too short for an ID3v1 tag to be read.
      NoAudio("taglib/unsynch24.id3", false),
      NoAudio("taglib/test.ogg"),
      NoAudio("taglib/lowercase-fields.ogg"),
      NoAudio("taglib/multiplex.ogg"),
      NoAudio("taglib/empty_flac.oga"),
      NoAudio("taglib/segfault.oga", false),
  };
}

TEST(MpegRealWorldTest, SampleFilesGiveTheFactsOfTheirBytes) {
  for (const Expected& e : ExpectedFacts()) {
    SCOPED_TRACE(e.file);
    const std::string name = RealWorldFile(e.file);
    TMPEGaudio mpeg;
    EXPECT_EQ(mpeg.Load(name), e.load);
    EXPECT_EQ(mpeg.Frame().Detected, e.detected);
    EXPECT_EQ(mpeg.Valid(), e.valid);
    if (!e.detected) {
      EXPECT_EQ(mpeg.FileLength(), 0);
      EXPECT_EQ(mpeg.Version(), "MPEG ?");
      EXPECT_EQ(mpeg.Duration(), 0);
      EXPECT_FALSE(mpeg.ID3v2().Exists());
      EXPECT_FALSE(mpeg.ID3v1().Exists());
      continue;
    }
    EXPECT_EQ(mpeg.FileLength(), static_cast<int32_t>(std::filesystem::file_size(name)));
    EXPECT_EQ(mpeg.ID3v2().Size(), e.id3v2Size);
    EXPECT_EQ(mpeg.ID3v1().Exists(), e.id3v1);
    EXPECT_EQ(mpeg.Version(), e.version);
    EXPECT_EQ(mpeg.Layer(), e.layer);
    EXPECT_EQ(mpeg.ChannelMode(), e.mode);
    EXPECT_EQ(mpeg.BitRate(), e.bitRate);
    EXPECT_EQ(mpeg.SampleRate(), e.sampleRate);
    EXPECT_DOUBLE_EQ(mpeg.Duration(), e.duration);
    EXPECT_EQ(mpeg.Frame().Offset, e.offset);
    EXPECT_EQ(mpeg.Frame().Length, e.length);
    EXPECT_EQ(mpeg.VBR().Present, !e.signature.empty());
    EXPECT_EQ(std::string(mpeg.VBR().Signature, 4), e.signature.empty() ? std::string(4, '\0') : e.signature);
    EXPECT_EQ(mpeg.VBR().FrameCount, e.frames);
    EXPECT_EQ(mpeg.VBR().ByteCount, e.bytes);
    EXPECT_EQ(mpeg.VBR().Quality, e.quality);
    EXPECT_EQ(mpeg.VBR().EncoderTag, e.encoderTag);
    EXPECT_EQ(mpeg.Encoder(), e.encoder);
  }
}

}  // namespace
}  // namespace sonivert
