/*
 * Converts text between the current single-byte code page, UTF-16 and UTF-8. The conversions to
 * and from the code page go character by character through AnsiCharToWide and WideCharToAnsi,
 * which both follow the one shared pointer `g_current`. SetAnsiCodePage moves that pointer without
 * a lock and converts no text again, so it belongs before the first conversion and not beside one
 * on another thread. UTF-8 input passes through DecodeUtf8Sequence, the one place that judges
 * whether bytes are well formed.
 */
#include "platform/codepage.h"

#include <array>
#include <cstdlib>
#include <stdexcept>

#include "platform/codepage_tables.h"

namespace sonivert::platform {
namespace {

struct CodePageTable {
  int number;
  const char16_t* high;  // characters of the bytes 0x80-0xFF
};

constexpr std::array<CodePageTable, 3> kTables{{
    {1250, kCodePage1250High},
    {1251, kCodePage1251High},
    {1252, kCodePage1252High},
}};

const CodePageTable* FindTable(int codePage) {
  for (const auto& table : kTables)
    if (table.number == codePage) return &table;
  return nullptr;
}

// Reverse lookup for one code page: the byte of every character of the Basic
// Multilingual Plane, 0 where the code page has no byte for it (0 itself is ASCII).
struct ReverseTable {
  std::array<unsigned char, 0x10000> byteOf{};
  explicit ReverseTable(const char16_t* high) {
    for (int b = 0; b < 0x80; ++b) byteOf[b] = static_cast<unsigned char>(b);
    // Should two bytes stand for the same character, the higher byte wins.
    for (int b = 0x80; b < 0x100; ++b) byteOf[high[b - 0x80]] = static_cast<unsigned char>(b);
  }
};

// Not null once set: SetAnsiCodePage stores only a table that was found, so the conversions use it
// unchecked.
const CodePageTable* g_current = FindTable(1252);

// The first call builds the tables of all three pages, 64 KiB each, so a later change of page
// costs nothing. A page added to `kTables` needs its own table and case here too; otherwise it
// would decode by its own characters but encode as 1252.
const ReverseTable& CurrentReverse() {
  static const ReverseTable reverse1250(kCodePage1250High);
  static const ReverseTable reverse1251(kCodePage1251High);
  static const ReverseTable reverse1252(kCodePage1252High);
  switch (g_current->number) {
    case 1250: return reverse1250;
    case 1251: return reverse1251;
    default: return reverse1252;
  }
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

bool IsSupportedCodePage(int codePage) { return FindTable(codePage) != nullptr; }

// A refused number leaves the page in use as it was.
void SetAnsiCodePage(int codePage) {
  const CodePageTable* table = FindTable(codePage);
  if (!table) throw std::invalid_argument("unsupported code page " + std::to_string(codePage));
  g_current = table;
}

int CodePageForLocale(std::string_view locale) {
  // "ru_RU.UTF-8" gives "ru"; a name with none of these marks, such as "C", is taken whole. The
  // comparison is exact, so "RU" ends up with 1252.
  const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  for (std::string_view cyrillic : {"ru", "uk", "be", "bg", "sr", "mk"})
    if (language == cyrillic) return 1251;
  for (std::string_view central : {"cs", "pl", "hu", "sk", "sl", "hr", "ro"})
    if (language == central) return 1250;
  return 1252;
}

// The first variable with a value decides even when its locale is not in the lists: LC_ALL=C gives
// 1252 although LANG may be ru_RU.
int CodePageFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return CodePageForLocale(value);
  }
  return 1252;
}

char16_t AnsiCharToWide(unsigned char byte) {
  return byte < 0x80 ? byte : g_current->high[byte - 0x80];
}

char WideCharToAnsi(char32_t character) {
  if (character < 0x80) return static_cast<char>(character);
  // Keeps the index within the 0x10000 entries of the reverse table.
  if (character > 0xFFFF) return kUnmappedChar;
  const unsigned char byte = CurrentReverse().byteOf[character];
  // ASCII, the zero character included, was answered above, so a 0 here can only mean that the
  // page lacks the character.
  return byte == 0 ? kUnmappedChar : static_cast<char>(byte);
}

std::u16string AnsiToWide(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (unsigned char byte : text) wide.push_back(AnsiCharToWide(byte));
  return wide;
}

std::string WideToAnsi(std::u16string_view text) {
  std::string ansi;
  ansi.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // A high surrogate at the very end has no partner to look at and falls to the next branch. The
    // units 0x41 0xD83D 0xDE00 give "A?", and a lone 0xDE00 gives "?".
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;  // a pair stands for one character beyond 16 bits, which no code page has
      ansi.push_back(kUnmappedChar);
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      ansi.push_back(kUnmappedChar);
    } else {
      ansi.push_back(WideCharToAnsi(unit));
    }
  }
  return ansi;
}

void AppendUtf16(std::u16string& out, char32_t character) {
  if (character < 0x10000) {
    out.push_back(static_cast<char16_t>(character));
    return;
  }
  // For 0x1F600 this leaves 0xF600: its upper bits 0x3D give the unit 0xD83D, its lower ten bits
  // 0x200 give 0xDE00.
  character -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (character >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (character & 0x3FF)));
}

// The lead byte tells the length and holds the top bits, and each byte after it holds six more:
// 0x20AC becomes E2 82 AC. A surrogate is not refused here, yet DecodeUtf8Sequence would not read
// its three bytes back.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// `pos` must be below the size, since the lead byte is read unchecked. The lead gives the length
// and the first bits, and each further byte shifts in six: C3 A9 starts with 3 and ends as 0xE9.
bool DecodeUtf8Sequence(std::string_view bytes, size_t& pos, char32_t& character) {
  const size_t left = bytes.size() - pos;
  const auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[pos + k]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) {
    character = lead;
    pos += 1;
    return true;
  }
  size_t length;
  char32_t value;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;  // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    // A smaller second byte would give a character below 0x10000, which has a shorter form.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above 0x10FFFF
  } else {
    return false;
  }
  // Has to come before the second byte is looked at, which may lie past the end.
  if (left < length) return false;
  if (at(1) < low || at(1) > high) return false;
  for (size_t k = 1; k < length; ++k) {
    if (!IsContinuation(at(k))) return false;
    value = (value << 6) | (at(k) & 0x3F);
  }
  // The results are stored only once the whole sequence has passed, so a failure changes neither
  // of them.
  character = value;
  pos += length;
  return true;
}

std::string AnsiToUtf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (unsigned char byte : text) AppendUtf8(utf8, AnsiCharToWide(byte));
  return utf8;
}

std::u32string DecodeUtf8(std::string_view bytes, char32_t replacement) {
  std::u32string characters;
  characters.reserve(bytes.size());
  size_t pos = 0;
  while (pos < bytes.size()) {
    char32_t character;
    if (DecodeUtf8Sequence(bytes, pos, character)) {
      characters.push_back(character);
    } else {
      characters.push_back(replacement);
      // Going on by a single byte keeps what follows a broken sequence: C3 41 gives the
      // replacement and then "A". A cut-off E2 82 gives two replacements.
      ++pos;
    }
  }
  return characters;
}

std::string Utf8ToAnsi(std::string_view text) {
  std::string ansi;
  ansi.reserve(text.size());
  for (char32_t character : DecodeUtf8(text, kUnmappedChar)) ansi.push_back(WideCharToAnsi(character));
  return ansi;
}

UnicodeText AnsiToUnicode(std::string_view text) { return UnicodeText::FromUtf16(AnsiToWide(text)); }

std::string UnicodeToAnsi(const UnicodeText& text, std::u32string* missing) {
  std::string ansi;
  ansi.reserve(text.Utf8().size());
  for (char32_t character : text.Characters()) {
    const char byte = WideCharToAnsi(character);
    // A question mark in the text itself is not missing, though its byte is the same. `missing` is
    // added to and not cleared, in the order of the text and with repeats.
    if (byte == kUnmappedChar && character != U'?' && missing) missing->push_back(character);
    ansi.push_back(byte);
  }
  return ansi;
}

}  // namespace sonivert::platform
