/*
 * Comment bytes become 16-bit text, which the second function passes on to the ANSI code page.
 */
#include "tags/vorbis_text.h"

#include "platform/codepage.h"

namespace sonivert::vorbis {

std::u16string Utf8ToWideText(std::string_view bytes) {
  std::u16string text;
  // Enough room: four bytes give at most two units.
  text.reserve(bytes.size());
  for (char32_t character : platform::DecodeUtf8(bytes, u'?')) platform::AppendUtf16(text, character);
  return text;
}

std::string DecodeToTagText(std::string_view bytes) { return platform::WideToAnsi(Utf8ToWideText(bytes)); }

}  // namespace sonivert::vorbis
