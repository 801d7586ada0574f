/*
 * Builds ID3v2 bytes for tests from small parts. The text helpers make the data of a frame, the
 * frame builders put a header of their version in front of it, and the joined frames go to Tag as
 * its body.
 */
#include "id3_fixtures.h"

#include "support/test_support.h"

namespace sonivert::test {

std::string Syncsafe(uint32_t value) {
  // Bits above the lowest 28 are dropped. 200 is 1 * 128 + 72 and gives 00 00 01 48.
  return Bytes({int(value >> 21 & 0x7F), int(value >> 14 & 0x7F), int(value >> 7 & 0x7F), int(value & 0x7F)});
}

std::string Frame22(std::string_view id, std::string_view data) {
  const auto size = static_cast<uint32_t>(data.size());
  // Dropping the top byte leaves the three size bytes, so the data must stay below 2^24 bytes.
  return std::string(id) + BigEndian32(size).substr(1) + std::string(data);
}

std::string Frame23(std::string_view id, std::string_view data, uint8_t status, uint8_t format) {
  return std::string(id) + BigEndian32(static_cast<uint32_t>(data.size())) + Bytes({status, format}) +
         std::string(data);
}

std::string Frame24(std::string_view id, std::string_view data, uint8_t status, uint8_t format) {
  return std::string(id) + Syncsafe(static_cast<uint32_t>(data.size())) + Bytes({status, format}) +
         std::string(data);
}

std::string Latin1(std::string_view text) { return std::string(1, '\0') + std::string(text); }

std::string Utf16(std::u16string_view text) {
  std::string data = "\x01\xFF\xFE";
  for (char16_t c : text) {
    data.push_back(static_cast<char>(c & 0xFF));
    data.push_back(static_cast<char>(c >> 8));
  }
  return data;
}

std::string Unsynchronised(std::string_view bytes) {
  std::string result;
  for (size_t i = 0; i < bytes.size(); ++i) {
    result += bytes[i];
    const bool last = i + 1 == bytes.size();
    // The follower is looked up in the input, not in the result: FF FF becomes FF 00 FF 00.
    if (static_cast<unsigned char>(bytes[i]) == 0xFF &&
        (last || bytes[i + 1] == 0 || static_cast<unsigned char>(bytes[i + 1]) >= 0xE0))
      result += '\0';
  }
  return result;
}

std::string Tag(uint8_t version, std::string_view body, size_t padding, uint8_t flags) {
  // The size counts the padding but not the 10 bytes of the header.
  const auto size = static_cast<uint32_t>(body.size() + padding);
  return "ID3" + Bytes({version, 0, flags}) + Syncsafe(size) + std::string(body) + std::string(padding, '\0');
}

std::string AudioBytes(size_t size) {
  std::string audio(size, '\0');
  for (size_t i = 0; i < size; ++i) audio[i] = static_cast<char>(0xFF - i % 251);
  return audio;
}

}  // namespace sonivert::test
