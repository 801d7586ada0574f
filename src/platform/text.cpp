#include "platform/text.h"

#include <cstdint>
#include <cstring>

namespace sonivert::platform {
namespace {

// The parameter is unsigned so that bytes from 128 up, negative where char is signed, are not
// taken for values below 32 and cut off.
bool IsTrimmed(unsigned char byte) { return byte <= 32; }

int DigitValue(char c, int base) {
  int value;
  if (c >= '0' && c <= '9') value = c - '0';
  else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  else return -1;
  return value < base ? value : -1;
}

std::string ConvertMessage(std::string_view text) {
  std::string message = "'";
  message.append(text);
  message.append("' is not a valid integer value");
  return message;
}

}  // namespace

std::string_view TrimBytes(std::string_view text) {
  const std::string_view right = TrimRightBytes(text);
  size_t begin = 0;
  while (begin < right.size() && IsTrimmed(right[begin])) ++begin;
  return right.substr(begin);
}

std::string_view TrimRightBytes(std::string_view text) {
  size_t end = text.size();
  // A run of zero bytes (the fill of a captured frame value) is passed eight at a time.
  while (end >= sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, text.data() + end - sizeof word, sizeof word);
    if (word != 0) break;
    end -= sizeof word;
  }
  while (end > 0 && IsTrimmed(text[end - 1])) --end;
  return text.substr(0, end);
}

std::string UpperCaseAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

bool AllDecimalDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Without a slash, find gives npos and substr takes the whole text.
std::string_view BeforeFirstSlash(std::string_view text) { return text.substr(0, text.find('/')); }

ConvertError::ConvertError(std::string_view text) : std::runtime_error(ConvertMessage(text)) {}

bool TryStrToInt(std::string_view text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A sign or prefix with no digits after it, such as "-" or "0x", fails here, as does empty or
  // blank text.
  if (i == text.size()) return false;
  // Accumulated as a magnitude; -2147483648 is the one value whose magnitude exceeds
  // the positive range.
  const uint64_t limit = negative ? 0x80000000ULL : 0x7FFFFFFFULL;
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) return false;
    magnitude = magnitude * base + digit;
    // Checking after each digit keeps the magnitude at or below 0x80000000 before the next
    // multiplication, so 64 bits cannot overflow however long the text. "$FFFFFFFF" fails here
    // instead of becoming -1.
    if (magnitude > limit) return false;
  }
  // Negated in 64 bits because 2147483648 does not fit int32_t before the sign is applied.
  value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                   : static_cast<int32_t>(magnitude);
  return true;
}

int32_t StrToInt(std::string_view text) {
  int32_t value;
  if (!TryStrToInt(text, value)) throw ConvertError(text);
  return value;
}

}  // namespace sonivert::platform
