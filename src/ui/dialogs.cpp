#include "ui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "ui/toolkit.h"

namespace sonivert::ui {

QStringList QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns)
      if (pattern.trimmed() == QStringLiteral("*.*")) pattern = QStringLiteral("*");
    filters.append(QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(u' ')));
  }
  return filters;
}

std::unique_ptr<QMessageBox> MakeInformationBox(QWidget* parent, const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Information, ApplicationTitle(), text,
                                           QMessageBox::Ok, parent);
  box->setDefaultButton(QMessageBox::Ok);
  return box;
}

std::unique_ptr<QMessageBox> MakeConfirmationBox(QWidget* parent, const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Question, ApplicationTitle(), text,
                                           QMessageBox::Yes | QMessageBox::No, parent);
  box->setDefaultButton(QMessageBox::Yes);
  box->setEscapeButton(QMessageBox::No);
  return box;
}

std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* parent, const QString& message) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, ApplicationTitle(), message,
                                           QMessageBox::Ok, parent);
  box->setDefaultButton(QMessageBox::Ok);
  return box;
}

std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const OpenDialogOptions& options) {
  auto dialog = std::make_unique<QFileDialog>(parent);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  if (options.MultiSelect)
    dialog->setFileMode(QFileDialog::ExistingFiles);
  else
    dialog->setFileMode(options.FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog->setSizeGripEnabled(options.Resizable);
  const QStringList filters = QtNameFilters(options.Filter);
  dialog->setNameFilters(filters);
  if (options.FilterIndex >= 1 && options.FilterIndex <= filters.size())
    dialog->selectNameFilter(filters[options.FilterIndex - 1]);
  if (options.FileName.empty()) {
    dialog->setDirectory(options.InitialDir);
  } else {
    const QFileInfo last(FileNameToScreen(options.FileName));
    dialog->setDirectory(last.absolutePath());
    dialog->selectFile(last.fileName());
  }
  return dialog;
}

void QtDialogs::Information(const QString& text) {
  MakeInformationBox(QApplication::activeWindow(), text)->exec();
}

bool QtDialogs::Confirm(const QString& text) {
  return MakeConfirmationBox(QApplication::activeWindow(), text)->exec() == QMessageBox::Yes;
}

std::vector<std::string> QtDialogs::OpenFiles(OpenDialogOptions& options) {
  const auto dialog = MakeOpenDialog(QApplication::activeWindow(), options);
  if (dialog->exec() != QDialog::Accepted) return {};
  std::vector<std::string> chosen;
  for (const QString& name : dialog->selectedFiles()) chosen.push_back(FileNameFromScreen(name));
  if (chosen.empty()) return {};
  options.FileName = chosen.front();
  const qsizetype filterIndex = dialog->nameFilters().indexOf(dialog->selectedNameFilter());
  if (filterIndex >= 0) options.FilterIndex = static_cast<int>(filterIndex) + 1;
  return chosen;
}

void QtDialogs::Error(const QString& message) {
  MakeErrorBox(QApplication::activeWindow(), message)->exec();
}

}  // namespace sonivert::ui
