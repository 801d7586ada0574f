#pragma once

// What the fuzz targets share: a private folder on a memory file system for the
// input file, and checks that abort the run (so libFuzzer keeps the input) when an
// invariant of a save is broken.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

namespace sonivert::fuzz {

class FuzzFolder {
 public:
  FuzzFolder();
  // Removes the folder with what the target left in it.
  ~FuzzFolder();
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;
  // Writes `content` to the file `name` of the folder and returns its full name.
  std::string Write(std::string_view name, std::string_view content) const;
  std::string Path(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

std::string ReadAll(const std::string& name);
bool Exists(const std::string& name);

// The code pages that the targets of text run under, picked by an input byte.
inline constexpr int kCodePages[] = {1250, 1251, 1252};

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

#define FUZZ_REQUIRE(condition)                                                        \
  do {                                                                                 \
    if (!(condition)) {                                                                \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                    \
    }                                                                                  \
  } while (0)

}  // namespace sonivert::fuzz
