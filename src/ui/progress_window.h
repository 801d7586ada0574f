#pragma once

// The progress of an operation over many files: a modal window with how far it is and a
// Cancel button. Cancel and Escape ask the operation to stop; the operation looks at
// the request between files only, never inside the work on one. The window appears only
// when the operation is judged to run longer than a delay (Qt's estimate from the time
// taken so far), and goes at Close, at a cancel, or when the object goes.

#include <QString>
#include <chrono>
#include <memory>
#include <string>

#include "editor/group_operations.h"

class QProgressDialog;
class QWidget;

namespace sonivert::ui {

class ProgressWindow final : public editor::Progress {
 public:
  static constexpr std::chrono::milliseconds kDefaultDelay{500};

  // A window of `parent`'s, modal to it.
  ProgressWindow(QWidget* parent, std::chrono::milliseconds delay);
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  // `done` of `total` steps are finished, as `what` says. While the window shows, this
  // also lets the window repaint and take a press of Cancel or Escape; the window it
  // belongs to takes no input meanwhile.
  void SetDone(int done, int total, const std::string& what) override;
  // Cancel or Escape was pressed.
  bool Cancelled() const override;
  // Takes the window away: the operation has ended.
  void Close();

 private:
  std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace sonivert::ui
