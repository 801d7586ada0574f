/*
 * Checks how the bytes of ID3v2 text values become text in the ANSI code page, and how values with
 * a description are split and put together. Tables feed raw bytes, whose first byte names the
 * encoding, to the decoding functions. Non-empty inputs of the decoding tables run twice, as
 * written and filled up by Value, to show what the zero fill does to the result. The expectations
 * are bytes of code page 1252, a setting that outlives a test, so a test that switches it has to
 * switch it back.
 */
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "support/test_support.h"
#include "tags/id3v2.h"
#include "tags/id3v2_text.h"

namespace sonivert {
namespace {

using test::Bytes;

// A captured frame value: the data filled up with zero bytes to 500.
std::string Value(const std::string& data) {
  std::string value = data;
  // resize cuts as well as fills: data longer than 500 bytes loses its end, which the long
  // descriptions in HasEmptyDescriptionTest count on.
  value.resize(500, '\0');
  return value;
}

struct TextCase {
  const char* what;
  std::string data;
  std::string text;  // in code page 1252
};

TEST(DecodeTextTest, EncodingsAndCodePage) {
  // A character that code page 1252 cannot hold becomes one question mark: the surrogate pair D83D
  // DE00 gives one, not two. In malformed UTF-8 each bad byte gives its own, so E2 82 before B
  // gives two. The units 00E9, 20AC and 041A give E9, 80 and a question mark. A byte-order mark
  // counts only in encoding 1 and only at the start; elsewhere its bytes are one more character.
  const TextCase cases[] = {
      {"empty value", "", ""},
      {"Latin-1, stripped", Bytes({0}) + "  Hello  \t", "Hello"},
      {"Latin-1 keeps inner zeros", Bytes({0, 'A', 0, 'B'}), Bytes({'A', 0, 'B'})},
      {"Latin-1 bytes as they stand", Bytes({0, 'C', 'a', 'f', 0xE9, 0x80}),
       Bytes({'C', 'a', 'f', 0xE9, 0x80})},
      {"UTF-16 little-endian mark", Bytes({1, 0xFF, 0xFE, 'H', 0, 'i', 0}), "Hi"},
      {"UTF-16 big-endian mark", Bytes({1, 0xFE, 0xFF, 0, 'H', 0, 'i'}), "Hi"},
      {"UTF-16 without mark is little-endian", Bytes({1, 'H', 0, 'i', 0}), "Hi"},
      {"UTF-16 keeps units whose low byte is FF", Bytes({1, 0xFF, 0xFE, 0xFF, 0x00, 0xFF, 0x01, 'x', 0}),
       Bytes({0xFF, '?', 'x'})},
      {"UTF-16 mark only at the start", Bytes({1, 0xFF, 0xFE, 'a', 0, 0xFF, 0xFE, 'b', 0}), "a?b"},
      {"UTF-16 stops at 0000", Bytes({1, 0xFF, 0xFE, 'A', 0, 0, 0, 'B', 0}), "A"},
      {"UTF-16 to code page", Bytes({1, 0xFF, 0xFE, 0xE9, 0, 0xAC, 0x20, 0x1A, 0x04}),
       Bytes({0xE9, 0x80, '?'})},
      {"UTF-16 surrogate pair is one character", Bytes({1, 0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE, 'x', 0}),
       "?x"},
      {"UTF-16 unpaired surrogate", Bytes({1, 0xFF, 0xFE, 0x3D, 0xD8, 'x', 0, 0x00, 0xDE}), "?x?"},
      {"UTF-16BE", Bytes({2, 0, 'H', 0, 'i', 0, 0, 0, 'x'}), "Hi"},
      {"UTF-16BE takes no mark", Bytes({2, 0xFF, 0xFE, 0, 'H'}), "?H"},
      {"UTF-8", Bytes({3, 'C', 'a', 'f', 0xC3, 0xA9, ' '}), Bytes({'C', 'a', 'f', 0xE9})},
      {"UTF-8 keeps inner zeros", Bytes({3, 'A', 0, 'B'}), Bytes({'A', 0, 'B'})},
      {"UTF-8 character beyond 16 bits", Bytes({3, 0xF0, 0x9F, 0x98, 0x80, 'x'}), "?x"},
      {"UTF-8 cut sequence", Bytes({3, 'A', 0xE2, 0x82, 'B'}), "A??B"},
      {"UTF-8 overlong form", Bytes({3, 0xC0, 0xAF, 'x'}), "??x"},
      {"UTF-8 encoded surrogate", Bytes({3, 0xED, 0xA0, 0x80}), "???"},
      {"UTF-8 stray continuation", Bytes({3, 0x80, 'x'}), "?x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(id3v2::DecodeText(c.data), c.text) << c.what;
    // Filling up the empty value would give 500 zeros, which is a Latin-1 value with encoding byte
    // 0 and no longer a value without bytes.
    if (!c.data.empty()) {
      EXPECT_EQ(id3v2::DecodeText(Value(c.data)), c.text) << c.what << " (500 bytes)";
    }
  }
  // A last byte without its pair is no unit.
  EXPECT_EQ(id3v2::DecodeText(Bytes({1, 0xFF, 0xFE, 'H', 0, 'i'})), "H");
}

TEST(DecodeTextTest, OtherCodePage) {
  platform::SetAnsiCodePage(1251);
  // U+041A sits at CA in code page 1251, while U+00E9, which 1252 holds, has no place there.
  EXPECT_EQ(id3v2::DecodeText(Bytes({1, 0xFF, 0xFE, 0x1A, 0x04, 0xE9, 0})), Bytes({0xCA, '?'}));
  EXPECT_EQ(id3v2::DecodeText(Bytes({3, 0xD0, 0x9A})), Bytes({0xCA}));
  // The checks above are EXPECT, not ASSERT, so a failure there does not skip this line and leave
  // the wrong page to later tests.
  platform::SetAnsiCodePage(1252);
}

TEST(DecodeDescribedTextTest, CommentsAndLinks) {
  // The language is passed over by its length of three bytes, so the zeros in 00 65 00 end
  // nothing. In the even-offset case the units after the language are FEFF, 0041, 0100 and 0000:
  // the zero pair that straddles 0041 and 0100 is ignored. hasLanguage also decides about the
  // text: C3 A9 becomes E9 in a comment but stays two bytes in a link.
  const struct {
    const char* what;
    std::string data;
    bool hasLanguage;
    std::string text;
  } cases[] = {
      {"empty", "", true, ""},
      {"comment with description", Bytes({0}) + "eng" + "desc" + Bytes({0}) + "Nice", true, "Nice"},
      {"comment, empty description", Bytes({0}) + "eng" + Bytes({0}) + "Nice", true, "Nice"},
      {"UTF-16 comment", Bytes({1}) + "eng" + Bytes({0xFF, 0xFE, 'd', 0, 0, 0, 0xFF, 0xFE, 'N', 0, 'i', 0}),
       true, "Ni"},
      {"UTF-16 separator only at even offsets",
       Bytes({1}) + "eng" + Bytes({0xFF, 0xFE, 'A', 0, 0, 1, 0, 0, 0xFF, 0xFE, 'N', 0}), true, "N"},
      {"UTF-16 broken language and marks",
       Bytes({1, 0, 'e', 0, 0xFF, 0xFE, 0, 0, 0xFF, 0xFE, 'R', 0, 'i', 0}), true, "Ri"},
      {"UTF-16BE comment", Bytes({2}) + "eng" + Bytes({0, 'd', 0, 0, 0, 'N'}), true, "N"},
      {"UTF-8 comment", Bytes({3}) + "eng" + "d" + Bytes({0, 'C', 0xC3, 0xA9}), true, Bytes({'C', 0xE9})},
      {"link", Bytes({0, 0}) + "http://a.b/c", false, "http://a.b/c"},
      {"link with description", Bytes({0}) + "home" + Bytes({0}) + "http://a.b/", false, "http://a.b/"},
      {"link after a UTF-16 description is bytes",
       Bytes({1, 0xFF, 0xFE, 'd', 0, 0, 0}) + "http://a.b/" + Bytes({0xE9}), false,
       "http://a.b/" + Bytes({0xE9})},
      {"link after an empty UTF-16 description", Bytes({1, 0, 0}) + "http://a.b/", false, "http://a.b/"},
      {"link after a UTF-8 description", Bytes({3}) + "d" + Bytes({0}) + "http://" + Bytes({0xC3, 0xA9}),
       false, "http://" + Bytes({0xC3, 0xA9})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(id3v2::DecodeDescribedText(c.data, c.hasLanguage), c.text) << c.what;
    if (!c.data.empty()) {
      EXPECT_EQ(id3v2::DecodeDescribedText(Value(c.data), c.hasLanguage), c.text) << c.what << " (500 bytes)";
    }
  }
}

// The one-byte terminator is searched in the whole value: in a captured value the
// zero bytes that fill it up to 500 end a description that has no terminator.
TEST(DecodeDescribedTextTest, DescriptionWithoutTerminator) {
  const std::string data = Bytes({0}) + "eng" + "Nice";
  EXPECT_EQ(id3v2::DecodeDescribedText(data, true), "Nice");
  // Byte 8, the first fill byte, now ends Nice as a description, and only zeros follow it, so no
  // text is left.
  EXPECT_EQ(id3v2::DecodeDescribedText(Value(data), true), "");
}

// Which captured values have an empty description, and so are the comment or the link
// itself rather than data that a player keeps under a description.
TEST(HasEmptyDescriptionTest, OnlyADescriptionThatEndsEmpty) {
  // The loop adds 300 units of 0064, which makes 6 + 600 = 606 bytes before the terminator, and
  // Value cuts at 500. A description without its end must count as not empty.
  std::string longUtf16 = Bytes({1}) + "eng" + Bytes({0xFF, 0xFE});
  for (int i = 0; i < 300; ++i) longUtf16 += "d" + Bytes({0});
  const struct {
    const char* what;
    std::string data;
    bool hasLanguage;
    bool empty;
  } cases[] = {
      {"empty", Bytes({0}) + "eng" + Bytes({0}) + "Nice", true, true},
      {"a blank", Bytes({0}) + "eng" + " " + Bytes({0}) + "Nice", true, false},
      {"a byte-order mark alone", Bytes({1}) + "eng" + Bytes({0xFF, 0xFE, 0, 0}) + "N", true, true},
      {"iTunNORM", Bytes({0}) + "eng" + "iTunNORM" + Bytes({0}) + " 0000", true, false},
      {"a link's", Bytes({0, 0}) + "http://a/", false, true},
      // Past the 500 bytes, so without its terminator in the value.
      {"a long UTF-16 one", longUtf16 + Bytes({0, 0}) + "N", true, false},
      {"a long one-byte one", Bytes({0}) + "eng" + std::string(600, 'd') + Bytes({0}) + "N", true, false},
  };
  for (const auto& c : cases) EXPECT_EQ(id3v2::HasEmptyDescription(Value(c.data), c.hasLanguage), c.empty) << c.what;
}

// The parts of a described value, split as the reader splits them and put together as
// the writer writes them.
TEST(DescribedValueTest, PartsReadAndWritten) {
  using id3v2::DescribedValue;
  // The description in parts is raw bytes in the value's encoding, 64 00 for a UTF-16 d. Its
  // terminator belongs to no part: Compose has to add one zero byte for encoding 0 and two for
  // encoding 1.
  const struct {
    const char* what;
    std::string bytes;
    bool hasLanguage;
    DescribedValue parts;
  } cases[] = {
      {"comment as written", Bytes({0}) + "eng" + Bytes({0}) + "Text", true, {0, "eng", "", "Text"}},
      {"link as written", Bytes({0, 0}) + "http://a.b/", false, {0, "", "", "http://a.b/"}},
      {"comment with description", Bytes({0}) + "deu" + "Desc" + Bytes({0}) + "T", true, {0, "deu", "Desc", "T"}},
      {"UTF-16 description", Bytes({1, 'd', 0, 0, 0}) + "T", false, {1, "", Bytes({'d', 0}), "T"}},
  };
  for (const auto& c : cases) {
    const DescribedValue parsed = DescribedValue::Parse(c.bytes, c.hasLanguage);
    EXPECT_EQ(parsed.encoding, c.parts.encoding) << c.what;
    EXPECT_EQ(parsed.language, c.parts.language) << c.what;
    EXPECT_EQ(parsed.description, c.parts.description) << c.what;
    EXPECT_EQ(parsed.text, c.parts.text) << c.what;
    // Composed from the expected parts, not from parsed, so an error in Parse cannot hide one in
    // Compose.
    EXPECT_EQ(c.parts.Compose(), c.bytes) << c.what;
  }
  // Without a terminator a one-byte value is all text, a UTF-16 one text after its first byte.
  EXPECT_EQ(DescribedValue::Parse(Bytes({0}) + "eng" + "Nice", true).text, "Nice");
  EXPECT_EQ(DescribedValue::Parse(Bytes({1, 'x', 'N', 0}), false).text, Bytes({'N', 0}));
}

}  // namespace
}  // namespace sonivert
