// Decoding of ID3v2 frame text into Unicode text and into tag text (the ANSI code page),
// text encoded for frames written anew, and the layout of described values.

#include "tags/id3v2_text.h"

#include <algorithm>

#include "platform/codepage.h"
#include "platform/text.h"

namespace sonivert::id3v2 {
namespace {

// The units of UTF-16 text up to its first 0x0000 unit. Encoding 1 (`honourMark`) takes
// its byte order from a leading byte-order mark, which is dropped, and is little-endian
// without one; encoding 2 is big-endian and has no mark. `oddByte` tells whether the
// text ends, without a 0x0000 unit, in a byte that makes no unit.
std::u16string Utf16Units(std::string_view bytes, bool honourMark, bool& oddByte) {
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
  text.reserve(unitCount - unit);
  oddByte = false;
  for (; unit < unitCount; ++unit) {
    const unsigned char first = byteAt(2 * unit), second = byteAt(2 * unit + 1);
    const char16_t value = bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    if (value == 0) return text;
    text.push_back(value);
  }
  oddByte = bytes.size() % 2 != 0;
  return text;
}

// UTF-16 text up to its first 0x0000 unit, in the code page.
std::string Utf16ToAnsi(std::string_view bytes, bool honourMark) {
  bool oddByte;
  return platform::WideToAnsi(Utf16Units(bytes, honourMark, oddByte));
}

// UTF-16 text up to its first 0x0000 unit as Unicode text: a lone surrogate, and a last
// byte that makes no unit, become U+FFFD.
platform::UnicodeText Utf16ToUnicode(std::string_view bytes, bool honourMark) {
  bool oddByte;
  std::u16string units = Utf16Units(bytes, honourMark, oddByte);
  if (oddByte) units.push_back(u'\uFFFD');
  return platform::UnicodeText::FromUtf16(units);
}

bool IsUtf16(unsigned char encoding) { return encoding == kUtf16 || encoding == kUtf16BigEndian; }

// Text of an encoding in the code page, not stripped; an encoding other than the three
// Unicode ones is taken byte for byte.
std::string InCodePage(std::string_view text, unsigned char encoding) {
  switch (encoding) {
    case kUtf16: return Utf16ToAnsi(text, true);
    case kUtf16BigEndian: return Utf16ToAnsi(text, false);
    case kUtf8: return platform::Utf8ToAnsi(text);
    default: return std::string(text);
  }
}

// Text of an encoding as Unicode text, up to its first terminator (the end of the first
// of several values), not stripped: the code page's bytes for encoding 0 and any other
// that is not one of the three Unicode ones. In a one-byte encoding zero bytes and
// blanks before the text are passed over first, as the code-page view passes them over.
platform::UnicodeText InUnicode(std::string_view text, unsigned char encoding) {
  const auto firstValue = [](std::string_view bytes) {
    const std::string_view begun = platform::TrimBytes(bytes);
    return begun.substr(0, begun.find('\0'));
  };
  switch (encoding) {
    case kUtf16: return Utf16ToUnicode(text, true);
    case kUtf16BigEndian: return Utf16ToUnicode(text, false);
    case kUtf8: return platform::UnicodeText::FromUtf8(firstValue(text));
    default: return platform::AnsiToUnicode(firstValue(text));
  }
}

void AppendUtf16LittleEndian(std::string& out, char16_t unit) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>(unit >> 8));
}

// Where the description of `rest` (a described value after its encoding byte and
// language) ends, and where the text after its terminator starts.
struct DescriptionEnd {
  size_t descriptionLength;
  size_t textStart;
  // Whether the description has its terminator; without one the text starts where it ends.
  bool Terminated() const { return textStart > descriptionLength; }
};

DescriptionEnd FindDescriptionEnd(std::string_view rest, unsigned char encoding) {
  if (IsUtf16(encoding)) {
    for (size_t i = 0; i + 1 < rest.size(); i += 2)
      if (rest[i] == 0 && rest[i + 1] == 0) return {i, i + 2};
    const size_t first = std::min<size_t>(1, rest.size());
    return {first, first};
  }
  const size_t end = rest.find('\0');
  return end == std::string_view::npos ? DescriptionEnd{0, 0} : DescriptionEnd{end, end + 1};
}

}  // namespace

DescribedValue DescribedValue::Parse(std::string_view value, bool hasLanguage) {
  DescribedValue parts;
  if (value.empty()) return parts;
  parts.encoding = static_cast<unsigned char>(value[0]);
  std::string_view rest = value.substr(1);
  if (hasLanguage) {
    parts.language = rest.substr(0, 3);
    rest.remove_prefix(parts.language.size());
  }
  const DescriptionEnd end = FindDescriptionEnd(rest, parts.encoding);
  parts.description = rest.substr(0, end.descriptionLength);
  parts.text = rest.substr(end.textStart);
  parts.terminated = end.Terminated();
  return parts;
}

std::string DescribedValue::Compose() const {
  std::string value(1, static_cast<char>(encoding));
  value += language;
  value += description;
  value.append(IsUtf16(encoding) ? 2 : 1, '\0');
  value += text;
  return value;
}

bool ReadsBackAsLatin1(const platform::UnicodeText& text) {
  for (char32_t character : text.Characters())
    if (character > 0xFF || platform::AnsiCharToWide(static_cast<unsigned char>(character)) != character) return false;
  return true;
}

EncodedText EncodeText(const platform::UnicodeText& text) {
  if (ReadsBackAsLatin1(text)) {
    EncodedText encoded{kLatin1, {}};
    for (char32_t character : text.Characters()) encoded.bytes.push_back(static_cast<char>(character));
    return encoded;
  }
  EncodedText encoded{kUtf16, "\xFF\xFE"};
  for (char16_t unit : text.Utf16()) AppendUtf16LittleEndian(encoded.bytes, unit);
  return encoded;
}

std::string TextFrameValue(const platform::UnicodeText& text) {
  EncodedText encoded = EncodeText(text);
  return static_cast<char>(encoded.encoding) + std::move(encoded.bytes);
}

std::optional<std::string> TextFrameValueIn(const platform::UnicodeText& text, TextForm form) {
  std::string value(1, static_cast<char>(form.encoding));
  switch (form.encoding) {
    case kLatin1:
      if (!ReadsBackAsLatin1(text)) return std::nullopt;
      for (char32_t character : text.Characters()) value.push_back(static_cast<char>(character));
      break;
    case kUtf16:
      value += "\xFF\xFE";
      for (char16_t unit : text.Utf16()) AppendUtf16LittleEndian(value, unit);
      break;
    case kUtf16BigEndian:
      for (char16_t unit : text.Utf16()) {
        value.push_back(static_cast<char>(unit >> 8));
        value.push_back(static_cast<char>(unit & 0xFF));
      }
      break;
    case kUtf8: value += text.Utf8(); break;
    default: return std::nullopt;
  }
  if (form.terminated) value.append(IsUtf16(form.encoding) ? 2 : 1, '\0');
  return value;
}

std::optional<TextForm> TextFormOf(std::string_view value) {
  if (value.empty() || static_cast<unsigned char>(value[0]) > kUtf8) return std::nullopt;
  const auto encoding = static_cast<TextEncoding>(value[0]);
  const std::string_view text = value.substr(1);
  const bool terminated = IsUtf16(encoding)
                              ? text.size() >= 2 && text.size() % 2 == 0 && text.ends_with(std::string_view("\0\0", 2))
                              : text.ends_with('\0');
  return TextForm{encoding, terminated};
}

std::string PercentEncodedLink(const platform::UnicodeText& link) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string ascii;
  for (unsigned char byte : link.Utf8()) {
    if (byte < 0x80) {
      ascii.push_back(static_cast<char>(byte));
    } else {
      ascii.push_back('%');
      ascii.push_back(kHexDigits[byte >> 4]);
      ascii.push_back(kHexDigits[byte & 0x0F]);
    }
  }
  return ascii;
}

platform::UnicodeText DecodeUnicodeText(std::string_view value) {
  if (value.empty()) return {};
  return InUnicode(value.substr(1), static_cast<unsigned char>(value[0])).Trimmed();
}

platform::UnicodeText DecodeUnicodeDescribedText(std::string_view value, bool hasLanguage) {
  if (value.empty()) return {};
  const DescribedValue parts = DescribedValue::Parse(value, hasLanguage);
  // A link is read through the code page whatever the encoding byte says.
  const unsigned char encoding = hasLanguage ? parts.encoding : static_cast<unsigned char>(kLatin1);
  return InUnicode(parts.text, encoding).Trimmed();
}

std::string DecodeText(std::string_view value) {
  if (value.empty()) return {};
  const auto encoding = static_cast<unsigned char>(value[0]);
  // ISO-8859-1 is taken byte for byte, encoding byte included: the strip removes it.
  if (encoding < kUtf16 || encoding > kUtf8) return std::string(platform::TrimBytes(value));
  std::string_view text = value.substr(1);
  // In UTF-8 the bytes 0 to 32 that end the text are characters of their own, which the
  // strip removes: they need no decoding (a captured value ends in hundreds of zeros).
  if (encoding == kUtf8) text = platform::TrimRightBytes(text);
  return std::string(platform::TrimBytes(InCodePage(text, encoding)));
}

std::string DecodeDescribedText(std::string_view value, bool hasLanguage) {
  if (value.empty()) return {};
  const DescribedValue parts = DescribedValue::Parse(value, hasLanguage);
  // A link is ISO-8859-1 whatever the encoding byte says.
  if (!hasLanguage) return std::string(platform::TrimBytes(parts.text));
  return DecodeText(static_cast<char>(parts.encoding) + parts.text);
}

bool HasEmptyDescription(std::string_view value, bool hasLanguage) {
  const DescribedValue parts = DescribedValue::Parse(value, hasLanguage);
  return parts.terminated && InCodePage(parts.description, parts.encoding).empty();
}

}  // namespace sonivert::id3v2
