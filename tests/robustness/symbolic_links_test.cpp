// Saves of a name that is a symbolic link act on the file the link leads to: every
// save and every rebuild (ID3v1, ID3v2 in place and rebuilt, Ogg) changes that file,
// a rebuilt file is made beside it in its own folder, and the link stays a link to it.
// A link that leads nowhere fails like a missing file and leaves nothing behind.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "ogg/ogg_fixtures.h"
#include "ogg/ogg_vorbis.h"
#include "robustness/robustness_support.h"
#include "support/test_support.h"
#include "tags/id3_fixtures.h"
#include "tags/id3v1.h"
#include "tags/id3v2.h"

namespace sonivert {
namespace {

namespace fs = std::filesystem;
using platform::FailureReason;
using test::ReadFileBytes;
using test::Result;
using test::TempDir;
using test::WriteFileBytes;

struct SavePath {
  const char* what;
  std::string original;
  // Saves through the name; the reason of a false result when there is one.
  std::function<Result(const std::string& name, FailureReason& reason)> save;
};

template <typename Format>
std::function<Result(const std::string&, FailureReason&)> SaveOf(Format format) {
  return [format](const std::string& name, FailureReason& reason) {
    const Result result = test::ResultOf([&] { return format.Save(name); });
    reason = format.LastFailure().reason;
    return result;
  };
}

std::vector<SavePath> SavePaths() {
  const std::string audio = test::CbrFrames(20);
  TID3v1 v1;
  v1.SetTitle("New");
  TID3v2 v2;
  v2.SetTitle("New");
  test::VorbisFileLayout layout;
  layout.commentPacket = test::CommentPacket("Enc", {"TITLE=Old"});
  TOggVorbis ogg;
  ogg.Title = "New";
  const auto removeV1 = [v1](const std::string& name, FailureReason& reason) {
    const Result result = test::ResultOf([&] { return v1.Remove(name); });
    reason = v1.LastFailure().reason;
    return result;
  };
  return {
      {"ID3v1 save", audio + test::ID3v1Block("Old"), SaveOf(v1)},
      {"ID3v1 remove", audio + test::ID3v1Block("Old"), removeV1},
      {"ID3v2 in place", test::Tag(3, test::Frame23("TIT2", test::Latin1("Old")), 500) + audio, SaveOf(v2)},
      {"ID3v2 rebuilt", audio, SaveOf(v2)},
      {"Ogg", test::VorbisFile(layout), SaveOf(ogg)},
  };
}

// Where the link is and what it holds, the file it leads to being `folder`/song.
struct LinkLayout {
  const char* what;
  const char* linkFolder;  // relative to the test's folder
  const char* target;      // what the link holds
};

const LinkLayout kLayouts[] = {
    {"in the same folder", "music", "song"},
    {"across folders, absolute", "links", nullptr},
    {"across folders, relative", "links", "../music/song"},
};

TEST(SymbolicLinksTest, SavesActOnTheFileTheLinkLeadsTo) {
  for (const SavePath& path : SavePaths()) {
    for (const LinkLayout& layout : kLayouts) {
      SCOPED_TRACE(std::string(path.what) + ", " + layout.what);
      TempDir dir;
      fs::create_directories(dir.File("music"));
      fs::create_directories(dir.File(layout.linkFolder));
      const std::string file = dir.File("music/song");
      const std::string link = dir.File(std::string(layout.linkFolder) + "/link");
      const std::string target = layout.target ? layout.target : file;
      WriteFileBytes(file, path.original);
      ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
      // A second link to the first.
      const std::string chained = dir.File(std::string(layout.linkFolder) + "/chained");
      ASSERT_EQ(symlink("link", chained.c_str()), 0);

      FailureReason reason;
      ASSERT_EQ(path.save(chained, reason), Result::kTrue);
      EXPECT_NE(ReadFileBytes(file), path.original);
      for (const std::string& name : {link, chained}) EXPECT_TRUE(fs::is_symlink(name)) << name;
      EXPECT_EQ(fs::read_symlink(link).string(), target);
      EXPECT_TRUE(fs::equivalent(chained, file));
      for (const char* folder : {"music", layout.linkFolder})
        for (const auto& entry : fs::directory_iterator(dir.File(folder)))
          EXPECT_NE(entry.path().string().back(), '~') << entry.path();

      // The file saved through the link is the file saved by its own name.
      const std::string saved = ReadFileBytes(file);
      WriteFileBytes(file, path.original);
      ASSERT_EQ(path.save(file, reason), Result::kTrue);
      EXPECT_EQ(ReadFileBytes(file), saved);
    }
  }
}

TEST(SymbolicLinksTest, ALinkThatLeadsNowhereFailsLikeAMissingFile) {
  for (const SavePath& path : SavePaths()) {
    SCOPED_TRACE(path.what);
    TempDir dir;
    const std::string link = dir.File("link");
    ASSERT_EQ(symlink(dir.File("gone").c_str(), link.c_str()), 0);
    FailureReason reason = FailureReason::None;
    const Result result = path.save(link, reason);
    // The Ogg reader raises its open error, as for a missing file.
    EXPECT_NE(result, Result::kTrue);
    if (result == Result::kFalse) {
      EXPECT_EQ(reason, FailureReason::Missing);
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(fs::exists(dir.File("gone")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
  }
}

}  // namespace
}  // namespace sonivert
