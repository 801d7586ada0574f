#include "ui/progress_window.h"

#include <QCloseEvent>
#include <QProgressDialog>

#include "ui/toolkit.h"

namespace sonivert::ui {
namespace {

// A progress dialog that neither Escape nor the window's close button ends.
class UnstoppableProgressDialog : public QProgressDialog {
 public:
  explicit UnstoppableProgressDialog(QWidget* parent)
      : QProgressDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

QString DoneText(int done, int total) {
  return QStringLiteral("Обработано файлов: %1 из %2").arg(done).arg(total);
}

}  // namespace

ProgressWindow::ProgressWindow(QWidget* parent, int total, std::chrono::milliseconds delay)
    : dialog_(std::make_unique<UnstoppableProgressDialog>(parent)), total_(total) {
  dialog_->setObjectName(QStringLiteral("progress"));
  dialog_->setWindowTitle(ApplicationTitle());
  dialog_->setWindowModality(Qt::WindowModal);
  dialog_->setCancelButton(nullptr);
  // The window stays up, full, until the operation has finished its last step.
  dialog_->setAutoReset(false);
  dialog_->setAutoClose(false);
  dialog_->setRange(0, total);
  dialog_->setMinimumDuration(static_cast<int>(delay.count()));
  dialog_->setLabelText(DoneText(0, total));
  dialog_->setValue(0);
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::SetDone(int done) {
  if (!dialog_) return;
  dialog_->setLabelText(DoneText(done, total_));
  dialog_->setValue(done);
}

void ProgressWindow::Close() {
  if (!dialog_) return;
  dialog_->hide();
  dialog_.reset();
}

}  // namespace sonivert::ui
