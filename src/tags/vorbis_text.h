#pragma once

// Vorbis comment values are UTF-8 in the file; the system holds them as tag text in
// the ANSI code page, going through 16-bit characters in both directions.

#include <string>
#include <string_view>

namespace sonivert::vorbis {

// Decodes every well-formed UTF-8 sequence (RFC 3629, one to four bytes) to 16-bit
// characters, a character beyond 16 bits to a surrogate pair. Each byte that does not
// start a well-formed sequence gives one '?', and decoding goes on with the next byte.
std::u16string Utf8ToWideText(std::string_view bytes);

// Encodes 16-bit characters as UTF-8 of one to three bytes each.
std::string WideTextToUtf8(std::u16string_view text);

// A comment value as tag text: UTF-8 to 16-bit characters to the ANSI code page, where
// a character that the code page lacks becomes one '?'.
std::string DecodeToTagText(std::string_view bytes);

// Tag text as a comment value: the ANSI code page to 16-bit characters to UTF-8.
std::string EncodeFromTagText(std::string_view text);

}  // namespace sonivert::vorbis
