// The Help and About windows: made hidden at start-up, shown by the menu without
// being modal, one of each, hidden on close; and the end of the program with the
// main window.

#include <QApplication>
#include <QAction>
#include <QImageReader>
#include <QTimer>
#include <gtest/gtest.h>

#include "editor_fixture.h"

namespace sonivert::test {
namespace {

// Triggers the main window's menu actions and checks the Help and About windows they show: how
// many are visible, where they stand and what they contain. The fixture builds a fresh Editor for
// each test, and the tests read its windows directly after a trigger or a close, without running
// the event loop in between. Only the test of the program's end runs the loop, since quitting can
// be seen only there. This counter goes through all top-level widgets by dynamic type, so a second
// window made by a repeated menu command would be found even though the fixture does not know it.
template <typename W>
int VisibleWindowsOf() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (dynamic_cast<W*>(widget) && widget->isVisible()) ++count;
  return count;
}

class CompanionWindowsTest : public ::testing::Test {
 protected:
  Editor editor;
  // Refers into editor, so it has to stay declared after it.
  TSonivert& window = editor.window;
};

TEST_F(CompanionWindowsTest, BothStartHidden) {
  EXPECT_FALSE(editor.about.isVisible());
  EXPECT_FALSE(editor.help.isVisible());
}

TEST_F(CompanionWindowsTest, HelpShownTwiceIsOneWindow) {
  window.Help1->trigger();
  window.Help1->trigger();
  EXPECT_TRUE(editor.help.isVisible());
  EXPECT_FALSE(editor.help.isModal());
  EXPECT_EQ(VisibleWindowsOf<TForm2>(), 1);
  // A modal window would block the main one; it has to stay usable beside the help.
  EXPECT_TRUE(window.isEnabled());

  // Closing may only hide the window, as the same object is read and shown again below.
  editor.help.close();
  EXPECT_FALSE(editor.help.isVisible());
  window.Help1->trigger();
  EXPECT_TRUE(editor.help.isVisible());
  EXPECT_EQ(VisibleWindowsOf<TForm2>(), 1);
}

TEST_F(CompanionWindowsTest, AboutShownTwiceIsOneWindow) {
  window.Abour1->trigger();
  window.Abour1->trigger();
  EXPECT_TRUE(editor.about.isVisible());
  EXPECT_FALSE(editor.about.isModal());
  EXPECT_EQ(VisibleWindowsOf<TForm1>(), 1);

  editor.about.close();
  EXPECT_FALSE(editor.about.isVisible());
  window.Abour1->trigger();
  EXPECT_TRUE(editor.about.isVisible());
  EXPECT_EQ(VisibleWindowsOf<TForm1>(), 1);
}

TEST_F(CompanionWindowsTest, HelpIsAFixedDialogWithTheHelpText) {
  window.Help1->trigger();
  const TForm2& help = editor.help;
  EXPECT_EQ(help.windowTitle(), "HELP?? Помощь!");
  EXPECT_EQ(help.size(), QSize(412, 237));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(help.minimumSize(), help.maximumSize());
  EXPECT_FALSE(help.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(help.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(help.pos(), QPoint(202, 107));
  EXPECT_EQ(help.Memo1->geometry(), QRect(56, 8, 345, 217));
  EXPECT_EQ(help.Memo1->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(help.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  // The text field takes the window's background colour, so it does not stand out as an input
  // field.
  EXPECT_EQ(help.Memo1->palette().color(QPalette::Base), help.palette().color(QPalette::Window));

  // The sections in their order.
  const QString text = help.Memo1->toPlainText();
  qsizetype at = 0;
  for (const char* heading :
       {"MP3 и OGG", "Кнопки:", "Кнопки групповых операций:", "Работа с одиночным файлом:",
        "Работа с группой файлов:", "Загрузка группы файлов для групповых операций.",
        "Работа со списком.", " Работа с тегами.", " Работа по переименованию."}) {
    // The search starts at the previous heading, so one that stands too early is not found and
    // gives -1, which fails the check.
    const qsizetype found = text.indexOf(QString::fromUtf8(heading), at);
    EXPECT_GE(found, at) << heading;
    // Keeps the last good position after a miss; with -1 the order of the remaining headings would
    // no longer be checked against it.
    at = std::max(at, found);
  }
  EXPECT_GE(text.count(u'\n'), 50);
}

TEST_F(CompanionWindowsTest, AboutShowsFourPicturesNoticesAndCredits) {
  window.Abour1->trigger();
  TForm1& about = editor.about;
  EXPECT_EQ(about.windowTitle(), "About");
  EXPECT_EQ(about.pos(), QPoint(205, 26));
  EXPECT_EQ(about.size(), QSize(375, 475));

  struct Picture {
    QLabel* image;
    QRect bounds;
    QByteArray format;
    QString resource;
  };
  // Listed from top to bottom, which puts Image4 before Image3.
  const Picture pictures[] = {
      {about.Image1, {16, 24, 122, 88}, "jpeg", ":/sonivert/about-waves.jpg"},
      {about.Image2, {16, 128, 122, 90}, "jpeg", ":/sonivert/about-turtle.jpg"},
      {about.Image4, {16, 232, 125, 77}, "png", ":/sonivert/about-bars.png"},
      {about.Image3, {16, 320, 122, 94}, "jpeg", ":/sonivert/about-record.jpg"},
  };
  for (const Picture& p : pictures) {
    EXPECT_EQ(p.image->geometry(), p.bounds) << p.resource.toStdString();
    // The pixmap has exactly the size of its label, so nothing is cut off or left blank.
    EXPECT_EQ(p.image->pixmap().size(), p.bounds.size()) << p.resource.toStdString();
    EXPECT_EQ(QImageReader(p.resource).format(), p.format) << p.resource.toStdString();
  }
  EXPECT_EQ(about.Memo1->geometry(), QRect(160, 16, 201, 417));
  EXPECT_EQ(about.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(about.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(about.Memo1->toPlainText().split(u'\n', Qt::SkipEmptyParts).size() >= 25, true);
  EXPECT_EQ(about.Label1->pos(), QPoint(104, 440));
  EXPECT_EQ(about.Label2->pos(), QPoint(128, 456));
  EXPECT_FALSE(about.Label1->text().isEmpty());
  EXPECT_FALSE(about.Label2->text().isEmpty());

  // Resizing the window leaves the pictures where they are.
  about.resize(500, 600);
  // Lets pending layout and resize events run first; before that, the pictures would be in place
  // even if a layout were about to move them.
  QApplication::processEvents();
  for (const Picture& p : pictures) EXPECT_EQ(p.image->geometry(), p.bounds);
}

TEST_F(CompanionWindowsTest, ClosingTheMainWindowEndsTheProgramWhileTheOthersAreOpen) {
  window.Abour1->trigger();
  window.Help1->trigger();
  // Queued so that the close happens inside exec() below; closed before it, the window could not
  // end a loop that is not running yet.
  QTimer::singleShot(0, &window, [this] { window.close(); });
  QTimer deadline;
  deadline.setSingleShot(true);
  // Turns a program that does not end into a failure: after ten seconds the loop returns 1 instead
  // of hanging the test run.
  QObject::connect(&deadline, &QTimer::timeout, [] { QApplication::exit(1); });
  deadline.start(10000);
  // Qt's own quit on the last closed window does not come while Help and About are visible, so the
  // main window has to end the loop itself.
  EXPECT_EQ(QApplication::exec(), 0);
  // Closing also has to release both readers and clear their pointers.
  EXPECT_EQ(window.MPEGAnalyser, nullptr);
  EXPECT_EQ(window.OggReader, nullptr);
}

TEST_F(CompanionWindowsTest, TheProgramHasItsIcon) {
  const QIcon icon = ui::ApplicationIcon();
  // QIcon scales a picture down but not up, so the 256 request fails if the icon lacks a picture
  // that large.
  for (int size : {16, 32, 48, 64, 128, 256})
    EXPECT_EQ(icon.pixmap(size, size).size(), QSize(size, size)) << size;
}

}  // namespace
}  // namespace sonivert::test
