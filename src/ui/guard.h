#pragma once

// The guard around every handler of the editor: an error the handler does not catch
// ends it, the error box shows the error's message, and the program goes on with the
// next event. No exception reaches Qt's event loop.

#include <QString>
#include <exception>
#include <functional>

class QAbstractButton;
class QAction;

namespace sonivert::ui {

class Dialogs;

// The message of an error as the error box shows it. A conversion error carries tag
// text; a file error carries the file's name in the platform's bytes.
QString ErrorMessage(const std::exception& error);

// Runs `handler`; an error it lets out is shown through `dialogs`.
void RunGuarded(Dialogs& dialogs, const std::function<void()>& handler);

// Binds a guarded handler to a button's click and to a menu item.
void OnClick(QAbstractButton* button, Dialogs& dialogs, std::function<void()> handler);
void OnTriggered(QAction* action, Dialogs& dialogs, std::function<void()> handler);

}  // namespace sonivert::ui
