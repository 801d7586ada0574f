#include "ui/guard.h"

#include <QAbstractButton>
#include <QAction>

#include "platform/file.h"
#include "platform/text.h"
#include "ui/dialogs.h"
#include "ui/toolkit.h"

namespace sonivert::ui {

QString ErrorMessage(const std::exception& error) {
  // A conversion error quotes the text the user typed, in UTF-8.
  if (dynamic_cast<const platform::ConvertError*>(&error)) return QString::fromUtf8(error.what());
  // File names and system messages are the platform's bytes.
  return QString::fromLocal8Bit(error.what());
}

void RunGuarded(Dialogs& dialogs, const std::function<void()>& handler) {
  // The text is built while the exception still exists, but the box opens after the catch has
  // ended, under a try of its own.
  QString message;
  try {
    handler();
    return;
  } catch (const std::exception& error) {
    message = ErrorMessage(error);
  } catch (...) {
    message = QStringLiteral("Unknown error");
  }
  try {
    dialogs.Error(message);
  } catch (...) {
    // Nothing is left to show it with; the program goes on.
  }
}

void OnClick(QAbstractButton* button, Dialogs& dialogs, std::function<void()> handler) {
  // The button as context ends the connection when it is destroyed; `dialogs` is captured by
  // reference and must outlive it.
  QObject::connect(button, &QAbstractButton::clicked, button,
                   [&dialogs, handler = std::move(handler)] { RunGuarded(dialogs, handler); });
}

void OnTriggered(QAction* action, Dialogs& dialogs, std::function<void()> handler) {
  QObject::connect(action, &QAction::triggered, action,
                   [&dialogs, handler = std::move(handler)] { RunGuarded(dialogs, handler); });
}

}  // namespace sonivert::ui
