// The main window's place at start: at its default place and size where they fit the
// screen's available area, moved where moving is enough, and only where that is not
// enough made smaller, its controls in a scroll area, so that every control can be
// reached at any display scale. Each case runs in a process of its own, on the screen
// that its test entry gives the offscreen platform (tests/ui/CMakeLists.txt).

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <set>

#include "editor_fixture.h"

namespace sonivert::test {
namespace {

QScrollArea& Scroller(const TSonivert& window) { return *qobject_cast<QScrollArea*>(window.centralWidget()); }

// Every control of the client area and of its group boxes.
std::vector<QWidget*> Controls(const TSonivert& window) {
  std::vector<QWidget*> controls;
  const std::set<const QWidget*> holders = {window.ClientArea(), window.GroupBox1, window.GroupBox2,
                                            window.GroupBox3};
  for (QWidget* control : window.ClientArea()->findChildren<QWidget*>())
    if (holders.contains(control->parentWidget())) controls.push_back(control);
  return controls;
}

// The window at its default size, as the user's screen shows it.
struct Shown {
  QRect available;
  QRect frame;
};

Shown ShownOnItsScreen(const TSonivert& window) {
  return {window.screen()->availableGeometry(), window.frameGeometry()};
}

TEST(WindowPlaceTest, MovedWhereMovingIsEnough) {
  Editor editor;
  const Shown shown = ShownOnItsScreen(editor.window);
  // At (18, 94) the window would cross the bottom edge of this screen.
  ASSERT_LT(shown.available.height(), 94 + shown.frame.height())
      << "needs a screen too short for the window at its place";
  ASSERT_GE(shown.available.height(), shown.frame.height());

  EXPECT_TRUE(shown.available.contains(shown.frame));
  EXPECT_EQ(shown.frame.left(), 18);
  EXPECT_EQ(shown.frame.bottom(), shown.available.bottom());
  EXPECT_EQ(editor.window.ClientArea()->size(), QSize(690, 435));
  EXPECT_FALSE(Scroller(editor.window).verticalScrollBar()->isVisible());
  EXPECT_FALSE(Scroller(editor.window).horizontalScrollBar()->isVisible());
}

TEST(WindowPlaceTest, SmallerWithScrollBarsWhereMovingIsNotEnough) {
  Editor editor;
  TSonivert& window = editor.window;
  const Shown shown = ShownOnItsScreen(window);
  ASSERT_LT(shown.available.width(), 690) << "needs a screen too small for the window";

  // As large as the screen lets it be, and within it.
  EXPECT_EQ(shown.frame, shown.available);
  EXPECT_EQ(window.ClientArea()->size(), QSize(690, 435));
  QScrollArea& scroller = Scroller(window);
  EXPECT_TRUE(scroller.horizontalScrollBar()->isVisible());
  EXPECT_TRUE(scroller.verticalScrollBar()->isVisible());
  // Every control can be scrolled into view whole, and lies within the screen then.
  for (QWidget* control : Controls(window)) {
    if (!control->isVisibleTo(&window)) continue;
    const QPoint place = control->mapTo(window.ClientArea(), QPoint(0, 0));
    scroller.horizontalScrollBar()->setValue(place.x());
    scroller.verticalScrollBar()->setValue(place.y());
    const QRect inView(control->mapTo(scroller.viewport(), QPoint(0, 0)), control->size());
    EXPECT_TRUE(scroller.viewport()->rect().contains(inView)) << control->objectName().toStdString();
    const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
    EXPECT_TRUE(shown.available.contains(onScreen)) << control->objectName().toStdString();
  }
}

}  // namespace
}  // namespace sonivert::test
