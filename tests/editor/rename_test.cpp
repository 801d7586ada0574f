// The group renaming's rules: the mask check, the name a mask builds from a file's
// tags, the new full name and list line of each file, and the rename that never
// replaces a file.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "editor/edited_file.h"
#include "editor/format_objects.h"
#include "editor/rename.h"
#include "platform/codepage.h"
#include "platform/crc32.h"
#include "platform/file.h"
#include "platform/undo_journal.h"
#include "support/audio_files.h"

namespace sonivert::test {
namespace {

using editor::MaskCheck;

TEST(MaskTest, AMaskIsOneToFourOfTheLettersTAaY) {
  const std::pair<std::string, MaskCheck> cases[] = {
      {"TAaY", MaskCheck::Valid},       {"Y", MaskCheck::Valid},
      {"TT", MaskCheck::Valid},         {"", MaskCheck::BadLength},
      {"TAaYT", MaskCheck::BadLength},  {"XXXXX", MaskCheck::BadLength},
      {"t", MaskCheck::BadLetter},      {"T A", MaskCheck::BadLetter},
      {"TX", MaskCheck::BadLetter},     {"\xD2" "a", MaskCheck::BadLetter},  // Cyrillic Т
  };
  for (const auto& [mask, check] : cases) EXPECT_EQ(editor::CheckMask(mask), check) << mask;
}

TEST(MaskTest, EachLetterAddsAnUnderscoreAndItsField) {
  const std::map<Field, std::string> fields = {
      {Field::Title, "Intro"}, {Field::Artist, "Band"}, {Field::Album, ""}, {Field::Year, "1999"}};
  const auto text = [&](Field field) { return U(fields.at(field)); };
  const std::pair<const char*, const char*> cases[] = {
      {"TA", "Intro_Band"}, {"YaAT", "1999__Band_Intro"}, {"TT", "Intro_Intro"},
      {"a", ""},            {"aa", "_"},                  {"aY", "_1999"},
  };
  for (const auto& [mask, name] : cases) EXPECT_EQ(editor::NameFromMask(mask, text), U(name)) << mask;
}

TEST(NewNameTest, TheNameTakesTheFoldersPlaceAndKeepsTheExtension) {
  const std::string longest(255 - 4, 'n');  // with ".mp3", the longest file name
  std::string tokyo;  // 252 bytes
  for (int i = 0; i < 42; ++i) tokyo += "東京";
  const struct {
    std::string path, name, newPath, line;
    bool refused = false;
    editor::RenameResult why = editor::RenameResult::NameRefused;
    editor::FileKind kind = editor::FileKind::Mp3;
  } cases[] = {
      {"/m/01.mp3", "Intro_Band", "/m/Intro_Band.mp3", "Intro_Band"},
      {"/m/bare", "No_Extension", "/m/No_Extension", "No_Extension"},
      {"/m/a.b/c.ogg", "x", "/m/a.b/x.ogg", "x"},
      {"/m/01.mp3", "..", "/m/...mp3", ".."},
      // Names in every script, in UTF-8.
      {"/m/01.mp3", "Звезда_Кино", "/m/Звезда_Кино.mp3", "Звезда_Кино"},
      {"/m/01.mp3", "夜に駆ける_YOASOBI", "/m/夜に駆ける_YOASOBI.mp3", "夜に駆ける_YOASOBI"},
      {"/m/01.mp3", "Καλημέρα😀", "/m/Καλημέρα😀.mp3", "Καλημέρα😀"},
      {"/m/01.mp3", longest, "/m/" + longest + ".mp3", longest},
      // A file name of more than 255 bytes: not applied.
      {"/m/01.mp3", longest + "n", "/m/01.mp3", longest + "n", true, editor::RenameResult::NameTooLong},
      {"/m/01.mp3", tokyo, "/m/01.mp3", tokyo, true, editor::RenameResult::NameTooLong},
      {"/m/01", tokyo, "/m/" + tokyo, tokyo},
      // Refused: the file keeps its path.
      {"/m/01.mp3", "AC/DC", "/m/01.mp3", "AC/DC", true},
      {"/m/01.mp3", "C:drive", "/m/01.mp3", "C:drive", true},
      {"/m/01.mp3", "back\\slash", "/m/01.mp3", "back\\slash", true},
      {"/m/01.mp3", "tab\there", "/m/01.mp3", "tab\there", true},
      {"/m/01.mp3", std::string("zero\0byte", 9), "/m/01.mp3", std::string("zero\0byte", 9), true},
      // Nothing to name the file by: it keeps its name, and the line drops four
      // characters of it, not bytes.
      {"/m/abc.mp3", "", "/m/abc.mp3", "abc"},
      {"/m/abc.mp3", "_", "/m/abc.mp3", "abc"},
      {"/m/1.mp", "_", "/m/1.mp", ""},
      {"/m/трек.mp3", "_", "/m/трек.mp3", "трек"},
      {"/m/песня1", "_", "/m/песня1", "пе"},
      {"/m/a\U0001F600b.mp3", "_", "/m/a\U0001F600b.mp3", "a\U0001F600b"},
      // A byte that begins no UTF-8 character counts as one.
      {"/m/x\xFF\xE2\x82.mp3", "_", "/m/x\xFF\xE2\x82.mp3", "x\xFF\xE2\x82"},
      // The line of an Ogg Opus or FLAC file that keeps its name drops the extension
      // with its dot, whatever its length; that of an MP3 file four characters.
      {.path = "/m/song.flac", .name = "_", .newPath = "/m/song.flac", .line = "song", .kind = editor::FileKind::Flac},
      {.path = "/m/song.opus", .name = "", .newPath = "/m/song.opus", .line = "song", .kind = editor::FileKind::Opus},
      {.path = "/m/песня.FLAC", .name = "_", .newPath = "/m/песня.FLAC", .line = "песня", .kind = editor::FileKind::Flac},
      {.path = "/m/a.b.ogg", .name = "_", .newPath = "/m/a.b.ogg", .line = "a.b", .kind = editor::FileKind::Opus},
      {.path = "/m/bare", .name = "_", .newPath = "/m/bare", .line = "bare", .kind = editor::FileKind::Flac},
      {"/m/song.flac", "_", "/m/song.flac", "song."},
      {.path = "/m/01.flac", .name = "Intro_Band", .newPath = "/m/Intro_Band.flac", .line = "Intro_Band",
       .kind = editor::FileKind::Flac},
  };
  for (const auto& c : cases) {
    const editor::NewName planned = editor::PlanNewName(c.path, U(c.name), c.kind);
    EXPECT_EQ(planned.path, c.newPath) << c.name;
    EXPECT_EQ(planned.line, c.line) << c.path;
    EXPECT_EQ(planned.decided.has_value(), c.refused) << c.name;
    if (c.refused) {
      EXPECT_EQ(planned.decided->result, c.why) << c.name;
    }
  }
}

TEST(NewNameTest, EachFileIsNamedFromItsOwnTags) {
  TempDir dir;
  const std::string mp3 = MakeMp3(dir, "01.mp3");
  WriteId3v2(mp3, {{"TIT2", "Intro"}, {"TPE1", "Band"}, {"TYER", "1999"}});
  const std::string v1only = MakeMp3(dir, "v1only.mp3");
  AppendId3v1(v1only, {"Title v1", "Artist v1", "", "", "", 0, 255});
  const std::string ogg = MakeOgg(dir, "02.ogg", {{"TITLE", "Song"}, {"DATE", "2001"}});
  const std::string opus = MakeOpus(dir, "03.opus", {{"ARTIST", "Band"}, {"DATE", "2002"}});
  const std::string flac = MakeFlac(dir, "04.flac", {{"TITLE", "Track"}, {"PERFORMER", "Player"}});
  const std::string untagged = MakeFlac(dir, "untagged.flac", {});
  const std::string text = dir.File("notes.txt");
  WriteFileBytes(text, "text");
  editor::FormatObjects objects;
  editor::Formats& formats = objects.formats;
  const struct {
    std::string path, newPath, line;
  } cases[] = {
      {mp3, dir.File("Intro_Band_1999.mp3"), "Intro_Band_1999"},
      {ogg, dir.File("Song__2001.ogg"), "Song__2001"},
      {opus, dir.File("_Band_2002.opus"), "_Band_2002"},
      // The artist by its fallback, as the window shows it.
      {flac, dir.File("Track_Player_.flac"), "Track_Player_"},
      // The ID3v1 tag names nothing: each letter still adds its "_". A file of
      // neither kind builds no name at all and keeps its own.
      {v1only, dir.File("__.mp3"), "__"},
      {text, text, "notes"},
  };
  for (const auto& c : cases) {
    const editor::NewName planned = editor::PlanRename(c.path, "TAY", formats);
    EXPECT_EQ(planned.path, c.newPath) << c.path;
    EXPECT_EQ(planned.line, c.line) << c.path;
  }
  // The "_" of a mask that finds nothing: the file keeps its name, and its line drops the
  // extension (that of the MP3 file as its last four characters).
  for (const auto& c : {std::pair{untagged, std::string("untagged")}, std::pair{mp3, std::string("01")}}) {
    const editor::NewName planned = editor::PlanRename(c.first, "aa", formats);
    EXPECT_EQ(planned.path, c.first);
    EXPECT_EQ(planned.line, c.second);
  }

  // A file that cannot be opened is not renamed, with the open's reason.
  const editor::NewName gone = editor::PlanRename(dir.File("gone.mp3"), "TA", formats);
  EXPECT_EQ(gone.path, dir.File("gone.mp3"));
  ASSERT_TRUE(gone.decided);
  EXPECT_EQ(gone.decided->result, editor::RenameResult::NotRenamed);
  EXPECT_EQ(gone.decided->failure.reason, platform::FailureReason::Missing);
}

TEST(RenameTest, ARenameNeverReplacesAFile) {
  TempDir dir;
  const std::string old = dir.File("old.mp3");
  WriteFileBytes(old, "audio");
  const std::string taken = dir.File("taken.mp3");
  WriteFileBytes(taken, "someone else's file");

  const editor::RenameOutcome refused = editor::RenameFile(old, taken);
  EXPECT_EQ(refused.result, editor::RenameResult::NotRenamed);
  EXPECT_EQ(refused.failure.reason, platform::FailureReason::NameTaken);
  EXPECT_EQ(ReadFileBytes(taken), "someone else's file");
  EXPECT_EQ(ReadFileBytes(old), "audio");

  EXPECT_EQ(editor::RenameFile(old, old).result, editor::RenameResult::Kept);
  EXPECT_EQ(ReadFileBytes(old), "audio");

  const std::string renamed = dir.File("new.mp3");
  EXPECT_EQ(editor::RenameFile(old, renamed).result, editor::RenameResult::Renamed);
  EXPECT_FALSE(std::filesystem::exists(old));
  EXPECT_EQ(ReadFileBytes(renamed), "audio");

  const editor::RenameOutcome vanished = editor::RenameFile(old, dir.File("other.mp3"));
  EXPECT_EQ(vanished.result, editor::RenameResult::NotRenamed);
  EXPECT_EQ(vanished.failure.reason, platform::FailureReason::Missing);
  EXPECT_FALSE(std::filesystem::exists(dir.File("other.mp3")));
}

// The journal of an interrupted save is found by the file's name: the save is undone
// before the file leaves it, and a file whose save runs now is not renamed.
TEST(RenameTest, AnInterruptedSaveIsUndoneBeforeTheRename) {
  TempDir dir;
  const std::string file = dir.File("old.mp3"), journal = file + "~undo";
  WriteFileBytes(file, "audio NEW tag");
  const platform::FileStatus status = *platform::LookUp(file);
  const platform::JournalRecord record{platform::kJournalVersion, 6, 3, 13, status.device, status.inode,
                                       platform::Crc32("old"), platform::Crc32("new")};
  const platform::JournalHeader header = platform::EncodeJournalHeader(record);
  WriteFileBytes(journal, std::string(reinterpret_cast<const char*>(&header), sizeof header) + "old");

  platform::File holder = platform::File::Open(journal, platform::Access::ReadWrite);
  ASSERT_TRUE(holder.TryLock());
  const editor::RenameOutcome running = editor::RenameFile(file, dir.File("new.mp3"));
  EXPECT_EQ(running.result, editor::RenameResult::NotRenamed);
  EXPECT_EQ(running.failure.reason, platform::FailureReason::SaveInProgress);
  EXPECT_EQ(ReadFileBytes(file), "audio NEW tag");
  holder.Close();

  EXPECT_EQ(editor::RenameFile(file, dir.File("new.mp3")).result, editor::RenameResult::Renamed);
  EXPECT_EQ(ReadFileBytes(dir.File("new.mp3")), "audio old tag");
  EXPECT_FALSE(std::filesystem::exists(journal));
  EXPECT_FALSE(std::filesystem::exists(dir.File("new.mp3~undo")));
}

TEST(RenameTest, TheSecondPassAppliesWhatTheFirstDecided) {
  TempDir dir;
  const std::string file = dir.File("01.mp3");
  WriteFileBytes(file, "audio");

  // A refused name leaves the file alone; it did not get its name.
  const editor::RenameOutcome refused =
      editor::ApplyNewName(file, editor::PlanNewName(file, U("AC/DC"), editor::FileKind::Mp3));
  EXPECT_EQ(refused.result, editor::RenameResult::NameRefused);
  EXPECT_TRUE(refused.Failed());
  EXPECT_EQ(ReadFileBytes(file), "audio");

  const editor::RenameOutcome kept =
      editor::ApplyNewName(file, editor::PlanNewName(file, U("_"), editor::FileKind::Mp3));
  EXPECT_EQ(kept.result, editor::RenameResult::Kept);
  EXPECT_FALSE(kept.Failed());

  const editor::RenameOutcome renamed =
      editor::ApplyNewName(file, editor::PlanNewName(file, U("Intro"), editor::FileKind::Mp3));
  EXPECT_EQ(renamed.result, editor::RenameResult::Renamed);
  EXPECT_EQ(ReadFileBytes(dir.File("Intro.mp3")), "audio");
}

}  // namespace
}  // namespace sonivert::test
