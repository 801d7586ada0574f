#pragma once

// The values of ID3v2 frames: text decoded into Unicode text and into tag text (the
// ANSI code page), text encoded for frames written anew, the parts of a "COMM" or
// "WXXX" value, split on reading and put together on writing.

#include <optional>
#include <string>
#include <string_view>

#include "platform/unicode_text.h"

namespace sonivert::id3v2 {

// The encoding byte that begins the value of a text frame.
enum TextEncoding : unsigned char { kLatin1 = 0, kUtf16 = 1, kUtf16BigEndian = 2, kUtf8 = 3 };

// The parts of a "COMM" value (encoding byte, language, description, text) and of a
// "WXXX" value, which has no language and whose text is the link. The description
// ends with a terminator: one zero byte, or a 0x0000 unit at an even offset in UTF-16.
struct DescribedValue {
  unsigned char encoding = kLatin1;
  std::string language;  // three bytes in a "COMM" value; empty in a "WXXX" value
  std::string description;
  std::string text;
  // False when the value ends before the description's terminator (Parse only).
  bool terminated = true;

  // Splits a value; `hasLanguage` for a "COMM" value. Without a terminator, a one-byte
  // encoding makes everything text and UTF-16 everything after the first byte.
  static DescribedValue Parse(std::string_view value, bool hasLanguage);
  // The value's bytes: the encoding byte, the language, the description, its
  // terminator, then the text.
  std::string Compose() const;
};

// Text as a frame written anew carries it: the encoding that every reader takes it in,
// and the text's bytes in that encoding.
struct EncodedText {
  TextEncoding encoding;
  std::string bytes;
};
// Whether ISO-8859-1 bytes of the text read back as the same text, encoding 0 being read
// through the code page: every character is one of ISO-8859-1 that the code page holds
// at the same byte (ASCII always; "Café" under code page 1252, not under 1251).
bool ReadsBackAsLatin1(const platform::UnicodeText& text);
// ISO-8859-1 (kLatin1) when the text reads back so; otherwise UTF-16 (kUtf16): the
// byte-order mark FF FE, then the text little-endian. No terminator either way.
EncodedText EncodeText(const platform::UnicodeText& text);
// The value of a text frame written anew: the encoding byte, then the encoded text.
std::string TextFrameValue(const platform::UnicodeText& text);

// How a text frame's value holds its text: its encoding, and whether a terminator
// follows the text.
struct TextForm {
  TextEncoding encoding;
  bool terminated;
};
// The form of a text frame's value (encoding byte first); none for an encoding byte
// above 3.
std::optional<TextForm> TextFormOf(std::string_view value);
// The value of a text frame of `form`: the encoding byte, the text in it (UTF-16 behind
// the byte-order mark FF FE, UTF-16 big-endian without one), and the terminator where
// the form has one; none where ISO-8859-1 does not read back as the text
// (ReadsBackAsLatin1).
std::optional<std::string> TextFrameValueIn(const platform::UnicodeText& text, TextForm form);
// A link in ASCII, as browsers write an address (RFC 3986): each character above U+007F
// as its UTF-8 bytes, each as "%" and two upper-case hexadecimal digits; ASCII as it
// stands. So every reader in every code page takes the same bytes.
std::string PercentEncodedLink(const platform::UnicodeText& link);

// The text of a frame value (encoding byte first, the whole value) as Unicode text: the
// first of its values, stripped of U+0000 to U+0020 at both ends. Encoding 0 is read
// through the code page; a byte that starts no well-formed UTF-8 sequence and a lone
// UTF-16 surrogate become U+FFFD.
platform::UnicodeText DecodeUnicodeText(std::string_view value);
// The same for the text of a "COMM" value (`hasLanguage`), or the link of a "WXXX"
// value, which is read through the code page.
platform::UnicodeText DecodeUnicodeDescribedText(std::string_view value, bool hasLanguage);

// The text of a captured 500-byte frame value, converted to the ANSI code page and stripped.
std::string DecodeText(std::string_view value);
// The text of a captured "COMM" value (`hasLanguage`), converted as DecodeText does,
// or the link of a "WXXX" value, which is taken byte for byte; stripped.
std::string DecodeDescribedText(std::string_view value, bool hasLanguage);
// True when the description of a "COMM" value (`hasLanguage`) or a "WXXX" value ends
// within the value and decodes to no character. Nothing is stripped: a description of
// one space is a description. A UTF-16 description that holds only a byte-order mark
// is empty. A captured value is the frame's first 500 bytes: a description that runs
// past them is a long one, whatever its first bytes decode to, so that a frame keeps
// its kind when a save puts its text into another encoding of another length.
bool HasEmptyDescription(std::string_view value, bool hasLanguage);

}  // namespace sonivert::id3v2
