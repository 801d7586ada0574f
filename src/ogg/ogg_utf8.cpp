/*
 * Builds each direction from two conversions that meet in 16-bit text; the codepage functions do
 * the rest, and only the surrogate split is worked out here.
 */
#include "ogg/ogg_utf8.h"

#include "platform/codepage.h"

namespace sonivert::ogg {

std::u16string Utf8ToWideText(std::string_view bytes) {
  std::u16string text;
  // Enough for any input, since no sequence gives more characters than it has bytes.
  text.reserve(bytes.size());
  for (char32_t character : platform::DecodeUtf8(bytes, u'?')) {
    if (character < 0x10000) {
      text.push_back(static_cast<char16_t>(character));
    } else {
      // U+1F600 leaves 0xF600, whose upper bits 0x3D give 0xD83D and lower ten bits 0x200 give
      // 0xDE00.
      character -= 0x10000;
      text.push_back(static_cast<char16_t>(0xD800 + (character >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + (character & 0x3FF)));
    }
  }
  return text;
}

std::string WideTextToUtf8(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char16_t character : text) platform::AppendUtf8(bytes, character);
  return bytes;
}

std::string DecodeToTagText(std::string_view bytes) { return platform::WideToAnsi(Utf8ToWideText(bytes)); }

std::string EncodeFromTagText(std::string_view text) { return WideTextToUtf8(platform::AnsiToWide(text)); }

}  // namespace sonivert::ogg
