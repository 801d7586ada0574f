// The editor from the keyboard: Enter on a list entry loads it as a double click does,
// Delete removes it as "d" does, Escape closes the Help and About windows, Tab never
// stops on a control that the mode hides or covers, and Ctrl+Q closes the window.

#include <QApplication>
#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "editor_fixture.h"

namespace sonivert::test {
namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  KeyboardTest() {
    one = MakeMp3(dir, "one.mp3");
    WriteId3v2(one, {{"TIT2", "One"}});
    two = MakeOgg(dir, "two.ogg", {{"TITLE", "Two"}});
  }

  // The control of the window that holds `focus` (an editable combo box's line edit
  // stands for the combo box).
  QWidget* ControlOf(QWidget* focus) const {
    const std::set<const QWidget*> holders = {window.ClientArea(), window.GroupBox1, window.GroupBox2,
                                              window.GroupBox3};
    while (focus && !holders.contains(focus->parentWidget())) focus = focus->parentWidget();
    return focus;
  }

  // The controls that Tab stops on, from "load" round to it again.
  std::vector<QWidget*> TabStops() {
    QApplication::setActiveWindow(&window);
    window.Button1->setFocus();
    std::vector<QWidget*> stops;
    while (stops.size() < 200) {
      QWidget* focus = QApplication::focusWidget();
      EXPECT_NE(focus, nullptr);
      if (!focus) break;
      stops.push_back(ControlOf(focus));
      QTest::keyClick(focus, Qt::Key_Tab);
      if (QApplication::focusWidget() == window.Button1) break;
    }
    return stops;
  }
  static bool Has(const std::vector<QWidget*>& stops, const QWidget* control) {
    return std::find(stops.begin(), stops.end(), control) != stops.end();
  }

  TempDir dir;
  std::string one, two;
  Editor editor;
  TSonivert& window = editor.window;
  TPlaylistZelvora& pli = *editor.window.pli;
};

TEST_F(KeyboardTest, EnterOnAListEntryLoadsItAsADoubleClickDoes) {
  editor.AddToList({one, two});
  ASSERT_EQ(window.CurrentFile, one);
  pli.setFocus();
  QTest::keyClick(&pli, Qt::Key_Down);
  // Moving the selection loads nothing.
  EXPECT_EQ(pli.ItemIndex(), 1);
  EXPECT_EQ(window.CurrentFile, one);

  QTest::keyClick(&pli, Qt::Key_Return);
  EXPECT_EQ(window.CurrentFile, two);
  EXPECT_EQ(pli.SelectedPath, two);
  EXPECT_EQ(window.etitle->text(), "Two");
  QTest::keyClick(&pli, Qt::Key_Up);
  QTest::keyClick(&pli, Qt::Key_Enter);  // the keypad's
  EXPECT_EQ(window.CurrentFile, one);

  // With no entry selected, nothing.
  pli.clearSelection();
  QTest::keyClick(&pli, Qt::Key_Return);
  EXPECT_EQ(window.CurrentFile, one);
  EXPECT_TRUE(editor.dialogs.Boxes().empty());
}

TEST_F(KeyboardTest, DeleteRemovesTheSelectedEntryAsDDoes) {
  editor.AddToList({one, two, one});
  pli.setCurrentRow(1);
  QTest::keyClick(&pli, Qt::Key_Delete);
  EXPECT_EQ(ListPaths(pli), (std::vector<std::string>{one, one}));
  EXPECT_EQ(pli.ItemIndex(), -1);
  QTest::keyClick(&pli, Qt::Key_Delete);  // nothing selected: nothing removed
  EXPECT_EQ(pli.count(), 2);
  pli.setCurrentRow(0);
  QTest::keyClick(&pli, 'd');
  EXPECT_EQ(ListPaths(pli), (std::vector<std::string>{one}));
  // The loaded file stays loaded.
  EXPECT_EQ(window.CurrentFile, one);
  EXPECT_EQ(window.etitle->text(), "One");
}

TEST_F(KeyboardTest, EscapeClosesHelpAndAbout) {
  for (QWidget* companion : std::initializer_list<QWidget*>{&editor.help, &editor.about}) {
    SCOPED_TRACE(companion->windowTitle().toStdString());
    (companion == &editor.help ? window.Help1 : window.Abour1)->trigger();
    ASSERT_TRUE(companion->isVisible());
    QApplication::setActiveWindow(companion);
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : companion;
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(companion->isVisible());
    EXPECT_TRUE(window.isVisible());
  }
  // Shown again after that.
  window.Help1->trigger();
  EXPECT_TRUE(editor.help.isVisible());
}

TEST_F(KeyboardTest, TabStopsOnlyOnControlsThatShow) {
  const auto expectShownStops = [&](const std::vector<QWidget*>& stops) {
    for (QWidget* stop : stops) {
      ASSERT_NE(stop, nullptr);
      EXPECT_TRUE(stop->isVisibleTo(&window)) << stop->objectName().toStdString();
    }
    for (QWidget* control : std::initializer_list<QWidget*>{window.etitle, window.ecomment, window.track2,
                                                            window.call, window.mas, window.pli, window.fulname,
                                                            window.Button1, window.Button5, window.Button8})
      EXPECT_TRUE(Has(stops, control)) << control->objectName().toStdString();
  };

  // At start and in the MP3 mode, "copy v1 to v2" covers "saveOGGtag".
  for (const std::string& file : {std::string(), one}) {
    if (!file.empty()) editor.Load(file);
    const std::vector<QWidget*> stops = TabStops();
    expectShownStops(stops);
    EXPECT_FALSE(Has(stops, window.Button9));
    for (QWidget* control : std::initializer_list<QWidget*>{window.Button4, window.Button3, window.Button2,
                                                            window.etitle1, window.cgenre1, window.ecomposer})
      EXPECT_TRUE(Has(stops, control)) << control->objectName().toStdString();
  }

  // In the Ogg mode "saveOGGtag" shows, and nothing that the mode hides is a stop.
  editor.Load(two);
  const std::vector<QWidget*> stops = TabStops();
  expectShownStops(stops);
  EXPECT_TRUE(Has(stops, window.Button9));
  for (QWidget* hidden : window.MP3OnlyControls())
    EXPECT_FALSE(Has(stops, hidden)) << hidden->objectName().toStdString();

  // Back in the MP3 mode, covered again.
  editor.Load(one);
  EXPECT_FALSE(Has(TabStops(), window.Button9));
}

TEST_F(KeyboardTest, CtrlQClosesTheWindow) {
  editor.Load(one);
  QApplication::setActiveWindow(&window);
  QTest::keyClick(window.etitle, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.MPEGAnalyser, nullptr);
  // Nothing was edited: nothing was asked.
  EXPECT_TRUE(editor.dialogs.Boxes().empty());
}

}  // namespace
}  // namespace sonivert::test
