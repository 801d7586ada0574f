/*
 * Plays the user for the editor's tests: it answers the dialogs from queued scripts, presses the
 * window's buttons and sends it drags. A test queues answers first and then triggers the action,
 * since the program asks for them while the click is still running; each answer is taken from the
 * front of its queue, and the dialogs, save for an open-file request, also record what they would
 * have shown. Editor makes the application object before any window and fails the test if answers
 * are left over. Two application-wide event filters follow progress windows, one recording them
 * and one acting at a chosen step.
 */
#include "editor_fixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "ui/toolkit.h"

namespace sonivert::test {

void EnsureApplication() {
  if (QApplication::instance()) return;
  // The platform is set only when the environment names none, and both variables must be in place
  // before QApplication is constructed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static const TempDir configHome;
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(configHome.Path()));
  // QApplication keeps a reference to argc and uses argv for its whole life, so these are static.
  static int argc = 1;
  static char name[] = "sonivert-tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

std::vector<QString> ScriptedDialogs::Errors() const {
  std::vector<QString> errors;
  for (const Box& box : boxes_)
    if (box.kind == Kind::Error) errors.push_back(box.text);
  return errors;
}

std::vector<QString> ScriptedDialogs::SaveQuestions() const {
  std::vector<QString> questions;
  for (const Box& box : boxes_)
    if (box.kind == Kind::SaveQuestion) questions.push_back(box.text);
  return questions;
}

void ScriptedDialogs::Information(const QString& text) {
  boxes_.push_back({Kind::Information, text, QString()});
}

void ScriptedDialogs::Report(const QString& text, const QString& details) {
  boxes_.push_back({Kind::Information, text, details});
}

// The box is recorded even when no answer is queued. ADD_FAILURE does not stop the test, so the
// program still needs a reply and gets No.
bool ScriptedDialogs::Confirm(const QString& text) {
  boxes_.push_back({Kind::Confirmation, text, QString()});
  if (confirmAnswers_.empty()) {
    ADD_FAILURE() << "an unexpected confirmation: " << text.toStdString();
    return false;
  }
  const bool yes = confirmAnswers_.front();
  confirmAnswers_.pop_front();
  return yes;
}

ui::SaveAnswer ScriptedDialogs::AskToSave(const QString& text) {
  boxes_.push_back({Kind::SaveQuestion, text, QString()});
  if (saveAnswers_.empty()) {
    ADD_FAILURE() << "an unexpected question about unsaved edits: " << text.toStdString();
    // Cancel is the reply to an unplanned question, after the failure is noted.
    return ui::SaveAnswer::Cancel;
  }
  const ui::SaveAnswer answer = saveAnswers_.front();
  saveAnswers_.pop_front();
  return answer;
}

std::vector<std::string> ScriptedDialogs::OpenFiles(ui::OpenDialogOptions& options) {
  // Copied before FileName is changed below, so OpenDialogs() gives the options as the program
  // passed them.
  openDialogs_.push_back(options);
  if (fileAnswers_.empty()) {
    ADD_FAILURE() << "an unexpected open-file dialog";
    return {};
  }
  FileAnswer answer = std::move(fileAnswers_.front());
  fileAnswers_.pop_front();
  if (answer.onScreen) return ShowOnScreen(options, answer.onScreen);
  // A cancel is an empty file list: FileName stays as it was and the empty list is returned.
  if (!answer.files.empty()) options.FileName = answer.files.front();
  return answer.files;
}

std::vector<std::string> ScriptedDialogs::ShowOnScreen(ui::OpenDialogOptions& options,
                                                       const ScreenAnswer& answer) {
  // The dialog is modal: the answer runs inside its event loop.
  QTimer::singleShot(0, [&answer] {
    // The timer fires inside the loop that OpenFiles runs below, while this call is still on the
    // stack, so the captured reference to the answer stays valid.
    ui::OpenFileDialog* dialog = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* open = dynamic_cast<ui::OpenFileDialog*>(window); open && open->isVisible()) dialog = open;
    if (!dialog) {
      ADD_FAILURE() << "no open-file dialog showed";
      return;
    }
    QApplication::setActiveWindow(dialog);
    answer(*dialog);
    if (!dialog->isVisible()) return;
    QStringList boxes;
    for (const QMessageBox* box : dialog->findChildren<QMessageBox*>()) boxes << box->text();
    ADD_FAILURE() << "the open-file dialog stayed open; its boxes: " << boxes.join(u'|').toStdString();
    // Rejecting ends the modal loop; otherwise the test would hang here. The box texts above tell
    // why the dialog did not close.
    dialog->reject();
  });
  return ui::QtDialogs().OpenFiles(options);
}

void ScriptedDialogs::Error(const QString& message) {
  boxes_.push_back({Kind::Error, message, QString()});
}

namespace {

// Runs the first start-up steps before the windows are made.
ScriptedDialogs& StartUp(ScriptedDialogs& dialogs, Editor::Run run) {
  // Must come before QSettings is used, because it points the configuration folder at the
  // temporary one; clear() then empties only the tests' settings.
  EnsureApplication();
  if (run == Editor::Run::First)
    QSettings(QStringLiteral("Sonivert"), QStringLiteral("Sonivert")).clear();
  ui::SetApplicationTitle(QStringLiteral("Sonivert"));
  return dialogs;
}

}  // namespace

// StartUp runs while the argument for window is evaluated, so the application exists before the
// first widget. It relies on dialogs being declared ahead of window; about and help are made after
// it and can be linked only in the body.
Editor::Editor(Run run) : window(StartUp(dialogs, run)) {
  window.SetCompanionWindows(&about, &help);
  window.show();
  QApplication::processEvents();
}

Editor::~Editor() { EXPECT_EQ(dialogs.UnusedAnswers(), 0u); }

void Editor::Load(const std::string& file) {
  dialogs.ChooseFiles({file});
  window.Button1->click();
}

void Editor::AddToList(const std::vector<std::string>& files) {
  dialogs.ChooseFiles(files);
  window.Button6->click();
}

void Editor::RunGroup() {
  dialogs.AnswerYes();
  window.Button8->click();
}

ProgressWatcher::ProgressWatcher() { QApplication::instance()->installEventFilter(this); }

ProgressWatcher::~ProgressWatcher() { QApplication::instance()->removeEventFilter(this); }

bool ProgressWatcher::eventFilter(QObject* object, QEvent* event) {
  const auto* dialog = qobject_cast<const QProgressDialog*>(object);
  if (!dialog) return false;
  if (event->type() == QEvent::Show) {
    Seen seen;
    seen.modal = dialog->isModal();
    // isVisibleTo asks whether the button would show along with its dialog, whatever the dialog's
    // own state is at this moment.
    for (const QPushButton* button : dialog->findChildren<QPushButton*>())
      seen.cancelButton = seen.cancelButton || button->isVisibleTo(dialog);
    seen.maximum = dialog->maximum();
    seen.shownText = dialog->labelText();
    windows_.push_back(seen);
  } else if (event->type() == QEvent::Hide && !windows_.empty()) {
    windows_.back().hiddenText = dialog->labelText();
  }
  return false;
}

AtProgressStep::AtProgressStep(int steps, Action action)
    : steps_(steps), action_(std::move(action)) {
  QApplication::instance()->installEventFilter(this);
}

AtProgressStep::~AtProgressStep() { QApplication::instance()->removeEventFilter(this); }

// If the bar has already reached steps_ when the window shows, the action runs at once; otherwise
// it waits for the bar. With steps_ 2 and a window shown at 0, it runs when the value becomes
// exactly 2. Returning false lets the event go on to the window.
bool AtProgressStep::eventFilter(QObject* object, QEvent* event) {
  auto* progress = qobject_cast<QProgressDialog*>(object);
  if (!progress || event->type() != QEvent::Show || done_) return false;
  // The bar is set at the end of each step, before the window lets events through.
  auto* bar = progress->findChild<QProgressBar*>();
  if (bar->value() >= steps_) {
    Run(*progress);
  } else {
    QObject::connect(bar, &QProgressBar::valueChanged, this, [this, progress](int value) {
      if (value == steps_ && !done_) Run(*progress);
    });
  }
  return false;
}

void AtProgressStep::Run(QProgressDialog& progress) {
  // Set before the action, which may itself process events and so come back to the filter or the
  // bar's signal; the action runs once.
  done_ = true;
  action_(progress);
}

void PressCancel(QProgressDialog& progress) { progress.findChild<QPushButton*>()->click(); }

void PressEscape(QProgressDialog& progress) { QTest::keyClick(&progress, Qt::Key_Escape); }

}  // namespace sonivert::test

namespace sonivert::test {

std::vector<std::string> ListPaths(const TPlaylistZelvora& list) {
  std::vector<std::string> paths;
  for (int i = 0; i < list.count(); ++i) paths.push_back(list.FilePath(i));
  return paths;
}

QStringList ListLines(const TPlaylistZelvora& list) {
  QStringList lines;
  for (int i = 0; i < list.count(); ++i) lines << list.Line(i);
  return lines;
}

}  // namespace sonivert::test

namespace sonivert::test {

QUrl FileUrl(const std::string& path) { return QUrl::fromLocalFile(ui::FileNameToScreen(path)); }

std::unique_ptr<QMimeData> DraggedFiles(const QList<QUrl>& urls) {
  auto data = std::make_unique<QMimeData>();
  data->setUrls(urls);
  // The text gives a text field something it could insert, so a drop on a field shows whether the
  // files went to the list instead.
  QStringList names;
  for (const QUrl& url : urls) names << url.toString();
  data->setText(names.join(u'\n'));
  return data;
}

// The drop is sent only if the enter event was accepted. Events posted by the drop are delivered
// before returning, so a caller can check the results straight away.
bool DragAndDrop(QWidget* target, const QMimeData& data) {
  const QPoint inside(5, 5);
  QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(inside), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  QCoreApplication::sendPostedEvents();
  return drop.isAccepted();
}

}  // namespace sonivert::test
