#pragma once

// The progress of an operation over many files: a modal window with the files done of
// all. It has no cancel button and cannot be closed, since the operation cannot be
// stopped; it appears only when the operation is judged to run longer than a delay
// (Qt's estimate from the time taken so far), and goes at Close or when the object
// goes.

#include <chrono>
#include <memory>

class QProgressDialog;
class QWidget;

namespace sonivert::ui {

class ProgressWindow {
 public:
  static constexpr std::chrono::milliseconds kDefaultDelay{500};

  // A window of `parent`'s, modal to it, counting up to `total` files.
  ProgressWindow(QWidget* parent, int total, std::chrono::milliseconds delay);
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  // `done` files of all are finished. While the window shows, this also lets the
  // window repaint; the window it belongs to takes no input meanwhile.
  void SetDone(int done);
  // Takes the window away: the operation has ended.
  void Close();

 private:
  std::unique_ptr<QProgressDialog> dialog_;
  int total_;
};

}  // namespace sonivert::ui
