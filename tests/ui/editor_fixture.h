#pragma once

// The editor as the tests drive it: Qt's application object, dialogs that the tests
// answer, and the windows made in the program's start-up order. The audio fixtures are
// in support/audio_files.h.

#include <QMimeData>
#include <QProgressDialog>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/audio_files.h"
#include "support/test_support.h"
#include "ui/about.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/sonivert.h"

// Texts of the windows in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace sonivert::test {

// "Звезда" in code page 1251.
inline const std::string kStar1251 = Bytes({0xC7, 0xE2, 0xE5, 0xE7, 0xE4, 0xE0});

// The names of the controls that only MP3 files show, in the window's own order.
inline const char* const kMP3Only[] = {
    "eorart",  "Label27", "ecomposer", "eencoder", "ecopyright", "elink",   "elanguage",
    "Label14", "Label15", "Label16",   "Label17",  "Label18",    "etitle1", "eartist1",
    "ealbum1", "eyear1",  "ecomment1", "cgenre1",  "track1",     "Label26", "Label20",
    "Button4", "Button3", "Button2",   "Label1",   "version"};

// Creates Qt's application object for this test program once. The program's settings
// go to a folder of its own (XDG_CONFIG_HOME), removed when it ends, never into the
// user's.
void EnsureApplication();

// Dialogs answered from a script, recording what was shown.
class ScriptedDialogs : public ui::Dialogs {
 public:
  enum class Kind { Information, Confirmation, SaveQuestion, Error };
  struct Box {
    Kind kind;
    QString text;
    QString details;  // the expandable part of a report
  };

  // The answer to the next open-file dialog: these files, or a cancel.
  void ChooseFiles(std::vector<std::string> files) { fileAnswers_.push_back({std::move(files), {}}); }
  void CancelDialog() { fileAnswers_.push_back({}); }
  // The next open-file dialog is the real one, shown as the program shows it, and `answer`
  // drives it through its controls as the user does. A dialog that the answer leaves open
  // fails the test and is cancelled.
  using ScreenAnswer = std::function<void(ui::OpenFileDialog& dialog)>;
  void AnswerOnScreen(ScreenAnswer answer) { fileAnswers_.push_back({{}, std::move(answer)}); }
  // The answer to the next confirmation.
  void AnswerYes() { confirmAnswers_.push_back(true); }
  void AnswerNo() { confirmAnswers_.push_back(false); }
  // The answer to the next question about unsaved edits.
  void AnswerSave() { saveAnswers_.push_back(ui::SaveAnswer::Save); }
  void AnswerDiscard() { saveAnswers_.push_back(ui::SaveAnswer::Discard); }
  void AnswerCancel() { saveAnswers_.push_back(ui::SaveAnswer::Cancel); }

  const std::vector<Box>& Boxes() const { return boxes_; }
  std::vector<QString> Errors() const;
  // The options each open-file dialog was shown with.
  const std::vector<ui::OpenDialogOptions>& OpenDialogs() const { return openDialogs_; }
  // Answers that the program never asked for.
  size_t UnusedAnswers() const { return fileAnswers_.size() + confirmAnswers_.size() + saveAnswers_.size(); }
  // The texts of the questions about unsaved edits, in order.
  std::vector<QString> SaveQuestions() const;

  void Information(const QString& text) override;
  void Report(const QString& text, const QString& details) override;
  bool Confirm(const QString& text) override;
  ui::SaveAnswer AskToSave(const QString& text) override;
  std::vector<std::string> OpenFiles(ui::OpenDialogOptions& options) override;
  void Error(const QString& message) override;

 private:
  struct FileAnswer {
    std::vector<std::string> files;
    ScreenAnswer onScreen;  // empty for an answer of files or a cancel
  };
  std::vector<std::string> ShowOnScreen(ui::OpenDialogOptions& options, const ScreenAnswer& answer);

  std::deque<FileAnswer> fileAnswers_;
  std::deque<bool> confirmAnswers_;
  std::deque<ui::SaveAnswer> saveAnswers_;
  std::vector<Box> boxes_;
  std::vector<ui::OpenDialogOptions> openDialogs_;
};

// The program after start-up: the application title set, the main window, then the
// About and Help windows, hidden; the main window shown.
struct Editor {
  // What the program finds of its settings: a first run, or what runs before it left.
  enum class Run { First, Later };
  explicit Editor(Run run = Run::First);
  ~Editor();

  // Answers the open-file dialog with `file` and presses "load".
  void Load(const std::string& file);
  // Answers the add-files dialog with `files` and presses "add to list".
  void AddToList(const std::vector<std::string>& files);
  // Presses "run group" and answers the confirmation with Yes.
  void RunGroup();

  ScriptedDialogs dialogs;
  TSonivert window;
  TForm1 about;
  TForm2 help;
};

// Every progress window that shows while it lives: how it was made, and its text when
// it showed and when it went.
class ProgressWatcher : public QObject {
 public:
  struct Seen {
    bool modal = false;
    bool cancelButton = false;
    int maximum = 0;
    QString shownText;
    QString hiddenText;
  };
  ProgressWatcher();
  ~ProgressWatcher() override;
  const std::vector<Seen>& Windows() const { return windows_; }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  std::vector<Seen> windows_;
};

// Runs `action` on the progress window once the operation has finished `steps` steps:
// between two files, where the operation looks at what the user did.
class AtProgressStep : public QObject {
 public:
  using Action = std::function<void(QProgressDialog& progress)>;
  AtProgressStep(int steps, Action action);
  ~AtProgressStep() override;
  bool Done() const { return done_; }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  void Run(QProgressDialog& progress);

  int steps_;
  Action action_;
  bool done_ = false;
};

// What the user can do to a progress window.
void PressCancel(QProgressDialog& progress);
void PressEscape(QProgressDialog& progress);

// The full paths and the visible lines of the file list, entry by entry.
std::vector<std::string> ListPaths(const TPlaylistZelvora& list);
QStringList ListLines(const TPlaylistZelvora& list);

// A local file as a file manager's drag carries it.
QUrl FileUrl(const std::string& path);
// A drag from a file manager: the files as URLs and, for editors, as text.
std::unique_ptr<QMimeData> DraggedFiles(const QList<QUrl>& urls);
// Drags `data` onto `target` and drops it there, as the toolkit delivers a drag from
// another program; then lets the window finish what the drop started. False when the
// target refused the drag.
bool DragAndDrop(QWidget* target, const QMimeData& data);

// A control of a window by its name; a test fails when it is missing.
template <typename W>
W* Control(const QWidget& window, const char* name) {
  W* control = window.findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(control, nullptr) << name;
  return control;
}

}  // namespace sonivert::test
