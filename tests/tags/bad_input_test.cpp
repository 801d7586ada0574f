// Any bytes at all must give a result: the readers never crash, hang or read outside a
// buffer, whatever sizes and offsets the file claims, and a save either writes a
// sound tag in front of the old content or leaves the file as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "id3_fixtures.h"
#include "platform/file.h"
#include "support/test_support.h"
#include "tags/id3v1.h"
#include "tags/id3v2.h"
#include "tags/id3v2_text.h"

namespace sonivert {
namespace {

using test::AudioBytes;
using test::BigEndian32;
using test::Bytes;
using test::Frame22;
using test::Frame23;
using test::Frame24;
using test::Latin1;
using test::ReadFileBytes;
using test::Syncsafe;
using test::Tag;
using test::TempDir;
using test::WriteFileBytes;

// Saves into `path` and checks what a save must leave: either the fields in a tag of
// version 2.4 where the old one was, otherwise 2.3, followed by everything that
// followed the old tag, or the old file.
void CheckSave(const std::string& path, const std::string& what) {
  const std::string old = ReadFileBytes(path);
  TID3v2 tag;
  const bool loaded = tag.Load(path);
  const std::string rest = old.substr(tag.Exists() ? tag.Size() : 0);
  tag.SetTitle("Title");
  tag.SetComment("Comment");
  const bool saved = tag.Save(path);
  EXPECT_EQ(saved, loaded) << what;
  EXPECT_FALSE(test::FileExists(path + "~")) << what;
  if (!saved) {
    EXPECT_EQ(ReadFileBytes(path), old) << what;
    return;
  }
  TID3v2 reread;
  ASSERT_TRUE(reread.Load(path)) << what;
  EXPECT_EQ(reread.VersionID(), tag.Exists() && tag.VersionID() == 4 ? 4 : 3) << what;
  EXPECT_EQ(reread.Title(), "Title") << what;
  EXPECT_EQ(reread.Comment(), "Comment") << what;
  EXPECT_EQ(ReadFileBytes(path).substr(reread.Size()), rest) << what;
}

TEST(BadInputTest, HostileSizesAndFlags) {
  const std::string title = Frame23("TIT2", Latin1("Title"));
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"2.3 frame of 4 GiB", Tag(3, "TPE1" + BigEndian32(0xFFFFFFFF) + Bytes({0, 0}) + Latin1("x"), 100)},
      {"2.3 frame of 2 GiB - 1", Tag(3, "TPE1" + BigEndian32(0x7FFFFFFF) + Bytes({0, 0}) + Latin1("x"), 100)},
      {"2.4 frame size bytes FF", Tag(4, "TPE1" + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0}) + Latin1("x"), 100)},
      {"2.4 frame of 256 MiB", Tag(4, "TPE1" + Syncsafe(0x0FFFFFFF) + Bytes({0, 0}) + Latin1("x"), 100)},
      {"2.2 frame of 16 MiB", Tag(2, "TP1" + Bytes({0xFF, 0xFF, 0xFF}) + Latin1("x"), 100)},
      {"2.3 extended header of 4 GiB", Tag(3, BigEndian32(0xFFFFFFFF) + title, 100, 0x40)},
      {"2.4 extended header size bytes FF", Tag(4, Bytes({0xFF, 0xFF, 0xFF, 0xFF}) + title, 100, 0x40)},
      {"extended header cut off", "ID3" + Bytes({3, 0, 0x40, 0, 0, 0, 2, 0, 0})},
      {"tag size bytes FF", "ID3" + Bytes({4, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}) + AudioBytes(100)},
      {"every flag",
       Tag(4, Frame24("TIT2", Latin1("Title"), 0xFF, 0xFF) + Frame24("TPE1", "", 0, 0x43), 50, 0xFF)},
      {"indicator and group byte only", Tag(4, Frame24("TIT2", Bytes({1, 0, 0, 0, 5}), 0, 0x41), 10)},
      {"unsynchronised FF at the end", Tag(4, Frame24("TIT2", Bytes({0, 'a', 0xFF}), 0, 0x02), 10)},
      {"frame header cut off", Tag(3, title + "TPE1" + Bytes({0, 0})).substr(0, 10 + title.size() + 6)},
      {"header only", "ID3" + Bytes({3, 0, 0, 0, 0, 0, 0})},
      {"frames without padding up to the end", Tag(3, title + title)},
      {"frame of size 0 at the end", Tag(3, Frame23("TIT2", ""))},
      {"described frames cut short",
       Tag(3, Frame23("COMM", Bytes({1, 'e'})) + Frame23("WXXX", Bytes({2})), 20)},
      {"version 2.2 with 2.3 frames", Tag(2, title, 40)},
      {"version 2.3 with 2.2 frames", Tag(3, Frame22("TT2", Latin1("Title")), 40)},
  };
  TempDir dir;
  const std::string path = dir.File("bad.mp3");
  for (const auto& c : cases) {
    WriteFileBytes(path, c.file);
    TID3v2 tag;
    EXPECT_TRUE(tag.Load(path)) << c.what;
    TID3v1 v1;
    v1.Load(path);
    CheckSave(path, c.what);
  }
}

TEST(BadInputTest, DecodingAnyBytes) {
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    std::string value(random() % 12, '\0');
    for (char& byte : value) byte = static_cast<char>(random() % 5 == 0 ? random() % 4 : random());
    const std::string text = id3v2::DecodeText(value);
    EXPECT_LE(text.size(), value.size());
    id3v2::DecodeDescribedText(value, true);
    id3v2::DecodeDescribedText(value, false);
  }
}

// Tags of every version, damaged at random: loading and saving hold up.
TEST(BadInputTest, DamagedTags) {
  const std::string frames23 = Frame23("TIT2", Bytes({1, 0xFF, 0xFE, 'T', 0, 0, 0})) +
                               Frame23("COMM", Latin1("eng") + Bytes({0}) + "c") +
                               Frame23("APIC", std::string(300, 'p')) +
                               Frame23("WXXX", Bytes({0, 0}) + "http://x/");
  const std::string frames24 = Frame24("TIT2", Bytes({3, 'T'})) +
                               Frame24("PRIV", std::string(200, 'p'), 0x40) +
                               Frame24("TPE1", Syncsafe(2) + Bytes({0, 'A'}), 0, 0x01) +
                               Frame24("TALB", Bytes({0, 0xFF, 0, 'B'}), 0, 0x02);
  const std::string bases[] = {
      Tag(2, Frame22("TT2", Latin1("T")) + Frame22("PIC", std::string(100, 'p')), 50) + AudioBytes(300),
      Tag(3, frames23, 80) + AudioBytes(300) + "TAG" + std::string(125, 'v'),
      Tag(3, BigEndian32(6) + std::string(6, '\0') + frames23, 10, 0x40) + AudioBytes(100),
      Tag(4, frames24, 40) + AudioBytes(300),
      Tag(4, Syncsafe(6) + Bytes({1, 0}) + frames24, 0, 0x50) + "3DI" + Bytes({4, 0, 0x50, 0, 0, 0, 0}),
      Tag(3, frames23, 5000) + AudioBytes(100),
  };
  std::mt19937 random(2024);
  TempDir dir;
  const std::string path = dir.File("damaged.mp3");
  for (int i = 0; i < 150; ++i) {
    std::string file = bases[random() % std::size(bases)];
    const int damage = 1 + random() % 6;
    for (int d = 0; d < damage && !file.empty(); ++d) {
      const size_t at = random() % file.size();
      switch (random() % 5) {
        case 0: file[at] = static_cast<char>(random()); break;
        case 1: file[at] = "\x00\x7F\x80\xFF"[random() % 4]; break;
        case 2: file.resize(at); break;
        case 3: file.insert(at, std::string(1 + random() % 8, static_cast<char>(random()))); break;
        case 4: file.erase(at, 1 + random() % 16); break;
      }
    }
    WriteFileBytes(path, file);
    TID3v1 v1;
    v1.Load(path);
    CheckSave(path, "damaged file " + std::to_string(i));
  }
}

// A file of 2 GiB or more does not fit the 32-bit sizes of the ID3v2 record: the
// ID3v2 tag is neither read nor written, and the file stays as it was. The ID3v1
// tag, at the end, is read and written as in any file.
TEST(BadInputTest, FileOf2GiBOrMore) {
  TempDir dir;
  const std::string path = dir.File("large.mp3");
  const std::string head = Tag(3, Frame23("TIT2", Latin1("Title")), 100);
  WriteFileBytes(path, head);
  const uintmax_t size = (uintmax_t{1} << 31) + 4096;
  std::filesystem::resize_file(path, size);  // sparse: takes no room on the disk

  TID3v2 tag;
  EXPECT_FALSE(tag.Load(path));
  EXPECT_FALSE(tag.Exists());
  tag.SetTitle("New");
  EXPECT_FALSE(tag.Save(path));
  EXPECT_EQ(std::filesystem::file_size(path), size);
  EXPECT_FALSE(test::FileExists(path + "~"));
  std::string start(head.size(), '\0');
  std::ifstream(path, std::ios::binary).read(start.data(), static_cast<std::streamsize>(start.size()));
  EXPECT_EQ(start, head);

  TID3v1 v1;
  ASSERT_TRUE(v1.Load(path));
  EXPECT_FALSE(v1.Exists());
  v1.SetTitle("Title");
  ASSERT_TRUE(v1.Save(path));
  EXPECT_EQ(std::filesystem::file_size(path), size + 128);
  ASSERT_TRUE(v1.Save(path));
  EXPECT_EQ(std::filesystem::file_size(path), size + 128);
  TID3v1 reread;
  ASSERT_TRUE(reread.Load(path));
  EXPECT_EQ(reread.Title(), "Title");
}

}  // namespace
}  // namespace sonivert
