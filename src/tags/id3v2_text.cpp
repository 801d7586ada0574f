// Decoding of ID3v2 frame text into tag text (the ANSI code page).

#include <algorithm>

#include "platform/codepage.h"
#include "platform/text.h"
#include "tags/id3v2.h"

namespace sonivert {
namespace {

enum TextEncoding : unsigned char { kLatin1 = 0, kUtf16 = 1, kUtf16BigEndian = 2, kUtf8 = 3 };

// UTF-16 text up to its first 0x0000 unit, in the code page. Encoding 1 (`honourMark`)
// takes its byte order from a leading byte-order mark, which is dropped, and is
// little-endian without one; encoding 2 is big-endian and has no mark.
std::string Utf16ToAnsi(std::string_view bytes, bool honourMark) {
  const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const size_t unitCount = bytes.size() / 2;
  bool bigEndian = !honourMark;
  size_t unit = 0;
  if (honourMark && unitCount > 0) {
    if (byteAt(0) == 0xFF && byteAt(1) == 0xFE) {
      unit = 1;
    } else if (byteAt(0) == 0xFE && byteAt(1) == 0xFF) {
      bigEndian = true;
      unit = 1;
    }
  }
  std::u16string text;
  for (; unit < unitCount; ++unit) {
    const unsigned char first = byteAt(2 * unit), second = byteAt(2 * unit + 1);
    const char16_t value = bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    if (value == 0) break;
    text.push_back(value);
  }
  return platform::WideToAnsi(text);
}

bool IsUtf16(unsigned char encoding) { return encoding == kUtf16 || encoding == kUtf16BigEndian; }

// What follows the description: its terminator is one zero byte, or a 0x0000 unit at
// an even offset in UTF-16. Without a terminator, the one-byte form keeps everything
// and the UTF-16 form drops the first byte.
std::string_view AfterDescription(std::string_view rest, unsigned char encoding) {
  if (IsUtf16(encoding)) {
    for (size_t i = 0; i + 1 < rest.size(); i += 2)
      if (rest[i] == 0 && rest[i + 1] == 0) return rest.substr(i + 2);
    return rest.substr(std::min<size_t>(1, rest.size()));
  }
  const size_t end = rest.find('\0');
  return end == std::string_view::npos ? rest : rest.substr(end + 1);
}

}  // namespace

std::string DecodeText(std::string_view value) {
  if (value.empty()) return {};
  std::string text;
  switch (static_cast<unsigned char>(value[0])) {
    case kUtf16: text = Utf16ToAnsi(value.substr(1), true); break;
    case kUtf16BigEndian: text = Utf16ToAnsi(value.substr(1), false); break;
    case kUtf8: text = platform::Utf8ToAnsi(value.substr(1)); break;
    default: text = value;  // ISO-8859-1, taken byte for byte, encoding byte included
  }
  return std::string(platform::TrimBytes(text));
}

std::string DecodeDescribedText(std::string_view value, bool hasLanguage) {
  if (value.empty()) return {};
  const auto encoding = static_cast<unsigned char>(value[0]);
  std::string_view rest = value.substr(1);
  if (hasLanguage) rest.remove_prefix(std::min<size_t>(3, rest.size()));
  rest = AfterDescription(rest, encoding);
  // A link is ISO-8859-1 whatever the encoding byte says.
  if (!hasLanguage) return std::string(platform::TrimBytes(rest));
  std::string text(1, static_cast<char>(encoding));
  text += rest;
  return DecodeText(text);
}

}  // namespace sonivert
