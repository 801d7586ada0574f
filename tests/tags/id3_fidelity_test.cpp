// Saving one changed field into MP3 files tagged as players, rippers and taggers tag
// them: mutagen reads every other frame back with the content it had, the changed
// field changes, and the audio after the tag keeps every byte.

#include <gtest/gtest.h>

#include <functional>

#include "support/test_support.h"
#include "tags/id3_fidelity_files.h"
#include "tags/id3v2.h"

namespace sonivert {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

struct Change {
  const char* what;
  std::function<void(TID3v2&)> apply;
  // The frames of the field, as MutagenFrames keys begin, and what mutagen reads of it
  // after the save.
  const char* keys;
  std::pair<std::string, std::string> written;
  std::function<std::string(const TID3v2&)> reread;
  std::string expected;
};

const Change kChanges[] = {
    {"year", [](TID3v2& tag) { tag.SetYear("1999"); }, "date", {"date", "1999"},
     [](const TID3v2& tag) { return tag.Year(); }, "1999"},
    {"title", [](TID3v2& tag) { tag.SetTitle("New title"); }, "TIT2", {"TIT2", "New title"},
     [](const TID3v2& tag) { return tag.Title(); }, "New title"},
    // Every comment with an empty description is the comment; those with one stay.
    {"comment", [](TID3v2& tag) { tag.SetComment("New comment"); }, "COMM::", {"COMM::eng", "New comment"},
     [](const TID3v2& tag) { return tag.Comment(); }, "New comment"},
};

TEST(ID3FidelityTest, ChangingOneFieldKeepsEveryOtherFrame) {
  TempDir dir;
  const std::string work = dir.File("work.mp3");
  for (const std::string& file : test::MakeFidelityFiles(dir)) {
    const std::map<std::string, std::string> before = test::MutagenFrames(file);
    ASSERT_GE(before.size(), 8u) << file;
    TID3v2 original;
    ASSERT_TRUE(original.Load(file));
    const std::string audio = ReadFileBytes(file).substr(original.Size());
    for (const Change& change : kChanges) {
      SCOPED_TRACE(file + ", " + change.what);
      WriteFileBytes(work, ReadFileBytes(file));
      TID3v2 tag;
      ASSERT_TRUE(tag.Load(work));
      change.apply(tag);
      ASSERT_TRUE(tag.Save(work));

      std::map<std::string, std::string> expected = before;
      std::erase_if(expected, [&](const auto& entry) { return entry.first.starts_with(change.keys); });
      expected.insert(change.written);
      expected.insert(test::EditorFrameEntry());
      EXPECT_EQ(test::MutagenFrames(work), expected);

      TID3v2 reread;
      ASSERT_TRUE(reread.Load(work));
      EXPECT_EQ(change.reread(reread), change.expected);
      EXPECT_EQ(ReadFileBytes(work).substr(reread.Size()), audio);
    }
  }
}

}  // namespace
}  // namespace sonivert
