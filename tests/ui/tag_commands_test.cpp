// The single-file tag commands on real files: "save tag v1", "save tag v2",
// "saveOGGtag", "copy v1 to v2" and the genre choice, each written file read back by
// mutagen, vorbiscomment or from its bytes, with its audio unchanged; the box that
// tells a refused save with the file's name and why.

#include <QTest>
#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "mpeg/mpeg_audio.h"
#include "platform/file.h"
#include "platform/codepage.h"
#include "tags/genres.h"

namespace sonivert::test {
namespace {

// "Кино" in code page 1251.
const std::string kKino1251 = Bytes({0xCA, 0xE8, 0xED, 0xEE});

constexpr int kRock = 17;
constexpr int kJazz = 8;

class TagCommandsTest : public ::testing::Test {
 protected:
  TagCommandsTest() { platform::SetAnsiCodePage(1251); }
  ~TagCommandsTest() override { platform::SetAnsiCodePage(1252); }

  // An MP3 file with an ID3v2.3 tag and an ID3v1 tag of genre Rock and track 9.
  std::string Mp3WithBothTags() {
    const std::string mp3 = MakeMp3(dir, "song.mp3");
    WriteId3v2(mp3, {{"TIT2", "Title v2"},
                     {"TPE1", "Artist v2"},
                     {"TALB", "Album v2"},
                     {"TYER", "1999"},
                     {"COMM", "Comment v2"},
                     {"TCON", "Pop"},
                     {"TRCK", "7"}});
    AppendId3v1(mp3, {"Title v1", "Artist v1", "Album v1", "1989", "Comment v1", 9, kRock});
    return mp3;
  }

  std::string LoadedMp3() {
    const std::string mp3 = Mp3WithBothTags();
    editor.Load(mp3);
    EXPECT_EQ(window.CurrentFile, mp3);
    return mp3;
  }

  std::string LoadedOgg() {
    const std::string ogg = MakeOgg(dir, "song.ogg",
                                    {{"TITLE", "Title"},
                                     {"ARTIST", "Artist"},
                                     {"TRACKNUMBER", "3"},
                                     {"REPLAYGAIN_TRACK_GAIN", "-3.2 dB"}});
    editor.Load(ogg);
    EXPECT_EQ(window.CurrentFile, ogg);
    return ogg;
  }

  TMPEGaudio& MPEGAnalyser() { return *window.MPEGAnalyser; }

  // The box of a refused save of `file`.
  static QString Refused(const std::string& file, const char* reason) {
    return "Теги не записаны:\n" + ui::FileNameToScreen(file) + "\n" + QString::fromUtf8(reason);
  }
  QString LastBox() const { return editor.dialogs.Boxes().back().text; }

  // The genre number the ID3v1 tag of the file gets from "save tag v1".
  int SavedGenre(const std::string& mp3) {
    window.Button2->click();
    return ReadId3v1(mp3)->genre;
  }

  TempDir dir;
  Editor editor;
  TSonivert& window = editor.window;
};

TEST_F(TagCommandsTest, SaveTagV1WritesTheRightColumn) {
  const std::string mp3 = LoadedMp3();
  const std::string audio = DecodedAudioMd5(mp3);
  const Id3v2Read v2Before = *ReadId3v2WithMutagen(mp3);

  window.etitle1->SetTagText(U("Звезда"));
  window.eartist1->SetTagText(U("Кино"));
  window.ealbum1->setText("An album name longer than thirty characters");
  window.eyear1->setText("2004-05");
  window.ecomment1->setText("New comment   ");
  window.track1->setText("300");
  window.Button2->click();

  const std::optional<Id3v1Fields> v1 = ReadId3v1(mp3);
  ASSERT_TRUE(v1);
  EXPECT_EQ(v1->title, kStar1251);
  EXPECT_EQ(v1->artist, kKino1251);
  EXPECT_EQ(v1->album, "An album name longer than thir");
  EXPECT_EQ(v1->year, "2004");
  EXPECT_EQ(v1->comment, "New comment");
  EXPECT_EQ(v1->track, 44);  // 300 modulo 256
  EXPECT_EQ(v1->genre, kRock);
  EXPECT_EQ(ReadId3v2WithMutagen(mp3)->frames, v2Before.frames);
  EXPECT_EQ(DecodedAudioMd5(mp3), audio);
  EXPECT_TRUE(editor.dialogs.Boxes().empty());
}

TEST_F(TagCommandsTest, SaveTagV1TrackTexts) {
  const std::string mp3 = LoadedMp3();
  struct Case {
    const char* text;
    int track;  // 0: the tag carries no track
  };
  // A text that is not all digits leaves the track the object holds.
  const Case cases[] = {{"256", 0}, {"12", 12}, {"12a", 12}, {"", 12}, {" 5", 12}, {"+5", 12},
                        {"511", 255}};
  for (const Case& c : cases) {
    window.track1->setText(c.text);
    window.Button2->click();
    EXPECT_EQ(ReadId3v1(mp3)->track, c.track) << c.text;
  }
}

TEST_F(TagCommandsTest, SaveTagV1GenreIsTheChosenEntryOrTheNameShown) {
  const std::string mp3 = LoadedMp3();
  ASSERT_EQ(window.cgenre1->currentText(), "Rock");
  ASSERT_EQ(window.cgenre1->ItemIndex(), -1);

  // No entry chosen after a load: the loaded genre stays.
  EXPECT_EQ(SavedGenre(mp3), kRock);

  // A name typed without choosing, exactly as in the list; anything else is 255.
  struct Case {
    const char* text;
    int genre;
  };
  const Case cases[] = {{"Jazz", kJazz}, {"jazz", 255}, {"Jazz ", 255}, {"Polka-ish", 255},
                        {"", 255}, {"Blues", 0}, {"Synthpop", 147}};
  for (const Case& c : cases) {
    window.cgenre1->lineEdit()->selectAll();
    if (*c.text)
      QTest::keyClicks(window.cgenre1, c.text);
    else
      QTest::keyClick(window.cgenre1, Qt::Key_Delete);
    ASSERT_EQ(window.cgenre1->currentText(), c.text);
    EXPECT_EQ(MPEGAnalyser().ID3v1().GenreID(), c.genre) << c.text;  // cgenre1Change
    EXPECT_EQ(SavedGenre(mp3), c.genre) << c.text;
  }

  // An entry picked with the keyboard: its number.
  window.cgenre1->SetTagText(U("Rock"));
  QTest::keyClick(window.cgenre1, Qt::Key_Down);
  ASSERT_EQ(window.cgenre1->ItemIndex(), 0);
  QTest::keyClick(window.cgenre1, Qt::Key_Down);
  ASSERT_EQ(window.cgenre1->ItemIndex(), 1);
  EXPECT_EQ(MPEGAnalyser().ID3v1().GenreID(), 1);
  EXPECT_EQ(SavedGenre(mp3), 1);

  // Typing after a pick un-chooses the entry: the text shown is what is saved.
  window.cgenre1->lineEdit()->selectAll();
  QTest::keyClicks(window.cgenre1, "Jazz");
  EXPECT_EQ(window.cgenre1->ItemIndex(), -1);
  EXPECT_EQ(window.cgenre1->currentText(), "Jazz");
  EXPECT_EQ(SavedGenre(mp3), kJazz);

  QTest::keyClick(window.cgenre1, Qt::Key_Down);
  QTest::keyClick(window.cgenre1, Qt::Key_End);
  QTest::keyClicks(window.cgenre1, "x");
  EXPECT_EQ(window.cgenre1->ItemIndex(), -1);
  EXPECT_EQ(window.cgenre1->currentText(), QString(GenreNames[0]) + "x");
  EXPECT_EQ(SavedGenre(mp3), 255);
}

TEST_F(TagCommandsTest, SaveTagV2WritesTheLeftColumn) {
  const std::string mp3 = LoadedMp3();
  const std::string audio = DecodedAudioMd5(mp3);
  const std::string v1Before = ReadFileBytes(mp3).substr(ReadFileBytes(mp3).size() - 128);

  window.etitle->SetTagText(U("Звезда"));
  window.eartist->setText("  Artist  ");
  window.ealbum->setText("Album");
  window.eyear->setText("2004");
  window.ecomment->setPlainText("first line\nsecond line");
  window.cgenre->setText("Jazz");
  window.ecomposer->setText("Composer");
  window.eencoder->setText("Encoder");
  window.ecopyright->setText("(c) us");
  window.elink->setText("http://example.org/");
  window.elanguage->setText("rus");
  window.eorart->setText("Original");
  window.track2->setText("70000");
  window.Button3->click();

  const std::optional<Id3v2Read> v2 = ReadId3v2WithMutagen(mp3);
  ASSERT_TRUE(v2);
  EXPECT_EQ(v2->majorVersion, 3);
  // Cyrillic does not fit ISO-8859-1: the title is written in UTF-16, as typed.
  EXPECT_EQ(v2->frames.at("TIT2"), "Звезда");
  EXPECT_EQ(v2->frames.at("TPE1"), "Artist");
  EXPECT_EQ(v2->frames.at("TALB"), "Album");
  EXPECT_EQ(v2->frames.at("TYER"), "2004");
  EXPECT_EQ(v2->frames.at("COMM"), "first line\r\nsecond line");
  EXPECT_EQ(v2->frames.at("TCON"), "Jazz");
  EXPECT_EQ(v2->frames.at("TCOM"), "Composer");
  EXPECT_EQ(v2->frames.at("TENC"), "Encoder");
  EXPECT_EQ(v2->frames.at("TCOP"), "(c) us");
  EXPECT_EQ(v2->frames.at("WXXX"), "http://example.org/");
  EXPECT_EQ(v2->frames.at("TLAN"), "rus");
  EXPECT_EQ(v2->frames.at("TOPE"), "Original");
  EXPECT_EQ(v2->frames.at("TRCK"), "4464");  // 70000 modulo 65536
  EXPECT_EQ(v2->frames.at("TEDT"), "Zelvora editor 00001");

  const std::string bytes = ReadFileBytes(mp3);
  EXPECT_EQ(bytes.substr(bytes.size() - 128), v1Before);
  EXPECT_EQ(DecodedAudioMd5(mp3), audio);
  EXPECT_TRUE(editor.dialogs.Boxes().empty());
}

TEST_F(TagCommandsTest, SaveTagV2KeepsTheTrackForATextThatIsNotAllDigits) {
  const std::string mp3 = LoadedMp3();
  for (const char* text : {"12a", "", "-1", "0x10"}) {
    window.track2->setText(text);
    window.etitle->setText(QStringLiteral("Title for '%1'").arg(text));
    window.Button3->click();
    const Id3v2Read v2 = *ReadId3v2WithMutagen(mp3);
    EXPECT_EQ(v2.frames.at("TRCK"), "7") << text;
    EXPECT_EQ(v2.frames.at("TIT2"), QStringLiteral("Title for '%1'").arg(text).toStdString());
  }
}

TEST_F(TagCommandsTest, ATrackBeyond32BitsStopsTheSaveWithTheConversionError) {
  const std::string mp3 = LoadedMp3();
  const std::string bytes = ReadFileBytes(mp3);
  window.etitle->setText("not written");
  window.etitle1->setText("not written");

  window.track2->setText("99999999999");
  window.Button3->click();
  window.track1->setText("2147483648");
  window.Button2->click();

  EXPECT_EQ(editor.dialogs.Errors(),
            (std::vector<QString>{"'99999999999' is not a valid integer value",
                                  "'2147483648' is not a valid integer value"}));
  EXPECT_EQ(ReadFileBytes(mp3), bytes);
}

TEST_F(TagCommandsTest, SavesWithNoCurrentFileDoNothing) {
  const std::string mp3 = Mp3WithBothTags();
  const std::string bytes = ReadFileBytes(mp3);
  window.Button2->click();
  window.Button3->click();

  // A load that fails empties CurrentFile as well.
  editor.Load(mp3);
  const std::string text = dir.File("notes.txt");
  WriteFileBytes(text, "text");
  editor.Load(text);
  ASSERT_TRUE(window.CurrentFile.empty());
  window.etitle->setText("x");
  window.etitle1->setText("x");
  window.Button2->click();
  window.Button3->click();

  EXPECT_EQ(ReadFileBytes(mp3), bytes);
  EXPECT_EQ(ReadFileBytes(text), "text");
  // Only the load that failed said something.
  ASSERT_EQ(editor.dialogs.Boxes().size(), 1u);
  EXPECT_EQ(editor.dialogs.Boxes()[0].text,
            "Файл не распознан как MP3, Ogg Vorbis, Opus или FLAC:\n" + ui::FileNameToScreen(text));
}

TEST_F(TagCommandsTest, SaveOggTagWritesTheComments) {
  const std::string ogg = LoadedOgg();
  const std::string audio = DecodedAudioMd5(ogg);

  window.etitle->SetTagText(U("Звезда"));
  window.eartist->SetTagText(U("Кино"));
  window.ealbum->setText("Album");
  window.eyear->setText("1988");
  window.ecomment->setPlainText("one\ntwo");
  window.cgenre->setText("Rock");
  window.track2->setText("-1");
  window.Button9->click();

  const std::vector<std::pair<std::string, std::string>> comments = ReadVorbisComments(ogg);
  auto value = [&](const std::string& name) { return CommentValue(comments, name); };
  EXPECT_EQ(value("TITLE"), "Звезда");
  EXPECT_EQ(value("ARTIST"), "Кино");
  EXPECT_EQ(value("ALBUM"), "Album");
  EXPECT_EQ(value("DATE"), "1988");
  EXPECT_EQ(value("COMMENT"), "one\r\ntwo");
  EXPECT_EQ(value("GENRE"), "Rock");
  EXPECT_EQ(value("TRACKNUMBER"), "65535");
  EXPECT_EQ(value("REPLAYGAIN_TRACK_GAIN"), "-3.2 dB");
  EXPECT_EQ(DecodedAudioMd5(ogg), audio);
  EXPECT_TRUE(editor.dialogs.Boxes().empty());
}

TEST_F(TagCommandsTest, SaveOggTagFailures) {
  const std::string ogg = LoadedOgg();
  const std::string bytes = ReadFileBytes(ogg);

  // The track goes through the integer conversion: an empty text is refused.
  window.etitle->setText("not written");
  window.track2->clear();
  window.Button9->click();
  ASSERT_EQ(editor.dialogs.Errors().size(), 1u);
  EXPECT_EQ(editor.dialogs.Errors()[0], "'' is not a valid integer value");
  EXPECT_EQ(ReadFileBytes(ogg), bytes);

  // No file loaded: the writer cannot open the empty name.
  window.Button7->click();
  window.track2->setText("1");
  window.Button9->click();
  ASSERT_EQ(editor.dialogs.Errors().size(), 2u);
  EXPECT_TRUE(editor.dialogs.Errors()[1].startsWith("Cannot open file"))
      << editor.dialogs.Errors()[1].toStdString();
  EXPECT_EQ(ReadFileBytes(ogg), bytes);

  // In the MP3 mode the button, though covered, writes nothing and says why.
  const std::string mp3 = LoadedMp3();
  const std::string mp3Bytes = ReadFileBytes(mp3);
  window.Button9->click();
  EXPECT_EQ(ReadFileBytes(mp3), mp3Bytes);
  EXPECT_EQ(editor.dialogs.Errors().size(), 2u);
  EXPECT_EQ(LastBox(), Refused(mp3, "файл не распознан как Ogg Vorbis"));
}

TEST_F(TagCommandsTest, ARefusedSaveIsToldWithTheFileAndWhy) {
  const char* const locked = "файл защищён от записи или заблокирован";
  const char* const gone = "файл не найден";

  // A locked MP3 file, its new ID3v2 tag too large for the old one's place.
  const std::string mp3 = LoadedMp3();
  const std::string bytes = ReadFileBytes(mp3);
  {
    ImmutablePath lock(mp3);
    if (!lock.Made()) GTEST_SKIP() << "chattr +i is not allowed here";
    window.ecomment->setPlainText(QString(5000, u'c'));
    window.Button3->click();
    EXPECT_EQ(LastBox(), Refused(mp3, locked));
    window.Button2->click();
    EXPECT_EQ(LastBox(), Refused(mp3, locked));
  }
  EXPECT_EQ(ReadFileBytes(mp3), bytes);
  EXPECT_FALSE(test::FileExists(mp3 + "~"));

  // A locked Ogg file. The edits that were not saved are dropped.
  editor.dialogs.AnswerDiscard();
  const std::string ogg = LoadedOgg();
  const std::string oggBytes = ReadFileBytes(ogg);
  {
    ImmutablePath lock(ogg);
    window.Button9->click();
    EXPECT_EQ(LastBox(), Refused(ogg, locked));
  }
  EXPECT_EQ(ReadFileBytes(ogg), oggBytes);

  // An MP3 file deleted after it was loaded; "saveOGGtag" cannot open a deleted Ogg file
  // and keeps its error box.
  LoadedMp3();
  platform::RemoveFile(mp3);
  window.Button3->click();
  EXPECT_EQ(LastBox(), Refused(mp3, gone));
  window.Button2->click();
  EXPECT_EQ(LastBox(), Refused(mp3, gone));
  LoadedOgg();
  platform::RemoveFile(ogg);
  window.Button9->click();
  ASSERT_EQ(editor.dialogs.Errors().size(), 1u);
  EXPECT_TRUE(editor.dialogs.Errors()[0].contains(ui::FileNameToScreen(ogg)));
  EXPECT_FALSE(test::FileExists(mp3));
  EXPECT_FALSE(test::FileExists(ogg));
}

TEST_F(TagCommandsTest, AnOggFileWhoseCommentHeaderCannotBeRewrittenIsTold) {
  // The comment header's entry count read as negative: the file loads, its comments
  // cannot be rewritten in place.
  const std::string ogg = MakeOgg(dir, "damaged.ogg", {{"TITLE", "Title"}});
  std::string bytes = ReadFileBytes(ogg);
  const size_t header = bytes.find("\x03vorbis");
  ASSERT_NE(header, std::string::npos);
  const size_t vendorLength = header + 7;
  const size_t vendorSize = static_cast<unsigned char>(bytes[vendorLength]) |
                            static_cast<unsigned char>(bytes[vendorLength + 1]) << 8;
  bytes[vendorLength + 4 + vendorSize + 3] |= '\x80';
  WriteFileBytes(ogg, bytes);
  editor.Load(ogg);
  ASSERT_EQ(window.CurrentFile, ogg);

  window.etitle->setText("New");
  window.Button9->click();

  EXPECT_EQ(LastBox(),
            Refused(ogg, "заголовок комментариев повреждён и не может быть перезаписан"));
  EXPECT_EQ(ReadFileBytes(ogg), bytes);
}

TEST_F(TagCommandsTest, CopyV1ToV2ChangesOnlyTheScreenUntilSaved) {
  const std::string mp3 = LoadedMp3();
  const std::string bytes = ReadFileBytes(mp3);
  window.cgenre1->lineEdit()->selectAll();
  QTest::keyClicks(window.cgenre1, "Typed genre");

  window.Button4->click();

  EXPECT_EQ(window.etitle->text(), "Title v1");
  EXPECT_EQ(window.eartist->text(), "Artist v1");
  EXPECT_EQ(window.ealbum->text(), "Album v1");
  EXPECT_EQ(window.eyear->text(), "1989");
  EXPECT_EQ(window.ecomment->toPlainText(), "Comment v1");
  EXPECT_EQ(window.cgenre->text(), "Typed genre");
  EXPECT_EQ(window.track2->text(), "7");
  EXPECT_EQ(ReadFileBytes(mp3), bytes);

  window.Button3->click();
  const Id3v2Read v2 = *ReadId3v2WithMutagen(mp3);
  EXPECT_EQ(v2.frames.at("TIT2"), "Title v1");
  EXPECT_EQ(v2.frames.at("TCON"), "Typed genre");
  EXPECT_EQ(v2.frames.at("TRCK"), "7");
}

}  // namespace
}  // namespace sonivert::test
