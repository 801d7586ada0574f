// Ogg Vorbis files tagged by mutagen with a cover picture, lyrics, two artists, the
// track "3/12", a long vendor string and text in several scripts, written through the
// window: "saveOGGtag" and the group write change the fields they write and nothing
// else, as mutagen, ogginfo and the decoded audio tell.

#include <gtest/gtest.h>

#include <algorithm>

#include "editor_fixture.h"
#include "ogg/ogg_fixtures.h"
#include "platform/codepage.h"

namespace sonivert::test {
namespace {

using Lines = std::vector<std::string>;

class OggFidelityTest : public ::testing::Test {
 protected:
  OggFidelityTest() { platform::SetAnsiCodePage(1251); }
  ~OggFidelityTest() override { platform::SetAnsiCodePage(1252); }

  void ExpectWritten(const std::string& file, const Lines& expected, const std::string& audio) {
    EXPECT_EQ(OgginfoProblems(file), "");
    EXPECT_TRUE(MutagenComments(file) == expected) << "mutagen reads other comments in " << file;
    EXPECT_EQ(DecodedAudioMd5(file), audio);
    EXPECT_FALSE(FileExists(file + "~"));
  }

  TempDir dir;
  Editor editor;
  TSonivert& window = editor.window;
};

TEST_F(OggFidelityTest, SaveOggTagWritesTheChangedFieldAlone) {
  const std::string file = OggWithCover(dir, "cover.ogg", 100 * 1024);
  const Lines before = MutagenComments(file);
  const std::string audio = DecodedAudioMd5(file);
  editor.Load(file);
  ASSERT_EQ(window.CurrentFile, file);
  EXPECT_EQ(window.etitle->text(), "Звезда по имени Солнце ★ 日本");
  EXPECT_EQ(window.eartist->text(), "Виктор Цой");
  EXPECT_EQ(window.track2->text(), "3");

  window.ealbum->setText("Группа крови");
  window.Button9->click();
  EXPECT_TRUE(editor.dialogs.Boxes().empty());
  ExpectWritten(file, WithEntryReplaced(before, "ALBUM", "Группа крови"), audio);

  // Saved again with nothing changed: every entry stays.
  window.Button9->click();
  ExpectWritten(file, WithEntryReplaced(before, "ALBUM", "Группа крови"), audio);
}

TEST_F(OggFidelityTest, TheGroupWriteKeepsEveryFieldThatIsNotTicked) {
  const std::string first = OggWithCover(dir, "first.ogg", 100 * 1024);
  const std::string second = OggWithCover(dir, "second.ogg", 100 * 1024);
  const Lines before = MutagenComments(first);
  const std::string audio = DecodedAudioMd5(first);
  editor.AddToList({first, second});
  window.etitle->setText("Группа крови");
  window.eartist->setText("not ticked");
  window.track2->setText("9");
  window.ctitle->setChecked(true);
  editor.RunGroup();

  for (const std::string& file : {first, second})
    ExpectWritten(file, WithEntryReplaced(before, "TITLE", "Группа крови"), audio);
}

}  // namespace
}  // namespace sonivert::test
