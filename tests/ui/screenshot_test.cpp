// The main window on a real X server: after a load it is drawn with its fields in
// their colours, and a screenshot of it is saved in the build folder.

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "platform/codepage.h"

namespace sonivert::test {
namespace {

// The colour most pixels of a rectangle of the picture have.
QRgb DominantColor(const QImage& image, const QRect& area) {
  std::map<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y) & 0xFFFFFF];
  return std::max_element(counts.begin(), counts.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
             ->first;
}

// A screenshot of a window as the X server shows it, saved in the build folder.
QImage Grab(QWidget& window, const char* fileName) {
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::qWait(300);
  const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
  QDir().mkpath(SONIVERT_SCREENSHOT_DIR);
  const QString path = QStringLiteral(SONIVERT_SCREENSHOT_DIR "/") + fileName;
  EXPECT_TRUE(shot.save(path));
  std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
  return shot;
}

TEST(ScreenshotTest, TheMainWindowAfterALoad) {
  platform::SetAnsiCodePage(1251);
  TempDir dir;
  const std::string mp3 = MakeMp3(dir, "screenshot.mp3");
  WriteId3v2(mp3, {{"TIT2", "Звезда по имени Солнце"},
                   {"TPE1", "Кино"},
                   {"TALB", "Звезда по имени Солнце"},
                   {"TYER", "1989"},
                   {"COMM", "Сторона A\r\nДорожка 1"},
                   {"TCON", "Rock"},
                   {"TRCK", "1"},
                   {"TCOM", "Виктор Цой"},
                   {"TOPE", "Кино"}});
  AppendId3v1(mp3, {"Zvezda po imeni Solnce", "Kino", "Zvezda po imeni Solnce", "1989",
                    "side A", 1, 17});

  Editor editor;
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  editor.Load(mp3);
  ASSERT_EQ(editor.window.CurrentFile, mp3);
  const QImage shot = Grab(editor.window, "main-window-mp3.png");
  ASSERT_FALSE(shot.isNull());
  // The window with its menu bar, as the X server shows it.
  EXPECT_EQ(shot.size(), editor.window.size());

  // The inside of the fields, right of their text: cream and aqua as drawn on screen.
  const auto inside = [&](QWidget* field) {
    const QPoint topLeft = field->mapTo(&editor.window, QPoint(field->width() - 30, 6));
    return QRect(topLeft, QSize(20, 8));
  };
  EXPECT_EQ(DominantColor(shot, inside(editor.window.etitle)), ui::kCream & 0xFFFFFF);
  EXPECT_EQ(DominantColor(shot, inside(editor.window.eorart)), ui::kAqua & 0xFFFFFF);

  // The Ogg mode: the aqua fields are gone, the window's background shows there.
  editor.Load(MakeOgg(dir, "screenshot.ogg", {{"TITLE", "Звезда"}, {"ARTIST", "Кино"}}));
  const QImage ogg = Grab(editor.window, "main-window-ogg.png");
  EXPECT_NE(DominantColor(ogg, inside(editor.window.eorart)), ui::kAqua & 0xFFFFFF);
  EXPECT_EQ(DominantColor(ogg, inside(editor.window.etitle)), ui::kCream & 0xFFFFFF);
}

TEST(ScreenshotTest, TheHelpAndAboutWindows) {
  Editor editor;
  editor.window.Help1->trigger();
  const QImage help = Grab(editor.help, "help-window.png");
  EXPECT_EQ(help.size(), QSize(412, 237));

  editor.window.Abour1->trigger();
  const QImage about = Grab(editor.about, "about-window.png");
  // Image1's sound wave shows in its place: its picture, not the window's background.
  const QRect image1 = editor.about.Image1->geometry();
  EXPECT_NE(DominantColor(about, image1), about.pixel(5, 5) & 0xFFFFFF);
}

}  // namespace
}  // namespace sonivert::test
