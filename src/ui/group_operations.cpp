// The group operations of the main window, started by "run group" (Button8Click):
// writing the ticked fields into every listed file (WriteGroupTags), or renaming every
// listed file from its own tags by the mask in `mas` (RenameGroup). Both walk the file
// list from its first entry to its last through the editor core, which loads each file
// into MPEGAnalyser or OggReader, show their progress in a modal window with a Cancel
// button when they run long, and close with a box that counts what came of the files
// and names those not done, with why.

#include <QScopedValueRollback>
#include <QString>
#include <optional>
#include <vector>

#include "editor/rename.h"
#include "editor/report.h"
#include "editor/write_fields.h"
#include "ui/progress_window.h"
#include "ui/sonivert.h"

namespace sonivert {
namespace {

const QString kConfirmation = QStringLiteral("Будет произведена групповая операция, уверенны?");
const QString kMaskLength =
    QStringLiteral("НЕПРАВИЛЬНО ЗАДАНА МАСКА ИМЕНИ ФАЙЛА(НЕ ЗАДАНА ИЛИ ДЛИНА БОЛЬШЕ 4 ");
const QString kMaskLetters =
    QStringLiteral("Неправильно задана маска (допустимые символы - T, A, a, Y)");

QString Progress(const QString& what, int done, int total) {
  return QStringLiteral("%1: %2 из %3").arg(what).arg(done).arg(total);
}

const QString kFilesDone = QStringLiteral("Обработано файлов");
const QString kNamesBuilt = QStringLiteral("Прочитано файлов");

// Where the operation stopped, when it was cancelled before its last entry.
std::optional<editor::Stopped> StoppedAt(int done, int total) {
  if (done == total) return std::nullopt;
  return editor::Stopped{done, total};
}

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
  const QScopedValueRollback<bool> running(groupRunning_, true);
  const editor::FieldTexts ticked = TickedFieldTexts();
  const int n = pli->count();
  ui::ProgressWindow progress(this, n, progressDelay_);
  editor::WriteTally tally;
  int done = 0;
  // A cancel is looked at between files: the file in hand is written whole.
  while (done < n && !progress.Cancelled()) {
    const std::string& path = pli->FilePath(done);
    tally.Add(path, editor::WriteFields(path, ticked, *MPEGAnalyser, *OggReader));
    ++done;
    progress.SetDone(done, Progress(kFilesDone, done, n));
  }
  progress.Close();
  ShowReport(editor::WriteReport(tally, StoppedAt(done, n), ui::FileNameAsShown));
}

void TSonivert::RenameGroup() {
  const std::string mask = mas->TagText();
  switch (editor::CheckMask(mask)) {
    case editor::MaskCheck::BadLength: dialogs_.Information(kMaskLength); return;
    case editor::MaskCheck::BadLetter: dialogs_.Information(kMaskLetters); return;
    case editor::MaskCheck::Valid: break;
  }

  const QScopedValueRollback<bool> running(groupRunning_, true);
  const int n = pli->count();
  // Both passes count on one bar.
  ui::ProgressWindow progress(this, 2 * n, progressDelay_);
  QStringList oldLines;
  for (int i = 0; i < n; ++i) oldLines.append(pli->Line(i));
  const auto restoreLines = [&](int from) {
    for (int i = from; i < n; ++i) pli->SetLine(i, oldLines[i]);
  };

  // First pass: every new name is planned before any file is renamed. A file that
  // fails keeps the line it had.
  std::vector<editor::NewName> plans;
  plans.reserve(static_cast<size_t>(n));
  while (static_cast<int>(plans.size()) < n && !progress.Cancelled()) {
    const int i = static_cast<int>(plans.size());
    editor::NewName plan = editor::PlanRename(pli->FilePath(i), mask, *MPEGAnalyser, *OggReader);
    if (!plan.decided || !plan.decided->Failed()) pli->SetLine(i, ui::FileNameToScreen(plan.line));
    plans.push_back(std::move(plan));
    progress.SetDone(i + 1, Progress(kNamesBuilt, i + 1, n));
  }
  editor::RenameTally tally;
  if (progress.Cancelled()) {
    // Before any rename: nothing is renamed, and the list looks as it did.
    restoreLines(0);
    progress.Close();
    ShowReport(editor::RenameReport(tally, StoppedAt(0, n), ui::FileNameAsShown));
    return;
  }

  // Second pass. A rename never replaces a file; one that fails leaves the entry's path
  // and line as they were.
  int done = 0;
  while (done < n && !progress.Cancelled()) {
    const std::string from = pli->FilePath(done);
    const editor::NewName& plan = plans[static_cast<size_t>(done)];
    const editor::RenameOutcome outcome = editor::ApplyNewName(from, plan);
    if (outcome.result == editor::RenameResult::Renamed) {
      pli->SetFilePath(done, plan.path);
      FollowRename(from, plan.path);
    } else if (outcome.Failed()) {
      pli->SetLine(done, oldLines[done]);
    }
    tally.Add(from, outcome);
    ++done;
    progress.SetDone(n + done, Progress(kFilesDone, done, n));
  }
  // The entries a cancel left alone keep their old lines, as they keep their paths.
  restoreLines(done);
  progress.Close();
  ShowReport(editor::RenameReport(tally, StoppedAt(done, n), ui::FileNameAsShown));
}

void TSonivert::FollowRename(const std::string& from, const std::string& to) {
  if (CurrentFile != from) return;
  // The next single-file save goes to the file under its new name.
  CurrentFile = to;
  fulname->setText(ui::FileNameToScreen(to));
}

}  // namespace sonivert
