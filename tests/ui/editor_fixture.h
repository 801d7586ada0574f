#pragma once

// The editor as the tests drive it: Qt's application object, dialogs that the tests
// answer, the windows made in the program's start-up order, and audio fixtures made
// by the Debian encoders and tagged by mutagen.

#include <QString>
#include <QStringList>
#include <deque>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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

// Creates Qt's application object for this test program once.
void EnsureApplication();

// Dialogs answered from a script, recording what was shown.
class ScriptedDialogs : public ui::Dialogs {
 public:
  enum class Kind { Information, Confirmation, Error };
  struct Box {
    Kind kind;
    QString text;
  };

  // The answer to the next open-file dialog: these files, or a cancel.
  void ChooseFiles(std::vector<std::string> files) { fileAnswers_.push_back(std::move(files)); }
  void CancelDialog() { fileAnswers_.push_back({}); }
  // The answer to the next confirmation.
  void AnswerYes() { confirmAnswers_.push_back(true); }
  void AnswerNo() { confirmAnswers_.push_back(false); }

  const std::vector<Box>& Boxes() const { return boxes_; }
  std::vector<QString> Errors() const;
  // The options each open-file dialog was shown with.
  const std::vector<ui::OpenDialogOptions>& OpenDialogs() const { return openDialogs_; }
  // Answers that the program never asked for.
  size_t UnusedAnswers() const { return fileAnswers_.size() + confirmAnswers_.size(); }

  void Information(const QString& text) override;
  bool Confirm(const QString& text) override;
  std::vector<std::string> OpenFiles(ui::OpenDialogOptions& options) override;
  void Error(const QString& message) override;

 private:
  std::deque<std::vector<std::string>> fileAnswers_;
  std::deque<bool> confirmAnswers_;
  std::vector<Box> boxes_;
  std::vector<ui::OpenDialogOptions> openDialogs_;
};

// The program after start-up: the application title set, the main window, then the
// About and Help windows, hidden; the main window shown.
struct Editor {
  Editor();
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

// A file that nobody can change, root included (chattr +i), while the object lives:
// the stand-in for a file another program holds locked. Made() is false where the
// file system or the process's rights do not allow it.
class LockedFile {
 public:
  explicit LockedFile(std::string path);
  ~LockedFile();
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  bool Made() const { return made_; }

 private:
  std::string path_;
  bool made_;
};

// The full paths and the visible lines of the file list, entry by entry.
std::vector<std::string> ListPaths(const TPlaylistZelvora& list);
QStringList ListLines(const TPlaylistZelvora& list);

// A control of a window by its name; a test fails when it is missing.
template <typename W>
W* Control(const QWidget& window, const char* name) {
  W* control = window.findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(control, nullptr) << name;
  return control;
}

// The 128 bytes of an ID3v1.1 tag; text fields are cut or zero-padded to their size.
struct Id3v1Fields {
  std::string title, artist, album, year, comment;
  int track = 0;
  int genre = 255;
};
std::string Id3v1Block(const Id3v1Fields& fields);

// An MP3 file of a one-second stereo tone at 44100 Hz, CBR 128 kbit/s, made by lame.
std::string MakeMp3(const TempDir& dir, const std::string& name);
// Writes an ID3v2.3 tag with mutagen. Frames are pairs of ID and UTF-8 text; text
// frames and COMM are written in UTF-16, WXXX as its URL.
void WriteId3v2(const std::string& path,
                const std::vector<std::pair<std::string, std::string>>& frames);
// Appends an ID3v1 tag.
void AppendId3v1(const std::string& path, const Id3v1Fields& fields);
// An Ogg Vorbis file of a one-second stereo tone at 44100 Hz, nominal 128 kbit/s, made
// by oggenc with the given comments (pairs of name and UTF-8 value).
std::string MakeOgg(const TempDir& dir, const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& comments);

// What independent tools read from written files.
struct Id3v2Read {
  int majorVersion = 0;
  // Frame ID to its text in UTF-8 (a list of strings joined by "/"); WXXX to its URL.
  // The first frame of each ID.
  std::map<std::string, std::string> frames;
};
// The ID3v2 tag as mutagen reads it; nothing when the file has none.
std::optional<Id3v2Read> ReadId3v2WithMutagen(const std::string& path);
// The ID3v1 tag of the last 128 bytes, read from the bytes; nothing when there is none.
std::optional<Id3v1Fields> ReadId3v1(const std::string& path);
// The comments as vorbiscomment lists them (names and UTF-8 values, in file order).
std::vector<std::pair<std::string, std::string>> ReadVorbisComments(const std::string& path);
// The value of the first comment of that name in such a listing, or "(none)".
std::string CommentValue(const std::vector<std::pair<std::string, std::string>>& comments,
                         const std::string& name);
// The MD5 of the decoded audio, as ffmpeg computes it.
std::string DecodedAudioMd5(const std::string& path);

}  // namespace sonivert::test
