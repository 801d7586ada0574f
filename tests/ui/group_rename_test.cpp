// Group renaming through "run group" with "Переименование" selected: each listed file
// named from its own tags by the mask, in its folder and with its extension; the list
// lines; names that are refused; renames that never replace a file; the closing box
// that counts them and names the files not renamed with why; the cancel in either
// pass; the loaded file followed to its new name.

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

const char* const kTaken = "имя уже занято";
const char* const kRefused = "имя содержит недопустимые символы";

// The closing box: the heading, where a cancel stopped the run, the counts, and a line
// for each file not renamed.
QString Closing(int renamed, int kept, const QStringList& notRenamed,
                const QString& cancelled = QString()) {
  QString text = QStringLiteral("переименование закончено\n");
  if (!cancelled.isEmpty()) text += cancelled + "\n";
  text += QStringLiteral("переименовано: %1\nоставлено с прежним именем: %2\nне переименовано: %3")
              .arg(renamed)
              .arg(kept)
              .arg(notRenamed.size());
  for (const QString& line : notRenamed) text += "\n" + line;
  return text;
}

QString NotRenamed(const std::string& path, const char* reason) {
  return ui::FileNameToScreen(path) + ": " + QString::fromUtf8(reason);
}
const QString kMaskLength =
    QStringLiteral("НЕПРАВИЛЬНО ЗАДАНА МАСКА ИМЕНИ ФАЙЛА(НЕ ЗАДАНА ИЛИ ДЛИНА БОЛЬШЕ 4 ");
const QString kMaskLetters =
    QStringLiteral("Неправильно задана маска (допустимые символы - T, A, a, Y)");

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

class GroupRenameTest : public ::testing::Test {
 protected:
  GroupRenameTest() {
    platform::SetAnsiCodePage(1251);
    window.rfname->setChecked(true);
  }
  ~GroupRenameTest() override { platform::SetAnsiCodePage(1252); }

  // An MP3 file with an ID3v2 tag of these frames (none: no tag).
  std::string Mp3(const std::string& name,
                  const std::vector<std::pair<std::string, std::string>>& frames = {}) {
    const std::string mp3 = MakeMp3(dir, name);
    if (!frames.empty()) WriteId3v2(mp3, frames);
    return mp3;
  }

  // Four files titled One to Four, named "<title>-old.mp3", listed; the run is judged
  // long from the start, so that its progress window shows.
  std::vector<std::string> ListFourFilesForALongRun() {
    std::vector<std::string> files;
    for (const char* title : {"One", "Two", "Three", "Four"})
      files.push_back(Mp3(std::string(title) + "-old.mp3", {{"TIT2", title}}));
    editor.AddToList(files);
    window.SetProgressDelay(std::chrono::milliseconds(0));
    return files;
  }

  void RunWithMask(const char* mask) {
    window.mas->setText(QString::fromUtf8(mask));
    editor.RunGroup();
  }

  std::vector<std::string> Paths() const { return ListPaths(*window.pli); }
  QStringList Lines() const { return ListLines(*window.pli); }
  QString LastBox() const { return editor.dialogs.Boxes().back().text; }

  TempDir dir;
  Editor editor;
  TSonivert& window = editor.window;
};

TEST_F(GroupRenameTest, EveryFileIsNamedFromItsTagsByTheMask) {
  const std::string intro = Mp3("01.mp3", {{"TIT2", "Intro"}, {"TPE1", "Band"}});
  const std::string song = MakeOgg(dir, "02.ogg", {{"TITLE", "Song"}, {"ARTIST", "Group"}});
  const std::string bare = Mp3("bare", {{"TIT2", "No"}, {"TPE1", "Extension"}});
  const std::string v1only = Mp3("v1only.mp3");
  AppendId3v1(v1only, {"Title v1", "Artist v1", "", "", "", 0, 255});
  const std::string text = dir.File("notes.txt");
  WriteFileBytes(text, "text");
  const std::string introBytes = ReadFileBytes(intro);
  const std::string songBytes = ReadFileBytes(song);
  editor.AddToList({intro, song, bare, v1only, text});
  const QString title = window.etitle->text();

  RunWithMask("TA");

  const std::vector<std::string> expected = {dir.File("Intro_Band.mp3"), dir.File("Song_Group.ogg"),
                                             dir.File("No_Extension"), v1only, text};
  EXPECT_EQ(Paths(), expected);
  EXPECT_EQ(Lines(), QStringList({"Intro_Band", "Song_Group", "No_Extension", "v1only", "notes"}));
  EXPECT_EQ(ReadFileBytes(expected[0]), introBytes);
  EXPECT_EQ(ReadFileBytes(expected[1]), songBytes);
  for (const std::string& old : {intro, song, bare}) EXPECT_FALSE(Exists(old)) << old;
  EXPECT_TRUE(Exists(v1only));
  EXPECT_TRUE(Exists(text));
  EXPECT_EQ(LastBox(), Closing(3, 2, {}));
  EXPECT_TRUE(editor.dialogs.Errors().empty());
  // The confirmation says over how many files and by which mask; no field need be
  // ticked.
  EXPECT_EQ(editor.dialogs.Boxes()[0].kind, ScriptedDialogs::Kind::Confirmation);
  EXPECT_EQ(editor.dialogs.Boxes()[0].text,
            "Будет произведена групповая операция, уверенны?\nФайлов: 5; маска: TA");

  // The fields are left alone; the loaded file is followed to its new name, in the
  // caption too.
  EXPECT_EQ(window.CurrentFile, expected[0]);
  EXPECT_EQ(window.fulname->text(), ui::FileNameToScreen(expected[0]));
  EXPECT_EQ(window.windowTitle(), "Intro_Band.mp3 — Sonivert");
  EXPECT_EQ(window.etitle->text(), title);
}

TEST_F(GroupRenameTest, MaskLettersTakeTitleArtistAlbumAndYear) {
  const std::string mp3 =
      Mp3("a.mp3", {{"TIT2", "T2"}, {"TPE1", "A2"}, {"TALB", "Al2"}, {"TYER", "1999"}});
  const std::string ogg = MakeOgg(dir, "b.ogg", {{"TITLE", "T"}, {"ARTIST", "A"}, {"ALBUM", "Al"},
                                                 {"DATE", "2001"}});
  const std::string v1only = Mp3("c.mp3");
  AppendId3v1(v1only, {"Title v1", "Artist v1", "Album v1", "1989", "", 0, 255});
  const std::string noYear = Mp3("d.mp3", {{"TIT2", "Only title"}});
  editor.AddToList({mp3, ogg, v1only, noYear});

  RunWithMask("YaAT");

  // An MP3 file with only ID3v1 is named from empty fields; an empty name keeps the
  // file's name, like "_".
  EXPECT_EQ(Paths(), (std::vector<std::string>{dir.File("1999_Al2_A2_T2.mp3"),
                                               dir.File("2001_Al_A_T.ogg"), dir.File("___.mp3"),
                                               dir.File("___Only title.mp3")}));

  RunWithMask("Y");
  EXPECT_EQ(Paths().back(), dir.File("___Only title.mp3"));
  EXPECT_EQ(Lines().back(), "___Only title");
  EXPECT_EQ(Paths().front(), dir.File("1999.mp3"));
}

TEST_F(GroupRenameTest, AnEmptyLongOrWrongMaskIsRefused) {
  const std::string mp3 = Mp3("a.mp3", {{"TIT2", "Title"}, {"TPE1", "Artist"}});
  editor.AddToList({mp3});
  struct Case {
    const char* mask;
    QString message;
  };
  const Case cases[] = {{"", kMaskLength},     {"TAaYT", kMaskLength}, {"t", kMaskLetters},
                        {"T A", kMaskLetters}, {"TX", kMaskLetters},   {"Тa", kMaskLetters}};
  for (const Case& c : cases) {
    RunWithMask(c.mask);
    EXPECT_EQ(LastBox(), c.message) << c.mask;
    EXPECT_EQ(Paths(), std::vector<std::string>{mp3}) << c.mask;
    EXPECT_EQ(Lines(), QStringList{"a.mp3"}) << c.mask;
  }
  RunWithMask("TAaY");
  EXPECT_EQ(Paths(), std::vector<std::string>{dir.File("Title_Artist__.mp3")});
  EXPECT_EQ(LastBox(), Closing(1, 0, {}));
}

TEST_F(GroupRenameTest, ARenameNeverReplacesAFile) {
  const std::string first = Mp3("1.mp3", {{"TIT2", "Same"}, {"TPE1", "Name"}});
  const std::string second = Mp3("2.mp3", {{"TIT2", "Same"}, {"TPE1", "Name"}});
  const std::string third = Mp3("3.mp3", {{"TIT2", "Taken"}, {"TPE1", "Name"}});
  const std::string taken = dir.File("Taken_Name.mp3");
  WriteFileBytes(taken, "someone else's file");
  const std::string already = Mp3("Already_Named.mp3", {{"TIT2", "Already"}, {"TPE1", "Named"}});
  editor.AddToList({first, second, third, already});

  RunWithMask("TA");

  // The files whose names were taken keep their paths and their lines: the list shows
  // the names the files have.
  EXPECT_EQ(Paths(), (std::vector<std::string>{dir.File("Same_Name.mp3"), second, third, already}));
  EXPECT_EQ(Lines(), QStringList({"Same_Name", "2.mp3", "3.mp3", "Already_Named"}));
  EXPECT_EQ(ReadFileBytes(taken), "someone else's file");
  EXPECT_TRUE(Exists(second));
  EXPECT_TRUE(Exists(third));
  EXPECT_EQ(LastBox(), Closing(1, 1, {NotRenamed(second, kTaken), NotRenamed(third, kTaken)}));
  EXPECT_EQ(editor.dialogs.Boxes().back().details,
            NotRenamed(second, kTaken) + "\n" + NotRenamed(third, kTaken));
}

TEST_F(GroupRenameTest, ACyrillicTitleGivesACorrectlySpelledFileName) {
  const std::string mp3 = Mp3("01.mp3", {{"TIT2", "Звезда"}, {"TPE1", "Кино"}});
  const std::string ogg = MakeOgg(dir, "02.ogg", {{"TITLE", "Группа крови"}, {"ARTIST", "Кино"}});
  editor.AddToList({mp3, ogg});

  RunWithMask("TA");

  EXPECT_EQ(Paths(), (std::vector<std::string>{dir.File("Звезда_Кино.mp3"),
                                               dir.File("Группа крови_Кино.ogg")}));
  EXPECT_TRUE(Exists(dir.File("Звезда_Кино.mp3")));
  EXPECT_TRUE(Exists(dir.File("Группа крови_Кино.ogg")));
  EXPECT_EQ(Lines(), QStringList({"Звезда_Кино", "Группа крови_Кино"}));
}

TEST_F(GroupRenameTest, NamesThatWouldLeaveTheFolderOrCutThePathAreRefused) {
  const char* const titles[] = {"AC/DC", "C:drive", "back\\slash", "tab\there", ".."};
  std::vector<std::string> files;
  QStringList lines;
  QStringList refused;
  for (size_t i = 0; i < std::size(titles); ++i) {
    files.push_back(Mp3(std::to_string(i) + ".mp3", {{"TIT2", titles[i]}}));
    lines << QString::fromStdString(std::to_string(i) + ".mp3");
    if (i + 1 < std::size(titles)) refused << NotRenamed(files.back(), kRefused);
  }
  editor.AddToList(files);

  RunWithMask("T");

  // ".." is a name like any other here: "...mp3" stays in the folder. The refused
  // files keep their names, and their lines show them.
  std::vector<std::string> expected(files.begin(), files.end() - 1);
  expected.push_back(dir.File("...mp3"));
  EXPECT_EQ(Paths(), expected);
  lines.back() = "..";
  EXPECT_EQ(Lines(), lines);
  for (size_t i = 0; i + 1 < files.size(); ++i) EXPECT_TRUE(Exists(files[i])) << files[i];
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            static_cast<long>(files.size()) * 2);  // each MP3 and the WAV it was made from
  EXPECT_EQ(LastBox(), Closing(1, 0, refused));
}

TEST_F(GroupRenameTest, AFileWithNothingToBeNamedByKeepsItsNameAndShowsItShortened) {
  // Four characters are dropped from the file name, not four bytes.
  const std::vector<std::pair<std::string, QString>> cases = {
      {"abc.mp3", "abc"}, {"1.mp", ""}, {"звук", ""}, {"песня1", "пе"}, {"трек.mp3", "трек"}};
  std::vector<std::string> files;
  QStringList lines;
  for (const auto& [name, line] : cases) {
    files.push_back(Mp3(name));
    lines << line;
  }
  editor.AddToList(files);

  RunWithMask("TA");

  EXPECT_EQ(Paths(), files);
  EXPECT_EQ(Lines(), lines);
  for (const std::string& file : files) EXPECT_TRUE(Exists(file)) << file;
}

TEST_F(GroupRenameTest, AVanishedFileIsNotRenamedAndTheRestAre) {
  const std::string intro = Mp3("01.mp3", {{"TIT2", "Intro"}, {"TPE1", "Band"}});
  const std::string gone = Mp3("gone.mp3", {{"TIT2", "Gone"}});
  const std::string song = MakeOgg(dir, "02.ogg", {{"TITLE", "Song"}, {"ARTIST", "Group"}});
  editor.AddToList({intro, gone, song});
  platform::RemoveFile(gone);

  RunWithMask("TA");

  EXPECT_TRUE(editor.dialogs.Errors().empty());
  EXPECT_EQ(Paths(),
            (std::vector<std::string>{dir.File("Intro_Band.mp3"), gone,
                                      dir.File("Song_Group.ogg")}));
  EXPECT_EQ(Lines(), QStringList({"Intro_Band", "gone.mp3", "Song_Group"}));
  EXPECT_EQ(LastBox(), Closing(2, 0, {NotRenamed(gone, "файл не найден")}));
}

TEST_F(GroupRenameTest, TheWindowFollowsTheRenamedLoadedFile) {
  const std::string mp3 = Mp3("01.mp3", {{"TIT2", "Intro"}, {"TPE1", "Band"}});
  AppendId3v1(mp3, {"v1", "", "", "", "", 0, 255});
  const std::string other = Mp3("02.mp3", {{"TIT2", "Other"}});
  editor.AddToList({mp3, other});
  RunWithMask("TA");
  const std::string renamed = dir.File("Intro_Band.mp3");
  ASSERT_EQ(window.CurrentFile, renamed);
  EXPECT_EQ(window.fulname->text(), ui::FileNameToScreen(renamed));
  EXPECT_FALSE(Exists(mp3));

  // The next saves go to the file under its new name.
  window.etitle1->setText("Saved v1");
  window.Button2->click();
  window.etitle->setText("Saved v2");
  window.Button3->click();
  EXPECT_EQ(ReadId3v1(renamed)->title, "Saved v1");
  EXPECT_EQ(ReadId3v2WithMutagen(renamed)->frames.at("TIT2"), "Saved v2");
  EXPECT_FALSE(Exists(mp3));
  EXPECT_EQ(editor.dialogs.Boxes().back().text, Closing(2, 0, {}));
}

TEST_F(GroupRenameTest, ACancelInTheFirstPassRenamesNothing) {
  const std::vector<std::string> files = ListFourFilesForALongRun();
  // Two of four names built.
  AtProgressStep cancel(2, PressCancel);

  RunWithMask("T");

  ASSERT_TRUE(cancel.Done());
  EXPECT_EQ(Paths(), files);
  EXPECT_EQ(Lines(), QStringList({"One-old.mp3", "Two-old.mp3", "Three-old.mp3", "Four-old.mp3"}));
  for (const std::string& file : files) EXPECT_TRUE(Exists(file)) << file;
  EXPECT_EQ(LastBox(),
            Closing(0, 0, {}, "операция отменена: обработано 0 из 4, остальные не тронуты"));
}

TEST_F(GroupRenameTest, ACancelInTheSecondPassStopsAfterTheRenameInHand) {
  const std::vector<std::string> files = ListFourFilesForALongRun();
  // All four names built (steps 1 to 4), then two files renamed.
  AtProgressStep cancel(4 + 2, PressEscape);

  RunWithMask("T");

  ASSERT_TRUE(cancel.Done());
  EXPECT_EQ(Paths(), (std::vector<std::string>{dir.File("One.mp3"), dir.File("Two.mp3"), files[2],
                                               files[3]}));
  EXPECT_EQ(Lines(), QStringList({"One", "Two", "Three-old.mp3", "Four-old.mp3"}));
  EXPECT_TRUE(Exists(files[2]));
  EXPECT_TRUE(Exists(files[3]));
  EXPECT_EQ(LastBox(),
            Closing(2, 0, {}, "операция отменена: обработано 2 из 4, остальные не тронуты"));
}

TEST_F(GroupRenameTest, ReadOnlyAndLockedFiles) {
  // As root the permission bits decide nothing, and renaming needs only the folder's
  // rights anyway: a read-only file is renamed and stays read-only. A file nobody may
  // change (chattr +i) cannot be renamed: it keeps its path and its line. The system
  // says no as it does for a folder that takes no new name.
  const std::string readOnly = Mp3("ro.mp3", {{"TIT2", "Read"}, {"TPE1", "Only"}});
  ::chmod(readOnly.c_str(), 0444);
  const std::string locked = Mp3("locked.mp3", {{"TIT2", "Locked"}, {"TPE1", "File"}});
  editor.AddToList({readOnly, locked});
  ImmutablePath lock(locked);

  RunWithMask("TA");

  EXPECT_EQ(Paths().front(), dir.File("Read_Only.mp3"));
  EXPECT_EQ(platform::FileMode(dir.File("Read_Only.mp3")), 0444u);
  if (!lock.Made()) GTEST_SKIP() << "chattr +i is not allowed here";
  EXPECT_EQ(Lines(), QStringList({"Read_Only", "locked.mp3"}));
  EXPECT_EQ(LastBox(),
            Closing(1, 0, {NotRenamed(locked, "в папку файла нельзя записать")}));
  EXPECT_EQ(Paths().back(), locked);
  EXPECT_TRUE(Exists(locked));
  EXPECT_FALSE(Exists(dir.File("Locked_File.mp3")));
}

TEST_F(GroupRenameTest, ALongRunShowsItsProgress) {
  editor.AddToList({Mp3("1.mp3", {{"TIT2", "One"}}), Mp3("2.mp3", {{"TIT2", "Two"}})});
  ProgressWatcher watcher;
  window.SetProgressDelay(std::chrono::milliseconds(0));

  RunWithMask("T");

  ASSERT_EQ(watcher.Windows().size(), 1u);
  EXPECT_TRUE(watcher.Windows()[0].modal);
  EXPECT_TRUE(watcher.Windows()[0].cancelButton);
  EXPECT_EQ(watcher.Windows()[0].maximum, 4);  // both passes
  EXPECT_EQ(watcher.Windows()[0].shownText, "Прочитано файлов: 1 из 2");
  EXPECT_EQ(watcher.Windows()[0].hiddenText, "Обработано файлов: 2 из 2");
  EXPECT_EQ(Paths(), (std::vector<std::string>{dir.File("One.mp3"), dir.File("Two.mp3")}));
  EXPECT_EQ(LastBox(), Closing(2, 0, {}));
}

}  // namespace
}  // namespace sonivert::test
