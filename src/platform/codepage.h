#pragma once

// The system's ANSI code page: the single-byte Windows code page in which all tag
// text is held. It is chosen once at start-up from the user's locale, as Windows
// would, and can be set directly (tests, tagprobe --codepage).

#include <string>
#include <string_view>

#include "platform/unicode_text.h"

namespace sonivert::platform {

// Code pages that have tables: 1250 (Central European), 1251 (Cyrillic), 1252 (Western).
bool IsSupportedCodePage(int codePage);

// Throws std::invalid_argument for a code page without a table.
void SetAnsiCodePage(int codePage);

// The code page Windows gives a locale name such as "ru_RU.UTF-8": 1251 for ru, uk,
// be, bg, sr, mk; 1250 for cs, pl, hu, sk, sl, hr, ro; 1252 for anything else.
int CodePageForLocale(std::string_view locale);
// The same for the first of LC_ALL, LC_CTYPE and LANG that is set and not empty.
int CodePageFromEnvironment();

// The replacement for a character that the code page lacks.
inline constexpr char kUnmappedChar = '?';

char16_t AnsiCharToWide(unsigned char byte);
// The byte of a character (a Unicode code point) in the code page, or '?'.
char WideCharToAnsi(char32_t character);

std::u16string AnsiToWide(std::string_view text);
// Each character the code page lacks gives one '?': a surrogate pair is one
// character, an unpaired surrogate one '?' of its own.
std::string WideToAnsi(std::u16string_view text);

// Text in the code page as Unicode text, and Unicode text in the code page: each
// character the code page lacks becomes one '?', and is added to `missing` when given.
UnicodeText AnsiToUnicode(std::string_view text);
std::string UnicodeToAnsi(const UnicodeText& text, std::u32string* missing = nullptr);

// Tag text to and from UTF-8. A byte that starts no well-formed UTF-8 sequence gives one
// '?'.
std::string AnsiToUtf8(std::string_view text);
std::string Utf8ToAnsi(std::string_view text);

// Appends a code point (up to 0x10FFFF) to UTF-8 text, and to UTF-16 text: one unit,
// or a surrogate pair for a character beyond 16 bits.
void AppendUtf8(std::string& out, char32_t character);
void AppendUtf16(std::u16string& out, char32_t character);

// Decodes one UTF-8 sequence at `pos`, well-formed as RFC 3629 defines it (no
// overlong forms, no surrogates, nothing above 0x10FFFF). On success stores the code
// point, advances `pos` past the sequence and returns true; otherwise leaves `pos`
// alone and returns false.
bool DecodeUtf8Sequence(std::string_view bytes, size_t& pos, char32_t& character);

// The code points of UTF-8 text: each well-formed sequence gives its character, and each
// byte that starts none gives `replacement`, decoding going on with the next byte.
std::u32string DecodeUtf8(std::string_view bytes, char32_t replacement);

}  // namespace sonivert::platform
