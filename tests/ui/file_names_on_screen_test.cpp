// The names that the editor core builds in file-name bytes, as the window shows them
// and the file system takes them: a built name shows as its tag text does, and a kept
// name shows without the last four characters that the screen shows of it.

#include <gtest/gtest.h>

#include "editor/rename.h"
#include "editor_fixture.h"
#include "platform/codepage.h"
#include "ui/toolkit.h"

namespace sonivert::test {
namespace {

TEST(FileNamesOnScreenTest, ABuiltNameShowsAndIsNamedAsItsTagText) {
  for (int codePage : {1250, 1251, 1252}) {
    platform::SetAnsiCodePage(codePage);
    for (int byte = 0; byte < 256; ++byte) {
      const std::string name = "x" + std::string(1, static_cast<char>(byte)) + "y";
      const QString screen = ui::TagTextToScreen(name);
      const editor::NewName planned = editor::PlanNewName("/m/01.mp3", name);
      EXPECT_EQ(ui::FileNameToScreen(planned.line), screen) << codePage << " " << byte;
      if (planned.path != "/m/01.mp3") {
        EXPECT_EQ(planned.path, "/m/" + ui::FileNameFromScreen(screen) + ".mp3") << byte;
      }
    }
  }
  platform::SetAnsiCodePage(1252);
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
    const editor::NewName planned = editor::PlanNewName("/m/" + name, "_");
    EXPECT_EQ(ui::FileNameToScreen(planned.line), shown) << name;
  }
}

}  // namespace
}  // namespace sonivert::test
