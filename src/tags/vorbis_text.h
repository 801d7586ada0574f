#pragma once

// Vorbis comment values are UTF-8 in the file. The code-page views of the comment fields
// read them through 16-bit characters into the ANSI code page.

#include <string>
#include <string_view>

namespace sonivert::vorbis {

// Decodes every well-formed UTF-8 sequence (RFC 3629, one to four bytes) to 16-bit
// characters, a character beyond 16 bits to a surrogate pair. Each byte that does not
// start a well-formed sequence gives one '?', and decoding goes on with the next byte.
std::u16string Utf8ToWideText(std::string_view bytes);

// A comment value as tag text: UTF-8 to 16-bit characters to the ANSI code page, where
// a character that the code page lacks becomes one '?'.
std::string DecodeToTagText(std::string_view bytes);

}  // namespace sonivert::vorbis
