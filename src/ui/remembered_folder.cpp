/*
 * Stores one folder per key in the user's settings and falls back to the home folder on reading.
 */
#include "ui/remembered_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "ui/toolkit.h"

namespace sonivert::ui {
namespace {

QSettings UserSettings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Sonivert"),
                   QStringLiteral("Sonivert"));
}

}  // namespace

QString RememberedFolder(const QString& key) {
  const QString folder = UserSettings().value(key).toString();
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  return QDir::homePath();
}

void RememberFolder(const QString& key, const std::string& chosenFile) {
  // absolutePath drops the file name: for /music/a.mp3 the folder /music is stored.
  UserSettings().setValue(key, QFileInfo(FileNameToScreen(chosenFile)).absolutePath());
}

}  // namespace sonivert::ui
