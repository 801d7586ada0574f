// The editor's entry: the toolkit, the application title, the main window, then the
// About and Help windows (hidden); the files and folders named on the command line go
// into the file list; then the message loop until the main window closes.
//
//   sonivert [Qt's options] [FILE_OR_FOLDER...]

#include <QApplication>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "ui/about.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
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
  // QApplication has taken its own options out of argv; the rest name files and
  // folders, as the platform's bytes.
  const std::vector<std::string> names(argv + 1, argv + argc);
  sonivert::ui::RunGuarded(dialogs, [&] { mainWindow.AddPaths(names); });
  return application.exec();
}
