#pragma once

// The average bit rate of a stream: its bytes over its play time.

#include <cmath>
#include <cstdint>

namespace sonivert::platform {

// kbit/s, rounded to the nearest whole number with halves to the even neighbour (the
// default rounding mode); 0 when the play time is not above 0 or the rate does not fit.
inline uint32_t AverageBitRate(int64_t bytes, double seconds) {
  if (!(seconds > 0)) return 0;
  const double rate = std::nearbyint(static_cast<double>(bytes) / seconds / 125);
  return rate >= 0 && rate <= UINT32_MAX ? static_cast<uint32_t>(rate) : 0;
}

}  // namespace sonivert::platform
