#include "ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>

#include "ui/toolkit.h"

namespace sonivert::ui {

QStringList QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList filters;
  // Steps over whole pairs: "ogg|*.ogg|all|*.*" gives "ogg (*.ogg)" and "all (*)". A last part
  // without a partner is dropped, and an empty filter gives an empty list.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns)
      if (pattern.trimmed() == QStringLiteral("*.*")) pattern = QStringLiteral("*");
    filters.append(QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(u' ')));
  }
  return filters;
}

namespace {

// The names in the file-name field of a file dialog: several names each in double
// quotes, "a.mp3" "b.mp3", or else the whole text as one name.
QStringList TypedFileNames(const QString& text) {
  if (!text.contains(u'"')) return text.isEmpty() ? QStringList() : QStringList{text};
  // The names are the odd parts between the quotes.
  const QStringList parts = text.split(u'"');
  QStringList names;
  // Splitting "a.mp3" "b.mp3" gives an empty part, a.mp3, a space, b.mp3 and an empty part, so
  // indexes 1 and 3 are the names. Text outside the quotes is ignored.
  for (qsizetype i = 1; i < parts.size(); i += 2)
    if (!parts[i].isEmpty()) names.append(parts[i]);
  return names;
}

// The text that Qt's dialog puts into its file-name field for the names selected in its
// view: one name alone, several each in double quotes and divided by spaces.
QString SelectionText(const QStringList& names) {
  if (names.size() == 1) return names.front();
  QStringList quoted;
  quoted.reserve(names.size());
  for (const QString& name : names) quoted.append(u'"' + name + u'"');
  return quoted.join(u' ');
}

// A typed name against the folder the dialog shows; "~" stands for the home folder.
QFileInfo NamedFile(const QDir& folder, const QString& name) {
  if (name == u'~') return QFileInfo(QDir::homePath());
  if (name.startsWith(QStringLiteral("~/"))) return QFileInfo(QDir::homePath() + name.mid(1));
  // A name that is already absolute comes through unchanged.
  return QFileInfo(folder.absoluteFilePath(name));
}

}  // namespace

// Options are set before other properties, as Qt asks. Qt's own dialog is also what supplies the
// "fileNameEdit" field that accept looks up.
OpenFileDialog::OpenFileDialog(QWidget* parent) : QFileDialog(parent) {
  // The platform's dialog would take the names itself.
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptOpen);
}

QStringList OpenFileDialog::SelectedNames() const {
  // The list and the detail view share one selection.
  const auto* view = findChild<QListView*>(QStringLiteral("listView"));
  const auto* model = view ? qobject_cast<const QFileSystemModel*>(view->model()) : nullptr;
  if (!model) return {};
  QStringList names;
  for (const QModelIndex& row : view->selectionModel()->selectedRows())
    if (!model->isDir(row)) names.append(row.data().toString());
  return names;
}

void OpenFileDialog::accept() {
  auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!field) return;
  // The field holds at most maxLength() characters, so the names of a large selection
  // reach it cut short: while it holds what the selection put there, the selection itself
  // is taken. Text the user typed or changed is taken as it stands.
  const QStringList selected = SelectedNames();
  const bool fromSelection =
      !selected.isEmpty() && field->text() == SelectionText(selected).left(field->maxLength());
  const QStringList names = fromSelection ? selected : TypedFileNames(field->text());
  if (names.isEmpty()) return;
  const QDir folder = directory();
  if (names.size() == 1 && NamedFile(folder, names.front()).isDir()) {
    setDirectory(NamedFile(folder, names.front()).absoluteFilePath());
    field->clear();
    return;
  }
  QStringList files;
  QStringList missing;
  for (const QString& name : names) {
    const QFileInfo named = NamedFile(folder, name);
    if (named.isFile())
      files.append(named.absoluteFilePath());
    else
      missing.append(name);
  }
  if (!missing.isEmpty()) {
    // Modal to the dialog only, which stays open behind it for a corrected name.
    auto* warning = new QMessageBox(QMessageBox::Warning, ApplicationTitle(),
                                    QStringLiteral("Файлы не найдены:\n") + missing.join(u'\n'),
                                    QMessageBox::Ok, this);
    warning->setAttribute(Qt::WA_DeleteOnClose);
    warning->open();
    return;
  }
  chosen_ = files;
  // Qt's own accept would take the files its list shows instead.
  QDialog::accept();
}

// A Qt parent deletes the children it still has, so the returned pointer must be released before
// the parent is destroyed. The same holds for the other Make functions.
std::unique_ptr<QMessageBox> MakeInformationBox(QWidget* parent, const QString& text,
                                                const QString& details) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Information, ApplicationTitle(), text,
                                           QMessageBox::Ok, parent);
  box->setDefaultButton(QMessageBox::Ok);
  if (!details.isEmpty()) box->setDetailedText(details);
  return box;
}

std::unique_ptr<QMessageBox> MakeConfirmationBox(QWidget* parent, const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Question, ApplicationTitle(), text,
                                           QMessageBox::Yes | QMessageBox::No, parent);
  box->setDefaultButton(QMessageBox::Yes);
  // Closing the box by its title bar also counts as No.
  box->setEscapeButton(QMessageBox::No);
  return box;
}

std::unique_ptr<QMessageBox> MakeSaveQuestionBox(QWidget* parent, const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Question, ApplicationTitle(), text,
                                           QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                           parent);
  box->setDefaultButton(QMessageBox::Save);
  box->setEscapeButton(QMessageBox::Cancel);
  return box;
}

std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* parent, const QString& message) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, ApplicationTitle(), message,
                                           QMessageBox::Ok, parent);
  box->setDefaultButton(QMessageBox::Ok);
  return box;
}

std::unique_ptr<OpenFileDialog> MakeOpenDialog(QWidget* parent, const OpenDialogOptions& options) {
  auto dialog = std::make_unique<OpenFileDialog>(parent);
  dialog->setFileMode(options.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog->setSizeGripEnabled(options.Resizable);
  const QStringList filters = QtNameFilters(options.Filter);
  dialog->setNameFilters(filters);
  // FilterIndex counts from 1: 2 selects filters[1]. An index out of range leaves Qt's own
  // selection.
  if (options.FilterIndex >= 1 && options.FilterIndex <= filters.size())
    dialog->selectNameFilter(filters[options.FilterIndex - 1]);
  if (options.FileName.empty()) {
    dialog->setDirectory(options.InitialDir);
  } else {
    const QFileInfo last(FileNameToScreen(options.FileName));
    // The folder goes first, because selectFile gets a bare name that is looked up in the current
    // folder.
    dialog->setDirectory(last.absolutePath());
    dialog->selectFile(last.fileName());
  }
  return dialog;
}

void QtDialogs::Information(const QString& text) {
  MakeInformationBox(QApplication::activeWindow(), text)->exec();
}

void QtDialogs::Report(const QString& text, const QString& details) {
  MakeInformationBox(QApplication::activeWindow(), text, details)->exec();
}

bool QtDialogs::Confirm(const QString& text) {
  return MakeConfirmationBox(QApplication::activeWindow(), text)->exec() == QMessageBox::Yes;
}

SaveAnswer QtDialogs::AskToSave(const QString& text) {
  switch (MakeSaveQuestionBox(QApplication::activeWindow(), text)->exec()) {
    case QMessageBox::Save: return SaveAnswer::Save;
    case QMessageBox::Discard: return SaveAnswer::Discard;
    default: return SaveAnswer::Cancel;
  }
}

std::vector<std::string> QtDialogs::OpenFiles(OpenDialogOptions& options) {
  const auto dialog = MakeOpenDialog(QApplication::activeWindow(), options);
  // A cancel leaves the caller's options as they were.
  if (dialog->exec() != QDialog::Accepted) return {};
  std::vector<std::string> chosen;
  for (const QString& name : dialog->ChosenFiles()) chosen.push_back(FileNameFromScreen(name));
  if (chosen.empty()) return {};
  // Of several files only the first is remembered, which is enough to reopen in the same folder.
  options.FileName = chosen.front();
  const qsizetype filterIndex = dialog->nameFilters().indexOf(dialog->selectedNameFilter());
  // Back to counting from 1: the second filter is found at 1 and stored as 2. If the selected
  // filter is not in the list, indexOf gives -1 and the old index stays.
  if (filterIndex >= 0) options.FilterIndex = static_cast<int>(filterIndex) + 1;
  return chosen;
}

void QtDialogs::Error(const QString& message) {
  MakeErrorBox(QApplication::activeWindow(), message)->exec();
}

}  // namespace sonivert::ui
