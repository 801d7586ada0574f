// Loading files into the main window through "load": the MP3 and Ogg modes, the
// stream facts, both tag columns, the genre entries, the loads that fail, and the
// cancelled dialog that changes nothing.

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "platform/codepage.h"
#include "tags/genres.h"
#include "ui/toolkit.h"

namespace sonivert::test {
namespace {

// "Привет, мир" in code page 1251.
const std::string kHello1251 =
    Bytes({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2, 0x2C, 0x20, 0xEC, 0xE8, 0xF0});

// Each test gets its own window, temporary folder and scripted dialogs, and works through the same
// path a user takes: a file is chosen for "load", then the visible controls are read back. The
// Expect functions check the mode as a whole, so a test about a failed load can also show that the
// mode did not move.
class LoadingTest : public ::testing::Test {
 protected:
  // The page has to be 1251 by the time a test loads a file, because the ID3v1 title is stored as
  // raw bytes with no mark of their encoding. The window is built earlier, since members are
  // constructed before this body runs.
  LoadingTest() { platform::SetAnsiCodePage(1251); }
  // The code page is not a member of the fixture and outlives it, so it is put back to 1252 here
  // for the tests that run next in the same process.
  ~LoadingTest() override { platform::SetAnsiCodePage(1252); }

  // An MP3 file with both tags: Cyrillic text in the ID3v2 tag (UTF-16) and in the
  // ID3v1 tag (bytes of code page 1251).
  std::string Mp3WithBothTags(const std::string& name = "both.mp3") {
    const std::string mp3 = MakeMp3(dir, name);
    WriteId3v2(mp3, {{"TIT2", "Звезда"},
                     {"TPE1", "Кино"},
                     {"TALB", "Группа крови"},
                     {"TYER", "1988"},
                     {"COMM", "first line\r\nsecond line"},
                     {"TCON", "Rock"},
                     {"TRCK", "7"},
                     {"TCOM", "Виктор Цой"},
                     {"TENC", "lame"},
                     {"TCOP", "(c) 1988"},
                     {"WXXX", "http://example.org/kino"},
                     {"TLAN", "rus"},
                     {"TOPE", "Original Band"}});
    // The values differ from those of the ID3v2 tag, such as year 1989 against 1988 and track 9
    // against 7, so a field filled from the wrong tag is noticed. The genre is the exception:
    // number 17 is "Rock", the same as the text in TCON.
    AppendId3v1(mp3, {kHello1251, "Kino v1", "Album v1", "1989", "v1 comment", 9, 17});
    return mp3;
  }

  // Walks the whole list instead of stopping at the first mismatch, so one run names each control
  // in the wrong state. The result is false after a mismatch, which fails the caller's own
  // expectation too and shows which mode was being checked.
  bool AllMP3OnlyVisible(bool visible) {
    bool all = true;
    for (const char* name : kMP3Only)
      if (Control<QWidget>(window, name)->isVisibleTo(&window) != visible) {
        ADD_FAILURE() << name << (visible ? " hidden" : " shown");
        all = false;
      }
    return all;
  }

  // The captions differ from the ones at start, where the box says "MPEG info" with a space, so
  // this passes only after a load has set the mode. Label3 is checked for its position too,
  // because the Ogg mode moves it from 55 to 7 to fit a longer caption.
  void ExpectMP3Mode() {
    EXPECT_EQ(window.Label19->text(), "Теги V2");
    EXPECT_EQ(window.GroupBox1->title(), "MPEGinfo");
    EXPECT_EQ(window.Label3->text(), "Layer");
    EXPECT_EQ(window.Label3->x(), 55);
    EXPECT_EQ(window.Label1->text(), "Version");
    EXPECT_EQ(window.Label1->x(), 47);
    EXPECT_TRUE(AllMP3OnlyVisible(true));
  }

  // The counterpart of ExpectMP3Mode. Besides the hidden controls it names fields that must stay,
  // so a change that hides too much fails as well as one that hides too little.
  void ExpectOggMode() {
    EXPECT_EQ(window.Label19->text(), "Теги OGG");
    EXPECT_EQ(window.GroupBox1->title(), "OGGinfo");
    EXPECT_EQ(window.Label3->text(), "BitRateNominal");
    EXPECT_EQ(window.Label3->x(), 7);
    EXPECT_EQ(window.Label1->text(), "Version");
    EXPECT_TRUE(AllMP3OnlyVisible(false));
    // Button9 shows where Button4 stood; the shared fields and check boxes stay.
    EXPECT_EQ(window.ClientArea()->childAt(window.Button9->geometry().center()),
              window.Button9);
    for (const char* name : {"etitle", "ecomment", "cgenre", "track2", "ctitle", "corart",
                             "ccomposer", "call", "Button9", "Label8", "Label3"})
      EXPECT_TRUE(Control<QWidget>(window, name)->isVisibleTo(&window)) << name;
  }

  // A snapshot of the stream facts in a fixed order, taken before and after an action to show that
  // it left them alone. The captions beside them are not part of it; the mode checks cover those.
  QStringList Facts() const {
    QStringList facts;
    for (const ui::Label* label : {window.version, window.layer, window.channelmode,
                                   window.filelength, window.samplerate, window.bitrate,
                                   window.duration0})
      facts << label->text();
    return facts;
  }

  // The order of the members matters: the folder is declared before the editor and so is removed
  // after it, and the reference can bind only once the editor exists.
  TempDir dir;
  Editor editor;
  TSonivert& window = editor.window;
};

TEST_F(LoadingTest, AnMP3FileWithBothTagsFillsBothColumns) {
  const std::string mp3 = Mp3WithBothTags();
  editor.Load(mp3);

  EXPECT_EQ(window.CurrentFile, mp3);
  EXPECT_TRUE(editor.dialogs.Errors().empty());
  ExpectMP3Mode();

  EXPECT_EQ(window.version->text(), "MPEG 1");
  EXPECT_EQ(window.layer->text(), "Layer III");
  EXPECT_EQ(window.channelmode->text(), "Stereo");
  // The length shown is that of the whole file on disk, tags included, not of the audio alone.
  EXPECT_EQ(window.filelength->text(), QString::number(ReadFileBytes(mp3).size()));
  EXPECT_EQ(window.samplerate->text(), "44100");
  EXPECT_EQ(window.bitrate->text(), "128");
  // About one second, in the shortest decimal form with a point (the C locale).
  const QString duration = window.duration0->text();
  // "1", "1.02" and "0.98" match; "1.0" and "1.020" do not, because a fraction must end in a digit
  // other than zero. A decimal comma fails as well.
  EXPECT_TRUE(QRegularExpression("^[1-9][0-9]*(\\.[0-9]*[1-9])?$|^0\\.[0-9]*[1-9]$")
                  .match(duration)
                  .hasMatch())
      << duration.toStdString();
  // A Layer III frame at 44100 Hz holds 1152 samples, about 26 ms, so the length is only near a
  // second. The tolerance leaves room for between three and four frames.
  EXPECT_NEAR(duration.toDouble(), 1.0, 0.1);

  EXPECT_EQ(window.etitle->text(), "Звезда");
  EXPECT_EQ(window.eartist->text(), "Кино");
  EXPECT_EQ(window.ealbum->text(), "Группа крови");
  EXPECT_EQ(window.eyear->text(), "1988");
  // The tag's CR LF must split into two lines without leaving a stray CR on the first. The TagText
  // check further down proves the way back, where the pair is restored.
  EXPECT_EQ(window.ecomment->Lines(), QStringList({"first line", "second line"}));
  EXPECT_EQ(window.cgenre->text(), "Rock");
  EXPECT_EQ(window.track2->text(), "7");
  EXPECT_EQ(window.ecomposer->text(), "Виктор Цой");
  EXPECT_EQ(window.eencoder->text(), "lame");
  EXPECT_EQ(window.ecopyright->text(), "(c) 1988");
  EXPECT_EQ(window.elink->text(), "http://example.org/kino");
  EXPECT_EQ(window.elanguage->text(), "rus");
  EXPECT_EQ(window.eorart->text(), "Original Band");

  EXPECT_EQ(window.etitle1->text(), "Привет, мир");
  EXPECT_EQ(window.eartist1->text(), "Kino v1");
  EXPECT_EQ(window.ealbum1->text(), "Album v1");
  EXPECT_EQ(window.eyear1->text(), "1989");
  EXPECT_EQ(window.ecomment1->text(), "v1 comment");
  EXPECT_EQ(window.track1->text(), "9");

  // The genre's name is the text; the 148 names are the entries, none chosen.
  EXPECT_EQ(window.cgenre1->currentText(), "Rock");
  // An assertion, so that a wrong count ends the test here instead of adding a failure for each
  // entry in the loop.
  ASSERT_EQ(window.cgenre1->count(), GenreCount);
  for (int k = 0; k < GenreCount; ++k)
    EXPECT_EQ(window.cgenre1->itemText(k), GenreNames[k]) << k;
  // The text "Rock" is also one of the entries, yet the index stays -1: the text is set on its
  // own, without selecting the entry.
  EXPECT_EQ(window.cgenre1->ItemIndex(), -1);

  // What the fields hold is the text as the file has it.
  EXPECT_EQ(window.etitle1->TagText(), U("Привет, мир"));
  EXPECT_EQ(window.etitle->TagText(), U("Звезда"));
  EXPECT_EQ(window.ecomment->TagText(), U("first line\r\nsecond line"));
}

TEST_F(LoadingTest, AnMP3FileWithoutID3v1LeavesTheRightColumnEmpty) {
  const std::string mp3 = MakeMp3(dir, "v2only.mp3");
  WriteId3v2(mp3, {{"TIT2", "Only two"}});
  editor.Load(mp3);

  EXPECT_EQ(window.CurrentFile, mp3);
  ExpectMP3Mode();
  EXPECT_EQ(window.etitle->text(), "Only two");
  // The two track fields treat a missing value differently: without a TRCK frame the left one
  // shows "0", while without an ID3v1 tag the right one is empty.
  EXPECT_EQ(window.track2->text(), "0");
  for (ui::Edit* field : {window.etitle1, window.eartist1, window.ealbum1, window.eyear1,
                          window.ecomment1, window.track1})
    EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();
  EXPECT_TRUE(window.cgenre1->currentText().isEmpty());
  // The genre names are entered only along with an ID3v1 tag, so here the list is empty, not
  // merely without a choice.
  EXPECT_EQ(window.cgenre1->count(), 0);
}

TEST_F(LoadingTest, AnMP3FileWithOnlyID3v1AndNoGenre) {
  const std::string mp3 = MakeMp3(dir, "v1only.mp3");
  // Genre 255 lies beyond the 148 names, numbered 0 to 147. The tag is still there, so the list is
  // filled, but no name appears as its text.
  AppendId3v1(mp3, {"Title one", "Artist one", "", "2001", "", 3, 255});
  editor.Load(mp3);

  ExpectMP3Mode();
  // The left column must not borrow from the ID3v1 tag: "Title one" may show on the right only.
  for (ui::Edit* field : {window.etitle, window.eartist, window.eorart, window.cgenre})
    EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();
  EXPECT_EQ(window.track2->text(), "0");
  EXPECT_EQ(window.etitle1->text(), "Title one");
  EXPECT_EQ(window.track1->text(), "3");
  EXPECT_TRUE(window.cgenre1->currentText().isEmpty());
  EXPECT_EQ(window.cgenre1->count(), GenreCount);
  EXPECT_EQ(window.cgenre1->ItemIndex(), -1);
}

TEST_F(LoadingTest, AnOggSampleRateAbove16BitsShowsWhole) {
  const std::string wav = dir.File("high.wav"), ogg = dir.File("high.ogg");
  // 192000 does not fit in 16 bits: cut to them it would read 60928, which is 192000 less twice
  // 65536.
  WriteToneWav(wav, 2.0, 192000, 2);
  // The test needs the oggenc program. If it cannot run or fails, the assertion stops the test
  // before a file that was not made is loaded.
  ASSERT_EQ(RunCommand("oggenc --quiet -q 3 -o " + ShellQuote(ogg) + " " + ShellQuote(wav)).exitCode, 0);
  editor.Load(ogg);

  ExpectOggMode();
  EXPECT_EQ(window.samplerate->text(), "192000");
  // For Ogg the duration has three decimals, zeros included, unlike the shortest form used for
  // MP3.
  EXPECT_EQ(window.duration0->text(), "2.000");
}

TEST_F(LoadingTest, OggThenMP3SwitchesTheModes) {
  const std::string ogg = MakeOgg(dir, "tone.ogg",
                                  {{"TITLE", "Звезда"},
                                   {"ARTIST", "Кино"},
                                   {"ALBUM", "Группа крови"},
                                   {"DATE", "1988"},
                                   {"COMMENT", "one\ntwo"},
                                   {"GENRE", "Rock"},
                                   {"TRACKNUMBER", "5"}});
  editor.Load(ogg);

  EXPECT_EQ(window.CurrentFile, ogg);
  ExpectOggMode();
  // In the Ogg mode this label stands beside the caption "BitRateNominal", so it holds a bit rate
  // and not a layer.
  EXPECT_EQ(window.layer->text(), "128");
  EXPECT_EQ(window.samplerate->text(), "44100");
  EXPECT_EQ(window.channelmode->text(), "Stereo");
  EXPECT_EQ(window.filelength->text(), QString::number(ReadFileBytes(ogg).size()));
  EXPECT_EQ(window.duration0->text(), "1.000");
  EXPECT_EQ(window.version->text(), "0");  // hidden and not set

  EXPECT_EQ(window.etitle->text(), "Звезда");
  EXPECT_EQ(window.etitle->TagText(), U("Звезда"));
  EXPECT_EQ(window.eartist->text(), "Кино");
  EXPECT_EQ(window.ealbum->text(), "Группа крови");
  EXPECT_EQ(window.eyear->text(), "1988");
  EXPECT_EQ(window.ecomment->Lines(), QStringList({"one", "two"}));
  EXPECT_EQ(window.cgenre->text(), "Rock");
  EXPECT_EQ(window.track2->text(), "5");
  EXPECT_EQ(window.cgenre1->count(), 0);

  // Loaded into the same window on purpose: the labels, the position of Label3 and the hidden
  // controls all have to come back from the Ogg mode.
  const std::string mp3 = Mp3WithBothTags();
  editor.Load(mp3);
  EXPECT_EQ(window.CurrentFile, mp3);
  ExpectMP3Mode();
  EXPECT_EQ(window.layer->text(), "Layer III");
  // childAt returns the topmost visible child at a point, so this proves that Button4 is shown
  // again and lies over Button9.
  EXPECT_EQ(window.ClientArea()->childAt(window.Button9->geometry().center()),
            window.Button4);
}

TEST_F(LoadingTest, AnMP3FileNamedOggShowsInTheMP3Mode) {
  // The content decides the mode, not the extension.
  const std::string mp3 = Mp3WithBothTags("disguised.ogg");
  editor.Load(mp3);
  EXPECT_EQ(window.CurrentFile, mp3);
  ExpectMP3Mode();
}

TEST_F(LoadingTest, AFileOfNeitherKindIsToldAndKeepsTheFacts) {
  // An Ogg file comes first so that the facts and the mode have values that differ from the start,
  // and keeping them can be told from resetting them.
  editor.Load(MakeOgg(dir, "first.ogg", {{"TITLE", "First"}}));
  const QStringList facts = Facts();

  const std::string text = dir.File("notes.mp3");
  // The byte 'x' repeated holds neither the 0xFF of an MP3 frame sync nor an Ogg page header,
  // while the name ends in .mp3, so only the content can lead to the refusal.
  WriteFileBytes(text, std::string(5000, 'x'));
  editor.Load(text);

  // The file is dropped and the fields are emptied although the facts stay, so after this load no
  // path is current.
  EXPECT_TRUE(window.CurrentFile.empty());
  EXPECT_TRUE(editor.dialogs.Errors().empty());
  ASSERT_EQ(editor.dialogs.Boxes().size(), 1u);
  EXPECT_EQ(editor.dialogs.Boxes()[0].kind, ScriptedDialogs::Kind::Information);
  EXPECT_EQ(editor.dialogs.Boxes()[0].text,
            "Файл не распознан как MP3, Ogg Vorbis, Opus или FLAC:\n" + ui::FileNameToScreen(text));
  EXPECT_TRUE(window.etitle->text().isEmpty());
  EXPECT_EQ(window.track2->text(), "0");
  EXPECT_EQ(Facts(), facts);
  ExpectOggMode();
}

TEST_F(LoadingTest, AVanishedFileShowsTheFileOpenError) {
  const std::string mp3 = Mp3WithBothTags();
  editor.Load(mp3);
  const QStringList facts = Facts();

  // The path is never created, so opening it fails. That is told as an error, whereas content of
  // an unknown kind brings an information box.
  const std::string gone = dir.File("gone.mp3");
  editor.Load(gone);

  const std::vector<QString> errors = editor.dialogs.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].contains(ui::FileNameToScreen(gone))) << errors[0].toStdString();
  EXPECT_TRUE(window.CurrentFile.empty());
  EXPECT_TRUE(window.etitle->text().isEmpty());
  EXPECT_EQ(Facts(), facts);
  ExpectMP3Mode();

  // The program goes on: the next load works.
  editor.Load(mp3);
  EXPECT_EQ(window.CurrentFile, mp3);
  // The count is still the one from the failed load, so the second load added no error.
  EXPECT_EQ(editor.dialogs.Errors().size(), 1u);
}

TEST_F(LoadingTest, ACancelledDialogChangesNothingAndTheNextSaveKeepsTheFile) {
  const std::string mp3 = Mp3WithBothTags();
  const std::string ogg = MakeOgg(dir, "tone.ogg", {{"TITLE", "Звезда"}, {"TRACKNUMBER", "5"}});
  // Each file is saved once first, so that it holds tags as the editor writes them and
  // the same fields saved again give the same bytes.
  const auto savesOf = [&](const std::string& file) {
    // An MP3 file has a separate button for each tag, and both are needed for a complete save. An
    // Ogg file has one.
    return file == mp3 ? std::vector<QPushButton*>{window.Button2, window.Button3}
                       : std::vector<QPushButton*>{window.Button9};
  };
  for (const std::string& file : {mp3, ogg}) {
    editor.Load(file);
    for (QPushButton* save : savesOf(file)) save->click();
    // Taken after the first save, not before: the files were written by the test helpers, and the
    // editor may lay out the same tags in other bytes.
    const std::string bytes = ReadFileBytes(file);
    const QStringList facts = Facts();
    std::vector<QString> fields;
    // Found by type, not by a list of names, so a field added later is covered too. The order of
    // the children does not change in between, which lets the two vectors be compared entry by
    // entry.
    for (QLineEdit* field : window.findChildren<QLineEdit*>()) fields.push_back(field->text());
    const QString comment = window.ecomment->toPlainText();
    const int genres = window.cgenre1->count();

    // The answer is set up before the click, because the dialog is asked for during it.
    editor.dialogs.CancelDialog();
    window.Button1->click();

    EXPECT_EQ(window.CurrentFile, file);
    std::vector<QString> fieldsAfter;
    for (QLineEdit* field : window.findChildren<QLineEdit*>()) fieldsAfter.push_back(field->text());
    EXPECT_EQ(fieldsAfter, fields) << file;
    EXPECT_EQ(window.ecomment->toPlainText(), comment);
    EXPECT_EQ(window.cgenre1->count(), genres);
    EXPECT_EQ(Facts(), facts);

    // The real test of the cancel: a lost path or an emptied field might escape the checks above,
    // but would change the bytes written here.
    for (QPushButton* save : savesOf(file)) save->click();
    EXPECT_EQ(ReadFileBytes(file), bytes) << file;
  }
  EXPECT_EQ(window.etitle->text(), "Звезда");
  EXPECT_TRUE(editor.dialogs.Boxes().empty());
}

TEST_F(LoadingTest, TheOpenDialogOffersMP3AndOggThenEveryKindFromTheHomeFolder) {
  // Cancelling is enough, since the options are recorded when the dialog is asked for and no file
  // has to be loaded.
  editor.dialogs.CancelDialog();
  window.Button1->click();
  ASSERT_EQ(editor.dialogs.OpenDialogs().size(), 1u);
  const ui::OpenDialogOptions& shown = editor.dialogs.OpenDialogs()[0];
  EXPECT_EQ(ui::QtNameFilters(shown.Filter),
            QStringList({"mp3, ogg (*.mp3 *.ogg)", "all (*)", "audio files (*.mp3 *.ogg *.opus *.flac)"}));
  EXPECT_EQ(shown.FilterIndex, 1);
  EXPECT_EQ(shown.InitialDir, QDir::homePath());
  EXPECT_FALSE(shown.MultiSelect);
}

TEST_F(LoadingTest, ClearinfoEmptiesTheFieldsOnly) {
  const std::string mp3 = Mp3WithBothTags();
  editor.Load(mp3);
  const QStringList facts = Facts();
  // The name field and the check box get values other than those at start, otherwise clearing them
  // by mistake could not be seen.
  window.fulname->setText("kept");
  window.ctitle->setChecked(true);

  window.Button5->click();

  for (ui::Edit* field : {window.eorart, window.etitle, window.eartist, window.ealbum,
                          window.eyear, window.cgenre, window.etitle1, window.eartist1,
                          window.ealbum1, window.eyear1, window.ecomment1, window.ecomposer,
                          window.eencoder, window.ecopyright, window.elink, window.elanguage,
                          window.track1})
    EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();
  EXPECT_TRUE(window.ecomment->toPlainText().isEmpty());
  EXPECT_EQ(window.cgenre1->count(), 0);
  // Clearing leaves "0" here and not an empty text, as a load without a track number does.
  EXPECT_EQ(window.track2->text(), "0");
  // Only the screen is cleared: the file stays the current one, and its facts and mode stay with
  // it.
  EXPECT_EQ(window.CurrentFile, mp3);
  EXPECT_EQ(Facts(), facts);
  EXPECT_EQ(window.GroupBox1->title(), "MPEGinfo");
  EXPECT_EQ(window.fulname->text(), "kept");
  EXPECT_TRUE(window.ctitle->isChecked());
  EXPECT_EQ(window.mas->text(), "TA");
}

}  // namespace
}  // namespace sonivert::test
