// The group operations of the main window, started by "run group" (Button8Click):
// writing the ticked fields into every listed file (WriteGroupTags), or renaming every
// listed file from its own tags by the mask in `mas` (RenameGroup). The editor core runs
// them over the file list's paths, loading each file into MPEGAnalyser or OggReader; the
// window shows their progress in a modal window with a Cancel button when they run long,
// puts what the core returns into the list, and closes with a box that counts what came
// of the files and names those not done, with why.

#include <QScopedValueRollback>
#include <QString>
#include <vector>

#include "editor/group_operations.h"
#include "editor/rename.h"
#include "editor/report.h"
#include "ui/progress_window.h"
#include "ui/sonivert.h"

namespace sonivert {
namespace {

const QString kConfirmation = QStringLiteral("Будет произведена групповая операция, уверенны?");
const QString kMaskLength =
    QStringLiteral("НЕПРАВИЛЬНО ЗАДАНА МАСКА ИМЕНИ ФАЙЛА(НЕ ЗАДАНА ИЛИ ДЛИНА БОЛЬШЕ 4 ");
const QString kMaskLetters =
    QStringLiteral("Неправильно задана маска (допустимые символы - T, A, a, Y)");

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
    if (editor::GovernedBySelectAll(row.field)) row.box->setChecked(ticked);
}

void TSonivert::WriteGroupTags() {
  const QScopedValueRollback<bool> running(groupRunning_, true);
  ui::ProgressWindow progress(this, progressDelay_);
  const editor::GroupWrite write = editor::WriteGroup(pli->Paths(), TickedFieldTexts(), *formats_, progress);
  progress.Close();
  ShowReport(editor::WriteReport(write.tally, write.stopped, ui::FileNameAsShown));
}

void TSonivert::RenameGroup() {
  const std::string mask = mas->TagText().Utf8();
  switch (editor::CheckMask(mask)) {
    case editor::MaskCheck::BadLength: dialogs_.Information(kMaskLength); return;
    case editor::MaskCheck::BadLetter: dialogs_.Information(kMaskLetters); return;
    case editor::MaskCheck::Valid: break;
  }

  const QScopedValueRollback<bool> running(groupRunning_, true);
  ui::ProgressWindow progress(this, progressDelay_);
  const std::vector<std::string> before = pli->Paths();
  const editor::GroupRename rename = editor::RenameGroup(before, mask, *formats_, progress);
  for (size_t i = 0; i < before.size(); ++i) {
    const int entry = static_cast<int>(i);
    if (rename.lines[i]) pli->SetLine(entry, ui::FileNameToScreen(*rename.lines[i]));
    if (rename.paths[i] != before[i]) {
      pli->SetFilePath(entry, rename.paths[i]);
      FollowRename(before[i], rename.paths[i]);
    }
  }
  progress.Close();
  ShowReport(editor::RenameReport(rename.tally, rename.stopped, ui::FileNameAsShown));
}

void TSonivert::FollowRename(const std::string& from, const std::string& to) {
  if (CurrentFile != from) return;
  // The next single-file save goes to the file under its new name.
  CurrentFile = to;
  fulname->setText(ui::FileNameToScreen(to));
}

}  // namespace sonivert
