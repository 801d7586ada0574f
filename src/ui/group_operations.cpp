// The group operations of the main window, started by "run group" (Button8Click):
// writing the ticked fields into every listed file (WriteGroupTags), or renaming every
// listed file from its own tags by the mask in `mas` (RenameGroup). Both walk the file
// list from its first entry to its last through the editor core, which loads each file
// into MPEGAnalyser or OggReader, and show their progress in a modal window when they
// run long.

#include <QString>
#include <vector>

#include "editor/rename.h"
#include "editor/write_fields.h"
#include "ui/progress_window.h"
#include "ui/sonivert.h"

namespace sonivert {
namespace {

const QString kConfirmation = QStringLiteral("Будет произведена групповая операция, уверенны?");
const QString kTagsDone = QStringLiteral("операция с тегами окончена");
const QString kMaskLength =
    QStringLiteral("НЕПРАВИЛЬНО ЗАДАНА МАСКА ИМЕНИ ФАЙЛА(НЕ ЗАДАНА ИЛИ ДЛИНА БОЛЬШЕ 4 ");
const QString kMaskLetters =
    QStringLiteral("Неправильно задана маска (допустимые символы - T, A, a, Y)");
const QString kRenameDone = QStringLiteral("переименование закончено");

}  // namespace

void TSonivert::Button8Click() {
  if (pli->count() == 0) return;
  if (!dialogs_.Confirm(kConfirmation)) return;
  if (rtags->isChecked())
    WriteGroupTags();
  else if (rfname->isChecked())
    RenameGroup();
}

void TSonivert::callClick() {
  const bool ticked = call->isChecked();
  for (const FieldRow& row : fieldRows_)
    if (editor::RowOf(row.field).selectAll) row.box->setChecked(ticked);
}

void TSonivert::WriteGroupTags() {
  const editor::FieldTexts ticked = TickedFieldTexts();
  const int n = pli->count();
  ui::ProgressWindow progress(this, n, progressDelay_);
  for (int i = 0; i < n; ++i) {
    // A file that cannot be opened stops the whole operation here; what came of the
    // other files is not shown.
    editor::WriteFields(pli->FilePath(i), ticked, *MPEGAnalyser, *OggReader);
    progress.SetDone(i + 1);
  }
  progress.Close();
  dialogs_.Information(kTagsDone);
}

void TSonivert::RenameGroup() {
  const std::string mask = mas->TagText();
  switch (editor::CheckMask(mask)) {
    case editor::MaskCheck::BadLength: dialogs_.Information(kMaskLength); return;
    case editor::MaskCheck::BadLetter: dialogs_.Information(kMaskLetters); return;
    case editor::MaskCheck::Valid: break;
  }

  const int n = pli->count();
  ui::ProgressWindow progress(this, n, progressDelay_);

  // First pass: every new name is planned before any file is renamed. A file that
  // cannot be opened stops the whole operation here, before any rename.
  std::vector<std::string> newPaths;
  newPaths.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    editor::NewName name = editor::PlanRename(pli->FilePath(i), mask, *MPEGAnalyser, *OggReader);
    pli->SetLine(i, ui::FileNameToScreen(name.line));
    newPaths.push_back(std::move(name.path));
    progress.SetDone(i + 1);
  }

  // Second pass. A rename never replaces a file: a taken name or a vanished file
  // leaves the entry's path as it was, with no message of its own.
  for (int j = 0; j < n; ++j) {
    const std::string& newPath = newPaths[static_cast<size_t>(j)];
    if (editor::RenameFile(pli->FilePath(j), newPath).result == editor::RenameResult::Renamed)
      pli->SetFilePath(j, newPath);
  }
  progress.Close();
  dialogs_.Information(kRenameDone);
}

}  // namespace sonivert
