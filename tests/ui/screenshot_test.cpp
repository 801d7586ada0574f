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
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor.window));
  QTest::qWait(300);

  QScreen* screen = editor.window.screen();
  const QImage shot = screen->grabWindow(editor.window.winId()).toImage();
  ASSERT_FALSE(shot.isNull());
  const double scale = shot.width() / double(editor.window.width());
  EXPECT_EQ(shot.size(), (QSizeF(editor.window.size()) * scale).toSize());

  QDir().mkpath(SONIVERT_SCREENSHOT_DIR);
  const QString path = QStringLiteral(SONIVERT_SCREENSHOT_DIR "/main-window-mp3.png");
  ASSERT_TRUE(shot.save(path));
  std::printf("screenshot: %s\n", path.toLocal8Bit().constData());

  // The inside of the fields, right of their text: cream and aqua as drawn on screen.
  const auto inside = [&](QWidget* field) {
    const QPoint topLeft = field->mapTo(&editor.window, QPoint(field->width() - 30, 6));
    return QRect((QPointF(topLeft) * scale).toPoint(), QSize(20, 8) * scale);
  };
  EXPECT_EQ(DominantColor(shot, inside(editor.window.etitle)), ui::kCream & 0xFFFFFF);
  EXPECT_EQ(DominantColor(shot, inside(editor.window.eorart)), ui::kAqua & 0xFFFFFF);
}

}  // namespace
}  // namespace sonivert::test
