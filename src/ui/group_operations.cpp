// The group operations of the main window, started by "run group" (Button8Click):
// writing the ticked fields into every listed file (WriteGroupTags), or renaming every
// listed file from its own tags by the mask in `mas` (RenameGroup). The confirmation
// says over how many files and with which fields or mask; a tag writing with no field
// ticked is refused before it. The editor core runs them over the file list's paths,
// loading each file into MPEGAnalyser or OggReader; the window shows their progress in a
// modal window with a Cancel button when they run long, puts what the core returns into
// the list, loads the current file again when the tag writing wrote it, and closes with
// a box that counts what came of the files and names those not done, with why.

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
const QString kNothingTicked = QStringLiteral("Не отмечено ни одного поля");

}  // namespace

void TSonivert::Button8Click() {
  if (pli->count() == 0) return;
  std::string summary;
  if (rtags->isChecked()) {
    std::vector<std::string> ticked;
    for (const FieldRow& row : fieldRows_)
      if (row.box->isChecked()) ticked.push_back(row.label->text().toStdString());
    // A write of nothing would rewrite every file for no change the user asked for.
    if (ticked.empty()) {
      dialogs_.Information(kNothingTicked);
      return;
    }
    summary = editor::GroupWriteSummary(pli->count(), ticked);
  } else {
    summary = editor::GroupRenameSummary(pli->count(), mas->text().toStdString());
  }
  if (!dialogs_.Confirm(kConfirmation + u'\n' + QString::fromStdString(summary))) return;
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
  const std::vector<std::string>& paths = pli->Paths();
  const editor::GroupWrite write = editor::WriteGroup(paths, TickedFieldTexts(), *formats_, progress);
  progress.Close();
  ShowReport(editor::WriteReport(write.tally, write.stopped, ui::FileNameAsShown));
  // The window shows the current file as it is now, the fields it did not tick too.
  for (size_t i = 0; i < write.results.size(); ++i) {
    if (paths[i] != CurrentFile || write.results[i] != editor::WriteResult::Written) continue;
    const std::string current = CurrentFile;
    clearinfo();
    LoadFile(current);
    return;
  }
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
  SetCurrentFile(to);
  fulname->setText(ui::FileNameToScreen(to));
}

}  // namespace sonivert
