#pragma once

// The About window: the program's pictures, notices and credit lines; Escape closes
// it.

#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>

#include "ui/toolkit.h"

namespace sonivert {

class TForm1 : public QWidget {
 public:
  TForm1();
  QLabel* Image1;
  QLabel* Image2;
  QLabel* Image4;
  QLabel* Image3;
  QPlainTextEdit* Memo1;
  ui::Label* Label1;
  ui::Label* Label2;
};

}  // namespace sonivert
