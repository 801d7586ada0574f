// The pure frame, VBR and encoder decoding functions on any window content.

#include <array>
#include <cstring>

#include "fuzz_support.h"
#include "mpeg/frame_header.h"

using namespace sonivert;

// Runs the decoders on a zero-filled window that holds the start of the input, then on the input's
// first four bytes as a header. Most calls only have to return; a detected frame must also have
// usable numbers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::array<uint8_t, kSearchWindowSize> window{};
  std::memcpy(window.data(), data, std::min(size, window.size()));
  // Big-endian, so bytes 0x01 0xA1 give 417; the same bytes also stay in the window.
  const uint16_t span = size >= 2 ? static_cast<uint16_t>(data[0] << 8 | data[1]) : 0;

  const FirstFrame first = FindFirstFrame(window);
  if (first.Frame.Detected) {
    FUZZ_REQUIRE(first.Frame.Offset >= 0 && first.Frame.Offset < kFrameSearchOffsets);
    FUZZ_REQUIRE(first.Frame.Length > 0);
    FUZZ_REQUIRE(TableBitRate(first.Frame) > 0 && TableSampleRate(first.Frame) > 0);
  } else {
    FUZZ_REQUIRE(!first.VBR.Present);
  }
  FindEncoderTag(window, span);
  // Includes offsets before the window, at its end, and with fewer than four bytes left.
  for (int offset : {-4, -1, 0, 13, 21, 36, kSearchWindowSize - 128, kSearchWindowSize - 4,
                     kSearchWindowSize - 3, kSearchWindowSize}) {
    HeaderAt(window, offset);
    ReadVbrHeader(window, offset);
  }
  if (size >= 4 && HeaderLooksValid(data[0], data[1], data[2], data[3])) {
    FrameInfo frame;
    ReadHeaderFields(data[0], data[1], data[2], data[3], frame);
    FUZZ_REQUIRE(FrameLength(frame) > 0);
    VbrHeaderOffset(frame);
  }
  return 0;
}
