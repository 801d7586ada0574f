// FLAC and Ogg Opus files through the window beside MP3 and Ogg Vorbis files: each
// shown in its mode with its captions and stream facts, saved by "saveOGGtag" and Ctrl+S
// with its status line and the question about unsaved edits, and a mixed list of all
// four kinds gathered from a folder, written by the group and renamed. Files of lame,
// oggenc, opusenc and flac, checked by mutagen, metaflac, flac -t, opusinfo and ffmpeg.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "editor_fixture.h"
#include "flac/flac_fixtures.h"
#include "opus/opus_fixtures.h"
#include "platform/codepage.h"

namespace sonivert::test {
namespace {

using Comments = std::vector<std::pair<std::string, std::string>>;

// The average bit rate shown for `audioBytes` of a play time of one second.
QString OneSecondBitRate(size_t audioBytes) { return QString::number(std::nearbyint(audioBytes / 125.0)); }

// The bytes of an Opus file after the page that ends its comment header, which here is
// its second page.
size_t OpusAudioBytes(const std::string& file) {
  const std::string bytes = ReadFileBytes(file);
  const std::vector<PageSpan> pages = WalkPages(bytes);
  EXPECT_GE(pages.size(), 3u) << file;
  return pages.size() < 3 ? 0 : bytes.size() - (pages[1].offset + pages[1].length);
}

// A copy of `file` whose STREAMINFO gives 0 samples, as an encoder that did not know the
// stream's length leaves it (RFC 9639, section 8.2: the 36 bits of the total).
std::string WithoutSampleCount(const TempDir& dir, const std::string& file) {
  std::string bytes = ReadFileBytes(file);
  const size_t total = 4 + 4 + 13;  // "fLaC", the block header, the fields before the total
  bytes[total] = static_cast<char>(bytes[total] & 0xF0);
  for (size_t i = total + 1; i < total + 5; ++i) bytes[i] = 0;
  const std::string copy = dir.File("unknown-length.flac");
  WriteFileBytes(copy, bytes);
  return copy;
}

class EveryKindTest : public ::testing::Test {
 protected:
  EveryKindTest() { platform::SetAnsiCodePage(1251); }
  ~EveryKindTest() override { platform::SetAnsiCodePage(1252); }

  // The captions and values of the stream-facts box, row by row from its top, "-" for a
  // hidden row; the version's row is hidden outside the MP3 mode.
  QStringList FactsBox() const {
    QStringList box;
    const std::pair<ui::Label*, ui::Label*> rows[] = {
        {window.Label1, window.version},      {window.Label3, window.layer},
        {window.Label6, window.channelmode},  {window.Label2, window.filelength},
        {window.Label5, window.samplerate},   {window.Label4, window.bitrate},
        {window.Label7, window.duration0}};
    for (const auto& [caption, value] : rows) {
      const bool shown = caption->isVisibleTo(&window);
      EXPECT_EQ(value->isVisibleTo(&window), shown) << caption->objectName().toStdString();
      box << (shown ? caption->text() + " " + value->text() : QStringLiteral("-"));
    }
    return box;
  }

  TempDir dir;
  Editor editor;
  TSonivert& window = editor.window;
};

TEST_F(EveryKindTest, EachKindShowsInItsModeWithTheFactsOfItsFormat) {
  const Comments comments = {{"TITLE", "Звезда"}, {"PERFORMER", "Кино"}, {"DATE", "1988"},
                             {"DESCRIPTION", "one\ntwo"}, {"GENRE", "Rock"}, {"TRACKNUMBER", "5/9"}};
  const std::string flac = MakeFlac(dir, "song.flac", comments);
  std::vector<std::string> entries;
  for (const auto& [name, value] : comments) entries.push_back(name + "=" + value);
  // The input's rate, which the identification header states, is not the rate it plays at.
  const std::string opus = EncodeOpus(dir, "song.opus", 1.0, 44100, 1, "", entries);
  const std::string ogg = MakeOgg(dir, "song.ogg", comments);
  const std::string mp3 = MakeMp3(dir, "song.mp3");
  const std::string unknown = WithoutSampleCount(dir, flac);
  const QString flacLength = QString::number(ReadFileBytes(flac).size());
  const QString flacRate = OneSecondBitRate(FlacAudio(ReadFileBytes(flac)).size());
  const struct {
    std::string file;
    const char* heading;
    const char* box;
    QStringList facts;
  } cases[] = {
      {flac, "Теги FLAC", "FLACinfo",
       {"-", "BitsPerSample 16", "Channels 2", "FileLength " + flacLength, "SampleRate 44100", "BitRate " + flacRate,
        "Duration 1.000"}},
      {opus, "Теги Opus", "Opusinfo",
       {"-", "-", "Channels 1", "FileLength " + QString::number(ReadFileBytes(opus).size()), "SampleRate 44100",
        "BitRate " + OneSecondBitRate(OpusAudioBytes(opus)), "Duration 1.000"}},
      // Ogg Vorbis's average rate over the whole file.
      {ogg, "Теги OGG", "OGGinfo",
       {"-", "BitRateNominal 128", "ChannelMode Stereo", "FileLength " + QString::number(ReadFileBytes(ogg).size()),
        "SampleRate 44100", "BitRate " + OneSecondBitRate(ReadFileBytes(ogg).size()), "Duration 1.000"}},
      {unknown, "Теги FLAC", "FLACinfo",
       {"-", "BitsPerSample 16", "Channels 2", "FileLength " + flacLength, "SampleRate 44100", "BitRate 0",
        "Duration unknown"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // From the MP3 mode each time: the Ogg mode sets every caption it changes.
    editor.Load(mp3);
    ASSERT_EQ(window.GroupBox1->title(), "MPEGinfo");
    EXPECT_EQ(FactsBox()[1], "Layer Layer III");
    EXPECT_EQ(FactsBox()[2], "ChannelMode Stereo");
    editor.Load(c.file);

    EXPECT_EQ(window.CurrentFile, c.file);
    EXPECT_EQ(window.Label19->text(), QString::fromUtf8(c.heading));
    EXPECT_EQ(window.GroupBox1->title(), c.box);
    EXPECT_EQ(FactsBox(), c.facts);
    for (const char* name : kMP3Only) EXPECT_FALSE(Control<QWidget>(window, name)->isVisibleTo(&window)) << name;
    // The seven fields with the Ogg rules: the fallbacks, the track before its "/".
    EXPECT_EQ(window.etitle->text(), "Звезда");
    EXPECT_EQ(window.eartist->text(), "Кино");
    EXPECT_EQ(window.eyear->text(), "1988");
    EXPECT_EQ(window.ecomment->Lines(), QStringList({"one", "two"}));
    EXPECT_EQ(window.cgenre->text(), "Rock");
    EXPECT_EQ(window.track2->text(), "5");
    EXPECT_EQ(window.ClientArea()->childAt(window.Button9->geometry().center()), window.Button9);
  }
  // From Opus back to Ogg Vorbis and to FLAC: the hidden row shows again.
  editor.Load(opus);
  editor.Load(ogg);
  EXPECT_EQ(FactsBox()[1], "BitRateNominal 128");
  editor.Load(opus);
  editor.Load(flac);
  EXPECT_EQ(FactsBox()[1], "BitsPerSample 16");
  EXPECT_TRUE(editor.dialogs.Boxes().empty());
}

// "saveOGGtag" and Ctrl+S save the comments of the file shown, whichever format holds
// them; the status line names the format; an edit left unsaved is asked about.
TEST_F(EveryKindTest, TheCommentsOfFlacAndOpusFilesAreSavedAsThoseOfOggFiles) {
  const std::string cover = PictureFile(dir, "cover.jpg", 30000);
  const std::string flac = MakeFlac(dir, "song.flac", {{"TITLE", "Old"}, {"ARTIST", "A1"}, {"ARTIST", "A2"}},
                                    ShellQuote("--picture=3|image/jpeg|Front|320x320x24|" + cover) + " --padding=100");
  const std::string opus = MakeOpus(dir, "song.opus", {{"TITLE", "Old"}, {"MOOD", "calm"}});
  const struct {
    std::string file;
    const char* status;
  } cases[] = {{flac, "Теги FLAC записаны: song.flac"}, {opus, "Теги Opus записаны: song.opus"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string audio = DecodedAudioMd5(c.file);
    const std::vector<std::string> before = MutagenComments(c.file);
    editor.Load(c.file);
    window.etitle->setText("Звезда");
    window.Button9->click();
    EXPECT_EQ(window.StatusBar1->currentMessage(), QString::fromUtf8(c.status));

    window.eyear->setText("1988");
    QApplication::setActiveWindow(&window);
    QTest::keyClick(window.etitle, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(window.StatusBar1->currentMessage(), QString::fromUtf8(c.status));

    window.cgenre->setText("Rock");
    editor.dialogs.AnswerSave();
    editor.Load(c.file);
    EXPECT_EQ(editor.dialogs.SaveQuestions().back(),
              "Изменения в " + QString::fromUtf8(std::filesystem::path(c.file).filename().string()) +
                  " не сохранены. Сохранить?");

    // The title changed, the date and genre added; the vendor string, both artists, the
    // mood and opusenc's own entries kept; the same audio.
    std::vector<std::string> expected = before;
    std::replace(expected.begin(), expected.end(), std::string("TITLE=Old"), std::string("TITLE=Звезда"));
    expected.push_back("DATE=1988");
    expected.push_back("GENRE=Rock");
    std::sort(expected.begin() + 1, expected.end());
    EXPECT_EQ(MutagenComments(c.file), expected);
    EXPECT_EQ(DecodedAudioMd5(c.file), audio);
    EXPECT_EQ(window.etitle->text(), "Звезда");
  }
  EXPECT_EQ(editor.dialogs.SaveQuestions().size(), 2u);
  EXPECT_EQ(MutagenPictures(flac).size(), 1u);
  EXPECT_TRUE(FlacTestPasses(flac));
  EXPECT_EQ(OpusinfoProblems(opus), "");
  EXPECT_TRUE(editor.dialogs.Errors().empty());
}

// A folder of all four kinds, their extensions in any letter case, goes into the list; the
// group write puts the ticked year into every file of a kind the editor takes, the rest
// of each file kept, and the renaming names each from its own tags with its extension.
TEST_F(EveryKindTest, AMixedListIsWrittenByTheGroupAndRenamed) {
  const std::string folder = dir.File("music");
  std::filesystem::create_directory(folder);
  const std::string cover = PictureFile(dir, "cover.jpg", 30000);
  std::vector<std::string> files = {
      MakeMp3(dir, "music/1.mp3"),
      MakeOgg(dir, "music/2.OGG", {{"TITLE", "Two"}, {"ARTIST", "Band"}}),
      MakeOpus(dir, "music/3.Opus", {{"TITLE", "Three"}, {"ARTIST", "Band"}}),
      // No padding: the save rebuilds the file.
      MakeFlac(dir, "music/4.FLAC", {{"TITLE", "Four"}, {"ARTIST", "Band"}},
               "--no-padding " + ShellQuote("--picture=3|image/jpeg|Front|320x320x24|" + cover)),
      // Untagged, renamed to nothing: the file keeps its name.
      MakeFlac(dir, "music/5.flac", {}),
      MakeOpus(dir, "music/6.opus", {}),
  };
  WriteId3v2(files[0], {{"TIT2", "One"}, {"TPE1", "Band"}});
  WriteFileBytes(dir.File("music/notes.txt"), "not audio");
  std::vector<std::string> audio;
  for (const std::string& file : files) audio.push_back(DecodedAudioMd5(file));
  const std::vector<std::string> flacBlocks = MetaflacBlocks(files[3]);

  window.AddPaths({folder});
  EXPECT_EQ(ListPaths(*window.pli), files);
  EXPECT_EQ(ListLines(*window.pli), QStringList({"1.mp3", "2.OGG", "3.Opus", "4.FLAC", "5.flac", "6.opus"}));
  EXPECT_EQ(window.CurrentFile, files[0]);

  window.eyear->setText("2024");
  window.cyear->setChecked(true);
  editor.RunGroup();
  EXPECT_EQ(editor.dialogs.Boxes().back().text,
            "операция с тегами окончена\nзаписано: 6\nпропущено (не MP3, Ogg Vorbis, Opus или FLAC): 0\n"
            "не записано: 0");
  EXPECT_EQ(ReadId3v2WithMutagen(files[0])->frames.at("TYER"), "2024");
  for (size_t i = 1; i < files.size(); ++i) {
    const std::vector<std::string> comments = MutagenComments(files[i]);
    EXPECT_EQ(std::count(comments.begin(), comments.end(), "DATE=2024"), 1) << files[i];
  }
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(DecodedAudioMd5(files[i]), audio[i]) << files[i];
  // The rebuilt FLAC file: its blocks but the comments and a padding block of 4096 bytes.
  std::vector<std::string> blocks = MetaflacBlocks(files[3]);
  ASSERT_FALSE(blocks.empty());
  EXPECT_EQ(blocks.back(), "PADDING 4096 last");
  EXPECT_EQ(blocks.front(), flacBlocks.front());
  EXPECT_EQ(MutagenPictures(files[3]).size(), 1u);
  EXPECT_TRUE(FlacTestPasses(files[3]));
  EXPECT_EQ(OpusinfoProblems(files[2]), "");

  window.rfname->setChecked(true);
  window.mas->setText("TA");
  editor.RunGroup();
  EXPECT_EQ(editor.dialogs.Boxes().back().text,
            "переименование закончено\nпереименовано: 4\nоставлено с прежним именем: 2\nне переименовано: 0");
  const std::vector<std::string> renamed = {folder + "/One_Band.mp3",   folder + "/Two_Band.OGG",
                                            folder + "/Three_Band.Opus", folder + "/Four_Band.FLAC",
                                            files[4],                    files[5]};
  EXPECT_EQ(ListPaths(*window.pli), renamed);
  for (const std::string& file : renamed) EXPECT_TRUE(std::filesystem::exists(file)) << file;
  // A kept name's line drops the extension with its dot.
  EXPECT_EQ(ListLines(*window.pli),
            QStringList({"One_Band", "Two_Band", "Three_Band", "Four_Band", "5", "6"}));
  EXPECT_TRUE(editor.dialogs.Errors().empty());
}

}  // namespace
}  // namespace sonivert::test
