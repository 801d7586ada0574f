// The names that the editor core builds in file-name bytes, as the window shows them
// and the file system takes them: a built name shows as its text does, and a kept name
// shows without the last four characters that the screen shows of it.

#include <gtest/gtest.h>

#include "editor/rename.h"
#include "editor_fixture.h"
#include "platform/codepage.h"
#include "ui/toolkit.h"

namespace sonivert::test {
namespace {

using platform::UnicodeText;

TEST(FileNamesOnScreenTest, ABuiltNameShowsAndIsNamedAsItsText) {
  // Every character of the first 1,200 and some beyond 16 bits, between two letters.
  std::vector<char32_t> characters;
  for (char32_t c = 0; c < 1200; ++c) characters.push_back(c);
  for (char32_t c : {U'\u3042', U'\uFFFD', U'\U0001F600', U'\U00010348'}) characters.push_back(c);
  for (char32_t character : characters) {
    std::string utf8 = "x";
    platform::AppendUtf8(utf8, character);
    utf8 += "y";
    const UnicodeText name = U(utf8);
    const QString screen = ui::ToScreen(name);
    const editor::NewName planned = editor::PlanNewName("/m/01.mp3", name, editor::FileKind::Mp3);
    EXPECT_EQ(ui::FileNameToScreen(planned.line), screen) << static_cast<uint32_t>(character);
    if (planned.path != "/m/01.mp3") {
      EXPECT_EQ(planned.path, "/m/" + ui::FileNameFromScreen(screen) + ".mp3") << static_cast<uint32_t>(character);
    }
  }
}

TEST(FileNamesOnScreenTest, AKeptNameShowsWithoutFourOfTheCharactersOnScreen) {
  for (const std::string name :
       {"abc.mp3", "1.mp", "звук", "песня1.ogg", "a\U0001F600b.mp3", "\U0001F600\U0001F600.mp3",
        "x\xFF\xE2\x82.mp3", "\xE2\x82\xAC\xC3.mp3", "\xF0\x9F\x98.mp3", "\xED\xA0\x80z.mp3",
        "a.m\xC0\x80"}) {
    // Four characters off the end of what the screen shows; a surrogate pair is one.
    QString shown = ui::FileNameToScreen(name);
    for (int i = 0; i < 4 && !shown.isEmpty(); ++i)
      shown.chop(shown.size() >= 2 && shown.back().isLowSurrogate() ? 2 : 1);
    const editor::NewName planned = editor::PlanNewName("/m/" + name, U("_"), editor::FileKind::Mp3);
    EXPECT_EQ(ui::FileNameToScreen(planned.line), shown) << name;
  }
}

}  // namespace
}  // namespace sonivert::test
