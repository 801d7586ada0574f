#pragma once

// Text services on tag text (bytes in the ANSI code page).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sonivert::platform {

// Removes bytes with values 0 to 32 (zero, control bytes and spaces).
std::string_view TrimBytes(std::string_view text);       // at both ends
std::string_view TrimRightBytes(std::string_view text);  // at the end only

// Upper-cases the letters a to z; every other byte stays.
std::string UpperCaseAscii(std::string_view text);

// True when the text is not empty and each of its bytes is one of the digits 0 to 9.
bool AllDecimalDigits(std::string_view text);
// The number part of a track text such as "3/12": the text before the first "/", all
// of it when there is none.
std::string_view BeforeFirstSlash(std::string_view text);

// The error of a text that is not an integer; its message is
// "'<text>' is not a valid integer value".
class ConvertError : public std::runtime_error {
 public:
  explicit ConvertError(std::string_view text);
};

// The text as a signed 32-bit integer: leading blanks, an optional sign, then decimal
// digits or hexadecimal digits after "$", "x", "X", "0x" or "0X"; nothing may follow,
// and the value must fit 32 bits (for hexadecimal too). False when the text fails.
bool TryStrToInt(std::string_view text, int32_t& value);
// The same, raising ConvertError when the text fails.
int32_t StrToInt(std::string_view text);

}  // namespace sonivert::platform
