#pragma once

// The editor's thin layer over Qt Widgets: controls at absolute places in a client
// area, the fields' Unicode text shown as it is, file names kept as the platform's bytes,
// the editor's font and colours, and the application title.

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

#include "platform/unicode_text.h"

namespace sonivert::ui {

using platform::UnicodeText;

// Unicode text to and from the characters on screen, every character as it is.
QString ToScreen(const UnicodeText& text);
UnicodeText FromScreen(const QString& text);

// File names are the platform's bytes; the screen shows them decoded.
QString FileNameToScreen(const std::string& fileName);
std::string FileNameFromScreen(const QString& name);
// A file name as the screen shows it, in UTF-8: for the texts that the editor core
// builds.
std::string FileNameAsShown(const std::string& fileName);

// The application title: the task-bar label and the caption of the message boxes.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

// The program's icon, from the resources.
QIcon ApplicationIcon();

// "MS Sans Serif" at 11 pixels (8 points at 96 dots per inch), or, where that font
// is missing, the platform's sans-serif at the same size, set semi-condensed.
QFont EditorFont();

// Marks the fields that MP3 and Ogg files share.
inline constexpr QRgb kCream = qRgb(255, 251, 240);
// Marks the fields that only MP3 files (ID3v2) have.
inline constexpr QRgb kAqua = qRgb(0, 255, 255);

// Names a control and puts it at `bounds` within its parent's client area.
void Place(QWidget* control, const char* name, const QRect& bounds);

// The background colour of an edit field, memo or combo box.
void SetFieldColor(QWidget* control, QRgb color);

// A label: 13 pixels high and as wide as its caption.
class Label : public QLabel {
 public:
  Label(QWidget* parent, const char* name, int left, int top, const QString& caption);
  void SetCaption(const QString& caption);
  void SetLeft(int left);
};

// A control that edits the text of one field: an edit field, a memo or a combo box. Its
// screen text is what it shows, as it shows it.
class TagTextControl {
 public:
  virtual ~TagTextControl() = default;
  virtual UnicodeText TagText() const = 0;
  virtual void SetTagText(const UnicodeText& text) = 0;
  virtual void ClearTagText() = 0;
  virtual QString ScreenText() const = 0;
  virtual void SetScreenText(const QString& text) = 0;
};

// The text a memo was given and what the screen showed of it. While the memo still
// shows exactly that, its text is the one it was given, character for character: a
// comment the user did not touch goes back into the file as the file had it, whatever
// its line breaks would become. (An edit field needs none of this: it shows every
// character, and a single line has no breaks to change.)
struct ShownTagText {
  UnicodeText text;
  QString screenText;

  // The text of a control that shows `screenText` now; `converted` when it shows
  // something else.
  template <typename Convert>
  UnicodeText TagTextFor(const QString& shownNow, Convert&& converted) const {
    return shownNow == screenText ? text : converted();
  }
};

// A single-line edit field that holds the text of a field.
class Edit : public QLineEdit, public TagTextControl {
 public:
  Edit(QWidget* parent, const char* name, const QRect& bounds);
  UnicodeText TagText() const override;
  void SetTagText(const UnicodeText& text) override;
  void ClearTagText() override;
  QString ScreenText() const override { return text(); }
  void SetScreenText(const QString& text) override { setText(text); }
};

// A multi-line edit field with both scroll bars. Its text is its lines joined by CR LF
// (unless it still shows the text it was given); a text is split into lines at CR LF,
// CR or LF.
class Memo : public QPlainTextEdit, public TagTextControl {
 public:
  Memo(QWidget* parent, const char* name, const QRect& bounds);
  QStringList Lines() const;
  UnicodeText TagText() const override;
  void SetTagText(const UnicodeText& text) override;
  void ClearTagText() override;
  QString ScreenText() const override { return toPlainText(); }
  void SetScreenText(const QString& text) override { setPlainText(text); }

 private:
  ShownTagText shown_;
};

// An editable combo box: a text, an entry list and a chosen entry (-1 for none).
// Typed text never becomes an entry, and typing un-chooses the chosen entry, so that
// the text shown is what counts. Clearing its tag text empties its entry list too.
class ComboBox : public QComboBox, public TagTextControl {
 public:
  ComboBox(QWidget* parent, const char* name, const QRect& bounds, int itemHeight);
  UnicodeText TagText() const override;
  void SetTagText(const UnicodeText& text) override;
  void ClearTagText() override { ClearAll(); }
  QString ScreenText() const override { return currentText(); }
  void SetScreenText(const QString& text) override { setEditText(text); }
  int ItemIndex() const { return currentIndex(); }
  // Appends entries; the text and the chosen entry stay as they were.
  void AppendItems(const QStringList& items);
  // Empties the text and the entry list.
  void ClearAll();

 private:
  void Unchoose();
};

// A list box with single selection and rows of a fixed height.
class ListBox : public QListWidget {
 public:
  ListBox(QWidget* parent, const char* name, const QRect& bounds, int itemHeight);
  // The selected entry, or -1 when none is selected.
  int ItemIndex() const;
};

// A check box without visible text.
QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QRect& bounds);
QRadioButton* MakeRadioButton(QWidget* parent, const char* name, const QRect& bounds,
                              const QString& caption);
QPushButton* MakeButton(QWidget* parent, const char* name, const QRect& bounds,
                        const QString& caption);
QGroupBox* MakeGroupBox(QWidget* parent, const char* name, const QRect& bounds,
                        const QString& caption);
// A read-only multi-line text without border, in its window's background colour,
// wrapped at words.
QPlainTextEdit* MakeFlatMemo(QWidget* parent, const char* name, const QRect& bounds,
                             const QString& text, Qt::ScrollBarPolicy verticalScrollBar);
// A picture control sized to its picture.
QLabel* MakeImage(QWidget* parent, const char* name, int left, int top, const QString& resource);

// Escape closes `window`, as it closes a dialog box.
void CloseOnEscape(QWidget* window);

}  // namespace sonivert::ui
