// The main window grows: the file list takes what the window grows by, to the right and
// downwards; "ful name", its label and the group-operations box move down with the
// bottom edge; every other control keeps its place. Made smaller than its default size,
// the window shows its controls at their places in a scroll area.

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "editor_fixture.h"

namespace sonivert::test {
namespace {

// Every control of the client area and of its group boxes, with its place.
std::map<QWidget*, QRect> Places(const TSonivert& window) {
  std::map<QWidget*, QRect> places;
  const std::set<const QWidget*> holders = {window.ClientArea(), window.GroupBox1, window.GroupBox2,
                                            window.GroupBox3};
  for (QWidget* control : window.ClientArea()->findChildren<QWidget*>())
    if (holders.contains(control->parentWidget())) places[control] = control->geometry();
  return places;
}

// Resizes the window, as the user's drag of its frame ends.
void ResizeTo(TSonivert& window, QSize size) {
  window.resize(size);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == size; }));
  QApplication::processEvents();
}

class WindowSizeTest : public ::testing::Test {
 protected:
  QScrollArea& Scroller() const { return *qobject_cast<QScrollArea*>(window.centralWidget()); }

  Editor editor;
  TSonivert& window = editor.window;
};

TEST_F(WindowSizeTest, TheListGrowsWithTheWindowAndTheRestKeepsItsPlace) {
  const std::map<QWidget*, QRect> before = Places(window);
  const QSize defaultSize = window.size();
  ASSERT_EQ(window.ClientArea()->size(), QSize(690, 435));
  ASSERT_EQ(window.pli->geometry(), QRect(352, 232, 305, 97));

  ResizeTo(window, defaultSize + QSize(300, 200));

  EXPECT_EQ(window.ClientArea()->size(), QSize(990, 635));
  EXPECT_EQ(window.pli->geometry(), QRect(352, 232, 605, 297));
  EXPECT_EQ(window.fulname->geometry(), QRect(376, 536, 313, 21));
  EXPECT_EQ(window.Label21->pos(), QPoint(328, 544));
  EXPECT_EQ(window.GroupBox2->geometry(), QRect(392, 560, 249, 73));
  for (const auto& [control, place] : before) {
    if (control == window.pli || control == window.fulname || control == window.Label21 ||
        control == window.GroupBox2)
      continue;
    EXPECT_EQ(control->geometry(), place) << control->objectName().toStdString();
  }
  // The status line stays at the bottom edge, below the client area.
  EXPECT_EQ(window.StatusBar1->geometry().top(), window.ClientArea()->mapTo(&window, QPoint(0, 635)).y());
  EXPECT_FALSE(Scroller().horizontalScrollBar()->isVisible());
  EXPECT_FALSE(Scroller().verticalScrollBar()->isVisible());

  // The list shows more entries.
  std::vector<std::string> many(100, "/music/a.mp3");
  window.pli->Append(many);
  const int lastShown = window.pli->indexAt(QPoint(2, window.pli->viewport()->height() - 2)).row();
  EXPECT_GE(lastShown, 297 / 13 - 2);

  // Back at its default size, everything is where it was.
  ResizeTo(window, defaultSize);
  EXPECT_EQ(Places(window), before);
}

TEST_F(WindowSizeTest, SmallerThanItsDefaultSizeTheControlsScroll) {
  const std::map<QWidget*, QRect> before = Places(window);
  ResizeTo(window, QSize(400, 300));

  EXPECT_EQ(window.ClientArea()->size(), QSize(690, 435));
  EXPECT_EQ(Places(window), before);
  EXPECT_TRUE(Scroller().horizontalScrollBar()->isVisible());
  EXPECT_TRUE(Scroller().verticalScrollBar()->isVisible());
  // The farthest control can be scrolled into view.
  QScrollArea& scroller = Scroller();
  scroller.horizontalScrollBar()->setValue(scroller.horizontalScrollBar()->maximum());
  scroller.verticalScrollBar()->setValue(scroller.verticalScrollBar()->maximum());
  const QRect button(window.Button8->mapTo(scroller.viewport(), QPoint(0, 0)), window.Button8->size());
  EXPECT_TRUE(scroller.viewport()->rect().contains(button));
}

}  // namespace
}  // namespace sonivert::test
