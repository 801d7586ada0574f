/*
 * Tests the reading of MPEG frame headers, VBR headers and encoder signatures from hand-built byte
 * windows, without opening a file. The helpers build raw bytes, which go either straight to the
 * header readers or into a zero-filled window handed to the search functions. The single-header
 * tests come first, for validity, bit fields, table values and lengths. The search tests then
 * build on those lengths, since a follower has to be placed exactly one frame length after its
 * header. VBR tests put a signature block inside the first frame, at the offset that the frame's
 * version and channel mode call for. Tests share no window, so their order does not matter.
 */
#include "mpeg/frame_header.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace sonivert {
namespace {

using test::BigEndian32;
using test::Bytes;

// MPEG 1 Layer III, 128 kbit/s, 44100 Hz, joint stereo: frames of 417 bytes.
const std::string kMpeg1Stereo = Bytes({0xFF, 0xFB, 0x90, 0x64});
// Differs from the stereo header just in the last byte: the top two bits of 0xC4 are 11, mode code
// 3, where 0x64 has 01. The length stays at 417 bytes, but the place of a Xing header moves.
const std::string kMpeg1Mono = Bytes({0xFF, 0xFB, 0x90, 0xC4});
// MPEG 2 Layer III, 64 kbit/s, 22050 Hz: frames of 208 bytes.
const std::string kMpeg2Stereo = Bytes({0xFF, 0xF3, 0x80, 0x44});
// Mode code 3 again, so the length is still 208 bytes while the Xing header is looked for at 13
// instead of 21.
const std::string kMpeg2Mono = Bytes({0xFF, 0xF3, 0x80, 0xC4});
// MPEG 1 Layer II, 384 kbit/s, 32000 Hz, padded: a frame of 1729 bytes.
const std::string kLayer2Padded1729 = Bytes({0xFF, 0xFD, 0xEA, 0x04});

// Starts as all zeros, which hold neither a header nor a signature, so a test finds just what it
// put there.
struct Window {
  std::array<uint8_t, kSearchWindowSize> bytes{};

  // Copies without a bounds check: `offset` must not be negative, and `offset` plus the data's
  // size must stay within kSearchWindowSize. Chained calls run from left to right, and a later one
  // overwrites an earlier one where they overlap.
  Window& Put(int offset, const std::string& data) {
    std::memcpy(bytes.data() + offset, data.data(), data.size());
    return *this;
  }
  SearchWindow View() const { return SearchWindow(bytes); }
};

// Needs at least four bytes. It does not ask first whether the header is valid, so tests can also
// decode free-format and reserved headers with it.
FrameInfo Decode(const std::string& header) {
  FrameInfo frame;
  ReadHeaderFields(header[0], header[1], header[2], header[3], frame);
  return frame;
}

bool LooksValid(const std::string& header) {
  return HeaderLooksValid(header[0], header[1], header[2], header[3]);
}

TEST(FrameHeaderTest, HeaderTestRejectsReservedAndFreeFormatFields) {
  struct Case {
    std::string header;
    bool valid;
    const char* what;
  };
  // Each rejected header is kMpeg1Stereo with one field spoiled, so a failure points at one check.
  // For example, 0x9C is 1001 1100: bit-rate index 9 is kept and the sample-rate bits become 3.
  // 0xDB is 1101 1011, which clears one sync bit and leaves version and layer as they were.
  const Case cases[] = {
      {kMpeg1Stereo, true, "MPEG 1 Layer III"},
      {Bytes({0xFF, 0xE3, 0x18, 0xC0}), true, "MPEG 2.5 Layer III"},
      {Bytes({0xFF, 0xF7, 0x14, 0x00}), true, "MPEG 2 Layer I"},
      {Bytes({0xFF, 0xFB, 0x00, 0x64}), false, "free format"},
      {Bytes({0xFF, 0xFB, 0xF0, 0x64}), false, "bit-rate index 15"},
      {Bytes({0xFF, 0xFB, 0x9C, 0x64}), false, "sample-rate index 3"},
      {Bytes({0xFF, 0xEB, 0x90, 0x64}), false, "version code 1"},
      {Bytes({0xFF, 0xF9, 0x90, 0x64}), false, "layer code 0"},
      {Bytes({0xFF, 0xFB, 0x90, 0x66}), false, "emphasis 2"},
      {Bytes({0xFE, 0xFB, 0x90, 0x64}), false, "first byte not 0xFF"},
      {Bytes({0xFF, 0xDB, 0x90, 0x64}), false, "sync bits of the second byte not all set"},
  };
  for (const Case& c : cases) EXPECT_EQ(LooksValid(c.header), c.valid) << c.what;
}

TEST(FrameHeaderTest, FieldsComeFromTheirBits) {
  const FrameInfo a = Decode(kMpeg1Stereo);
  EXPECT_EQ(a.VersionCode, 3);
  EXPECT_EQ(a.LayerCode, 1);
  EXPECT_FALSE(a.CrcProtected);
  EXPECT_EQ(a.BitRateIndex, 9);
  EXPECT_EQ(a.SampleRateIndex, 0);
  EXPECT_FALSE(a.Padded);
  EXPECT_FALSE(a.PrivateBit);
  EXPECT_EQ(a.ModeCode, 1);
  EXPECT_EQ(a.ModeExtension, 2);
  EXPECT_FALSE(a.CopyrightBit);
  EXPECT_TRUE(a.OriginalBit);
  EXPECT_EQ(a.EmphasisCode, 0);

  // The second header has the opposite value in each single-bit flag, so a flag stuck at one value
  // or read from its neighbour shows up. Detected, Offset and Length are set beforehand so that an
  // overwrite would be seen.
  FrameInfo b;
  b.Detected = true;
  b.Offset = 77;
  b.Length = 99;
  ReadHeaderFields(0xFF, 0xE2, 0x7B, 0xFB, b);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.HeaderBytes), 4), Bytes({0xFF, 0xE2, 0x7B, 0xFB}));
  EXPECT_EQ(b.VersionCode, 0);
  EXPECT_EQ(b.LayerCode, 1);
  EXPECT_TRUE(b.CrcProtected);
  EXPECT_EQ(b.BitRateIndex, 7);
  EXPECT_EQ(b.SampleRateIndex, 2);
  EXPECT_TRUE(b.Padded);
  EXPECT_TRUE(b.PrivateBit);
  EXPECT_EQ(b.ModeCode, 3);
  EXPECT_EQ(b.ModeExtension, 3);
  EXPECT_TRUE(b.CopyrightBit);
  EXPECT_FALSE(b.OriginalBit);
  EXPECT_EQ(b.EmphasisCode, 3);
  // The search's own fields are left alone.
  EXPECT_TRUE(b.Detected);
  EXPECT_EQ(b.Offset, 77);
  EXPECT_EQ(b.Length, 99);
}

TEST(FrameHeaderTest, TableValuesAndFrameLengths) {
  struct Case {
    std::string header;
    uint16_t bitRate, sampleRate;
    uint8_t sizeFactor, padding;
    uint16_t length;
    const char* what;
  };
  const Case cases[] = {
      {kMpeg1Stereo, 128, 44100, 144, 0, 417, "MPEG 1 Layer III"},
      {Bytes({0xFF, 0xFB, 0x92, 0x64}), 128, 44100, 144, 1, 418, "MPEG 1 Layer III padded"},
      {kMpeg2Stereo, 64, 22050, 72, 0, 208, "MPEG 2 Layer III"},
      {Bytes({0xFF, 0xF3, 0x82, 0x44}), 64, 22050, 72, 1, 209, "MPEG 2 Layer III padded"},
      {Bytes({0xFF, 0xFD, 0xE8, 0x04}), 384, 32000, 144, 0, 1728, "MPEG 1 Layer II"},
      {kLayer2Padded1729, 384, 32000, 144, 1, 1729, "MPEG 1 Layer II padded"},
      {Bytes({0xFF, 0xFF, 0x10, 0x00}), 32, 44100, 48, 0, 32, "MPEG 1 Layer I"},
      {Bytes({0xFF, 0xFF, 0x12, 0x00}), 32, 44100, 48, 4, 36, "MPEG 1 Layer I padded"},
      {Bytes({0xFF, 0xF7, 0x14, 0x00}), 32, 24000, 48, 0, 64, "MPEG 2 Layer I"},
      {Bytes({0xFF, 0xFF, 0xE0, 0x00}), 448, 44100, 48, 0, 484, "MPEG 1 Layer I, highest index"},
      {Bytes({0xFF, 0xF5, 0xE4, 0x00}), 160, 24000, 144, 0, 960, "MPEG 2 Layer II, highest index"},
      {Bytes({0xFF, 0xF7, 0xE4, 0x00}), 256, 24000, 48, 0, 512, "MPEG 2 Layer I, highest index"},
      {Bytes({0xFF, 0xFB, 0xE0, 0x00}), 320, 44100, 144, 0, 1044, "MPEG 1 Layer III, highest index"},
      {Bytes({0xFF, 0xE3, 0x18, 0xC0}), 8, 8000, 72, 0, 72, "MPEG 2.5 Layer III, lowest rates"},
      {Bytes({0xFF, 0xE5, 0xEA, 0x00}), 160, 8000, 144, 1, 2881, "MPEG 2.5 Layer II, longest frame"},
  };
  for (const Case& c : cases) {
    const FrameInfo frame = Decode(c.header);
    EXPECT_EQ(TableBitRate(frame), c.bitRate) << c.what;
    EXPECT_EQ(TableSampleRate(frame), c.sampleRate) << c.what;
    EXPECT_EQ(SizeFactor(frame), c.sizeFactor) << c.what;
    EXPECT_EQ(PaddingBytes(frame), c.padding) << c.what;
    EXPECT_EQ(FrameLength(frame), c.length) << c.what;
  }
}

// The first object holds codes that stand for nothing known; mode 4 and extension 4 do not even
// fit in their two-bit fields. FrameLength must return 0 here although the sample rate it would
// divide by is 0.
TEST(FrameHeaderTest, ReservedFieldsGiveZeroRatesAndLength) {
  FrameInfo reset;
  reset.VersionCode = 1;
  reset.SampleRateIndex = 3;
  reset.ModeCode = 4;
  reset.ModeExtension = 4;
  reset.EmphasisCode = 2;
  EXPECT_EQ(TableBitRate(reset), 0);
  EXPECT_EQ(TableSampleRate(reset), 0);
  EXPECT_EQ(SizeFactor(reset), 0);
  EXPECT_EQ(FrameLength(reset), 0);
  EXPECT_EQ(TableBitRate(Decode(Bytes({0xFF, 0xFB, 0x00, 0x64}))), 0) << "free format";
  EXPECT_EQ(TableBitRate(Decode(Bytes({0xFF, 0xFB, 0xF0, 0x64}))), 0) << "index 15";
}

TEST(FrameHeaderTest, HeaderAtNeedsAllFourBytesInsideTheWindow) {
  Window w;
  // The second header fills the last four bytes of the window. One offset further on, its fourth
  // byte would lie outside.
  w.Put(0, kMpeg1Stereo).Put(kSearchWindowSize - 4, kMpeg1Stereo);
  EXPECT_TRUE(HeaderAt(w.View(), 0));
  EXPECT_TRUE(HeaderAt(w.View(), kSearchWindowSize - 4));
  EXPECT_FALSE(HeaderAt(w.View(), kSearchWindowSize - 3));
  EXPECT_FALSE(HeaderAt(w.View(), kSearchWindowSize));
  EXPECT_FALSE(HeaderAt(w.View(), -1));
}

TEST(FrameHeaderTest, FirstFrameNeedsAFollowerAtItsLength) {
  Window w;
  // The header at 10 is valid in itself, but position 427 holds zeros, so the search must move on
  // to 500, where 500 + 417 = 917 confirms the frame.
  w.Put(10, kMpeg1Stereo);  // no header 417 bytes later
  w.Put(500, kMpeg1Stereo).Put(917, kMpeg1Stereo);
  const FirstFrame found = FindFirstFrame(w.View());
  EXPECT_TRUE(found.Frame.Detected);
  EXPECT_EQ(found.Frame.Offset, 500);
  EXPECT_EQ(found.Frame.Length, 417);
  EXPECT_EQ(found.Frame.BitRateIndex, 9);
  EXPECT_FALSE(found.VBR.Present);
}

// The follower need only look valid; its version and layer are not compared with those of the
// first frame. The returned fields are those of the first header.
TEST(FrameHeaderTest, FollowerIsJudgedByItself) {
  Window w;
  w.Put(0, kMpeg1Stereo).Put(417, Bytes({0xFF, 0xF7, 0x14, 0x00}));  // MPEG 2 Layer I
  const FirstFrame found = FindFirstFrame(w.View());
  EXPECT_TRUE(found.Frame.Detected);
  EXPECT_EQ(found.Frame.Offset, 0);
  EXPECT_EQ(found.Frame.VersionCode, 3);
}

TEST(FrameHeaderTest, SearchWindowEdges) {
  struct Case {
    int offset;
    std::string header;
    int length;
    bool detected;
    const char* what;
  };
  // Start offsets run from 0 to 1729. In the third case the follower at 2147 is present, so the
  // start offset alone makes the search fail.
  const Case cases[] = {
      {1729, kMpeg1Stereo, 417, true, "last start offset, follower at 2146"},
      {1729, kLayer2Padded1729, 1729, false, "follower would start at 3458, past the window"},
      {1730, kMpeg1Stereo, 417, false, "first offset that is not tried"},
      {0, kLayer2Padded1729, 1729, true, "follower at 1729"},
  };
  for (const Case& c : cases) {
    Window w;
    w.Put(c.offset, c.header);
    // The follower is left out where it would not fit: 1729 + 1729 + 4 = 3462 is more than the
    // window's 3458 bytes, and Put would write past the array.
    if (c.offset + c.length + 4 <= kSearchWindowSize) w.Put(c.offset + c.length, c.header);
    const FirstFrame found = FindFirstFrame(w.View());
    EXPECT_EQ(found.Frame.Detected, c.detected) << c.what;
    EXPECT_EQ(found.Frame.Offset, c.detected ? c.offset : 0) << c.what;
  }
}

TEST(FrameHeaderTest, ZeroWindowHasNoFrame) {
  const Window w;
  const FirstFrame found = FindFirstFrame(w.View());
  EXPECT_FALSE(found.Frame.Detected);
  EXPECT_FALSE(found.VBR.Present);
  // The signature is four plain characters, so its length is given; a string made from the pointer
  // alone would stop at the first zero.
  EXPECT_EQ(std::string(found.VBR.Signature, 4), std::string(4, '\0'));
  EXPECT_EQ(found.VBR.FrameCount, 0);
  EXPECT_EQ(found.VBR.ByteCount, 0);
  EXPECT_EQ(found.VBR.Quality, 0);
  EXPECT_EQ(found.VBR.EncoderTag, "");
}

// A Xing header: flags, frame count, byte count, 100 TOC bytes, quality at +119 and
// eight encoder bytes at +120.
std::string XingHeader(uint32_t flags, uint32_t frames, uint32_t bytes, int quality, const std::string& tag) {
  // The 103 zeros are the 100 TOC bytes and the three upper bytes of the quality field, so quality
  // lands at 16 + 103 = 119. With an eight-byte tag the block is 128 bytes long.
  return "Xing" + BigEndian32(flags) + BigEndian32(frames) + BigEndian32(bytes) + std::string(103, '\0') +
         static_cast<char>(quality) + tag;
}

// A VBRI header: version, delay, quality at +9, byte count at +10, frame count at +14.
std::string VbriHeader(int quality, uint32_t bytes, uint32_t frames) {
  // The zero before `quality` is the upper byte of a two-byte field. The block is 18 bytes long: 4
  // + 5 + 1 + 4 + 4.
  return "VBRI" + Bytes({0, 1, 0x0F, 0xA0, 0}) + static_cast<char>(quality) + BigEndian32(bytes) +
         BigEndian32(frames);
}

TEST(FrameHeaderTest, XingHeaderIsReadAtTheOffsetOfVersionAndMode) {
  struct Case {
    std::string header;
    int length;
    int xingAt;
    bool present;
    const char* what;
  };
  // The offsets are the 4 header bytes plus the Layer III side information: 32 or 17 bytes for
  // MPEG 1 stereo or mono, 17 or 9 for MPEG 2. The two negative cases show that one offset is
  // tried rather than the frame scanned.
  const Case cases[] = {
      {kMpeg1Stereo, 417, 36, true, "MPEG 1 stereo at 36"},
      {kMpeg1Mono, 417, 21, true, "MPEG 1 mono at 21"},
      {kMpeg1Mono, 417, 36, false, "MPEG 1 mono: 36 is not looked at"},
      {kMpeg2Stereo, 208, 21, true, "MPEG 2 stereo at 21"},
      {kMpeg2Mono, 208, 13, true, "MPEG 2 mono at 13"},
      {kMpeg2Stereo, 208, 36, false, "MPEG 2 stereo: 36 is not looked at"},
  };
  // Zero bytes inside the tag check that all eight bytes are kept, not cut at the first zero.
  const std::string tag = Bytes({'L', 'A', 'M', 'E', '3', 0, 0, 0x7F});
  for (const Case& c : cases) {
    Window w;
    // Flags zero: the fields are read all the same.
    w.Put(0, c.header).Put(c.xingAt, XingHeader(0, 11000, 4000000, 57, tag)).Put(c.length, c.header);
    const FirstFrame found = FindFirstFrame(w.View());
    ASSERT_TRUE(found.Frame.Detected) << c.what;
    EXPECT_EQ(found.VBR.Present, c.present) << c.what;
    if (!c.present) continue;
    EXPECT_EQ(std::string(found.VBR.Signature, 4), "Xing") << c.what;
    EXPECT_EQ(found.VBR.FrameCount, 11000) << c.what;
    EXPECT_EQ(found.VBR.ByteCount, 4000000) << c.what;
    EXPECT_EQ(found.VBR.Quality, 57) << c.what;
    EXPECT_EQ(found.VBR.EncoderTag, tag) << c.what;
  }
}

TEST(FrameHeaderTest, InfoHeaderIsReadAsXingWithTheBitRateOfTheNextFrame) {
  // MPEG 1 Layer III, 44100 Hz: a 64 kbit/s header frame of 208 bytes before frames of
  // 128 kbit/s; MPEG 2 Layer III, 22050 Hz: a 56 kbit/s header frame of 182 bytes before
  // frames of 32 kbit/s, as ffmpeg codes them.
  struct Case {
    std::string header, next;
    int length, infoAt;
    uint16_t streamBitRate;
  };
  // The first three cases give the header frame another rate than its follower, so taking the rate
  // from the wrong frame fails. The follower sits at the header frame's own length: 72 × 56000 /
  // 22050 is 182.9, hence 182. In the last case both rates agree.
  const Case cases[] = {
      {Bytes({0xFF, 0xFB, 0x50, 0x64}), kMpeg1Stereo, 208, 36, 128},
      {Bytes({0xFF, 0xFB, 0x50, 0xC4}), kMpeg1Mono, 208, 21, 128},
      {Bytes({0xFF, 0xF3, 0x70, 0xC4}), Bytes({0xFF, 0xF3, 0x40, 0xC4}), 182, 13, 32},
      {kMpeg1Stereo, kMpeg1Stereo, 417, 36, 128},
  };
  const std::string tag = "Lavc59.3";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string info = XingHeader(0, 5000, 123456, 60, tag);
    // Swaps just the four signature letters, so every later field keeps its offset.
    info.replace(0, 4, "Info");
    Window w;
    w.Put(0, c.header).Put(c.infoAt, info).Put(c.length, c.next);
    const FirstFrame found = FindFirstFrame(w.View());
    ASSERT_TRUE(found.Frame.Detected);
    // The length tells the cases apart: the frame's own table rate stays that of the header frame,
    // while StreamBitRate is that of the next one.
    EXPECT_EQ(TableBitRate(found.Frame), c.length == 417 ? 128 : c.length == 208 ? 64 : 56);
    ASSERT_TRUE(found.VBR.Present);
    EXPECT_TRUE(IsInfoHeader(found.VBR));
    EXPECT_EQ(std::string(found.VBR.Signature, 4), "Info");
    EXPECT_EQ(found.VBR.FrameCount, 5000);
    EXPECT_EQ(found.VBR.ByteCount, 123456);
    EXPECT_EQ(found.VBR.Quality, 60);
    EXPECT_EQ(found.VBR.EncoderTag, tag);
    EXPECT_EQ(found.VBR.StreamBitRate, c.streamBitRate);
  }

  // A Xing header's stream has no one rate.
  Window w;
  w.Put(0, kMpeg1Stereo).Put(36, XingHeader(0, 5000, 123456, 60, tag)).Put(417, kMpeg1Stereo);
  const FirstFrame xing = FindFirstFrame(w.View());
  EXPECT_FALSE(IsInfoHeader(xing.VBR));
  EXPECT_EQ(xing.VBR.StreamBitRate, 0);
}

TEST(FrameHeaderTest, VbriHeaderIsReadAtTheSameOffset) {
  // The block is at 36 both times. A mono MPEG 1 frame is looked at in 21 instead, so there the
  // frame is found without a VBR header.
  for (bool mono : {false, true}) {
    Window w;
    const std::string& header = mono ? kMpeg1Mono : kMpeg1Stereo;
    w.Put(0, header).Put(36, VbriHeader(75, 123456, 4321)).Put(417, header);
    const FirstFrame found = FindFirstFrame(w.View());
    ASSERT_TRUE(found.Frame.Detected);
    EXPECT_EQ(found.VBR.Present, !mono);
    if (mono) continue;
    EXPECT_EQ(std::string(found.VBR.Signature, 4), "VBRI");
    EXPECT_EQ(found.VBR.Quality, 75);
    EXPECT_EQ(found.VBR.ByteCount, 123456);
    EXPECT_EQ(found.VBR.FrameCount, 4321);
    EXPECT_EQ(found.VBR.EncoderTag, "");
  }
}

TEST(FrameHeaderTest, VbrHeaderCountsAndSignatureCase) {
  Window w;
  // Read directly, with no frame header around it. 0x00002AF8 is 11000, and 0xFFFFFFFE comes back
  // as -2 because the counts are signed.
  w.Put(0, "Xing" + Bytes({0, 0, 0, 0, 0x00, 0x00, 0x2A, 0xF8, 0xFF, 0xFF, 0xFF, 0xFE}));
  w.Put(200, "xing");
  w.Put(300, "vbri");
  w.Put(400, "info");
  const VBRData xing = ReadVbrHeader(w.View(), 0);
  EXPECT_TRUE(xing.Present);
  EXPECT_EQ(xing.FrameCount, 11000);
  EXPECT_EQ(xing.ByteCount, -2);
  EXPECT_EQ(xing.EncoderTag, std::string(8, '\0'));
  EXPECT_FALSE(ReadVbrHeader(w.View(), 200).Present);
  EXPECT_FALSE(ReadVbrHeader(w.View(), 300).Present);
  EXPECT_FALSE(ReadVbrHeader(w.View(), 400).Present);
}

TEST(FrameHeaderTest, VbrHeaderThatRunsPastTheWindowIsNotRead) {
  Window w;
  // Each signature sits one byte too late for its block, which needs 128 bytes for Xing and 18 for
  // VBRI. The signature itself is still inside the window, so matching it is not enough.
  w.Put(kSearchWindowSize - 127, "Xing").Put(kSearchWindowSize - 17, "VBRI");
  EXPECT_FALSE(ReadVbrHeader(w.View(), kSearchWindowSize - 127).Present);
  EXPECT_FALSE(ReadVbrHeader(w.View(), kSearchWindowSize - 17).Present);
  EXPECT_FALSE(ReadVbrHeader(w.View(), kSearchWindowSize).Present);
  EXPECT_FALSE(ReadVbrHeader(w.View(), -4).Present);
  // 128 bytes from the end is the last offset at which a Xing block fits whole.
  w.Put(kSearchWindowSize - 128, "Xing");
  EXPECT_TRUE(ReadVbrHeader(w.View(), kSearchWindowSize - 128).Present);
}

TEST(FrameHeaderTest, EncoderSignatureNearestTheEndWins) {
  constexpr int kEnd = kSearchWindowSize;
  struct Case {
    std::vector<std::pair<int, std::string>> puts;  // offsets from the window's end
    // The span counts the bytes between the end of an eight-byte group and the window's end, both
    // limits included. A group starting 108 bytes before the end is therefore group 100, and span
    // 0 still covers the last eight bytes. The window's first byte starts group 3458 - 8 = 3450,
    // which is why 3449 misses it; a larger span is held to the window.
    uint16_t span;
    std::string expected;
    const char* what;
  };
  const Case cases[] = {
      {{{8, "LAME3.90"}}, 0, "LAME3.90", "LAME in the last eight bytes"},
      {{{8, Bytes({'L', 'A', 'M', 'E', 0, 0, '1', 0})}}, 0, Bytes({'L', 'A', 'M', 'E', 0, 0, '1', 0}),
       "zero bytes are part of the eight"},
      {{{8, "GOGO1234"}}, 0, "GOGO", "GOGO gives only its four letters"},
      {{{8, "lame3.90"}}, 100, "", "lower case LAME"},
      {{{8, "gogo1234"}}, 100, "", "lower case GOGO"},
      {{{30, "LAME3.99"}, {12, "GOGO"}}, 100, "GOGO", "GOGO nearer the end"},
      {{{30, "GOGO"}, {12, "LAME3.99"}}, 100, "LAME3.99", "LAME nearer the end"},
      {{{108, "LAME3.99"}}, 99, "", "group 100 lies beyond a span of 99"},
      {{{108, "LAME3.99"}}, 100, "LAME3.99", "group 100 lies within a span of 100"},
      {{{kEnd, "LAME3.99"}}, 10000, "LAME3.99", "a span of 10000 reaches the first byte"},
      {{{kEnd, "LAME3.99"}}, 3449, "", "a span of 3449 stops one byte short"},
      {{}, 10000, "", "no signature"},
  };
  for (const Case& c : cases) {
    Window w;
    // Turns a distance from the end into an offset. The distance must be at least the text's
    // length, or the copy would run past the window.
    for (const auto& [fromEnd, text] : c.puts) w.Put(kEnd - fromEnd, text);
    EXPECT_EQ(FindEncoderTag(w.View(), c.span), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace sonivert
