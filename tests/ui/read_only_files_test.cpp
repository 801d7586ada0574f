// Files the user made read-only, through the window: no single save, no group write and
// no undo of an interrupted save writes them, whoever runs the editor (the tests run as
// root, whom the system itself would let write), and their bytes and mode stay. A save
// that rebuilds a file gives the new file the old one's mode, owner and group.

#include <QStatusBar>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "editor_fixture.h"
#include "platform/file.h"
#include "robustness/interrupted_save.h"
#include "tags/id3_fixtures.h"
#include "tags/id3v2.h"

namespace sonivert::test {
namespace {

const char* const kReadOnly = "файл только для чтения";

QString Refused(const std::string& file) {
  return "Теги не записаны:\n" + ui::FileNameToScreen(file) + "\n" + QString::fromUtf8(kReadOnly);
}

class ReadOnlyFilesTest : public ::testing::Test {
 protected:
  TempDir dir;
  Editor editor;
  TSonivert& window = editor.window;
};

TEST_F(ReadOnlyFilesTest, NoSingleSaveWritesAReadOnlyFile) {
  const std::string tagged = MakeMp3(dir, "tagged.mp3");
  WriteId3v2(tagged, {{"TIT2", "Old"}});
  AppendId3v1(tagged, {"Old v1", "", "", "", "", 0, 255});
  const std::string untagged = MakeMp3(dir, "untagged.mp3");
  const std::string ogg = MakeOgg(dir, "tone.ogg", {{"TITLE", "Old"}});
  const std::string opus = MakeOpus(dir, "tone.opus", {{"TITLE", "Old"}});
  // Each path of a FLAC save: into the padding within the file's first 4096 bytes,
  // into flac's default padding of 8192 bytes through the undo journal, rebuilt.
  const std::string flacInPlace = MakeFlac(dir, "small-padding.flac", {{"TITLE", "Old"}}, "--padding=200");
  const std::string flacJournaled = MakeFlac(dir, "padding.flac", {{"TITLE", "Old"}});
  const std::string flacRebuilt = MakeFlac(dir, "no-padding.flac", {{"TITLE", "Old"}}, "--no-padding");
  const struct {
    const char* save;
    std::string file;
    std::function<void()> edit;
    QPushButton* button;
  } cases[] = {
      {"save tag v2, in place", tagged, [&] { window.etitle->setText("New"); }, window.Button3},
      {"save tag v2, a larger tag", tagged, [&] { window.ecomment->setPlainText(QString(5000, u'c')); },
       window.Button3},
      {"save tag v2, rebuilt", untagged, [&] { window.etitle->setText("New"); }, window.Button3},
      {"save tag v1", tagged, [&] { window.etitle1->setText("New"); }, window.Button2},
      {"save tag v1, appended", untagged, [&] { window.etitle1->setText("New"); }, window.Button2},
      {"saveOGGtag", ogg, [&] { window.etitle->setText("New"); }, window.Button9},
      {"saveOGGtag, Opus", opus, [&] { window.etitle->setText("New"); }, window.Button9},
      {"saveOGGtag, FLAC in place", flacInPlace, [&] { window.etitle->setText("New"); }, window.Button9},
      {"saveOGGtag, FLAC through the journal", flacJournaled, [&] { window.etitle->setText("New"); }, window.Button9},
      {"saveOGGtag, FLAC rebuilt", flacRebuilt, [&] { window.etitle->setText("New title"); }, window.Button9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.save);
    ASSERT_EQ(::chmod(c.file.c_str(), 0444), 0);
    const std::string bytes = ReadFileBytes(c.file);
    editor.Load(c.file);
    ASSERT_EQ(window.CurrentFile, c.file);
    c.edit();

    c.button->click();

    EXPECT_EQ(editor.dialogs.Boxes().back().text, Refused(c.file));
    EXPECT_EQ(ReadFileBytes(c.file), bytes);
    EXPECT_EQ(platform::FileMode(c.file), 0444u);
    EXPECT_FALSE(std::filesystem::exists(c.file + "~"));
    EXPECT_FALSE(std::filesystem::exists(c.file + "~undo"));
    EXPECT_TRUE(window.StatusBar1->currentMessage().isEmpty());
    // No current file, and so no question about the edit at the next load.
    window.Button7->click();
  }
}

// A save cut short in the middle of writing over a read-only file (the file was made
// read-only after the crash) is not undone: a load refuses the file and says that it
// is as the save left it, the group write counts it as not written, and the file, its
// mode and its journal stay for the day the user makes it writable again.
TEST_F(ReadOnlyFilesTest, AnInterruptedSaveOfAReadOnlyFileIsNotUndone) {
  const std::string file = dir.File("interrupted.mp3");
  const std::string original = Mp3SavedThroughTheJournal(CbrFrames(30));
  TID3v2 interrupting;
  interrupting.SetTitle("New");
  const InterruptedSave interrupted = InterruptInTheMiddle(file, original, [&] { return interrupting.Save(file); });
  PutBack(file, interrupted);
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  const std::string other = MakeMp3(dir, "other.mp3");

  editor.Load(file);

  const QString notRecovered =
      "Файл не загружен: прерванное сохранение не отменено, потому что файл только для чтения. "
      "Файл остаётся таким, каким его оставило прерванное сохранение:\n" +
      ui::FileNameToScreen(file);
  ASSERT_EQ(editor.dialogs.Boxes().size(), 1u);
  EXPECT_EQ(editor.dialogs.Boxes()[0].text, notRecovered);
  EXPECT_TRUE(window.CurrentFile.empty());
  EXPECT_EQ(window.windowTitle(), "Sonivert");

  // In a list: its load says the same, its group write does not write it.
  editor.AddToList({file, other});
  EXPECT_EQ(editor.dialogs.Boxes().back().text, notRecovered);
  window.etitle->setText("Group");
  window.ctitle->setChecked(true);
  editor.RunGroup();
  EXPECT_EQ(editor.dialogs.Boxes().back().text,
            "операция с тегами окончена\nзаписано: 1\nпропущено (не MP3, Ogg Vorbis, Opus или FLAC): 0\n"
            "не записано: 1\n" +
                ui::FileNameToScreen(file) + ": " + QString::fromUtf8(kReadOnly));
  EXPECT_EQ(ReadId3v2WithMutagen(other)->frames.at("TIT2"), "Group");
  EXPECT_TRUE(editor.dialogs.Errors().empty());

  EXPECT_EQ(ReadFileBytes(file), interrupted.file);
  EXPECT_EQ(platform::FileMode(file), 0444u);
  EXPECT_TRUE(std::filesystem::exists(JournalOf(file)));

  // Writable again: the next load undoes the save.
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  editor.Load(file);
  EXPECT_EQ(window.CurrentFile, file);
  EXPECT_EQ(window.etitle->text(), "Old");
  EXPECT_EQ(ReadFileBytes(file), original);
  EXPECT_FALSE(std::filesystem::exists(JournalOf(file)));
}

// No save changes a file's permission bits; a rebuilt file (an MP3 file that gets its
// first ID3v2 tag, every Ogg Vorbis and Opus save, a FLAC file without room for its
// comments) takes the old one's mode, owner and group. As root
// the file is given to another user and group first, which the rebuilt file must keep.
TEST_F(ReadOnlyFilesTest, ASaveKeepsModeOwnerAndGroup) {
  const std::string untagged = MakeMp3(dir, "untagged.mp3");
  const std::string ogg = MakeOgg(dir, "tone.ogg", {{"TITLE", "Old"}});
  const std::string tagged = MakeMp3(dir, "tagged.mp3");
  WriteId3v2(tagged, {{"TIT2", "Old"}});
  const std::string opus = MakeOpus(dir, "tone.opus", {{"TITLE", "Old"}});
  // A longer title does not fit a FLAC file without padding; it fits one with.
  const std::string flacRebuilt = MakeFlac(dir, "no-padding.flac", {{"TITLE", "O"}}, "--no-padding");
  const std::string flacInPlace = MakeFlac(dir, "padding.flac", {{"TITLE", "O"}});
  const struct {
    std::string file;
    unsigned mode;
    QPushButton* button;
    bool rebuilt;
  } cases[] = {
      {untagged, 0640, window.Button3, true},
      {ogg, 0640, window.Button9, true},
      {ogg, 0604, window.Button9, true},
      {tagged, 0640, window.Button3, false},
      {tagged, 0660, window.Button2, false},
      {opus, 0640, window.Button9, true},
      {flacRebuilt, 0604, window.Button9, true},
      {flacInPlace, 0640, window.Button9, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " " + std::to_string(c.mode));
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(c.file.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(c.file.c_str(), c.mode), 0);
    const platform::FileStatus before = *platform::LookUp(c.file);
    editor.Load(c.file);
    window.etitle->setText("New");
    window.etitle1->setText("New");

    c.button->click();

    EXPECT_FALSE(window.StatusBar1->currentMessage().isEmpty());
    const platform::FileStatus after = *platform::LookUp(c.file);
    EXPECT_EQ(after.mode, c.mode);
    EXPECT_EQ(after.owner, before.owner);
    EXPECT_EQ(after.group, before.group);
    EXPECT_EQ(after.inode != before.inode, c.rebuilt);
    window.Button7->click();
  }
  EXPECT_EQ(ReadId3v2WithMutagen(untagged)->frames.at("TIT2"), "New");
  EXPECT_EQ(CommentValue(ReadVorbisComments(ogg), "TITLE"), "New");
  EXPECT_TRUE(editor.dialogs.Boxes().empty());
}

}  // namespace
}  // namespace sonivert::test
