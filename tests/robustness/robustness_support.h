#pragma once

// What the robustness tests share: the outcome of a save (or a load) as they record
// it, the ID3v1 block of their MP3 files, their FLAC files, and sparse files.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "support/test_support.h"

namespace sonivert::test {

// What a save or load returned, or the file-open error that the Ogg reader raises.
enum class Result { kFalse, kTrue, kRaised };

inline std::ostream& operator<<(std::ostream& out, Result result) {
  return out << (result == Result::kTrue ? "true" : result == Result::kFalse ? "false" : "open error");
}

template <typename Action>
Result ResultOf(Action action) {
  try {
    return action() ? Result::kTrue : Result::kFalse;
  } catch (const platform::FileOpenError&) {
    return Result::kRaised;
  }
}

// An ID3v1 block with a title, and a track when it is not 0 (layout 1.1); the other
// fields zero, no genre.
inline std::string ID3v1Block(std::string_view title, uint8_t track = 0) {
  std::string block = "TAG" + std::string(title);
  block.resize(125, '\0');
  block += '\0';
  block += static_cast<char>(track);
  block += '\xFF';
  return block;
}

// FLAC files whose save takes each path: into the padding after the comment block
// within the file's first 4096 bytes, the same through the undo journal (a picture
// lies between), and rebuilt (no padding). Their title is "Old".
std::string FlacInPlace();
std::string FlacJournaled();
std::string FlacRebuilt();

// A sparse file of `size` bytes that begins with `head` and ends with `tail`.
inline void WriteSparse(const std::string& name, const std::string& head, uint64_t size,
                        const std::string& tail = "") {
  WriteFileBytes(name, head);
  std::filesystem::resize_file(name, size);
  std::fstream file(name, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(size - tail.size()));
  file.write(tail.data(), static_cast<std::streamsize>(tail.size()));
  ASSERT_TRUE(file.good());
}

}  // namespace sonivert::test
