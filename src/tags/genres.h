#pragma once

// The ID3v1 genre list (0-79) and the Winamp extensions (80-147).

#include <array>

namespace sonivert {

inline constexpr int GenreCount = 148;
extern const std::array<const char*, GenreCount> GenreNames;

}  // namespace sonivert
