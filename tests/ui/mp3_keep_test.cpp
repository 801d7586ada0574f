// A genre, a year or a title typed into the window and saved by "save tag v2" into MP3
// files whose tags mutagen, eyeD3, TagLib, ffmpeg and id3lib wrote, or that are built
// byte by byte in forms no tagger writes any more: the tag keeps its version, every
// other frame its place and its bytes, and the independent readers read everything as
// before but the field typed.

#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "tags/id3v2_keep_files.h"

namespace sonivert::test {
namespace {

class Mp3KeepTest : public ::testing::TestWithParam<TaggedFile> {
 protected:
  ui::Edit* FieldControl(Field field) {
    switch (field) {
      case Field::Genre: return window.cgenre;
      case Field::Year: return window.eyear;
      case Field::Title: return window.etitle;
      default: break;
    }
    ADD_FAILURE() << "no control for the field in this test";
    return window.etitle;
  }

  Editor editor;
  TSonivert& window = editor.window;
};

TEST_P(Mp3KeepTest, SaveTagV2ChangesOnlyTheFieldTyped) {
  CheckEachChange(GetParam(), GenreYearTitle(), [&](const std::string& path, const FieldChange& change) {
    editor.Load(path);
    ASSERT_EQ(window.CurrentFile, path);
    FieldControl(change.field)->setText(QString::fromStdString(change.typed));
    window.Button3->click();
    EXPECT_TRUE(editor.dialogs.Boxes().empty());
  });
}

INSTANTIATE_TEST_SUITE_P(Tagged, Mp3KeepTest, ::testing::ValuesIn(TaggedFiles()),
                         [](const ::testing::TestParamInfo<TaggedFile>& info) { return info.param.name; });

}  // namespace
}  // namespace sonivert::test
