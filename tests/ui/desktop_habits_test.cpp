// What desktop users expect of the editor: files and folders named on its command line
// or dropped from a file manager go into the list; Ctrl+O loads and Ctrl+S saves;
// each open-file dialog remembers its folder across runs; the dialogs take exactly the
// files the user named, and every file picked in the view, however many.

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "editor_fixture.h"
#include "platform/file.h"

namespace sonivert::test {
namespace {

class DesktopHabitsTest : public ::testing::Test {
 protected:
  DesktopHabitsTest() {
    first = MakeMp3(dir, "first.mp3");
    WriteId3v2(first, {{"TIT2", "First"}});
    Folder("music");
    for (const char* name : {"b.mp3", "A.MP3", "sub/c.ogg"})
      MakeAudio("music/" + std::string(name));
    WriteFileBytes(dir.File("music/notes.txt"), "not listed");
  }

  void Folder(const std::string& name) { std::filesystem::create_directories(dir.File(name)); }
  std::string MakeAudio(const std::string& name) {
    const std::string path = dir.File(name);
    Folder(std::filesystem::path(name).parent_path().string());
    WriteFileBytes(path, ReadFileBytes(first));
    return path;
  }
  std::vector<std::string> Paths() const { return ListPaths(*window.pli); }

  TempDir dir;
  std::string first;
  Editor editor;
  TSonivert& window = editor.window;
};

TEST_F(DesktopHabitsTest, NamesFromTheCommandLineGoIntoTheListAndTheFirstIsShown) {
  const std::string missing = dir.File("missing.mp3");
  const std::filesystem::path started = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());

  // What main does with the names Qt leaves: a relative name, a folder, a name of nothing.
  window.AddPaths({"first.mp3", dir.File("music"), missing});
  std::filesystem::current_path(started);

  EXPECT_EQ(Paths(), (std::vector<std::string>{first, dir.File("music/A.MP3"),
                                               dir.File("music/b.mp3"),
                                               dir.File("music/sub/c.ogg")}));
  EXPECT_EQ(ListLines(*window.pli), QStringList({"first.mp3", "A.MP3", "b.mp3", "c.ogg"}));
  EXPECT_EQ(window.CurrentFile, first);
  EXPECT_EQ(window.etitle->text(), "First");
  EXPECT_EQ(window.fulname->text(), ui::FileNameToScreen(first));
  ASSERT_EQ(editor.dialogs.Boxes().size(), 1u);
  EXPECT_EQ(editor.dialogs.Boxes()[0].text, "Не добавлено в список:\n" +
                                                ui::FileNameToScreen(missing) +
                                                ": нет такого файла или папки");
}

TEST_F(DesktopHabitsTest, ADropAddsFilesAndLoadsTheFirstOnlyIntoAnEmptyList) {
  const std::unique_ptr<QMimeData> files =
      DraggedFiles({FileUrl(dir.File("music/sub")), FileUrl(first)});
  ASSERT_TRUE(DragAndDrop(&window, *files));

  EXPECT_EQ(Paths(), (std::vector<std::string>{dir.File("music/sub/c.ogg"), first}));
  EXPECT_EQ(window.CurrentFile, dir.File("music/sub/c.ogg"));

  // Into a list that holds entries: appended, and the fields stay as they are.
  window.etitle->setText("typed, not saved yet");
  const std::unique_ptr<QMimeData> more = DraggedFiles({FileUrl(dir.File("music/b.mp3"))});
  ASSERT_TRUE(DragAndDrop(&window, *more));
  EXPECT_EQ(Paths().back(), dir.File("music/b.mp3"));
  EXPECT_EQ(window.etitle->text(), "typed, not saved yet");
  EXPECT_EQ(window.CurrentFile, dir.File("music/sub/c.ogg"));

  // Only local files count.
  const std::unique_ptr<QMimeData> remote =
      DraggedFiles({QUrl(QStringLiteral("https://example.org/a.mp3"))});
  EXPECT_FALSE(DragAndDrop(&window, *remote));
  EXPECT_EQ(Paths().size(), 3u);
  EXPECT_TRUE(editor.dialogs.Boxes().empty());
}

TEST_F(DesktopHabitsTest, FilesDroppedOnAFieldGoIntoTheListNotIntoTheField) {
  const std::unique_ptr<QMimeData> files = DraggedFiles({FileUrl(first)});
  for (QWidget* field : {static_cast<QWidget*>(window.etitle), window.ecomment->viewport(),
                         static_cast<QWidget*>(window.cgenre1->lineEdit()),
                         static_cast<QWidget*>(window.fulname)}) {
    ASSERT_TRUE(DragAndDrop(field, *files)) << field->objectName().toStdString();
  }
  EXPECT_EQ(Paths(), std::vector<std::string>(4, first));
  EXPECT_EQ(window.etitle->text(), "First");
  EXPECT_TRUE(window.ecomment->toPlainText().isEmpty());
  EXPECT_TRUE(window.cgenre1->currentText().isEmpty());
  EXPECT_EQ(window.fulname->text(), ui::FileNameToScreen(first));

  // Text is still the field's own.
  QMimeData text;
  text.setText(QStringLiteral("dropped text"));
  window.etitle->clear();
  ASSERT_TRUE(DragAndDrop(window.etitle, text));
  EXPECT_EQ(window.etitle->text(), "dropped text");
  EXPECT_EQ(Paths().size(), 4u);
}

TEST_F(DesktopHabitsTest, DropsAreRefusedWhileAGroupOperationRuns) {
  editor.AddToList({first, MakeAudio("second.mp3"), MakeAudio("third.mp3")});
  window.ctitle->setChecked(true);
  window.SetProgressDelay(std::chrono::milliseconds(0));
  const std::unique_ptr<QMimeData> files = DraggedFiles({FileUrl(dir.File("music"))});
  bool refused = false;
  AtProgressStep drop(2, [&](QProgressDialog&) {
    refused = !DragAndDrop(&window, *files) && !DragAndDrop(window.etitle, *files);
  });

  editor.RunGroup();

  ASSERT_TRUE(drop.Done());
  EXPECT_TRUE(refused);
  EXPECT_EQ(Paths().size(), 3u);
  // After the run, drops are taken again.
  EXPECT_TRUE(DragAndDrop(&window, *files));
  EXPECT_EQ(Paths().size(), 6u);
}

TEST_F(DesktopHabitsTest, CtrlOLoadsAndCtrlSSavesWhatTheModeShows) {
  QApplication::setActiveWindow(&window);
  const std::string ogg = MakeOgg(dir, "tone.ogg", {{"TITLE", "Tone"}});
  AppendId3v1(first, {"v1 title", "", "", "", "", 0, 255});
  const std::string v1Before = ReadFileBytes(first).substr(ReadFileBytes(first).size() - 128);

  editor.dialogs.ChooseFiles({first});
  QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(window.CurrentFile, first);
  window.etitle->setText("Saved by Ctrl+S");
  QTest::keyClick(window.etitle, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ReadId3v2WithMutagen(first)->frames.at("TIT2"), "Saved by Ctrl+S");
  const std::string bytes = ReadFileBytes(first);
  EXPECT_EQ(bytes.substr(bytes.size() - 128), v1Before);  // "save tag v2" only

  editor.dialogs.ChooseFiles({ogg});
  QTest::keyClick(window.eartist, Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(window.CurrentFile, ogg);
  window.etitle->setText("Ogg saved by Ctrl+S");
  QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(CommentValue(ReadVorbisComments(ogg), "TITLE"), "Ogg saved by Ctrl+S");
  EXPECT_EQ(ReadFileBytes(first), bytes);
  EXPECT_TRUE(editor.dialogs.Boxes().empty());
}

TEST(RememberedFoldersTest, EachDialogRemembersItsFolderAcrossRuns) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("loaded"));
  std::filesystem::create_directories(dir.File("listed"));
  const std::string loaded = MakeMp3(dir, "loaded/a.mp3");
  const std::string listed = MakeMp3(dir, "listed/b.mp3");
  const auto shownFolders = [](Editor& editor) {
    editor.dialogs.CancelDialog();
    editor.window.Button1->click();
    editor.dialogs.CancelDialog();
    editor.window.Button6->click();
    const auto& shown = editor.dialogs.OpenDialogs();
    return std::make_pair(shown[shown.size() - 2].InitialDir, shown.back().InitialDir);
  };

  {
    Editor firstRun;
    EXPECT_EQ(shownFolders(firstRun), std::make_pair(QDir::homePath(), QDir::homePath()));
    firstRun.Load(loaded);
    firstRun.AddToList({listed});
  }
  {
    Editor laterRun(Editor::Run::Later);
    EXPECT_EQ(shownFolders(laterRun),
              std::make_pair(ui::FileNameToScreen(dir.File("loaded")),
                             ui::FileNameToScreen(dir.File("listed"))));
  }
  // A remembered folder that is gone: the home folder again.
  std::filesystem::remove_all(dir.File("loaded"));
  Editor afterRemoval(Editor::Run::Later);
  EXPECT_EQ(shownFolders(afterRemoval),
            std::make_pair(QDir::homePath(), ui::FileNameToScreen(dir.File("listed"))));

  // Kept in the configuration folder the tests give, never in the user's.
  const QString settings =
      QSettings(QStringLiteral("Sonivert"), QStringLiteral("Sonivert")).fileName();
  EXPECT_TRUE(settings.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Sonivert/"))
      << settings.toStdString();
}

// The view in which the open-file dialog shows its folder: the list or the detail view,
// which share one selection.
QAbstractItemView* ShownView(const QFileDialog& dialog) {
  if (dialog.viewMode() == QFileDialog::Detail)
    return dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  return dialog.findChild<QListView*>(QStringLiteral("listView"));
}

// The real dialog, offscreen: names typed into its file-name field and entered, or
// files selected in its view.
class OpenFileDialogTest : public ::testing::Test {
 protected:
  OpenFileDialogTest() {
    EnsureApplication();
    for (const char* name : {"a.mp3", "b.mp3", "notes.txt", "sub/c.mp3"}) {
      std::filesystem::create_directories(std::filesystem::path(dir.File(name)).parent_path());
      WriteFileBytes(dir.File(name), name);
    }
    ui::OpenDialogOptions options;
    options.Filter = QStringLiteral("mp3 file|*.mp3|all file|*.*");
    options.InitialDir = ui::FileNameToScreen(dir.Path());
    options.MultiSelect = true;
    dialog = ui::MakeOpenDialog(nullptr, options);
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // Qt reads the folder in a thread of its own; the names it lists are the ones it
    // selects as the user types them.
    const auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) >= 3; }));
  }

  // Types `text` into the file-name field, as the user does, and presses Enter.
  void Enter(const QString& text) {
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  }
  // Ctrl+A in the view of the folder.
  void SelectAllInTheView() {
    QAbstractItemView* view = ShownView(*dialog);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  }
  void PressOpen() {
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
  }
  QString Screen(const std::string& name) const { return ui::FileNameToScreen(dir.File(name)); }

  TempDir dir;
  std::unique_ptr<ui::OpenFileDialog> dialog;
  QLineEdit* field = nullptr;
};

TEST_F(OpenFileDialogTest, EveryNamedFileIsTakenWhateverTheFilterShows) {
  ASSERT_NE(field, nullptr);
  Enter(QStringLiteral("\"a.mp3\" \"b.mp3\" \"notes.txt\""));

  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->ChosenFiles(),
            QStringList({Screen("a.mp3"), Screen("b.mp3"), Screen("notes.txt")}));
}

TEST_F(OpenFileDialogTest, MissingNamesKeepTheDialogOpenWithOneWarning) {
  ASSERT_NE(field, nullptr);
  Enter(QStringLiteral("\"a.mp3\" \"missing.mp3\" \"gone.ogg\""));

  EXPECT_TRUE(dialog->isVisible());
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  const QList<QMessageBox*> warnings = dialog->findChildren<QMessageBox*>();
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_EQ(warnings[0]->text(), "Файлы не найдены:\nmissing.mp3\ngone.ogg");
  EXPECT_TRUE(dialog->ChosenFiles().isEmpty());
}

TEST_F(OpenFileDialogTest, FilesSelectedInTheViewAreTakenWithoutItsFolders) {
  ASSERT_NE(field, nullptr);
  SelectAllInTheView();
  EXPECT_EQ(field->text(), "\"a.mp3\" \"b.mp3\"");
  PressOpen();

  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->ChosenFiles(), QStringList({Screen("a.mp3"), Screen("b.mp3")}));
}

TEST_F(OpenFileDialogTest, ANameTypedAfterTheSelectionIsTakenAsTyped) {
  ASSERT_NE(field, nullptr);
  SelectAllInTheView();
  field->setFocus();
  QTest::keyClick(field, Qt::Key_End);
  QTest::keyClicks(field, QStringLiteral(" \"gone.mp3\""));
  QTest::keyClick(field, Qt::Key_Return);

  EXPECT_TRUE(dialog->isVisible());
  const QList<QMessageBox*> warnings = dialog->findChildren<QMessageBox*>();
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_EQ(warnings[0]->text(), "Файлы не найдены:\ngone.mp3");
}

TEST_F(OpenFileDialogTest, AFolderEnteredThenAFileNameTakesTheFileInThatFolder) {
  ASSERT_NE(field, nullptr);
  Enter(Screen("sub"));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->directory().absolutePath(), QDir(Screen("sub")).absolutePath());

  Enter(QStringLiteral("c.mp3"));
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->ChosenFiles(), QStringList{Screen("sub/c.mp3")});
}

// Every file of a folder chosen in the add-files dialog's view, more files than the
// dialog's file-name field has room for.
TEST(AddToListDialogTest, EveryFileOfALargeFolderChosenInTheViewGoesIntoTheListInNameOrder) {
  constexpr int kFiles = 5000;
  TempDir dir;
  const std::string audio = CbrFrames(4);
  std::vector<std::string> files;
  for (int i = 0; i < kFiles; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "n%05d.mp3", i);
    files.push_back(dir.File(name));
    WriteFileBytes(files.back(), audio);
  }
  Editor editor;
  editor.dialogs.AnswerOnScreen([&](ui::OpenFileDialog& dialog) {
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    // The user goes to the folder by its name and waits until the view shows all of it:
    // Qt reads the folder in a thread of its own and sorts what it read afterwards.
    field->setFocus();
    QTest::keyClicks(field, ui::FileNameToScreen(dir.Path()));
    QTest::keyClick(field, Qt::Key_Return);
    QAbstractItemView* view = ShownView(dialog);
    ASSERT_NE(view, nullptr);
    const QString lastName = QStringLiteral("n%1.mp3").arg(kFiles - 1, 5, 10, QLatin1Char('0'));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const QModelIndex folder = view->rootIndex();
          const int rows = view->model()->rowCount(folder);
          return rows == kFiles && view->model()->index(rows - 1, 0, folder).data().toString() == lastName;
        },
        60000));

    view->setFocus();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    // The names of the selection fill the field to its limit and go on past it.
    EXPECT_EQ(field->text().size(), field->maxLength());
    QTest::keyClick(view, Qt::Key_Return);
  });
  editor.window.Button6->click();

  EXPECT_EQ(ListPaths(*editor.window.pli), files);
  EXPECT_TRUE(editor.dialogs.Boxes().empty());
  EXPECT_EQ(editor.window.CurrentFile, files.front());
}

}  // namespace
}  // namespace sonivert::test
