// The file the window shows: named in the caption and in "ful name" however it came,
// its edits never dropped without a question when the window leaves it (each way of
// leaving, each answer), and a save that worked told in the status line, whose right
// end counts the list's entries.

#include <QApplication>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "editor_fixture.h"
#include "platform/file.h"

namespace sonivert::test {
namespace {

QString Caption(const char* name) { return QString::fromUtf8(name) + " — Sonivert"; }

QString Question(const char* name) {
  return "Изменения в " + QString::fromUtf8(name) + " не сохранены. Сохранить?";
}

QString Refused(const std::string& file, const char* reason) {
  return "Теги не записаны:\n" + ui::FileNameToScreen(file) + "\n" + QString::fromUtf8(reason);
}

// The bytes of a file before its last 128, where an ID3v1 tag stands.
std::string BeforeId3v1(const std::string& file) {
  const std::string bytes = ReadFileBytes(file);
  return bytes.substr(0, bytes.size() - 128);
}
std::string Id3v1Of(const std::string& file) {
  const std::string bytes = ReadFileBytes(file);
  return bytes.substr(bytes.size() - 128);
}

void DoubleClickEntry(TPlaylistZelvora& list, int index) {
  list.setCurrentRow(index);
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(index)).center());
}

void PressCtrlQ(TSonivert& window) {
  QApplication::setActiveWindow(&window);
  QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
}

class CurrentFileTest : public ::testing::Test {
 protected:
  CurrentFileTest() {
    first = MakeMp3(dir, "first.mp3");
    WriteId3v2(first, {{"TIT2", "First"}, {"TALB", "First album"}});
    AppendId3v1(first, {"First v1", "", "", "", "", 0, 255});
    second = MakeMp3(dir, "second.mp3");
    WriteId3v2(second, {{"TIT2", "Second"}});
    ogg = MakeOgg(dir, "tone.ogg", {{"TITLE", "Tone"}});
    text = dir.File("notes.txt");
    WriteFileBytes(text, std::string(3000, 't'));
    firstBytes = ReadFileBytes(first);
    secondBytes = ReadFileBytes(second);
  }

  // The files as they were made.
  void Restore() {
    ::chmod(first.c_str(), 0644);
    WriteFileBytes(first, firstBytes);
    WriteFileBytes(second, secondBytes);
  }

  TempDir dir;
  std::string first, second, ogg, text;
  std::string firstBytes, secondBytes;
};

TEST_F(CurrentFileTest, TheCaptionAndFullNameNameTheFileHoweverItCame) {
  const struct {
    const char* way;
    std::function<void(Editor&)> load;
    const char* name;
    std::string path;
  } ways[] = {
      {"load", [&](Editor& e) { e.Load(first); }, "first.mp3", first},
      {"Ctrl+O",
       [&](Editor& e) {
         QApplication::setActiveWindow(&e.window);
         e.dialogs.ChooseFiles({ogg});
         QTest::keyClick(&e.window, Qt::Key_O, Qt::ControlModifier);
       },
       "tone.ogg", ogg},
      {"add to list", [&](Editor& e) { e.AddToList({second, first}); }, "second.mp3", second},
      {"double click",
       [&](Editor& e) {
         e.AddToList({first, second});
         DoubleClickEntry(*e.window.pli, 1);
       },
       "second.mp3", second},
      {"Enter",
       [&](Editor& e) {
         e.AddToList({first, ogg});
         e.window.pli->setCurrentRow(1);
         QTest::keyClick(e.window.pli, Qt::Key_Return);
       },
       "tone.ogg", ogg},
      {"command line", [&](Editor& e) { e.window.AddPaths({first, second}); }, "first.mp3", first},
      {"drop", [&](Editor& e) { ASSERT_TRUE(DragAndDrop(&e.window, *DraggedFiles({FileUrl(second)}))); },
       "second.mp3", second},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    Editor editor;
    EXPECT_EQ(editor.window.windowTitle(), "Sonivert");
    EXPECT_TRUE(editor.window.fulname->text().isEmpty());
    way.load(editor);
    EXPECT_EQ(editor.window.CurrentFile, way.path);
    EXPECT_EQ(editor.window.windowTitle(), Caption(way.name));
    EXPECT_EQ(editor.window.fulname->text(), ui::FileNameToScreen(way.path));
    EXPECT_TRUE(editor.dialogs.Boxes().empty());
  }

  // No current file: the caption is the program's alone; "ful name" keeps the file
  // tried last, or the one shown before the list was cleared.
  Editor editor;
  editor.Load(first);
  editor.Load(text);
  EXPECT_TRUE(editor.window.CurrentFile.empty());
  EXPECT_EQ(editor.window.windowTitle(), "Sonivert");
  EXPECT_EQ(editor.window.fulname->text(), ui::FileNameToScreen(text));
  editor.AddToList({second});
  ASSERT_EQ(editor.window.windowTitle(), Caption("second.mp3"));
  editor.window.Button7->click();
  EXPECT_EQ(editor.window.windowTitle(), "Sonivert");
  EXPECT_EQ(editor.window.fulname->text(), ui::FileNameToScreen(second));
}

// Each way of leaving `first`, loaded and with its title edited, with each answer to
// the question: Cancel leaves everything as it was, Discard goes on with the file as it
// is, Save saves the edit and goes on.
TEST_F(CurrentFileTest, EditsAreNeverDroppedWithoutAQuestion) {
  const auto load = [&](Editor& e) { e.Load(first); };
  const auto list = [&](Editor& e) { e.AddToList({first, second}); };
  const struct {
    const char* way;
    std::function<void(Editor&)> arrive;
    std::function<void(Editor&)> leave;
    bool closes;
  } ways[] = {
      {"load", load, [&](Editor& e) { e.Load(second); }, false},
      {"double click", list, [](Editor& e) { DoubleClickEntry(*e.window.pli, 1); }, false},
      {"Enter", list,
       [](Editor& e) {
         e.window.pli->setCurrentRow(1);
         QTest::keyClick(e.window.pli, Qt::Key_Enter);
       },
       false},
      {"add to list", load, [&](Editor& e) { e.AddToList({second}); }, false},
      {"drop", load, [&](Editor& e) { ASSERT_TRUE(DragAndDrop(&e.window, *DraggedFiles({FileUrl(second)}))); },
       false},
      {"command line", load, [&](Editor& e) { e.window.AddPaths({second}); }, false},
      {"close", load, [](Editor& e) { e.window.close(); }, true},
      {"Ctrl+Q", load, [](Editor& e) { PressCtrlQ(e.window); }, true},
  };
  for (const auto& way : ways) {
    for (const ui::SaveAnswer answer : {ui::SaveAnswer::Cancel, ui::SaveAnswer::Discard, ui::SaveAnswer::Save}) {
      SCOPED_TRACE(std::string(way.way) + ", answer " + std::to_string(static_cast<int>(answer)));
      Restore();
      Editor editor;
      TSonivert& window = editor.window;
      way.arrive(editor);
      ASSERT_EQ(window.CurrentFile, first);
      const int entries = window.pli->count();
      window.etitle->setText("Edited");
      switch (answer) {
        case ui::SaveAnswer::Cancel: editor.dialogs.AnswerCancel(); break;
        case ui::SaveAnswer::Discard: editor.dialogs.AnswerDiscard(); break;
        case ui::SaveAnswer::Save: editor.dialogs.AnswerSave(); break;
      }

      way.leave(editor);

      EXPECT_EQ(editor.dialogs.SaveQuestions(), std::vector<QString>{Question("first.mp3")});
      EXPECT_EQ(ReadFileBytes(second), secondBytes);
      if (answer == ui::SaveAnswer::Save) {
        EXPECT_EQ(ReadId3v2WithMutagen(first)->frames.at("TIT2"), "Edited");
        EXPECT_EQ(ReadId3v2WithMutagen(first)->frames.at("TALB"), "First album");
        EXPECT_EQ(Id3v1Of(first), firstBytes.substr(firstBytes.size() - 128));
      } else {
        EXPECT_EQ(ReadFileBytes(first), firstBytes);
      }
      EXPECT_EQ(editor.dialogs.Boxes().size(), 1u);
      if (answer == ui::SaveAnswer::Cancel) {
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.CurrentFile, first);
        EXPECT_EQ(window.etitle->text(), "Edited");
        EXPECT_EQ(window.windowTitle(), Caption("first.mp3"));
        EXPECT_EQ(window.pli->count(), entries);
      } else if (way.closes) {
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.MPEGAnalyser, nullptr);
      } else {
        EXPECT_EQ(window.CurrentFile, second);
        EXPECT_EQ(window.etitle->text(), "Second");
      }
    }
  }
}

// Save runs the save of each column that changed, as its button does, and only those.
TEST_F(CurrentFileTest, SaveRunsTheSavesOfTheColumnsThatChanged) {
  const struct {
    const char* edited;
    bool v2, v1;
    const char* status;
  } cases[] = {
      {"the left column", true, false, "ID3v2 записан: first.mp3"},
      {"the ID3v1 column", false, true, "ID3v1 записан: first.mp3"},
      {"both", true, true, "ID3v1 записан: first.mp3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edited);
    Restore();
    Editor editor;
    editor.Load(first);
    const std::string v1Before = Id3v1Of(first);
    const std::string v2Before = BeforeId3v1(first);
    if (c.v2) editor.window.etitle->setText("v2 edited");
    if (c.v1) editor.window.etitle1->setText("v1 edited");
    editor.dialogs.AnswerSave();

    editor.Load(second);

    if (c.v2) {
      EXPECT_EQ(ReadId3v2WithMutagen(first)->frames.at("TIT2"), "v2 edited");
    } else {
      EXPECT_EQ(BeforeId3v1(first), v2Before);
    }
    if (c.v1) {
      EXPECT_EQ(ReadId3v1(first)->title, "v1 edited");
    } else {
      EXPECT_EQ(Id3v1Of(first), v1Before);
    }
    EXPECT_EQ(editor.window.CurrentFile, second);
    EXPECT_EQ(editor.window.StatusBar1->currentMessage(), c.status);
  }

  // In the Ogg mode, the comments; the hidden MP3-only fields count for nothing.
  Editor editor;
  editor.Load(ogg);
  editor.window.ecomposer->setText("hidden, not part of an Ogg file");
  editor.Load(first);
  EXPECT_TRUE(editor.dialogs.SaveQuestions().empty());
  editor.Load(ogg);
  editor.window.etitle->setText("Ogg edited");
  editor.dialogs.AnswerSave();
  editor.Load(first);
  EXPECT_EQ(editor.dialogs.SaveQuestions(), std::vector<QString>{Question("tone.ogg")});
  EXPECT_EQ(CommentValue(ReadVorbisComments(ogg), "TITLE"), "Ogg edited");
  EXPECT_EQ(editor.window.StatusBar1->currentMessage(), "Теги Ogg записаны: tone.ogg");
}

// A save that the file refuses says why, and the window stays with the file and its
// edits: nothing is loaded, nothing closes.
TEST_F(CurrentFileTest, ASaveThatFailsDoesNotGoOn) {
  Editor editor;
  TSonivert& window = editor.window;
  editor.Load(first);
  window.etitle->setText("Edited");
  ASSERT_EQ(::chmod(first.c_str(), 0444), 0);

  editor.dialogs.AnswerSave();
  editor.Load(second);
  editor.dialogs.AnswerSave();
  window.close();

  ASSERT_EQ(editor.dialogs.Boxes().size(), 4u);
  EXPECT_EQ(editor.dialogs.Boxes()[1].text, Refused(first, "файл только для чтения"));
  EXPECT_EQ(editor.dialogs.Boxes()[3].text, Refused(first, "файл только для чтения"));
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.CurrentFile, first);
  EXPECT_EQ(window.etitle->text(), "Edited");
  EXPECT_EQ(ReadFileBytes(first), firstBytes);
  EXPECT_TRUE(window.StatusBar1->currentMessage().isEmpty());

  editor.dialogs.AnswerDiscard();
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(ReadFileBytes(first), firstBytes);
}

// What the question compares is what the fields showed after the load or the last save
// that worked; the user's explicit commands ask nothing.
TEST_F(CurrentFileTest, OnlyFieldsThatShowSomethingElseAreEdits) {
  Editor editor;
  TSonivert& window = editor.window;
  editor.AddToList({first, second});
  // Typed and typed back.
  window.etitle->setText("Other");
  window.etitle->setText("First");
  DoubleClickEntry(*window.pli, 0);
  // Saved by its button.
  window.eartist->setText("Saved");
  window.Button3->click();
  DoubleClickEntry(*window.pli, 0);
  EXPECT_TRUE(editor.dialogs.SaveQuestions().empty());
  EXPECT_EQ(ReadId3v2WithMutagen(first)->frames.at("TPE1"), "Saved");

  // A genre picked in the ID3v1 column is an edit; "clearinfo" asks nothing, and what it
  // cleared is an edit.
  window.cgenre1->setCurrentIndex(17);
  editor.dialogs.AnswerCancel();
  DoubleClickEntry(*window.pli, 1);
  EXPECT_EQ(editor.dialogs.SaveQuestions().size(), 1u);
  window.cgenre1->setCurrentIndex(-1);
  window.cgenre1->setEditText("");
  window.Button5->click();
  EXPECT_EQ(editor.dialogs.SaveQuestions().size(), 1u);
  editor.dialogs.AnswerDiscard();
  DoubleClickEntry(*window.pli, 1);
  EXPECT_EQ(editor.dialogs.SaveQuestions().size(), 2u);

  // A group operation asks nothing; nor does "clear list", after which no file is the
  // current one.
  window.eartist->setText("not saved");
  window.rfname->setChecked(true);
  window.mas->setText("T");
  editor.RunGroup();
  EXPECT_EQ(window.CurrentFile, dir.File("Second.mp3"));
  EXPECT_EQ(editor.dialogs.SaveQuestions().size(), 2u);
  window.Button7->click();
  editor.Load(ogg);
  EXPECT_EQ(editor.dialogs.SaveQuestions().size(), 2u);
  EXPECT_EQ(window.CurrentFile, ogg);

  // Nor after a load that found no file to show.
  window.etitle->setText("typed");
  editor.dialogs.AnswerDiscard();
  editor.Load(text);
  window.etitle->setText("typed again");
  editor.Load(ogg);
  EXPECT_EQ(editor.dialogs.SaveQuestions().size(), 3u);
  EXPECT_EQ(window.etitle->text(), "Tone");
}

// A group write that wrote the current file loads it again: the window shows the file
// as it is now, and that is what the question compares with.
TEST_F(CurrentFileTest, AGroupWriteOfTheCurrentFileLoadsItAgain) {
  Editor editor;
  TSonivert& window = editor.window;
  editor.AddToList({first, second});
  window.etitle->setText("Group title");
  window.ctitle->setChecked(true);
  window.ealbum->setText("typed, not ticked");

  editor.RunGroup();

  EXPECT_EQ(window.CurrentFile, first);
  EXPECT_EQ(window.etitle->text(), "Group title");
  EXPECT_EQ(window.ealbum->text(), "First album");
  EXPECT_EQ(ReadId3v2WithMutagen(second)->frames.at("TIT2"), "Group title");
  DoubleClickEntry(*window.pli, 1);
  EXPECT_TRUE(editor.dialogs.SaveQuestions().empty());
  EXPECT_EQ(window.CurrentFile, second);
}

TEST_F(CurrentFileTest, TheStatusLineTellsEverySaveThatWorkedAndCountsTheList) {
  Editor editor;
  TSonivert& window = editor.window;
  QStatusBar& status = *window.StatusBar1;
  EXPECT_EQ(window.filecount->text(), "Файлов в списке: 0");
  EXPECT_TRUE(status.currentMessage().isEmpty());
  EXPECT_EQ(window.filecount->parentWidget(), &status);

  editor.Load(first);
  window.etitle->setText("v2");
  window.Button3->click();
  EXPECT_EQ(status.currentMessage(), "ID3v2 записан: first.mp3");
  window.etitle1->setText("v1");
  window.Button2->click();
  EXPECT_EQ(status.currentMessage(), "ID3v1 записан: first.mp3");
  status.clearMessage();
  QApplication::setActiveWindow(&window);
  QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(status.currentMessage(), "ID3v2 записан: first.mp3");
  editor.Load(ogg);
  window.Button9->click();
  EXPECT_EQ(status.currentMessage(), "Теги Ogg записаны: tone.ogg");
  EXPECT_TRUE(editor.dialogs.Boxes().empty());

  // A save that fails keeps its box and says nothing in the status line.
  status.clearMessage();
  ASSERT_EQ(::chmod(ogg.c_str(), 0444), 0);
  window.Button9->click();
  EXPECT_EQ(editor.dialogs.Boxes().back().text, Refused(ogg, "файл только для чтения"));
  EXPECT_TRUE(status.currentMessage().isEmpty());

  // The count follows every change of the list.
  editor.AddToList({first, second, ogg});
  EXPECT_EQ(window.filecount->text(), "Файлов в списке: 3");
  window.pli->setCurrentRow(2);
  QTest::keyClick(window.pli, Qt::Key_Delete);
  EXPECT_EQ(window.filecount->text(), "Файлов в списке: 2");
  ASSERT_TRUE(DragAndDrop(&window, *DraggedFiles({FileUrl(ogg), FileUrl(text)})));
  EXPECT_EQ(window.filecount->text(), "Файлов в списке: 4");
  window.Button7->click();
  EXPECT_EQ(window.filecount->text(), "Файлов в списке: 0");
}

}  // namespace
}  // namespace sonivert::test
