#pragma once

// Text of any script, as the user types it and as ID3v2 frames (UTF-16, UTF-8) and
// Vorbis comments (UTF-8) hold it: Unicode characters, kept as well-formed UTF-8. It is a
// type of its own, apart from the code page's bytes (tag text of ID3v1 and of the
// format classes' code-page views) and from file names (the platform's bytes), so that
// none is taken for another without a conversion that says so.

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace sonivert::platform {

class UnicodeText {
 public:
  UnicodeText() = default;

  // Each byte that starts no well-formed UTF-8 sequence (RFC 3629) becomes U+FFFD.
  static UnicodeText FromUtf8(std::string_view bytes);
  // Each lone surrogate becomes U+FFFD.
  static UnicodeText FromUtf16(std::u16string_view units);
  // Text made of ASCII only, such as a number.
  static UnicodeText FromAscii(std::string_view ascii);

  const std::string& Utf8() const { return utf8_; }
  std::u16string Utf16() const;
  std::u32string Characters() const;
  bool empty() const { return utf8_.empty(); }

  // Without the characters U+0000 to U+0020 (controls and the space) at both ends, or at
  // the end only: the tag formats' strip, character for character.
  UnicodeText Trimmed() const&;
  UnicodeText Trimmed() &&;
  UnicodeText TrimmedRight() const;
  // The first `count` characters.
  UnicodeText Prefix(size_t count) const;

  friend bool operator==(const UnicodeText&, const UnicodeText&) = default;
  friend std::ostream& operator<<(std::ostream& out, const UnicodeText& text) { return out << text.utf8_; }

 private:
  explicit UnicodeText(std::string utf8) : utf8_(std::move(utf8)) {}
  std::string utf8_;
};

}  // namespace sonivert::platform
