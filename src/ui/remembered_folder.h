#pragma once

// The folders that the open-file dialogs start in, remembered across runs in the user's
// settings (Qt's settings of organisation and application "Sonivert", in the user's
// configuration folder).

#include <QString>
#include <string>

namespace sonivert::ui {

// The folder remembered under `key`; the home folder when none is, or when it no longer
// exists.
QString RememberedFolder(const QString& key);
// Remembers the folder of `chosenFile` (platform bytes) under `key`.
void RememberFolder(const QString& key, const std::string& chosenFile);

}  // namespace sonivert::ui
