#pragma once

// Byte fixtures of ID3v2 tags for the tests: frames of each version, tag headers, and
// whole tags with padding.

#include <cstdint>
#include <string>
#include <string_view>

namespace sonivert::test {

// Four 7-bit groups, most significant first.
std::string Syncsafe(uint32_t value);

// Frames: header and data. Version 2.3 sizes are plain, version 2.4 sizes syncsafe,
// version 2.2 sizes three bytes.
std::string Frame22(std::string_view id, std::string_view data);
std::string Frame23(std::string_view id, std::string_view data, uint8_t status = 0, uint8_t format = 0);
std::string Frame24(std::string_view id, std::string_view data, uint8_t status = 0, uint8_t format = 0);

// A text frame's data with encoding byte 0.
std::string Latin1(std::string_view text);
// A text frame's data with encoding byte 1: the byte-order mark FF FE and the text in
// UTF-16 little-endian, without a terminator.
std::string Utf16(std::u16string_view text);

// Bytes unsynchronised as a writer does it: a zero byte after every FF that is
// followed by a zero byte, by a byte of E0 or above, or by nothing.
std::string Unsynchronised(std::string_view bytes);

// A tag: the header ("ID3", version, revision 0, flags, syncsafe size) followed by
// `body` and `padding` zero bytes.
std::string Tag(uint8_t version, std::string_view body, size_t padding = 0, uint8_t flags = 0);

// Bytes that stand for audio after a tag: no "ID3", no "TAG", every byte value.
std::string AudioBytes(size_t size);

}  // namespace sonivert::test
