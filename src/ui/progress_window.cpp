#include "ui/progress_window.h"

#include <QCloseEvent>
#include <QProgressDialog>

#include "ui/toolkit.h"

namespace sonivert::ui {
namespace {

// A progress dialog that Escape cancels as its Cancel button does, and that has no
// close button of its own.
class CancellableProgressDialog : public QProgressDialog {
 public:
  explicit CancellableProgressDialog(QWidget* parent)
      : QProgressDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}
  // Escape: Qt's dialog would only hide itself.
  void reject() override { cancel(); }

 protected:
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

}  // namespace

ProgressWindow::ProgressWindow(QWidget* parent, std::chrono::milliseconds delay)
    : dialog_(std::make_unique<CancellableProgressDialog>(parent)) {
  dialog_->setObjectName(QStringLiteral("progress"));
  dialog_->setWindowTitle(ApplicationTitle());
  dialog_->setWindowModality(Qt::WindowModal);
  dialog_->setCancelButtonText(QStringLiteral("Отмена"));
  // The window stays up, full, until the operation has finished its last step.
  dialog_->setAutoReset(false);
  dialog_->setAutoClose(false);
  dialog_->setMinimumDuration(static_cast<int>(delay.count()));
  dialog_->setValue(0);
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::SetDone(int done, int total, const std::string& what) {
  if (!dialog_ || dialog_->wasCanceled()) return;
  if (dialog_->maximum() != total) dialog_->setRange(0, total);
  dialog_->setLabelText(QString::fromStdString(what));
  dialog_->setValue(done);
}

bool ProgressWindow::Cancelled() const { return dialog_ && dialog_->wasCanceled(); }

void ProgressWindow::Close() {
  if (!dialog_) return;
  dialog_->hide();
  dialog_.reset();
}

}  // namespace sonivert::ui
