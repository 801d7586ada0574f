// The editor's entry: the toolkit, the application title, the main window, then the
// About and Help windows (hidden), and the message loop until the main window closes.

#include <QApplication>

#include "platform/codepage.h"
#include "ui/about.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/sonivert.h"
#include "ui/toolkit.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  sonivert::platform::SetAnsiCodePage(sonivert::platform::CodePageFromEnvironment());
  sonivert::ui::SetApplicationTitle(QStringLiteral("Sonivert"));
  QGuiApplication::setDesktopFileName(QStringLiteral("sonivert"));
  QApplication::setWindowIcon(sonivert::ui::ApplicationIcon());

  sonivert::ui::QtDialogs dialogs;
  sonivert::TSonivert mainWindow(dialogs);
  sonivert::TForm1 about;
  sonivert::TForm2 help;
  mainWindow.SetCompanionWindows(&about, &help);

  mainWindow.show();
  return application.exec();
}
