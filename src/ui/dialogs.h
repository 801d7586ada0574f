#pragma once

// The modal boxes and file dialogs of the editor. Windows show them through the
// Dialogs interface, so that tests can answer them and see what was shown.

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

class QMessageBox;
class QWidget;

namespace sonivert::ui {

// The settings and the remembered state of an open-file dialog.
struct OpenDialogOptions {
  // Pairs of description and patterns, all divided by '|'; patterns within a pair are
  // divided by ';'. Example: "mp3, ogg|*.mp3;*.ogg|all|*.*".
  QString Filter;
  // The filter selected when the dialog opens, counted from 1; the dialog stores the
  // one the user left selected.
  int FilterIndex = 1;
  // The folder the dialog opens in while no file has been chosen.
  QString InitialDir;
  // The file chosen last (platform bytes); the dialog opens beside it.
  std::string FileName;
  bool MultiSelect = false;
  bool Resizable = true;
};

// The filter that "load" and "add to list" offer after their own: every kind of file the
// editor takes, "audio files (*.mp3 *.ogg *.opus *.flac)" in Qt's form.
inline const QString kAudioFilesFilter = QStringLiteral("audio files|*.mp3;*.ogg;*.opus;*.flac");

// The filter list in Qt's form: "mp3, ogg (*.mp3 *.ogg)". The pattern "*.*" means
// every file, also one without an extension, and becomes "*".
QStringList QtNameFilters(const QString& filter);

// The answers to the question about unsaved edits.
enum class SaveAnswer { Save, Discard, Cancel };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // An information box with an OK button, captioned with the application title.
  virtual void Information(const QString& text) = 0;
  // The same box with an expandable part that holds `details`, for reports whose
  // every line may not fit; with empty details it is the plain box.
  virtual void Report(const QString& text, const QString& details) = 0;
  // A Yes/No box with the question icon; Yes is the default and Escape answers No.
  // True for Yes.
  virtual bool Confirm(const QString& text) = 0;
  // A box with the question icon and the buttons Save, Discard and Cancel, captioned
  // with the application title; Save is the default and Escape answers Cancel.
  virtual SaveAnswer AskToSave(const QString& text) = 0;
  // Shows an open-file dialog and returns the full names of the chosen files in the
  // dialog's order, or nothing when the user cancels. Only existing files are chosen.
  // Stores the chosen file and the selected filter in `options` for the next time.
  virtual std::vector<std::string> OpenFiles(OpenDialogOptions& options) = 0;
  // The box that shows the message of an error no handler caught.
  virtual void Error(const QString& message) = 0;
};

// An open-file dialog (Qt's own, not the platform's) that takes exactly the files the
// user named, typed or picked: every named file that exists, whatever the filter
// shows, each taken against the folder the dialog shows. Files picked in the view are
// taken however many they are, in the order the file-name field lists them, while the
// field holds what the picking put there. When a named file does not exist, the dialog
// stays open and one warning names every missing file. A single named folder is opened,
// as Qt's dialog does.
class OpenFileDialog : public QFileDialog {
 public:
  explicit OpenFileDialog(QWidget* parent);
  // The full names of the files taken, once the dialog was accepted.
  const QStringList& ChosenFiles() const { return chosen_; }
  void accept() override;

 private:
  // The names of the files (not folders) selected in the view, in the selection's order.
  QStringList SelectedNames() const;

  QStringList chosen_;
};

// The boxes as they are built for the screen; each belongs to `parent`.
std::unique_ptr<QMessageBox> MakeInformationBox(QWidget* parent, const QString& text,
                                                const QString& details = QString());
std::unique_ptr<QMessageBox> MakeConfirmationBox(QWidget* parent, const QString& text);
std::unique_ptr<QMessageBox> MakeSaveQuestionBox(QWidget* parent, const QString& text);
std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* parent, const QString& message);
std::unique_ptr<OpenFileDialog> MakeOpenDialog(QWidget* parent, const OpenDialogOptions& options);

// Dialogs on the screen, modal to the active window.
class QtDialogs : public Dialogs {
 public:
  void Information(const QString& text) override;
  void Report(const QString& text, const QString& details) override;
  bool Confirm(const QString& text) override;
  SaveAnswer AskToSave(const QString& text) override;
  std::vector<std::string> OpenFiles(OpenDialogOptions& options) override;
  void Error(const QString& message) override;
};

}  // namespace sonivert::ui
