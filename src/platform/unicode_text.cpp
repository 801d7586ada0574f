#include "platform/unicode_text.h"

#include "platform/codepage.h"
#include "platform/text.h"

namespace sonivert::platform {
namespace {

constexpr char32_t kReplacement = U'\uFFFD';

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

UnicodeText UnicodeText::FromUtf8(std::string_view bytes) {
  // Well-formed runs, most text whole, are taken as they stand.
  std::string utf8;
  size_t pos = 0, run = 0;
  while (pos < bytes.size()) {
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const size_t start = pos;
    char32_t character;
    if (DecodeUtf8Sequence(bytes, pos, character)) continue;
    utf8.append(bytes.substr(run, start - run));
    AppendUtf8(utf8, kReplacement);
    pos = run = start + 1;
  }
  if (run == 0) return UnicodeText(std::string(bytes));
  utf8.append(bytes.substr(run));
  return UnicodeText(std::move(utf8));
}

UnicodeText UnicodeText::FromUtf16(std::u16string_view units) {
  std::string utf8;
  utf8.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit < 0x80) {
      utf8.push_back(static_cast<char>(unit));
    } else if (IsHighSurrogate(unit) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      AppendUtf8(utf8, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      AppendUtf8(utf8, IsHighSurrogate(unit) || IsLowSurrogate(unit) ? kReplacement : unit);
    }
  }
  return UnicodeText(std::move(utf8));
}

UnicodeText UnicodeText::FromAscii(std::string_view ascii) { return FromUtf8(ascii); }

std::u16string UnicodeText::Utf16() const {
  std::u16string units;
  units.reserve(utf8_.size());
  for (char32_t character : DecodeUtf8(utf8_, kReplacement)) AppendUtf16(units, character);
  return units;
}

std::u32string UnicodeText::Characters() const { return DecodeUtf8(utf8_, kReplacement); }

// The characters U+0000 to U+0020 are the bytes 0 to 32 in UTF-8, which no longer
// sequence holds.
UnicodeText UnicodeText::Trimmed() const& { return UnicodeText(std::string(TrimBytes(utf8_))); }

UnicodeText UnicodeText::Trimmed() && {
  const std::string_view kept = TrimBytes(utf8_);
  const size_t from = static_cast<size_t>(kept.data() - utf8_.data());
  utf8_.erase(from + kept.size());
  utf8_.erase(0, from);
  return std::move(*this);
}
UnicodeText UnicodeText::TrimmedRight() const { return UnicodeText(std::string(TrimRightBytes(utf8_))); }

UnicodeText UnicodeText::Prefix(size_t count) const {
  size_t pos = 0;
  for (size_t taken = 0; taken < count && pos < utf8_.size(); ++taken) {
    char32_t character;
    DecodeUtf8Sequence(utf8_, pos, character);  // well-formed: every sequence decodes
  }
  return UnicodeText(utf8_.substr(0, pos));
}

}  // namespace sonivert::platform
