// Text in every script, in the locale the program runs in (CTest runs this program under
// a Russian and an English locale): what each field shows of files that mutagen and
// oggenc tagged, whole and in every script; text typed in several scripts at once and
// saved, as independent readers and our own load read it; what "save tag v1" says of
// characters that the ID3v1 tag cannot hold; and names built by mask in every script.

#include <gtest/gtest.h>

#include <filesystem>

#include "editor_fixture.h"
#include "platform/codepage.h"
#include "tags/id3_fixtures.h"

namespace sonivert::test {
namespace {

// Two thousand Cyrillic letters, and 150 of them: more than a Vorbis comment's 250 bytes
// that the code-page views read.
const std::string kLongTitle = [] {
  std::string title;
  for (int i = 0; i < 1000; ++i) title += "Жу";
  return title;
}();
const std::string kLongComment = kLongTitle.substr(0, 300);

// The whole first frame of `id` (a version 2.3 tag's) in `bytes`; empty for none.
std::string FrameBytes(const std::string& bytes, const std::string& id) {
  const size_t at = bytes.find(id);
  if (at == std::string::npos || at + 10 > bytes.size()) return {};
  const auto byte = [&](size_t k) { return static_cast<size_t>(static_cast<unsigned char>(bytes[at + 4 + k])); };
  return bytes.substr(at, 10 + (byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3)));
}

class EveryScriptTest : public ::testing::Test {
 protected:
  // The code page of the locale, as the program takes it at start.
  EveryScriptTest() : codePage(platform::CodePageFromEnvironment()) { platform::SetAnsiCodePage(codePage); }
  ~EveryScriptTest() override { platform::SetAnsiCodePage(1252); }

  std::string Mp3(const std::string& name, int version, const std::vector<TextFrame>& frames) {
    const std::string file = MakeMp3(dir, name);
    WriteId3v2Frames(file, version, frames);
    return file;
  }

  int codePage;
  TempDir dir;
  Editor editor;
  TSonivert& window = editor.window;
};

TEST_F(EveryScriptTest, EachFieldShowsWhatTheFileHoldsWhole) {
  // "Звезда" in code page 1251, written as encoding 0: text that does not say its
  // encoding is read through the locale's code page.
  const std::string star1251 = "\xC3\x87\xC3\xA2\xC3\xA5\xC3\xA7\xC3\xA4\xC3\xA0";  // the bytes C7 E2 E5 E7 E4 E0
  const struct {
    std::string file;
    std::vector<std::pair<ui::Edit*, std::string>> shown;
  } cases[] = {
      {Mp3("utf16-japanese.mp3", 3, {{"TIT2", "夜に駆ける"}, {"TPE1", "YOASOBI"}}),
       {{window.etitle, "夜に駆ける"}, {window.eartist, "YOASOBI"}}},
      {Mp3("utf16-cyrillic.mp3", 3, {{"TIT2", "Группа крови"}, {"TPE1", "Кино"}}),
       {{window.etitle, "Группа крови"}, {window.eartist, "Кино"}}},
      {Mp3("utf8-chinese-greek.mp3", 4, {{"TIT2", "月亮代表我的心", 3}, {"TPE1", "Μίκης Θεοδωράκης", 3}}),
       {{window.etitle, "月亮代表我的心"}, {window.eartist, "Μίκης Θεοδωράκης"}}},
      {Mp3("utf16be.mp3", 4, {{"TIT2", "Ελληνικά και 中文", 2}}), {{window.etitle, "Ελληνικά και 中文"}}},
      {Mp3("code-page-1251.mp3", 3, {{"TIT2", star1251, 0}}),
       {{window.etitle, codePage == 1251 ? "Звезда" : "Çâåçäà"}}},
      {Mp3("long-title.mp3", 3, {{"TIT2", kLongTitle}}), {{window.etitle, kLongTitle}}},
      {MakeOgg(dir, "four-scripts.ogg",
               {{"TITLE", "Кукушка"}, {"ARTIST", "東京事変"}, {"ALBUM", "Ελλάδα"}, {"GENRE", "Łódź nocą"},
                {"DATE", kLongComment}}),
       {{window.etitle, "Кукушка"}, {window.eartist, "東京事変"}, {window.ealbum, "Ελλάδα"},
        {window.cgenre, "Łódź nocą"}, {window.eyear, kLongComment}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    editor.Load(c.file);
    ASSERT_EQ(window.CurrentFile, c.file);
    for (const auto& [control, text] : c.shown) EXPECT_EQ(control->text(), QString::fromStdString(text));
  }
}

TEST_F(EveryScriptTest, TextTypedInSeveralScriptsIsSavedAsTyped) {
  const QString title = QStringLiteral("Кукушка 東京");
  const QString artist = QStringLiteral("Łódź");
  const QString album = QStringLiteral("Ελληνικά 🎵");

  // An MP3 file: mutagen reads what was typed; the field not edited keeps its bytes.
  const std::string mp3 = Mp3("typed.mp3", 3, {{"TIT2", "Old"}, {"TCOM", "夜に駆ける"}});
  const std::string composerFrame = FrameBytes(ReadFileBytes(mp3), "TCOM");
  ASSERT_FALSE(composerFrame.empty());
  editor.Load(mp3);
  window.etitle->setText(title);
  window.eartist->setText(artist);
  window.ealbum->setText(album);
  window.Button3->click();
  EXPECT_TRUE(editor.dialogs.Boxes().empty());
  const Id3v2Read read = *ReadId3v2WithMutagen(mp3);
  EXPECT_EQ(read.frames.at("TIT2"), title.toStdString());
  EXPECT_EQ(read.frames.at("TPE1"), artist.toStdString());
  EXPECT_EQ(read.frames.at("TALB"), album.toStdString());
  EXPECT_NE(ReadFileBytes(mp3).find(composerFrame), std::string::npos);

  // An Ogg file: the comments in UTF-8, as vorbiscomment lists them.
  const std::string ogg = MakeOgg(dir, "typed.ogg", {{"TITLE", "Old"}, {"ARTIST", "Кино"}});
  editor.Load(ogg);
  window.etitle->setText(title);
  window.ealbum->setText(album);
  window.Button9->click();
  EXPECT_TRUE(editor.dialogs.Boxes().empty());
  const auto comments = ReadVorbisComments(ogg);
  EXPECT_EQ(CommentValue(comments, "TITLE"), title.toStdString());
  EXPECT_EQ(CommentValue(comments, "ARTIST"), "Кино");
  EXPECT_EQ(CommentValue(comments, "ALBUM"), album.toStdString());

  // The group write, into both.
  editor.AddToList({mp3, ogg});
  window.eartist->setText(QStringLiteral("Μίκης 東京"));
  window.cartist->setChecked(true);
  editor.RunGroup();
  EXPECT_EQ(ReadId3v2WithMutagen(mp3)->frames.at("TPE1"), "Μίκης 東京");
  EXPECT_EQ(CommentValue(ReadVorbisComments(ogg), "ARTIST"), "Μίκης 東京");
  EXPECT_EQ(ReadId3v2WithMutagen(mp3)->frames.at("TIT2"), title.toStdString());
}

TEST_F(EveryScriptTest, ACafeReadsBackAsTypedUnderEveryCodePage) {
  for (int page : {1251, 1252}) {
    SCOPED_TRACE(page);
    platform::SetAnsiCodePage(page);
    const std::string mp3 = MakeMp3(dir, "cafe-" + std::to_string(page) + ".mp3");
    editor.Load(mp3);
    window.etitle->setText(QStringLiteral("Café"));
    window.Button3->click();
    // "clearinfo" empties the fields shown: the load asks about them.
    window.Button5->click();
    editor.dialogs.AnswerDiscard();
    editor.Load(mp3);
    EXPECT_EQ(window.etitle->text(), "Café");
    EXPECT_EQ(ReadId3v2WithMutagen(mp3)->frames.at("TIT2"), "Café");
  }
}

TEST_F(EveryScriptTest, SaveTagV1SaysWhichCharactersItCannotHold) {
  const std::string mp3 = MakeMp3(dir, "v1.mp3");
  AppendId3v1(mp3, {"Old", "", "", "", ""});
  editor.Load(mp3);

  // Characters that the code page has: no box.
  window.etitle1->setText(QStringLiteral("Hello"));
  window.Button2->click();
  EXPECT_TRUE(editor.dialogs.Boxes().empty());
  EXPECT_EQ(ReadId3v1(mp3)->title, "Hello");

  // "東京" in no code page; the rest of the title as the code page has it.
  window.etitle1->setText(QStringLiteral("Кукушка 東京東"));
  window.eartist1->setText(QStringLiteral("Ελλάδα"));
  window.ealbum1->setText(QStringLiteral("Plain"));
  window.Button2->click();
  const bool cyrillic = codePage == 1251;
  EXPECT_EQ(ReadId3v1(mp3)->title, cyrillic ? platform::UnicodeToAnsi(U("Кукушка ???")) : "??????? ???");
  EXPECT_EQ(ReadId3v1(mp3)->artist, "??????");
  ASSERT_EQ(editor.dialogs.Boxes().size(), 1u);
  // Each character once, in the order of the text.
  const QString expected = cyrillic ? QStringLiteral("ID3v1 не может хранить эти символы:\nTitle: 東京\nArtist: Ελάδα")
                                    : QStringLiteral("ID3v1 не может хранить эти символы:\nTitle: Кукша東京\nArtist: Ελάδα");
  EXPECT_EQ(editor.dialogs.Boxes()[0].text, expected);
}

TEST_F(EveryScriptTest, NamesByMaskAreBuiltInEveryScript) {
  const std::string longTitle = [] {
    std::string title;
    for (int i = 0; i < 50; ++i) title += "東京";  // 300 bytes
    return title;
  }();
  const struct {
    std::string file;
    std::string title;
    std::string renamedTo;  // empty: the file keeps its name
  } cases[] = {
      {Mp3("01.mp3", 3, {{"TIT2", "夜に駆ける"}, {"TPE1", "YOASOBI"}}), "", "夜に駆ける_YOASOBI.mp3"},
      {Mp3("02.mp3", 4, {{"TIT2", "Καλημέρα", 3}, {"TPE1", "Μίκης", 3}}), "", "Καλημέρα_Μίκης.mp3"},
      {MakeOgg(dir, "03.ogg", {{"TITLE", "Кукушка"}, {"ARTIST", "Кино"}}), "", "Кукушка_Кино.ogg"},
      {Mp3("04.mp3", 3, {{"TIT2", longTitle}, {"TPE1", "A"}}), "", ""},
  };
  std::vector<std::string> files;
  for (const auto& c : cases) files.push_back(c.file);
  editor.AddToList(files);
  window.rfname->setChecked(true);
  window.mas->setText(QStringLiteral("TA"));
  editor.RunGroup();

  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].file);
    const std::string expected = cases[i].renamedTo.empty() ? cases[i].file : dir.File(cases[i].renamedTo);
    EXPECT_TRUE(FileExists(expected));
    EXPECT_EQ(window.pli->FilePath(static_cast<int>(i)), expected);
  }
  ASSERT_FALSE(editor.dialogs.Boxes().empty());
  const QString report = editor.dialogs.Boxes().back().text;
  EXPECT_TRUE(report.contains(QStringLiteral("переименовано: 3"))) << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("04.mp3: имя длиннее 255 байт"))) << report.toStdString();
}

TEST_F(EveryScriptTest, AFileWhoseNameIsNotUtf8IsLoadedSavedAndRenamedByItsBytes) {
  // The byte FF begins no UTF-8 character: the name shows U+FFFD in its place.
  const std::string file = dir.File("song-\xFF.mp3");
  std::filesystem::rename(MakeMp3(dir, "made.mp3"), file);
  WriteId3v2Frames(file, 3, {{"TIT2", "Кукушка"}, {"TPE1", "Кино"}});
  editor.AddToList({file});
  EXPECT_EQ(window.CurrentFile, file);
  EXPECT_EQ(window.pli->Line(0), QStringLiteral("song-\uFFFD.mp3"));
  EXPECT_EQ(window.etitle->text(), "Кукушка");

  window.ealbum->setText(QStringLiteral("Группа крови"));
  window.Button3->click();
  EXPECT_TRUE(editor.dialogs.Boxes().empty());
  EXPECT_EQ(ReadId3v2WithMutagen(file)->frames.at("TALB"), "Группа крови");

  window.rfname->setChecked(true);
  editor.RunGroup();
  EXPECT_FALSE(FileExists(file));
  EXPECT_TRUE(FileExists(dir.File("Кукушка_Кино.mp3")));
}

}  // namespace
}  // namespace sonivert::test
