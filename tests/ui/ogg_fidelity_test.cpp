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

const NamedValues kComments = {
    {"TITLE", "Звезда по имени Солнце ★ 日本"},
    {"ARTIST", "Кино"},
    {"ARTIST", "Виктор Цой"},
    {"ALBUM", "Звезда по имени Солнце"},
    {"TRACKNUMBER", "3/12"},
    {"DATE", "1989"},
    {"GENRE", "Rock"},
    {"COMMENT", "Ελληνικά και " + std::string(600, 'c')},
    {"LYRICS", "Белый снег, серый лёд,\nНа растрескавшейся земле.\n" + std::string(2000, 'l')},
    {"DESCRIPTION", "Kept beside the comment"}};

class OggFidelityTest : public ::testing::Test {
 protected:
  OggFidelityTest() { platform::SetAnsiCodePage(1251); }
  ~OggFidelityTest() override { platform::SetAnsiCodePage(1252); }

  // An oggenc file that mutagen tagged with kComments, a cover picture of 100 KB and a
  // vendor string of 300 bytes.
  std::string TaggedOgg(const std::string& name) {
    const std::string file = EncodeOgg(dir, name, 1.0, 44100, 2, "-q 2", {});
    TagWithMutagen(file, kComments, 100 * 1024, "Xiph.Org libVorbis " + std::string(281, 'v'));
    return file;
  }

  // The comments as mutagen read them before, with the entries of `name` replaced by one
  // of `value`.
  static Lines WithEntry(Lines comments, const std::string& name, const std::string& value) {
    comments.erase(std::remove_if(comments.begin() + 1, comments.end(),
                                  [&](const std::string& entry) { return entry.rfind(name + "=", 0) == 0; }),
                   comments.end());
    comments.push_back(name + "=" + value);
    std::sort(comments.begin() + 1, comments.end());
    return comments;
  }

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
  const std::string file = TaggedOgg("cover.ogg");
  const Lines before = MutagenComments(file);
  const std::string audio = DecodedAudioMd5(file);
  editor.Load(file);
  ASSERT_EQ(window.CurrentFile, file);
  EXPECT_EQ(window.etitle->text(), "Звезда по имени Солнце ? ??");
  EXPECT_EQ(window.eartist->text(), "Виктор Цой");
  EXPECT_EQ(window.track2->text(), "3");

  window.ealbum->setText("Группа крови");
  window.Button9->click();
  EXPECT_TRUE(editor.dialogs.Boxes().empty());
  ExpectWritten(file, WithEntry(before, "ALBUM", "Группа крови"), audio);

  // Saved again with nothing changed: every entry stays.
  window.Button9->click();
  ExpectWritten(file, WithEntry(before, "ALBUM", "Группа крови"), audio);
}

TEST_F(OggFidelityTest, TheGroupWriteKeepsEveryFieldThatIsNotTicked) {
  const std::string first = TaggedOgg("first.ogg"), second = TaggedOgg("second.ogg");
  const Lines before = MutagenComments(first);
  const std::string audio = DecodedAudioMd5(first);
  editor.AddToList({first, second});
  window.etitle->setText("Группа крови");
  window.eartist->setText("not ticked");
  window.track2->setText("9");
  window.ctitle->setChecked(true);
  editor.RunGroup();

  for (const std::string& file : {first, second}) ExpectWritten(file, WithEntry(before, "TITLE", "Группа крови"), audio);
}

}  // namespace
}  // namespace sonivert::test
