#pragma once

// The Help window: a fixed dialog frame holding the Russian help text; Escape closes
// it.

#include <QPlainTextEdit>
#include <QWidget>

namespace sonivert {

class TForm2 : public QWidget {
 public:
  TForm2();
  QPlainTextEdit* Memo1;
};

// The help text shown in Memo1.
QString HelpText();

}  // namespace sonivert
