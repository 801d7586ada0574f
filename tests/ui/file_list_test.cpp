// The file list and its handlers: "add to list" with its own dialog, "clear list",
// picking an entry by a double click, and the key "d" that removes the selected entry.

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

#include "editor_fixture.h"
#include "platform/file.h"

namespace sonivert::test {
namespace {

// Drives the file list as a user would and checks what the list, the edit fields and the files on
// disk hold afterwards. Each test starts with an empty list and three files in a temporary
// directory: a tagged MP3, a tagged Ogg Vorbis file and a text file. Mouse and key events go to
// the list widget, while `Editor` supplies the window and prepared answers to its dialogs. An
// answer has to be set before the action that opens its dialog.
class FileListTest : public ::testing::Test {
 protected:
  FileListTest() {
    one = MakeMp3(dir, "one.mp3");
    WriteId3v2(one, {{"TIT2", "One"}});
    two = MakeOgg(dir, "two.ogg", {{"TITLE", "Two"}});
    text = dir.File("three.txt");
    WriteFileBytes(text, "not audio");
  }

  // `visualItemRect` gives viewport coordinates, which is why the mouse helpers send their events
  // to `pli.viewport()` and not to `pli`.
  QPoint EntryCenter(int index) const {
    return pli.visualItemRect(pli.item(index)).center();
  }
  void ClickEntry(int index) {
    QTest::mouseClick(pli.viewport(), Qt::LeftButton, {}, EntryCenter(index));
  }
  void DoubleClickAt(QPoint point) {
    QTest::mouseDClick(pli.viewport(), Qt::LeftButton, {}, point);
  }
  void Type(char key) { QTest::keyClick(&pli, key); }

  std::vector<std::string> Paths() const { return ListPaths(pli); }
  QStringList Lines() const { return ListLines(pli); }

  TempDir dir;
  std::string one, two, text;
  // Declared after `dir`, so the editor is destroyed before the directory holding its files, and
  // before `window` and `pli`, which are references bound into it.
  Editor editor;
  TSonivert& window = editor.window;
  TPlaylistZelvora& pli = *editor.window.pli;
};

TEST_F(FileListTest, AddingFilesAppendsEntriesAndLoadsTheFirstEntry) {
  editor.AddToList({one, two, text});

  EXPECT_EQ(Lines(), QStringList({"one.mp3", "two.ogg", "three.txt"}));
  EXPECT_EQ(Paths(), (std::vector<std::string>{one, two, text}));
  EXPECT_EQ(pli.ItemIndex(), 0);
  EXPECT_EQ(pli.SelectedPath, one);
  EXPECT_EQ(window.fulname->text(), ui::FileNameToScreen(one));
  EXPECT_EQ(window.CurrentFile, one);
  EXPECT_EQ(window.etitle->text(), "One");

  ASSERT_EQ(editor.dialogs.OpenDialogs().size(), 1u);
  const ui::OpenDialogOptions& shown = editor.dialogs.OpenDialogs()[0];
  EXPECT_EQ(ui::QtNameFilters(shown.Filter),
            QStringList({"mp3 file (*.mp3)", "all file (*)", "audio files (*.mp3 *.ogg *.opus *.flac)"}));
  EXPECT_EQ(shown.FilterIndex, 1);
  EXPECT_EQ(shown.InitialDir, QDir::homePath());
  EXPECT_TRUE(shown.MultiSelect);
  EXPECT_TRUE(shown.Resizable);

  // More files, one of them twice: appended as they come; entry 0 is loaded again, the
  // edit dropped as the user answers.
  window.ealbum->setText("edited");
  editor.dialogs.AnswerDiscard();
  editor.AddToList({two, two});
  // The list keeps duplicates: `two` now stands at indexes 1, 3 and 4.
  EXPECT_EQ(Paths(), (std::vector<std::string>{one, two, text, two, two}));
  EXPECT_EQ(window.CurrentFile, one);
  EXPECT_EQ(window.etitle->text(), "One");
  EXPECT_TRUE(window.ealbum->text().isEmpty());
  EXPECT_EQ(pli.ItemIndex(), 0);
  EXPECT_TRUE(editor.dialogs.Errors().empty());
}

TEST_F(FileListTest, CancellingTheAddDialogChangesNothing) {
  editor.AddToList({one});
  window.eartist->setText("typed, not saved yet");
  editor.dialogs.CancelDialog();
  window.Button6->click();

  EXPECT_EQ(pli.count(), 1);
  EXPECT_EQ(window.etitle->text(), "One");
  EXPECT_EQ(window.eartist->text(), "typed, not saved yet");
  EXPECT_EQ(window.CurrentFile, one);
  // The save shows that cancelling kept both the typed artist and the file it belongs to.
  window.Button3->click();
  EXPECT_EQ(ReadId3v2WithMutagen(one)->frames.at("TPE1"), "typed, not saved yet");
}

TEST_F(FileListTest, ASingleClickSelectsAndADoubleClickLoads) {
  editor.AddToList({one, two});

  // Selecting and loading are separate states: the index moves to 1 while `CurrentFile` and
  // `SelectedPath` stay on the first file.
  ClickEntry(1);
  EXPECT_EQ(pli.ItemIndex(), 1);
  EXPECT_EQ(window.CurrentFile, one);
  EXPECT_EQ(pli.SelectedPath, one);

  DoubleClickAt(EntryCenter(1));
  EXPECT_EQ(pli.SelectedPath, two);
  EXPECT_EQ(window.fulname->text(), ui::FileNameToScreen(two));
  EXPECT_EQ(window.CurrentFile, two);
  EXPECT_EQ(window.GroupBox1->title(), "OGGinfo");
  EXPECT_EQ(window.etitle->text(), "Two");
  EXPECT_TRUE(editor.dialogs.Errors().empty());
}

TEST_F(FileListTest, ADoubleClickWithNoEntrySelectedDoesNothing) {
  // On an empty list, and right after the selected entry went.
  DoubleClickAt(QPoint(10, 10));
  editor.AddToList({one, two});
  // An unsaved edit acts as a marker: a stray load would either ask about it, leaving a box, or
  // replace the text.
  window.etitle->setText("edited");
  ClickEntry(1);
  Type('d');
  // Removing an entry selects no neighbour, so the double click that follows has no index to work
  // with.
  ASSERT_EQ(pli.ItemIndex(), -1);
  // Five pixels above the viewport's bottom edge, below the one row left.
  DoubleClickAt(QPoint(10, pli.viewport()->height() - 5));

  EXPECT_TRUE(editor.dialogs.Boxes().empty());
  EXPECT_EQ(pli.SelectedPath, one);
  EXPECT_EQ(window.CurrentFile, one);
  EXPECT_EQ(window.etitle->text(), "edited");
}

TEST_F(FileListTest, TheKeyDRemovesTheSelectedEntryAndTheListStillSeesTheKey) {
  // The one name here that starts with "d", so the list's keyboard search can land on nothing
  // else.
  const std::string drum = MakeMp3(dir, "drum.mp3");
  editor.AddToList({one, text, drum});
  pli.clearSelection();

  // No entry selected: nothing goes. The list's own search then selects "drum.mp3".
  Type('d');
  EXPECT_EQ(Paths(), (std::vector<std::string>{one, text, drum}));
  EXPECT_EQ(pli.ItemIndex(), 2);

  // The upper-case letter removes nothing.
  Type('D');
  // "drum.mp3" is still selected at this point, so a removal by the capital letter would give 2.
  EXPECT_EQ(pli.count(), 3);

  ClickEntry(1);
  Type('d');
  EXPECT_EQ(Paths(), (std::vector<std::string>{one, drum}));
  EXPECT_EQ(Lines(), QStringList({"one.mp3", "drum.mp3"}));

  // Removing the loaded file's entry leaves it loaded and the target of the saves.
  ClickEntry(0);
  Type('d');
  EXPECT_EQ(Paths(), std::vector<std::string>{drum});
  EXPECT_EQ(window.CurrentFile, one);
  EXPECT_EQ(pli.SelectedPath, one);
  EXPECT_EQ(window.fulname->text(), ui::FileNameToScreen(one));
  window.etitle->setText("Saved after removal");
  window.Button3->click();
  EXPECT_EQ(ReadId3v2WithMutagen(one)->frames["TIT2"], "Saved after removal");
}

TEST_F(FileListTest, ClearListForgetsTheLoadedFileAndKeepsTheFields) {
  editor.AddToList({one, two});
  // Taken before the clear, to compare with the file after both save buttons were clicked.
  const std::string bytes = ReadFileBytes(one);

  window.Button7->click();

  EXPECT_EQ(pli.count(), 0);
  // Unlike removing the loaded entry with "d", clearing the list also drops the save target.
  EXPECT_TRUE(window.CurrentFile.empty());
  EXPECT_EQ(window.etitle->text(), "One");
  EXPECT_EQ(window.fulname->text(), ui::FileNameToScreen(one));

  // The single-file saves have no target until a file is loaded again.
  window.etitle->setText("changed");
  window.Button2->click();
  window.Button3->click();
  EXPECT_EQ(ReadFileBytes(one), bytes);
  EXPECT_TRUE(editor.dialogs.Boxes().empty());
}

TEST_F(FileListTest, PickingAVanishedFileShowsTheFileOpenError) {
  editor.AddToList({one, two});
  // Deleted after it was listed, so the entry exists and the failure comes from loading it.
  platform::RemoveFile(two);

  DoubleClickAt(EntryCenter(1));

  const std::vector<QString> errors = editor.dialogs.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].contains(ui::FileNameToScreen(two))) << errors[0].toStdString();
  // The failed load does not fall back to the first file: `SelectedPath` has already moved to the
  // missing one, and its entry stays listed.
  EXPECT_TRUE(window.CurrentFile.empty());
  EXPECT_EQ(pli.SelectedPath, two);
  EXPECT_EQ(pli.count(), 2);
}

TEST_F(FileListTest, AnIndexOutsideTheListIsTheListsIndexError) {
  editor.AddToList({one});
  // The nearest indexes on either side of a one-entry list, whose valid index is 0.
  for (int index : {-1, 1}) {
    try {
      pli.FilePath(index);
      // Reached when nothing was thrown, which would otherwise pass unnoticed.
      ADD_FAILURE() << index;
    } catch (const std::out_of_range& error) {
      EXPECT_EQ(std::string(error.what()),
                "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
  // An entry's path and its displayed line are stored apart: changing the path leaves the line as
  // "one.mp3".
  pli.SetFilePath(0, two);
  EXPECT_EQ(pli.FilePath(0), two);
  EXPECT_EQ(pli.Line(0), "one.mp3");
}

}  // namespace
}  // namespace sonivert::test
