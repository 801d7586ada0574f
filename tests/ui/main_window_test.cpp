// The main window as it starts: every control under its name, at its place, with its
// caption, colour and hint; the menu; the format objects; the window's geometry.

#include <QAction>
#include <QMenuBar>
#include <QStatusBar>
#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "mpeg/mpeg_audio.h"
#include "ogg/ogg_vorbis.h"
#include "ui/toolkit.h"

namespace sonivert::test {
namespace {

// One row of the layout table: the object name by which the control is looked up, and its
// geometry. The rectangle is compared whole, so a shift or a change of size by one pixel fails.
struct Placed {
  const char* name;
  QRect bounds;  // a zero width means "as wide as its caption" (labels)
};

// Every control but the labels, with its place and size in its parent's client area.
const Placed kControls[] = {
    {"etitle", {64, 32, 241, 21}},     {"eartist", {64, 56, 241, 21}},
    {"ealbum", {64, 80, 241, 21}},     {"eyear", {64, 104, 241, 21}},
    {"ecomment", {64, 128, 241, 65}},  {"eorart", {64, 200, 241, 21}},
    {"cgenre", {64, 224, 241, 21}},    {"ecomposer", {64, 248, 241, 21}},
    {"eencoder", {64, 272, 241, 21}},  {"ecopyright", {64, 296, 241, 21}},
    {"elink", {64, 320, 241, 21}},     {"elanguage", {64, 344, 241, 21}},
    {"track2", {64, 368, 33, 21}},     {"etitle1", {352, 32, 121, 21}},
    {"eartist1", {352, 56, 121, 21}},  {"ealbum1", {352, 80, 121, 21}},
    {"eyear1", {352, 104, 121, 21}},   {"ecomment1", {352, 128, 121, 21}},
    {"cgenre1", {352, 152, 121, 21}},  {"track1", {352, 176, 33, 21}},
    {"ctitle", {312, 40, 17, 17}},     {"cartist", {312, 64, 17, 17}},
    {"calbum", {312, 88, 17, 17}},     {"cyear", {312, 112, 17, 17}},
    {"ccomment", {312, 160, 17, 17}},  {"corart", {312, 200, 17, 17}},
    {"chgenre", {312, 224, 17, 17}},   {"ccomposer", {312, 248, 17, 17}},
    {"cencoder", {312, 272, 17, 17}},  {"ccopyr", {312, 296, 17, 17}},
    {"clink", {312, 320, 17, 17}},     {"clang", {312, 344, 17, 17}},
    {"ctrack2", {104, 368, 17, 17}},   {"call", {312, 368, 17, 17}},
    {"GroupBox1", {480, 24, 177, 153}}, {"GroupBox3", {392, 176, 265, 41}},
    {"mas", {168, 12, 89, 21}},        {"pli", {352, 232, 305, 97}},
    {"fulname", {376, 336, 313, 21}},  {"GroupBox2", {392, 360, 249, 73}},
    {"rtags", {8, 16, 113, 17}},       {"rfname", {120, 16, 113, 17}},
    {"Button6", {6, 40, 75, 25}},      {"Button7", {86, 40, 75, 25}},
    {"Button8", {166, 40, 75, 25}},    {"Button1", {0, 400, 75, 25}},
    {"Button5", {80, 400, 75, 25}},    {"Button9", {160, 400, 75, 25}},
    {"Button4", {157, 400, 75, 25}},   {"Button3", {234, 400, 75, 25}},
    {"Button2", {312, 400, 75, 25}},
};

// Labels have a table of their own because their width depends on the font of the machine. Only
// the corner and the caption are fixed here; the test checks height and width by rule.
struct Captioned {
  const char* name;
  int left, top;
  const char* caption;
};

// The captions are compared character for character, spelling and spaces included, such as the
// space that ends "Year-Y ". A caption changed in the window has to be changed here as well.
const Captioned kLabels[] = {
    {"Label19", 80, 8, "Теги mp3v2 - ogg"},
    {"Label20", 392, 8, "Теги mp3v1"},
    {"Label8", 32, 40, "Title"},
    {"Label9", 29, 64, "Artist"},
    {"Label10", 23, 88, "Album"},
    {"Label11", 24, 112, "FYear"},
    {"Label12", 8, 136, "Comment"},
    {"Label26", 320, 184, "Track"},
    {"Label27", 8, 208, "Orig Atrtist"},
    {"Label13", 25, 232, "genre"},
    {"Label14", 5, 256, "Composer"},
    {"Label15", 12, 280, "Encoder"},
    {"Label16", 8, 304, "Copyright"},
    {"Label17", 32, 328, "Link"},
    {"Label18", 4, 352, "Language"},
    {"Label25", 24, 376, "Track"},
    {"Label23", 232, 376, "выделить все"},
    {"Label1", 47, 19, "Version"},
    {"version", 95, 19, "0"},
    {"Label3", 55, 36, "Layer"},
    {"layer", 95, 35, "0"},
    {"Label6", 15, 52, "ChannelMode"},
    {"channelmode", 95, 51, "0"},
    {"Label2", 32, 68, "FileLength"},
    {"filelength", 95, 67, "0"},
    {"Label5", 23, 84, "SampleRate"},
    {"samplerate", 95, 83, "0"},
    {"Label4", 46, 100, "BitRate"},
    {"bitrate", 95, 99, "0"},
    {"Label7", 41, 116, "Duration"},
    {"duration0", 95, 116, "0"},
    {"Label24", 9, 20, "Title-T, Artist-A, album- a, Year-Y "},
    {"Label22", 352, 216, "Список файлов для груповых операций"},
    {"Label21", 328, 344, "ful name"},
};

// Each test starts from a new window into which no file has been loaded, so what it reads is the
// state at start. The editor is declared first because the reference binds to its member.
class MainWindowTest : public ::testing::Test {
 protected:
  Editor editor;
  TSonivert& window = editor.window;
};

TEST_F(MainWindowTest, EveryControlStandsAtItsPlaceAndShows) {
  for (const Placed& control : kControls) {
    QWidget* widget = Control<QWidget>(window, control.name);
    // A missing control ends the test, because the lines below use the pointer.
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), control.bounds) << control.name;
    // Visible here means not hidden; being covered does not count. That is why Button9 passes,
    // although Button4 lies over most of it.
    EXPECT_TRUE(widget->isVisibleTo(&window)) << control.name;
  }
  for (const Captioned& label : kLabels) {
    auto* widget = Control<QLabel>(window, label.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->text(), QString::fromUtf8(label.caption)) << label.name;
    EXPECT_EQ(widget->pos(), QPoint(label.left, label.top)) << label.name;
    EXPECT_EQ(widget->height(), 13) << label.name;
    // The width may exceed the caption but must not cut it off, so the test holds whatever the
    // font measures.
    EXPECT_GE(widget->width(), widget->fontMetrics().horizontalAdvance(widget->text()))
        << label.name;
    EXPECT_TRUE(widget->isVisibleTo(&window)) << label.name;
  }
}

// Positions count from the parent's corner, so the layout table is right only with these parents.
// For example, "mas" at (168, 12) in GroupBox3, itself at (392, 176), appears at (560, 188) in the
// coordinates of that box's parent. Moved to another parent with the same numbers, it would stand
// elsewhere.
TEST_F(MainWindowTest, ControlsInsideTheGroupBoxesBelongToThem) {
  for (const char* name : {"Label1", "version", "Label3", "layer", "duration0"})
    EXPECT_EQ(Control<QWidget>(window, name)->parentWidget(), window.GroupBox1) << name;
  for (const char* name : {"Label24", "mas"})
    EXPECT_EQ(Control<QWidget>(window, name)->parentWidget(), window.GroupBox3) << name;
  for (const char* name : {"rtags", "rfname", "Button6", "Button7", "Button8"})
    EXPECT_EQ(Control<QWidget>(window, name)->parentWidget(), window.GroupBox2) << name;
}

// These captions last only until the first load: "MPEG info" then becomes "MPEGinfo" or "OGGinfo".
// The track field is also empty only here, since a load without a track number or "clearinfo" puts
// "0" in it.
TEST_F(MainWindowTest, StartsEmptyWithTheCaptionsOfTheStart) {
  EXPECT_EQ(window.windowTitle(), "Sonivert");
  EXPECT_EQ(window.GroupBox1->title(), "MPEG info");
  EXPECT_EQ(window.GroupBox3->title(), "маска для имени файла");
  EXPECT_EQ(window.GroupBox2->title(), "Групповые операции");
  EXPECT_TRUE(window.GroupBox1->font().underline());
  // Qt hands a parent's font down to its children, so the underline of the box title would reach
  // the labels inside unless they have a font of their own.
  EXPECT_FALSE(window.Label3->font().underline());
  EXPECT_TRUE(window.CurrentFile.empty());

  for (const char* name : {"etitle", "eartist", "ealbum", "eyear", "eorart", "cgenre",
                           "ecomposer", "eencoder", "ecopyright", "elink", "elanguage", "track2",
                           "etitle1", "eartist1", "ealbum1", "eyear1", "ecomment1", "track1",
                           "fulname"})
    EXPECT_TRUE(Control<QLineEdit>(window, name)->text().isEmpty()) << name;
  EXPECT_TRUE(window.ecomment->toPlainText().isEmpty());
  EXPECT_EQ(window.cgenre1->count(), 0);
  EXPECT_TRUE(window.cgenre1->currentText().isEmpty());
  EXPECT_EQ(window.pli->count(), 0);
  EXPECT_EQ(window.mas->text(), "TA");
  EXPECT_TRUE(window.rtags->isChecked());
  EXPECT_FALSE(window.rfname->isChecked());
  // Going by type covers check boxes that are not named here. "rtags" is checked and has a
  // caption, so it would fail in this loop if it were a QCheckBox.
  for (QCheckBox* box : window.findChildren<QCheckBox*>()) {
    EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
  }

  const std::pair<QPushButton*, const char*> buttons[] = {
      {window.Button1, "load"},          {window.Button5, "clearinfo"},
      {window.Button9, "saveOGGtag"},    {window.Button4, "copy v1 to v2"},
      {window.Button3, "save tag v2"},   {window.Button2, "save tag v1"},
      {window.Button6, "add to list"},   {window.Button7, "clear list"},
      {window.Button8, "run group"}};
  // Compares the captions in full, including the mixed case of "saveOGGtag".
  for (const auto& [button, caption] : buttons) EXPECT_EQ(button->text(), caption);
  EXPECT_EQ(window.rtags->text(), "Работа с тегами");
  EXPECT_EQ(window.rfname->text(), "Переименование");
}

TEST_F(MainWindowTest, FieldsCarryTheirColoursAndHints) {
  // The space at the end belongs to the hint. The check box "ctrack2" has the same words without
  // it, so the two texts cannot share one constant.
  const QString cream = QStringLiteral("mp3 и ogg ");
  const QString aqua = QStringLiteral("только mp3 формат");
  const QString group = QStringLiteral("обрабатывать при груповых операциях");
  // The colour tells the user which formats a field serves: cream for both MP3 and Ogg, aqua in
  // the next loop for MP3 only. Colour and hint are checked together so that they cannot drift
  // apart.
  for (const char* name : {"etitle", "eartist", "ealbum", "eyear", "ecomment", "cgenre", "track2"}) {
    QWidget* field = Control<QWidget>(window, name);
    EXPECT_EQ(field->palette().color(QPalette::Base), QColor(ui::kCream)) << name;
    EXPECT_EQ(field->toolTip(), cream) << name;
  }
  for (const char* name : {"eorart", "ecomposer", "eencoder", "ecopyright", "elink", "elanguage"}) {
    QWidget* field = Control<QWidget>(window, name);
    EXPECT_EQ(field->palette().color(QPalette::Base), QColor(ui::kAqua)) << name;
    EXPECT_EQ(field->toolTip(), aqua) << name;
  }
  for (const char* name : {"ctitle", "cartist", "calbum", "cyear", "ccomment", "chgenre",
                           "ccomposer", "cencoder", "ccopyr", "clink", "clang", "corart"})
    EXPECT_EQ(Control<QWidget>(window, name)->toolTip(), group) << name;
  EXPECT_EQ(window.ctrack2->toolTip(), "mp3 и ogg");
  EXPECT_EQ(window.call->toolTip(), "выделить все - для груповых операций");
  EXPECT_EQ(window.pli->toolTip(), "двойной щелчек выводит информацию о тегах");

  // Only the controls above show a hint.
  int hinted = 0;
  for (QWidget* widget : window.findChildren<QWidget*>())
    if (!widget->toolTip().isEmpty()) ++hinted;
  // The sum follows the checks above: 7 cream fields, 6 aqua fields, 12 check boxes, and the three
  // single ones "ctrack2", "call" and "pli", 28 in all. A hint added to a further control fails
  // here until it gets a check of its own.
  EXPECT_EQ(hinted, 7 + 6 + 12 + 3);
  for (const char* name : {"etitle1", "cgenre1", "track1", "Button1", "Label8", "fulname"})
    EXPECT_NE(Control<QWidget>(window, name)->palette().color(QPalette::Base), QColor(ui::kCream))
        << name;
}

// The loading tests find the controls of the MP3 mode by the names in kMP3Only. This test ties
// that list to the window's own, so a control added to one and not to the other is noticed.
TEST_F(MainWindowTest, TheMP3OnlyControlsComeInTheirOrder) {
  const auto controls = window.MP3OnlyControls();
  // The sizes must agree before the loop, which uses the same index for both lists and would
  // otherwise read past the end of the shorter one.
  ASSERT_EQ(controls.size(), std::size(kMP3Only));
  for (size_t i = 0; i < controls.size(); ++i)
    EXPECT_EQ(controls[i]->objectName(), kMP3Only[i]) << i;
}

TEST_F(MainWindowTest, Button4AndButton3CoverButton9) {
  // Qt keeps children in stacking order, later ones on top, so a position in this list serves as a
  // depth. Creating the buttons in another order, or raising one, would change which of them
  // receives the click.
  const QObjectList& stack = window.ClientArea()->children();
  const auto depth = [&](QWidget* w) { return stack.indexOf(w); };
  EXPECT_LT(depth(window.Button9), depth(window.Button4));
  EXPECT_LT(depth(window.Button9), depth(window.Button3));
  // Only the gap between Button4 and Button3 is left of Button9 in the start mode.
  const QPoint inButton9 = window.Button9->geometry().center();
  EXPECT_EQ(window.ClientArea()->childAt(inButton9), window.Button4);
  // Being covered is all that keeps the mouse off it; the button itself is not disabled.
  EXPECT_TRUE(window.Button9->isEnabled());
}

TEST_F(MainWindowTest, ClientAreaMenuAndPlaceOfTheWindow) {
  EXPECT_EQ(window.ClientArea()->size(), QSize(690, 435));
  EXPECT_EQ(window.pos(), QPoint(18, 94));
  // The status line adds its height below the client area, which keeps its size.
  EXPECT_EQ(window.ClientArea()->mapTo(&window, QPoint(0, 0)), QPoint(0, window.MainMenu1->height()));
  // The bar heights depend on the style and the font, so they are read from the window, and only
  // the 435 of the client area is fixed. With a menu of 22 and a status line of 20, the window
  // would be 477 high.
  EXPECT_EQ(window.StatusBar1->y(), window.MainMenu1->height() + 435);
  EXPECT_EQ(window.height(), window.MainMenu1->height() + 435 + window.StatusBar1->height());
  EXPECT_EQ(window.width(), 690);
  EXPECT_EQ(window.MainMenu1, window.menuBar());
  const QList<QAction*> items = window.MainMenu1->actions();
  // The count is asserted because the lines below index into the list.
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0], window.Abour1);
  EXPECT_EQ(items[0]->objectName(), "Abour1");
  EXPECT_EQ(items[0]->text(), "About");
  // No submenu: the entry in the bar is itself the command and acts as soon as it is triggered.
  EXPECT_EQ(items[0]->menu(), nullptr);
  EXPECT_EQ(items[1], window.Help1);
  EXPECT_EQ(items[1]->objectName(), "Help1");
  EXPECT_EQ(items[1]->text(), "Help");
  EXPECT_EQ(items[1]->menu(), nullptr);
}

TEST_F(MainWindowTest, FormCreateAndFormCloseOwnTheFormatObjects) {
  EXPECT_NE(window.MPEGAnalyser, nullptr);
  EXPECT_NE(window.OggReader, nullptr);
  // Closing does not destroy the window, which is a member of the editor, so its pointers can
  // still be read. They must be null by then, not left pointing at objects that are gone.
  window.close();
  EXPECT_EQ(window.MPEGAnalyser, nullptr);
  EXPECT_EQ(window.OggReader, nullptr);
}

// The size is set in pixels, which keeps the fixed layout independent of the screen's resolution;
// Qt gives -1 here for a font set in points. Two of the three controls sit inside group boxes,
// where a font could also come from the box.
TEST_F(MainWindowTest, ControlsUseTheEditorFont) {
  EXPECT_EQ(window.etitle->font().pixelSize(), 11);
  EXPECT_EQ(window.Label24->font().pixelSize(), 11);
  EXPECT_EQ(window.duration0->font().pixelSize(), 11);
}

}  // namespace
}  // namespace sonivert::test
