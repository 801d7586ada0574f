// A year changed through the window, by "save tag v2" and by the group write with only
// the year ticked, into MP3 files tagged as players, rippers and taggers tag them:
// mutagen reads every other frame back as it was.

#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "tags/id3_fidelity_files.h"

namespace sonivert::test {
namespace {

class Mp3FidelityTest : public ::testing::Test {
 protected:
  // What mutagen must read after the year became 1999: the frames as they were.
  static std::map<std::string, std::string> WithNewYear(std::map<std::string, std::string> frames) {
    frames["date"] = "1999";
    frames.insert(EditorFrameEntry());
    return frames;
  }

  TempDir dir;
  Editor editor;
  TSonivert& window = editor.window;
};

TEST_F(Mp3FidelityTest, SaveTagV2KeepsEveryOtherFrame) {
  for (const std::string& file : MakeFidelityFiles(dir)) {
    SCOPED_TRACE(file);
    const std::map<std::string, std::string> before = MutagenFrames(file);
    editor.Load(file);
    ASSERT_EQ(window.CurrentFile, file);
    window.eyear->setText("1999");
    window.Button3->click();
    EXPECT_EQ(MutagenFrames(file), WithNewYear(before));
  }
  EXPECT_TRUE(editor.dialogs.Boxes().empty());
}

TEST_F(Mp3FidelityTest, GroupWriteKeepsEveryFieldNotTicked) {
  const std::vector<std::string> files = MakeFidelityFiles(dir);
  std::vector<std::map<std::string, std::string>> before;
  for (const std::string& file : files) before.push_back(MutagenFrames(file));
  editor.AddToList(files);
  window.eyear->setText("1999");
  window.cyear->setChecked(true);
  editor.RunGroup();
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(MutagenFrames(files[i]), WithNewYear(before[i])) << files[i];
}

}  // namespace
}  // namespace sonivert::test
