// The files that names from outside the editor stand for: a named file itself, a
// folder's MP3, Ogg, Opus and FLAC files walked recursively in byte order without following links
// to folders, and the names that stand for nothing the list can take.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "editor/gather_files.h"
#include "support/test_support.h"

namespace sonivert::test {
namespace {

namespace fs = std::filesystem;

class GatherFilesTest : public ::testing::Test {
 protected:
  // A file of `dir`, made with its folders.
  std::string Make(const std::string& name) {
    const std::string path = dir.File(name);
    fs::create_directories(fs::path(path).parent_path());
    WriteFileBytes(path, name);
    return path;
  }

  TempDir dir;
  TempDir outside;
};

TEST_F(GatherFilesTest, AFolderGivesItsAudioFilesInTheByteOrderOfTheirFullNames) {
  const std::string music = dir.File("music");
  for (const char* name : {"b.mp3", "A.MP3", "c.Ogg", "sub/a.mp3", "sub/deep/z.ogg", "ä.mp3",
                           "folder.mp3/x.ogg", "a b.mp3", "d.flac", "E.FLAC", "sub/f.Opus", "g.opus"})
    Make(std::string("music/") + name);
  Make("music/notes.txt");
  Make("music/mp3");
  Make("music/flac");
  Make("music/h.fla");
  Make("music/i.oga");
  Make("music/sub/cover.jpg");
  // A link to a file counts; a link to a folder is not followed.
  WriteFileBytes(outside.File("linked.mp3"), "linked");
  WriteFileBytes(outside.File("hidden.mp3"), "hidden");
  fs::create_symlink(outside.File("linked.mp3"), music + "/link.mp3");
  fs::create_symlink(outside.Path(), music + "/elsewhere");
  fs::create_symlink(outside.File("gone.mp3"), music + "/dangling.mp3");

  const editor::GatheredFiles gathered = editor::GatherFiles({music});

  // Bytes: upper case before lower case, a blank before letters, "ä" (0xC3 0xA4) last.
  const std::vector<std::string> expected = {
      music + "/A.MP3",         music + "/E.FLAC",    music + "/a b.mp3",
      music + "/b.mp3",         music + "/c.Ogg",     music + "/d.flac",
      music + "/folder.mp3/x.ogg", music + "/g.opus", music + "/link.mp3",
      music + "/sub/a.mp3",     music + "/sub/deep/z.ogg", music + "/sub/f.Opus",
      music + "/ä.mp3",
  };
  EXPECT_EQ(gathered.files, expected);
  EXPECT_TRUE(gathered.refused.empty());
}

TEST_F(GatherFilesTest, NamesKeepTheirOrderAndANamedFileCountsWhateverItsName) {
  const std::string notes = Make("notes.txt");
  const std::string first = Make("z/first.mp3");
  Make("a/second.ogg");
  const std::string named = Make("a/named.mp3");
  const std::string missing = dir.File("missing.mp3");
  const std::string fifo = dir.File("pipe.mp3");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A named link to a folder is the folder the user means.
  fs::create_symlink(dir.File("a"), dir.File("a-link"));

  const editor::GatheredFiles gathered = editor::GatherFiles(
      {dir.File("z"), notes, missing, dir.File("a-link"), fifo, named, named});

  EXPECT_EQ(gathered.files,
            (std::vector<std::string>{first, notes, dir.File("a-link/named.mp3"),
                                      dir.File("a-link/second.ogg"), named, named}));
  ASSERT_EQ(gathered.refused.size(), 2u);
  EXPECT_EQ(gathered.refused[0].path, missing);
  EXPECT_EQ(gathered.refused[0].reason, "нет такого файла или папки");
  EXPECT_EQ(gathered.refused[1].path, fifo);
  EXPECT_EQ(gathered.refused[1].reason, "не файл и не папка");
}

TEST_F(GatherFilesTest, AFolderThatCannotBeReadIsToldAndTheRestIsTaken) {
  const std::string readable = Make("music/one.mp3");
  Make("music/closed/two.mp3");
  const std::string closed = dir.File("music/closed");
  ASSERT_EQ(::chmod(closed.c_str(), 0), 0);
  if (::access(closed.c_str(), R_OK) == 0) {
    ::chmod(closed.c_str(), 0755);
    GTEST_SKIP() << "the permission bits do not stop this user (root) from reading";
  }

  const editor::GatheredFiles gathered = editor::GatherFiles({dir.File("music")});

  ::chmod(closed.c_str(), 0755);
  EXPECT_EQ(gathered.files, std::vector<std::string>{readable});
  ASSERT_EQ(gathered.refused.size(), 1u);
  EXPECT_EQ(gathered.refused[0].path, closed);
  EXPECT_EQ(gathered.refused[0].reason, "папку нельзя прочитать");
}

TEST(AbsoluteNameTest, ARelativeNameIsTakenAgainstTheCurrentFolder) {
  const std::string current = fs::current_path().string();
  EXPECT_EQ(editor::AbsoluteName("a.mp3"), current + "/a.mp3");
  EXPECT_EQ(editor::AbsoluteName("music/b.ogg"), current + "/music/b.ogg");
  EXPECT_EQ(editor::AbsoluteName("/m/c.mp3"), "/m/c.mp3");
}

TEST(AudioExtensionTest, MP3AndOggInAnyLetterCase) {
  for (const char* name : {"a.mp3", "a.MP3", "a.Mp3", "b.ogg", "b.OGG", ".mp3", "x.y.oGg"})
    EXPECT_TRUE(editor::HasAudioExtension(name)) << name;
  for (const char* name : {"a.mp4", "mp3", "a.mp3.txt", "a.oga", "a.mp3 ", ""})
    EXPECT_FALSE(editor::HasAudioExtension(name)) << name;
}

}  // namespace
}  // namespace sonivert::test
