/*
 * Builds the whole About window in its constructor: the notices are one constant text, and the
 * pictures, memo and labels are placed at fixed pixel positions. No layout moves them, so a change
 * to one size has to be checked against its neighbours.
 */
#include "ui/about.h"

namespace sonivert {
namespace {

// Adjacent literals join into one string, so SONIVERT_VERSION must itself be a string literal.
// Lines are broken by hand.
const char* const kNotices =
    "Sonivert " SONIVERT_VERSION "\n"
    "Редактор тегов\n"
    "музыкальных файлов.\n"
    "MP3: теги ID3v1 и ID3v2\n"
    "(версии 2.2, 2.3 и 2.4).\n"
    "OGG: комментарии Ogg Vorbis.\n"
    "Показывает версию, слой, битрейт,\n"
    "частоту, режим каналов и длительность.\n"
    "\n"
    "Групповые операции:\n"
    "запись отмеченных тегов сразу\n"
    "во все файлы списка и\n"
    "переименование файлов по маске\n"
    "из их собственных тегов.\n"
    "Если новый тег не помещается на\n"
    "место старого, файл собирается\n"
    "заново во временной копии «имя~».\n"
    "\n"
    "Программа распространяется\n"
    "«как есть», без каких-либо гарантий.\n"
    "Перед групповыми операциями\n"
    "над ценной коллекцией сделайте\n"
    "резервную копию файлов.\n"
    "\n"
    "Окна построены на библиотеке Qt 6\n"
    "(GNU LGPL версии 3).\n"
    "Картинки и значок нарисованы\n"
    "специально для этой программы.\n"
    "Замечания и пожелания\n"
    "присылайте команде Sonivert.\n";

}  // namespace

TForm1::TForm1() {
  setObjectName(QStringLiteral("Form1"));
  setWindowFlags(Qt::Window);
  setWindowTitle(QStringLiteral("About"));
  // An About window left open does not keep the application running once the other windows are
  // closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  setFont(ui::EditorFont());
  // The outer 383 × 502 less a sizeable frame and a caption.
  resize(375, 475);
  // For a window, move() places the outer frame, while resize() above sets the area inside it.
  move(205, 26);

  Image1 = ui::MakeImage(this, "Image1", 16, 24, QStringLiteral(":/sonivert/about-waves.jpg"));
  Image2 = ui::MakeImage(this, "Image2", 16, 128, QStringLiteral(":/sonivert/about-turtle.jpg"));
  Image4 = ui::MakeImage(this, "Image4", 16, 232, QStringLiteral(":/sonivert/about-bars.png"));
  Image3 = ui::MakeImage(this, "Image3", 16, 320, QStringLiteral(":/sonivert/about-record.jpg"));
  // Ends at x = 160 + 201 = 361 of 375 and at y = 16 + 417 = 433, just above Label1 at 440.
  Memo1 = ui::MakeFlatMemo(this, "Memo1", QRect(160, 16, 201, 417),
                           QString::fromUtf8(kNotices), Qt::ScrollBarAlwaysOff);
  Label1 = new ui::Label(this, "Label1", 104, 440,
                         QStringLiteral("Sonivert " SONIVERT_VERSION " — редактор тегов"));
  Label2 = new ui::Label(this, "Label2", 128, 456, QStringLiteral("Команда Sonivert"));
  ui::CloseOnEscape(this);
}

}  // namespace sonivert
