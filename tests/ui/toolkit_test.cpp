// The toolkit layer: tag text on screen, the multi-line and combo fields, the guard
// around handlers, and the boxes and dialogs as they are built for the screen.

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <stdexcept>

#include "editor_fixture.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/text.h"
#include "ui/guard.h"
#include "ui/toolkit.h"

namespace sonivert::ui {
namespace {

// Qt's application object comes before the widgets of a test.
struct WithApplication {
  WithApplication() { test::EnsureApplication(); }
};

// WithApplication is a base class because bases are constructed before members: the application
// object then exists before the parent widget below is built. A call in the constructor body would
// come too late for that.
class ToolkitTest : public ::testing::Test, private WithApplication {
 protected:
  ToolkitTest() {
    SetApplicationTitle(QStringLiteral("Sonivert"));
    // The code page outlives the fixture object, which is why the destructor sets 1252 again for
    // the tests that follow in the same process.
    platform::SetAnsiCodePage(1251);
  }
  ~ToolkitTest() override { platform::SetAnsiCodePage(1252); }
  QWidget parent;
};

TEST_F(ToolkitTest, TextRoundTripsThroughTheScreenCharacterForCharacter) {
  // Every character of the first 1,200, a no-break space and U+0000 included, and text
  // in several scripts, whatever the code page.
  std::string all;
  // The loop runs from U+0000 to U+04AF, so the string starts with a zero byte and must stay a
  // std::string; passed on as a C string it would end at once.
  for (char32_t c = 0; c < 1200; ++c) platform::AppendUtf8(all, c);
  Edit edit(&parent, "edit", QRect(0, 0, 100, 21));
  // The emoji lies beyond U+FFFF and takes two UTF-16 units in a QString, so it also covers
  // characters that one QChar can't hold.
  for (const std::string& text : {all, std::string("Звезда 東京 Ωmega Łódź \U0001F600")}) {
    edit.SetTagText(test::U(text));
    EXPECT_EQ(edit.TagText(), test::U(text));
  }
  EXPECT_EQ(edit.text(), QString::fromUtf8("Звезда 東京 Ωmega Łódź \U0001F600"));
  // This goes through Qt's own setter, not SetTagText, so TagText must follow what the field shows
  // now and not the text it was last given.
  edit.setText(QStringLiteral("Ωmega"));
  EXPECT_EQ(edit.TagText(), test::U("Ωmega"));
}

TEST_F(ToolkitTest, MemoSplitsTagTextIntoLinesAndJoinsEditedLinesWithCRLF) {
  struct Case {
    const char* tagText;
    // What Lines() gives right after SetTagText. CR LF, a lone LF and a lone CR each end a line,
    // and a break at the very end adds no empty line.
    QStringList lines;
    // The lines joined by CR LF, before the test types its "!". For "one\r\n" this is "one": the
    // final break comes back while the memo is untouched and is gone after typing.
    const char* joined;
  };
  const Case cases[] = {
      {"", {}, ""},
      {"one", {"one"}, "one"},
      {"one\r\ntwo", {"one", "two"}, "one\r\ntwo"},
      {"one\ntwo\rthree", {"one", "two", "three"}, "one\r\ntwo\r\nthree"},
      {"one\r\n", {"one"}, "one"},
      {"one\r\n\r\ntwo", {"one", "", "two"}, "one\r\n\r\ntwo"},
      {"\u00A0space", {QString(QChar(0xA0)) + "space"}, "\u00A0space"},
      {"東京\nΩ", {"東京", "Ω"}, "東京\r\nΩ"},
  };
  // One memo serves all cases, so each SetTagText must also end the typed-into state that the case
  // before left behind.
  Memo memo(&parent, "memo", QRect(0, 0, 100, 65));
  for (const Case& c : cases) {
    memo.SetTagText(test::U(c.tagText));
    EXPECT_EQ(memo.Lines(), c.lines) << c.tagText;
    // Untouched, the memo gives back the text as it was given, its line breaks too.
    EXPECT_EQ(memo.TagText(), test::U(c.tagText)) << c.tagText;
    // Typed into, it gives its lines joined by CR LF.
    memo.moveCursor(QTextCursor::End);
    // The cursor stands at the end, so "one\ntwo\rthree" must come back as "one\r\ntwo\r\nthree!".
    memo.insertPlainText(QStringLiteral("!"));
    EXPECT_EQ(memo.TagText(), test::U(std::string(c.joined) + "!")) << c.tagText;
  }
}

TEST_F(ToolkitTest, AnEditFieldGivesBackItsTextUntilItIsTypedInto) {
  Edit edit(&parent, "edit", QRect(0, 0, 100, 21));
  edit.SetTagText(test::U("one\ttwo"));
  EXPECT_EQ(edit.TagText(), test::U("one\ttwo"));
  edit.setText(QStringLiteral("Ωmega"));
  EXPECT_EQ(edit.TagText(), test::U("Ωmega"));
  // Clearing must drop both the typed text and the "one\ttwo" given earlier, or TagText could
  // still return one of them.
  edit.ClearTagText();
  EXPECT_EQ(edit.TagText(), test::U(""));
}

TEST_F(ToolkitTest, ComboBoxEntriesDoNotChooseOne) {
  ComboBox combo(&parent, "combo", QRect(0, 0, 121, 21), 13);
  combo.SetTagText(test::U("Rock"));
  // A plain QComboBox makes its first entry current when entries are added while it is empty,
  // which would replace "Rock" with "Blues".
  combo.AppendItems({"Blues", "Classic Rock"});
  EXPECT_EQ(combo.count(), 2);
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_EQ(combo.currentText(), "Rock");
  EXPECT_EQ(combo.TagText(), test::U("Rock"));

  // With "Classic Rock" chosen at index 1, adding a third entry must leave both the index and the
  // text alone.
  combo.setCurrentIndex(1);
  combo.AppendItems({"Country"});
  EXPECT_EQ(combo.ItemIndex(), 1);
  EXPECT_EQ(combo.currentText(), "Classic Rock");

  // Typed text and Enter never add an entry.
  EXPECT_EQ(combo.insertPolicy(), QComboBox::NoInsert);

  combo.ClearAll();
  EXPECT_EQ(combo.count(), 0);
  EXPECT_TRUE(combo.currentText().isEmpty());
}

TEST_F(ToolkitTest, LabelsSizeThemselvesToTheirCaption) {
  Label label(&parent, "label", 40, 8, QStringLiteral("Layer"));
  const int narrow = label.width();
  label.SetCaption(QStringLiteral("BitRateNominal"));
  EXPECT_GT(label.width(), narrow);
  EXPECT_EQ(label.height(), 13);
  // Only the x coordinate changes: the label goes from (40, 8) to (7, 8).
  label.SetLeft(7);
  EXPECT_EQ(label.pos(), QPoint(7, 8));
}

TEST_F(ToolkitTest, FileNamesAreThePlatformsBytes) {
  const std::string name = "/tmp/Музыка/трек 01.mp3";
  // The fixture's code page is 1251, yet the name is decoded as UTF-8: file names don't go through
  // the ANSI code page.
  EXPECT_EQ(FileNameToScreen(name), QStringLiteral("/tmp/Музыка/трек 01.mp3"));
  EXPECT_EQ(FileNameFromScreen(FileNameToScreen(name)), name);
}

TEST_F(ToolkitTest, TheGuardShowsAnUncaughtErrorAndTheProgramGoesOn) {
  test::ScriptedDialogs dialogs;
  QPushButton button(&parent);
  std::function<void()> handler;
  bool ranToEnd = false;
  // The button is connected once. The lambda captures by reference, so each case swaps in its own
  // handler, and ranToEnd stays false when that handler throws.
  OnClick(&button, dialogs, [&] {
    ranToEnd = false;
    handler();
    ranToEnd = true;
  });

  struct Case {
    std::function<void()> raise;
    QString message;
  };
  // The cases cover an error raised inside the platform layer, one with a file name, a plain
  // standard exception, and a thrown int, which carries no message and so gets the fixed text.
  const Case cases[] = {
      // The text typed, in UTF-8.
      {[] { platform::StrToInt("два"); }, QStringLiteral("'два' is not a valid integer value")},
      {[] { throw platform::FileOpenError("/tmp/Музыка/нет.ogg", "No such file or directory",
                                                       platform::FailureReason::Missing); },
       QStringLiteral("Cannot open file \"/tmp/Музыка/нет.ogg\". No such file or directory")},
      {[] { throw std::runtime_error("List index out of bounds (-1)"); },
       QStringLiteral("List index out of bounds (-1)")},
      {[] { throw 42; }, QStringLiteral("Unknown error")},
  };
  for (const Case& c : cases) {
    handler = c.raise;
    // click() runs the connected handler before it returns, so the results can be checked at once.
    button.click();
    EXPECT_FALSE(ranToEnd);
    ASSERT_FALSE(dialogs.Errors().empty());
    EXPECT_EQ(dialogs.Errors().back(), c.message);
  }

  handler = [] {};
  button.click();
  EXPECT_TRUE(ranToEnd);
  // As many errors as cases: each throw was reported exactly once, and the handler that succeeded
  // added none.
  EXPECT_EQ(dialogs.Errors().size(), std::size(cases));
}

TEST_F(ToolkitTest, MessageBoxesCarryTheApplicationTitle) {
  const auto information = MakeInformationBox(&parent, QStringLiteral("переименование закончено"));
  EXPECT_EQ(information->windowTitle(), "Sonivert");
  EXPECT_EQ(information->icon(), QMessageBox::Information);
  EXPECT_EQ(information->standardButtons(), QMessageBox::Ok);
  EXPECT_EQ(information->text(), "переименование закончено");

  const auto confirmation = MakeConfirmationBox(&parent, QStringLiteral("Начать?"));
  EXPECT_EQ(confirmation->windowTitle(), "Sonivert");
  EXPECT_EQ(confirmation->icon(), QMessageBox::Question);
  EXPECT_EQ(confirmation->standardButtons(), QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(confirmation->defaultButton(), confirmation->button(QMessageBox::Yes));
  // Escape, or closing the box, counts as No, while Enter gives Yes.
  EXPECT_EQ(confirmation->escapeButton(), confirmation->button(QMessageBox::No));

  const auto question = MakeSaveQuestionBox(&parent, QStringLiteral("Изменения в a.mp3 не сохранены. Сохранить?"));
  EXPECT_EQ(question->windowTitle(), "Sonivert");
  EXPECT_EQ(question->icon(), QMessageBox::Question);
  EXPECT_EQ(question->standardButtons(), QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
  EXPECT_EQ(question->defaultButton(), question->button(QMessageBox::Save));
  // Escape must mean Cancel here, so that dismissing the box isn't taken as Discard.
  EXPECT_EQ(question->escapeButton(), question->button(QMessageBox::Cancel));

  const auto error = MakeErrorBox(&parent, QStringLiteral("'x' is not a valid integer value"));
  EXPECT_EQ(error->windowTitle(), "Sonivert");
  EXPECT_EQ(error->icon(), QMessageBox::Critical);
  EXPECT_EQ(error->standardButtons(), QMessageBox::Ok);
}

TEST_F(ToolkitTest, FilterListsBecomeQtNameFilters) {
  // The list alternates labels and patterns, split at "|". Semicolons become spaces, and "*.*"
  // becomes "*", because as a wildcard "*.*" would miss names without a dot.
  EXPECT_EQ(QtNameFilters("mp3, ogg|*.mp3;*.ogg|all|*.*"),
            QStringList({"mp3, ogg (*.mp3 *.ogg)", "all (*)"}));
  EXPECT_EQ(QtNameFilters("mp3 file|*.mp3|all file|*.*"),
            QStringList({"mp3 file (*.mp3)", "all file (*)"}));
  // An empty list gives no filters at all, not one empty filter.
  EXPECT_EQ(QtNameFilters(""), QStringList());
}

TEST_F(ToolkitTest, TheOpenDialogIsBuiltFromItsOptions) {
  OpenDialogOptions options;
  options.Filter = "mp3, ogg|*.mp3;*.ogg|all|*.*";
  // FilterIndex counts from 1, so 2 selects the second pair, "all (*)".
  options.FilterIndex = 2;
  options.InitialDir = QDir::tempPath();
  auto dialog = MakeOpenDialog(&parent, options);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
  // Only existing files are taken, and Qt's own dialog takes them.
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(dialog->nameFilters(), QStringList({"mp3, ogg (*.mp3 *.ogg)", "all (*)"}));
  EXPECT_EQ(dialog->selectedNameFilter(), "all (*)");
  EXPECT_EQ(dialog->directory().absolutePath(), QDir(QDir::tempPath()).absolutePath());
  EXPECT_TRUE(dialog->isSizeGripEnabled());

  options.MultiSelect = true;
  EXPECT_EQ(MakeOpenDialog(&parent, options)->fileMode(), QFileDialog::ExistingFiles);

  // After a choice the dialog opens beside the file chosen last.
  test::TempDir dir;
  // InitialDir is still set from above, so this also shows that the chosen file's folder takes
  // precedence over it.
  options.FileName = dir.File("last.mp3");
  test::WriteFileBytes(options.FileName, "x");
  EXPECT_EQ(MakeOpenDialog(&parent, options)->directory().absolutePath(),
            QDir(QString::fromStdString(dir.Path())).absolutePath());
}

TEST_F(ToolkitTest, TheEditorFontIsElevenPixelsHigh) {
  const QFont font = EditorFont();
  // pixelSize() returns -1 for a font sized in points, so this also checks that the size is set in
  // pixels.
  EXPECT_EQ(font.pixelSize(), 11);
  EXPECT_FALSE(font.underline());
  EXPECT_FALSE(font.bold());
}

}  // namespace
}  // namespace sonivert::ui
