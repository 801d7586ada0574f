// Group tag writing through "run group": the ticked fields written into every listed
// MP3 file (ID3v2 only) and Ogg Vorbis file, the rest of each file's tags kept, files
// of neither kind skipped, the closing box that counts them and names the files not
// written with why, the cancel, and the case that stops the run. Each file is read
// back by mutagen or vorbiscomment, and its decoded audio compared with what it was.

#include <QProgressDialog>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "editor_fixture.h"
#include "platform/codepage.h"
#include "platform/file.h"

namespace sonivert::test {
namespace {

const QString kConfirmation = QStringLiteral("Будет произведена групповая операция, уверенны?");
const char* const kLocked = "файл защищён от записи или заблокирован";
const char* const kReadOnly = "файл только для чтения";
const char* const kGone = "файл не найден";

// The closing box: the heading, where a cancel stopped the run, the counts, and the
// lines it shows of the files not written.
QString Closing(int written, int skipped, qsizetype notWritten, const QStringList& lines = {},
                const QString& cancelled = QString()) {
  QString text = QStringLiteral("операция с тегами окончена\n");
  if (!cancelled.isEmpty()) text += cancelled + "\n";
  text += QStringLiteral("записано: %1\nпропущено (не MP3, Ogg Vorbis, Opus или FLAC): %2\nне записано: %3")
              .arg(written)
              .arg(skipped)
              .arg(notWritten);
  for (const QString& line : lines) text += "\n" + line;
  return text;
}

QString NotWritten(const std::string& path, const char* reason) {
  return ui::FileNameToScreen(path) + ": " + QString::fromUtf8(reason);
}

using Comments = std::vector<std::pair<std::string, std::string>>;

class GroupWriteTest : public ::testing::Test {
 protected:
  GroupWriteTest() {
    platform::SetAnsiCodePage(1251);
    mp3 = MakeMp3(dir, "a.mp3");
    WriteId3v2(mp3, {{"TIT2", "Old title"},
                     {"TPE1", "Old artist"},
                     {"TALB", "Kept album"},
                     {"TYER", "1999"},
                     {"TCON", "Pop"},
                     {"TRCK", "3"},
                     {"TCOM", "Old composer"}});
    AppendId3v1(mp3, {"Title v1", "Artist v1", "Album v1", "1989", "Comment v1", 9, 17});
    ogg = MakeOgg(dir, "b.ogg",
                  {{"TITLE", "Old title"},
                   {"ARTIST", "Old artist"},
                   {"ALBUM", "Kept album"},
                   {"TRACKNUMBER", "4"},
                   {"REPLAYGAIN_TRACK_GAIN", "-3.2 dB"}});
    text = dir.File("notes.txt");
    WriteFileBytes(text, std::string(3000, 't'));
    realworld = CopyRealWorldFile(dir, "mutagen/silence-44-s.mp3");
  }
  ~GroupWriteTest() override { platform::SetAnsiCodePage(1252); }

  TempDir dir;
  std::string mp3, ogg, text, realworld;
  Editor editor;
  TSonivert& window = editor.window;
};

TEST_F(GroupWriteTest, TheTickedFieldsGoIntoEveryMP3AndOggFile) {
  const std::string mp3Audio = DecodedAudioMd5(mp3);
  const std::string oggAudio = DecodedAudioMd5(ogg);
  const std::string realworldAudio = DecodedAudioMd5(realworld);
  const std::string mp3Bytes = ReadFileBytes(mp3);
  const std::string v1Before = mp3Bytes.substr(mp3Bytes.size() - 128);

  // The Ogg file first: the window is in the Ogg mode, the MP3-only fields hidden.
  editor.AddToList({ogg, mp3, text, realworld});
  ASSERT_EQ(window.GroupBox1->title(), "OGGinfo");
  ASSERT_FALSE(window.ecomposer->isVisibleTo(&window));

  window.etitle->setText("Звезда");
  window.eartist->clear();
  window.ealbum->setText("not ticked");
  window.ecomment->setPlainText("line one\nline two");
  window.cgenre->setText("Jazz");
  window.track2->setText("12");
  window.eorart->setText("Original");
  window.ecomposer->setText("Composer");
  for (QCheckBox* box : {window.ctitle, window.cartist, window.ccomment, window.chgenre,
                         window.ctrack2, window.corart, window.ccomposer})
    box->setChecked(true);

  editor.RunGroup();

  ASSERT_EQ(editor.dialogs.Boxes().size(), 2u);
  EXPECT_EQ(editor.dialogs.Boxes()[0].kind, ScriptedDialogs::Kind::Confirmation);
  // The ticked fields by their captions, in the window's order; the MP3-only ones,
  // hidden in the Ogg mode, count for the MP3 files.
  EXPECT_EQ(editor.dialogs.Boxes()[0].text,
            kConfirmation + "\nФайлов: 4; поля: Title, Artist, Comment, Orig Atrtist, genre, Composer, Track");
  EXPECT_EQ(editor.dialogs.Boxes()[1].kind, ScriptedDialogs::Kind::Information);
  EXPECT_EQ(editor.dialogs.Boxes()[1].text, Closing(3, 1, 0));
  EXPECT_TRUE(editor.dialogs.Boxes()[1].details.isEmpty());

  const Id3v2Read v2 = *ReadId3v2WithMutagen(mp3);
  EXPECT_EQ(v2.majorVersion, 3);
  const std::map<std::string, std::string> expected = {
      {"TIT2", "Звезда"},
      {"TALB", "Kept album"},
      {"TYER", "1999"},
      {"COMM", "line one\r\nline two"},
      {"TCON", "Jazz"},
      {"TRCK", "12"},
      {"TCOM", "Composer"},
      {"TOPE", "Original"},
      {"TEDT", "Zelvora editor 00001"}};
  EXPECT_EQ(v2.frames, expected);
  const std::string bytes = ReadFileBytes(mp3);
  EXPECT_EQ(bytes.substr(bytes.size() - 128), v1Before);  // ID3v1 never written
  EXPECT_EQ(DecodedAudioMd5(mp3), mp3Audio);

  const Comments comments = ReadVorbisComments(ogg);
  EXPECT_EQ(CommentValue(comments, "TITLE"), "Звезда");
  EXPECT_EQ(CommentValue(comments, "ARTIST"), "(none)");
  EXPECT_EQ(CommentValue(comments, "ALBUM"), "Kept album");
  EXPECT_EQ(CommentValue(comments, "COMMENT"), "line one\r\nline two");
  EXPECT_EQ(CommentValue(comments, "GENRE"), "Jazz");
  EXPECT_EQ(CommentValue(comments, "TRACKNUMBER"), "12");
  EXPECT_EQ(CommentValue(comments, "REPLAYGAIN_TRACK_GAIN"), "-3.2 dB");
  EXPECT_EQ(CommentValue(comments, "COMPOSER"), "(none)");
  EXPECT_EQ(DecodedAudioMd5(ogg), oggAudio);

  EXPECT_EQ(ReadFileBytes(text), std::string(3000, 't'));
  EXPECT_EQ(ReadId3v2WithMutagen(realworld)->frames.at("TIT2"),
            "Звезда");
  EXPECT_EQ(DecodedAudioMd5(realworld), realworldAudio);

  // The current file was written: the window loads it again and shows it as it is now,
  // the fields that were not ticked as the file has them.
  EXPECT_EQ(window.CurrentFile, ogg);
  EXPECT_EQ(window.GroupBox1->title(), "OGGinfo");
  EXPECT_EQ(window.etitle->text(), "Звезда");
  EXPECT_EQ(window.ealbum->text(), "Kept album");
  EXPECT_EQ(window.fulname->text(), ui::FileNameToScreen(ogg));
  EXPECT_EQ(window.windowTitle(), "b.ogg — Sonivert");
  for (const char* leftover : {"a.mp3~", "b.ogg~", "silence-44-s.mp3~"})
    EXPECT_FALSE(std::filesystem::exists(dir.File(leftover))) << leftover;
}

// A tag writing with no field ticked would rewrite every file for nothing: one box says
// so, before any question, and no file is touched. The select-all box alone ticks
// fields; the renaming needs none.
TEST_F(GroupWriteTest, WithNoBoxTickedNothingIsWrittenAndTheBoxSaysSo) {
  editor.AddToList({mp3, ogg, text});
  const std::string mp3Bytes = ReadFileBytes(mp3);
  const std::string oggBytes = ReadFileBytes(ogg);
  window.etitle->setText("not ticked");

  window.Button8->click();

  ASSERT_EQ(editor.dialogs.Boxes().size(), 1u);
  EXPECT_EQ(editor.dialogs.Boxes()[0].kind, ScriptedDialogs::Kind::Information);
  EXPECT_EQ(editor.dialogs.Boxes()[0].text, "Не отмечено ни одного поля");
  EXPECT_EQ(ReadFileBytes(mp3), mp3Bytes);
  EXPECT_EQ(ReadFileBytes(ogg), oggBytes);

  window.call->click();
  window.call->click();  // ticked and unticked again: still nothing
  window.Button8->click();
  EXPECT_EQ(editor.dialogs.Boxes().back().text, "Не отмечено ни одного поля");
  window.ctrack2->setChecked(true);
  editor.RunGroup();
  EXPECT_EQ(editor.dialogs.Boxes()[2].text, kConfirmation + "\nФайлов: 3; поля: Track");
  EXPECT_EQ(editor.dialogs.Boxes().back().text, Closing(2, 1, 0));
}

TEST_F(GroupWriteTest, SelectAllTicksElevenBoxes) {
  window.ctrack2->setChecked(true);
  window.call->click();
  for (QCheckBox* box : {window.ctitle, window.cartist, window.calbum, window.cyear,
                         window.ccomment, window.chgenre, window.ccomposer, window.cencoder,
                         window.ccopyr, window.clink, window.clang})
    EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
  EXPECT_FALSE(window.corart->isChecked());

  window.call->click();
  for (QCheckBox* box : {window.ctitle, window.clang, window.ccomment})
    EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
  EXPECT_TRUE(window.ctrack2->isChecked());
}

TEST_F(GroupWriteTest, NoToTheConfirmationOrAnEmptyListWritesNothing) {
  window.ctitle->setChecked(true);
  window.Button8->click();  // an empty list: no question at all
  EXPECT_TRUE(editor.dialogs.Boxes().empty());

  editor.AddToList({mp3, ogg});
  const std::string mp3Bytes = ReadFileBytes(mp3);
  const std::string oggBytes = ReadFileBytes(ogg);
  window.etitle->setText("not written");
  editor.dialogs.AnswerNo();
  window.Button8->click();

  ASSERT_EQ(editor.dialogs.Boxes().size(), 1u);
  EXPECT_EQ(editor.dialogs.Boxes()[0].kind, ScriptedDialogs::Kind::Confirmation);
  EXPECT_EQ(ReadFileBytes(mp3), mp3Bytes);
  EXPECT_EQ(ReadFileBytes(ogg), oggBytes);
}

TEST_F(GroupWriteTest, AVanishedFileIsNotWrittenAndTheRunGoesOn) {
  const std::string gone = MakeMp3(dir, "gone.mp3");
  editor.AddToList({mp3, gone, ogg});
  platform::RemoveFile(gone);
  window.etitle->setText("Written");
  window.ctitle->setChecked(true);

  editor.RunGroup();

  EXPECT_TRUE(editor.dialogs.Errors().empty());
  EXPECT_EQ(ReadId3v2WithMutagen(mp3)->frames.at("TIT2"), "Written");
  EXPECT_EQ(CommentValue(ReadVorbisComments(ogg), "TITLE"), "Written");
  EXPECT_EQ(editor.dialogs.Boxes().back().text, Closing(2, 0, 1, {NotWritten(gone, kGone)}));
  EXPECT_EQ(editor.dialogs.Boxes().back().details, NotWritten(gone, kGone));
  EXPECT_FALSE(std::filesystem::exists(gone));
}

TEST_F(GroupWriteTest, AMixedListTellsEveryFileNotWrittenWithWhy) {
  // Valid files, a text file, a locked file whose new tag needs a rebuild, and eleven
  // files deleted after they were listed: twelve not written, ten of them in the box.
  const std::string locked = MakeMp3(dir, "locked.mp3");
  std::vector<std::string> listed = {text, mp3, locked};
  std::vector<std::string> gone;
  for (int i = 0; i < 11; ++i) {
    gone.push_back(dir.File("gone" + std::to_string(i) + ".mp3"));
    WriteFileBytes(gone.back(), CbrFrames(3));
    listed.push_back(gone.back());
  }
  listed.push_back(ogg);
  listed.push_back(realworld);
  editor.AddToList(listed);
  for (const std::string& file : gone) platform::RemoveFile(file);
  const std::string lockedBytes = ReadFileBytes(locked);
  window.ecomment->setPlainText(QString(5000, u'c'));
  window.ccomment->setChecked(true);
  ImmutablePath lock(locked);
  if (!lock.Made()) GTEST_SKIP() << "chattr +i is not allowed here";

  editor.RunGroup();

  QStringList notWritten = {NotWritten(locked, kLocked)};
  for (const std::string& file : gone) notWritten.append(NotWritten(file, kGone));
  const ScriptedDialogs::Box& closing = editor.dialogs.Boxes().back();
  EXPECT_EQ(closing.text, Closing(3, 1, 12, notWritten.mid(0, 10) + QStringList{"… и ещё 2"}));
  EXPECT_EQ(closing.details, notWritten.join(u'\n'));
  EXPECT_TRUE(editor.dialogs.Errors().empty());

  EXPECT_EQ(ReadFileBytes(locked), lockedBytes);
  EXPECT_FALSE(std::filesystem::exists(locked + "~"));
  EXPECT_EQ(ReadFileBytes(text), std::string(3000, 't'));
  for (const std::string& file : {mp3, realworld})
    EXPECT_EQ(ReadId3v2WithMutagen(file)->frames.at("COMM"), std::string(5000, 'c')) << file;
  EXPECT_EQ(CommentValue(ReadVorbisComments(ogg), "COMMENT"), std::string(5000, 'c'));
}

TEST_F(GroupWriteTest, ATrackBeyond32BitsStopsAtTheFirstAudioFile) {
  editor.AddToList({text, mp3, ogg});
  const std::string mp3Bytes = ReadFileBytes(mp3);
  const std::string oggBytes = ReadFileBytes(ogg);
  window.etitle->setText("not written");
  window.ctitle->setChecked(true);
  window.ctrack2->setChecked(true);
  window.track2->setText("99999999999");

  editor.RunGroup();

  EXPECT_EQ(editor.dialogs.Errors(),
            std::vector<QString>{"'99999999999' is not a valid integer value"});
  EXPECT_EQ(ReadFileBytes(mp3), mp3Bytes);
  EXPECT_EQ(ReadFileBytes(ogg), oggBytes);
}

TEST_F(GroupWriteTest, ReadOnlyAndLockedFiles) {
  // A read-only file is the user's to protect, also from the system's administrator (the
  // tests run as root, for whom the system itself would write it): it is not written, and
  // keeps its bytes and its mode. A file nobody may change stands for a locked one: its
  // write fails, the file stays as it was with no "name~" beside it, the run goes on,
  // and the closing box says so.
  const std::string readOnly = MakeMp3(dir, "read-only.mp3");
  ::chmod(readOnly.c_str(), 0444);
  const std::string readOnlyBytes = ReadFileBytes(readOnly);
  const std::string lockedMp3 = MakeMp3(dir, "locked.mp3");
  const std::string lockedOgg = MakeOgg(dir, "locked.ogg", {{"TITLE", "Locked"}});
  const std::string lockedMp3Bytes = ReadFileBytes(lockedMp3);
  const std::string lockedOggBytes = ReadFileBytes(lockedOgg);
  editor.AddToList({lockedMp3, readOnly, lockedOgg, mp3});
  window.etitle->setText("Written");
  window.ctitle->setChecked(true);
  ImmutablePath mp3Lock(lockedMp3);
  ImmutablePath oggLock(lockedOgg);

  editor.RunGroup();

  EXPECT_EQ(ReadFileBytes(readOnly), readOnlyBytes);
  EXPECT_EQ(platform::FileMode(readOnly), 0444u);
  EXPECT_FALSE(std::filesystem::exists(readOnly + "~"));
  EXPECT_EQ(ReadId3v2WithMutagen(mp3)->frames.at("TIT2"), "Written");
  if (!mp3Lock.Made() || !oggLock.Made()) GTEST_SKIP() << "chattr +i is not allowed here";
  EXPECT_EQ(editor.dialogs.Boxes().back().text,
            Closing(1, 0, 3,
                    {NotWritten(lockedMp3, kLocked), NotWritten(readOnly, kReadOnly),
                     NotWritten(lockedOgg, kLocked)}));
  EXPECT_EQ(ReadFileBytes(lockedMp3), lockedMp3Bytes);
  EXPECT_EQ(ReadFileBytes(lockedOgg), lockedOggBytes);
  EXPECT_FALSE(std::filesystem::exists(lockedMp3 + "~"));
  EXPECT_FALSE(std::filesystem::exists(lockedOgg + "~"));
  EXPECT_TRUE(editor.dialogs.Errors().empty());
}

TEST_F(GroupWriteTest, ALongRunShowsItsProgressInAModalWindowWithCancel) {
  editor.AddToList({mp3, text, ogg});
  window.calbum->setChecked(true);
  ProgressWatcher watcher;

  // Judged long from the start.
  window.SetProgressDelay(std::chrono::milliseconds(0));
  editor.RunGroup();
  ASSERT_EQ(watcher.Windows().size(), 1u);
  const ProgressWatcher::Seen& seen = watcher.Windows()[0];
  EXPECT_TRUE(seen.modal);
  EXPECT_TRUE(seen.cancelButton);
  EXPECT_EQ(seen.maximum, 3);
  EXPECT_EQ(seen.shownText, "Обработано файлов: 1 из 3");
  EXPECT_EQ(seen.hiddenText, "Обработано файлов: 3 из 3");
  EXPECT_TRUE(window.findChildren<QProgressDialog*>().isEmpty());
  EXPECT_EQ(editor.dialogs.Boxes().back().text, Closing(2, 1, 0));

  // A run judged short shows none.
  window.SetProgressDelay(std::chrono::hours(1));
  editor.RunGroup();
  EXPECT_EQ(watcher.Windows().size(), 1u);
}

TEST_F(GroupWriteTest, ACancelStopsAfterTheFileInHand) {
  // Eight files; Cancel, or Escape, is pressed while the third is written: it is written
  // whole, the five after it are not touched.
  for (const auto press : {PressCancel, PressEscape}) {
    TempDir files;
    std::vector<std::string> listed;
    std::vector<std::string> before;
    for (int i = 0; i < 8; ++i) {
      listed.push_back(files.File(std::to_string(i) + ".mp3"));
      WriteFileBytes(listed.back(), CbrFrames(4));
      before.push_back(ReadFileBytes(listed.back()));
    }
    window.Button7->click();
    editor.AddToList(listed);
    window.etitle->setText("Written");
    window.ctitle->setChecked(true);
    window.SetProgressDelay(std::chrono::milliseconds(0));
    AtProgressStep cancel(3, press);

    editor.RunGroup();

    ASSERT_TRUE(cancel.Done());
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(ReadId3v2WithMutagen(listed[i])->frames.at("TIT2"), "Written") << i;
    const std::string inHand = ReadFileBytes(listed[2]);
    // The tag in front, the audio after it as it was.
    EXPECT_EQ(inHand.substr(inHand.size() - before[2].size()), before[2]);
    for (int i = 3; i < 8; ++i) EXPECT_EQ(ReadFileBytes(listed[i]), before[i]) << i;
    EXPECT_EQ(editor.dialogs.Boxes().back().text,
              Closing(3, 0, 0, {}, "операция отменена: обработано 3 из 8, остальные не тронуты"));
    EXPECT_TRUE(window.findChildren<QProgressDialog*>().isEmpty());
  }
}

}  // namespace
}  // namespace sonivert::test
