/*
 * Builds the editor's controls on Qt widgets and converts text and file names between the editor's
 * strings and Qt's. Controls get an object name and a pixel rectangle from Place, and belong to
 * the parent they are made with, so callers hold pointers they don't delete. The tag controls take
 * UnicodeText in SetTagText and give it back from TagText, both by way of ToScreen and FromScreen.
 * Memo also remembers what it was last given, and ComboBox keeps its chosen entry apart from the
 * text typed over it.
 */
#include "ui/toolkit.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <limits>

#include "platform/codepage.h"

namespace sonivert::ui {
namespace {

constexpr int kLabelHeight = 13;

// Rows of one fixed height in the drop-down list of a combo box or in a list box.
class FixedRowHeight : public QStyledItemDelegate {
 public:
  FixedRowHeight(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The width still comes from the entry's own content; only the height is replaced.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(height_);
    return size;
  }

 private:
  int height_;
};

bool IsLineBreak(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

}  // namespace

QString ToScreen(const UnicodeText& text) { return QString::fromStdString(text.Utf8()); }

UnicodeText FromScreen(const QString& text) { return UnicodeText::FromUtf16(text.toStdU16String()); }

// File names are bytes in the encoding QFile uses on the platform, so they take this way and not
// ToScreen, which expects UTF-8.
QString FileNameToScreen(const std::string& fileName) {
  return QFile::decodeName(QByteArray::fromStdString(fileName));
}

std::string FileNameFromScreen(const QString& name) { return QFile::encodeName(name).toStdString(); }

// The result is UTF-8 for messages. Bytes that did not decode are replaced in it, so it should not
// be used to open the file.
std::string FileNameAsShown(const std::string& fileName) {
  return FileNameToScreen(fileName).toStdString();
}

void SetApplicationTitle(const QString& title) { QCoreApplication::setApplicationName(title); }

QString ApplicationTitle() { return QCoreApplication::applicationName(); }

QIcon ApplicationIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/sonivert/icon-%1.png").arg(size), QSize(size, size));
  return icon;
}

QFont EditorFont() {
  const QString windowsFont = QStringLiteral("MS Sans Serif");
  QFont font;
  if (QFontDatabase::hasFamily(windowsFont)) {
    font = QFont(windowsFont);
  } else {
    font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The places of the windows were laid out for the narrow Windows font; the common
    // sans-serif faces are wider, and set semi-condensed their captions fit again.
    font.setStretch(QFont::SemiCondensed);
  }
  font.setStyleHint(QFont::SansSerif);
  // The size is in pixels, as the places of the controls are, so captions keep their proportion to
  // them whatever the screen's resolution in points.
  font.setPixelSize(11);
  font.setBold(false);
  font.setItalic(false);
  font.setUnderline(false);
  return font;
}

void Place(QWidget* control, const char* name, const QRect& bounds) {
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(bounds);
}

// Base is the background of entry fields and lists. QColor drops the alpha part of `color`, so the
// colour is opaque.
void SetFieldColor(QWidget* control, QRgb color) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::Base, QColor(color));
  control->setPalette(palette);
}

Label::Label(QWidget* parent, const char* name, int left, int top, const QString& caption)
    : QLabel(parent) {
  // Plain text keeps a caption such as "<b>" as typed; Qt would otherwise guess at rich text.
  setTextFormat(Qt::PlainText);
  Place(this, name, QRect(left, top, 0, kLabelHeight));
  SetCaption(caption);
}

void Label::SetCaption(const QString& caption) {
  setText(caption);
  // The width is measured with the font in force at this call, so a font set later counts only
  // from the next SetCaption.
  resize(sizeHint().width(), kLabelHeight);
}

void Label::SetLeft(int left) { move(left, y()); }

Edit::Edit(QWidget* parent, const char* name, const QRect& bounds) : QLineEdit(parent) {
  Place(this, name, bounds);
  // Vorbis comments may be longer than a line edit takes by default.
  setMaxLength(std::numeric_limits<int>::max());
}

UnicodeText Edit::TagText() const { return FromScreen(text()); }

void Edit::SetTagText(const UnicodeText& text) {
  setText(ToScreen(text));
  setCursorPosition(0);  // the start of a long text shows, not its end
}

void Edit::ClearTagText() { clear(); }

Memo::Memo(QWidget* parent, const char* name, const QRect& bounds) : QPlainTextEdit(parent) {
  Place(this, name, bounds);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setTabChangesFocus(true);
}

QStringList Memo::Lines() const {
  // The raw text keeps a no-break space as it is; blocks are divided by U+2029 and
  // Shift+Enter gives U+2028.
  const QString raw = document()->toRawText();
  // Without this an empty memo would give one empty line, since n separators make n + 1 lines: "a"
  // and a separator give "a" and "".
  if (raw.isEmpty()) return {};
  QStringList lines;
  QString line;
  for (QChar c : raw) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
      lines.append(line);
      line.clear();
    } else {
      line.append(c);
    }
  }
  lines.append(line);
  return lines;
}

// The function handed over converts what the screen shows, joining lines "a" and "b" to "a\r\nb".
// That alone would lose the breaks a tag came with: "a\nb\n" would also turn into "a\r\nb". Hence
// shown_ holds the given text beside the raw text it produced.
UnicodeText Memo::TagText() const {
  return shown_.TagTextFor(document()->toRawText(), [this] { return FromScreen(Lines().join(QStringLiteral("\r\n"))); });
}

void Memo::ClearTagText() {
  clear();
  // Goes together with the text, so that the pair of an earlier tag does not outlive it.
  shown_ = {};
}

// Splits at any kind of break, so "a\r\nb\n" shows as "a" and "b", while "a\n\n" shows as "a" and
// an empty line.
void Memo::SetTagText(const UnicodeText& given) {
  const QString text = ToScreen(given);
  QStringList lines;
  QString line;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (!IsLineBreak(c)) {
      line.append(c);
      continue;
    }
    // Takes "\r\n" as one break; a lone "\r" or "\n" counts as one too.
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    lines.append(line);
    line.clear();
  }
  // A break at the very end closes the last line rather than opening an empty one.
  if (!line.isEmpty()) lines.append(line);
  setPlainText(lines.join(u'\n'));
  // Read back after setPlainText, because the document stores breaks as U+2029 and TagText
  // compares in that form.
  shown_ = {given, document()->toRawText()};
}

ComboBox::ComboBox(QWidget* parent, const char* name, const QRect& bounds, int itemHeight)
    : QComboBox(parent) {
  Place(this, name, bounds);
  // Must come before the uses of lineEdit(), which is null while the box is not editable.
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setItemDelegate(new FixedRowHeight(itemHeight, this));
  lineEdit()->setMaxLength(std::numeric_limits<int>::max());
  // Made before any handler of the editor binds to the same signal, so it runs first.
  QObject::connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Unchoose(); });
}

// Once the user types, the text no longer stands for the chosen entry. Setting the index to -1
// empties the line edit, so text and cursor are saved first and put back after, with the box's
// signals blocked so that its handlers don't see the empty state between.
void ComboBox::Unchoose() {
  if (currentIndex() < 0) return;
  const QString text = currentText();
  const int cursor = lineEdit()->cursorPosition();
  const bool blocked = blockSignals(true);
  setCurrentIndex(-1);
  setEditText(text);
  lineEdit()->setCursorPosition(cursor);
  blockSignals(blocked);
}

UnicodeText ComboBox::TagText() const { return FromScreen(currentText()); }

// Only the text changes: setEditText leaves the index alone and emits no textEdited, so Unchoose
// does not run.
void ComboBox::SetTagText(const UnicodeText& text) {
  setEditText(ToScreen(text));
  lineEdit()->setCursorPosition(0);
}

void ComboBox::AppendItems(const QStringList& items) {
  const QString text = currentText();
  const int chosen = currentIndex();
  // Qt chooses the first entry when entries come into an empty list; that is undone
  // here, and the text comes back as it was.
  const bool blocked = blockSignals(true);
  addItems(items);
  // Before setEditText, since choosing an index overwrites the text.
  setCurrentIndex(chosen);
  setEditText(text);
  lineEdit()->setCursorPosition(0);
  blockSignals(blocked);
}

void ComboBox::ClearAll() {
  clear();
  // A typed text belongs to no entry, so it is cleared on its own.
  clearEditText();
}

ListBox::ListBox(QWidget* parent, const char* name, const QRect& bounds, int itemHeight)
    : QListWidget(parent) {
  Place(this, name, bounds);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setItemDelegate(new FixedRowHeight(itemHeight, this));
}

// Goes by the selection, not by Qt's current row, which can remain when nothing is selected; -1
// then.
int ListBox::ItemIndex() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? -1 : row(selected.front());
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QRect& bounds) {
  auto* box = new QCheckBox(parent);
  Place(box, name, bounds);
  return box;
}

QRadioButton* MakeRadioButton(QWidget* parent, const char* name, const QRect& bounds,
                              const QString& caption) {
  auto* button = new QRadioButton(caption, parent);
  Place(button, name, bounds);
  return button;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QRect& bounds,
                        const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  Place(button, name, bounds);
  // In a dialog, Enter would otherwise press a button that has the focus or comes first.
  button->setAutoDefault(false);
  return button;
}

QGroupBox* MakeGroupBox(QWidget* parent, const char* name, const QRect& bounds,
                        const QString& caption) {
  auto* box = new QGroupBox(caption, parent);
  Place(box, name, bounds);
  return box;
}

QPlainTextEdit* MakeFlatMemo(QWidget* parent, const char* name, const QRect& bounds,
                             const QString& text, Qt::ScrollBarPolicy verticalScrollBar) {
  auto* memo = new QPlainTextEdit(parent);
  Place(memo, name, bounds);
  memo->setFrameShape(QFrame::NoFrame);
  memo->setReadOnly(true);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setVerticalScrollBarPolicy(verticalScrollBar);
  QPalette palette = memo->palette();
  // The window's colour as background makes the read-only text look like part of the window; it is
  // taken once, at creation.
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  memo->setPalette(palette);
  memo->setPlainText(text);
  return memo;
}

QLabel* MakeImage(QWidget* parent, const char* name, int left, int top, const QString& resource) {
  auto* image = new QLabel(parent);
  const QPixmap picture(resource);
  image->setPixmap(picture);
  // The label is as large as the picture; a resource that does not load gives an empty one.
  Place(image, name, QRect(QPoint(left, top), picture.size()));
  return image;
}

void CloseOnEscape(QWidget* window) {
  auto* close = new QAction(window);
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  window->addAction(close);
  // Goes through close(), so the window's closeEvent can still refuse.
  QObject::connect(close, &QAction::triggered, window, &QWidget::close);
}

}  // namespace sonivert::ui
