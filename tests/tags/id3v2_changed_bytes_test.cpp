// Saves of one field into tags whose frames stand in orders that no save of ours makes
// (a picture first, a user text between text frames, two comments around private data),
// of every version: the new tag holds the old frames in their order and as they stood,
// the changed field's frame in the place of its old one, new frames after the old ones;
// and the writes over the file, as the file layer records them, cover exactly the bytes
// from the first that differs to the last, in one write within a page and through the
// undo journal across pages.

#include <gtest/gtest.h>

#include <functional>

#include "id3_fixtures.h"
#include "platform/fault_injection.h"
#include "support/test_support.h"
#include "tags/id3v2.h"

namespace sonivert {
namespace {

namespace fault_injection = platform::fault_injection;
using test::AudioBytes;
using test::Bytes;
using test::Frame22;
using test::Frame23;
using test::Frame24;
using test::Latin1;
using test::ReadFileBytes;
using test::Tag;
using test::TempDir;
using test::WriteFileBytes;

// A frame of a tag of `version` (2.2 frames by their three-character IDs).
std::string FrameOf(uint8_t version, std::string_view id, std::string_view data) {
  if (version == 2) return Frame22(id, data);
  return version == 4 ? Frame24(id, data) : Frame23(id, data);
}

// The frames of a tag in an order of its own, by ID in version 2.3 form; 2.2 has no
// "PRIV", and its "GEO" stands between the comments there.
struct UnusualTag {
  explicit UnusualTag(uint8_t version) : version(version) {}
  std::string Frame(std::string_view id23, std::string_view data) const {
    if (version != 2) return FrameOf(version, id23, data);
    static const std::pair<std::string_view, std::string_view> kIds22[] = {
        {"APIC", "PIC"}, {"TIT2", "TT2"}, {"TXXX", "TXX"}, {"TPE1", "TP1"},
        {"COMM", "COM"}, {"PRIV", "GEO"}, {"TYER", "TYE"}, {"TCON", "TCO"}};
    for (const auto& [id, id22] : kIds22)
      if (id == id23) return Frame22(id22, data);
    return {};
  }
  // The frame as the new tag holds it: 2.2 frames in version 2.3 form.
  std::string Kept(std::string_view id23, std::string_view data) const {
    if (version != 2) return Frame(id23, data);
    if (id23 == "APIC")
      return Frame23("APIC", std::string(data.substr(0, 1)) + "image/jpeg" + '\0' + std::string(data.substr(4)));
    return Frame23(id23 == "PRIV" ? "GEOB" : id23, data);
  }
  std::string Written(std::string_view id23, std::string_view data) const {
    return version == 4 ? Frame24(id23, data) : Frame23(id23, data);
  }
  uint8_t NewVersion() const { return version == 4 ? 4 : 3; }

  uint8_t version;
  // Version 2.2 pictures have a three-letter format where later versions have a MIME type.
  std::string picture = version == 2 ? Bytes({0}) + "JPG" + Bytes({3, 0}) + std::string(5000, 'p')
                                     : Bytes({0}) + "image/jpeg" + Bytes({0, 3, 0}) + std::string(5000, 'p');
  std::string privateData = "owner" + Bytes({0}) + "data";
  std::string userText = Latin1("k") + Bytes({0}) + "v";
  std::string first = Latin1("eng") + Bytes({0}) + "first";
  std::string second = Latin1("deu") + Bytes({0}) + "second";
};

// The writes that a save made over `file`, and whether it wrote a journal.
struct Written {
  std::vector<std::pair<int64_t, int64_t>> writes;  // offset, length
  bool journaled = false;
  int64_t Bytes() const {
    int64_t bytes = 0;
    for (const auto& write : writes) bytes += write.second;
    return bytes;
  }
};
Written WritesOf(const std::string& file) {
  Written written;
  for (const auto& write : fault_injection::RecordedWrites()) {
    if (write.name == file + "~undo") written.journaled = true;
    if (write.name == file) written.writes.emplace_back(write.offset, write.length);
  }
  return written;
}

// Loads `file`, applies `change`, saves and gives what the save wrote.
Written Save(const std::string& file, const std::function<void(TID3v2&)>& change) {
  TID3v2 tag;
  EXPECT_TRUE(tag.Load(file));
  change(tag);
  fault_injection::RecordOperations(true);
  EXPECT_TRUE(tag.Save(file));
  const Written written = WritesOf(file);
  fault_injection::RecordOperations(false);
  return written;
}

// Checks that `written` wrote only bytes where `before` and `after` differ, and all of
// them: each write begins and ends with a byte that differs. Where every write lies
// within one page, there is no journal, and the bytes the writes leave out between them
// are alike; otherwise one write through the journal (cut in two parts at most by the
// file layer) goes from the first byte that differs to the last.
void ExpectOnlyTheChangedBytesWritten(const std::string& before, const std::string& after, const Written& written) {
  ASSERT_EQ(before.size(), after.size());
  const auto differs = [&](int64_t at) { return before[static_cast<size_t>(at)] != after[static_cast<size_t>(at)]; };
  std::string covered(before.size(), '\0');
  bool withinPages = true;
  for (const auto& [offset, length] : written.writes) {
    ASSERT_GT(length, 0);
    if (offset / 4096 != (offset + length - 1) / 4096) withinPages = false;
    covered.replace(static_cast<size_t>(offset), static_cast<size_t>(length), static_cast<size_t>(length), '\1');
  }
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i]) {
      EXPECT_EQ(covered[i], '\1') << "a changed byte at " << i << " not written";
    }
  }
  EXPECT_EQ(written.journaled, !withinPages);
  if (withinPages) {
    for (const auto& [offset, length] : written.writes) {
      EXPECT_TRUE(differs(offset) && differs(offset + length - 1)) << "a write of unchanged bytes at " << offset;
    }
  } else {
    ASSERT_FALSE(written.writes.empty());
    const int64_t first = written.writes.front().first;
    const int64_t end = written.writes.back().first + written.writes.back().second;
    EXPECT_TRUE(differs(first) && differs(end - 1));
    EXPECT_EQ(written.Bytes(), end - first);
  }
}

TEST(ID3v2ChangedBytesTest, FramesKeepTheirPlacesAndOnlyTheChangedBytesAreWritten) {
  TempDir dir;
  const std::string file = dir.File("song.mp3");
  const std::string audio = AudioBytes(3000);
  for (const uint8_t version : {2, 3, 4}) {
    const UnusualTag t(version);
    const std::string title = t.Frame("TIT2", Latin1("Old")), artist = t.Frame("TPE1", Latin1("Artist"));
    const std::string old = t.Frame("APIC", t.picture) + title + t.Frame("TXXX", t.userText) + artist +
                            t.Frame("COMM", t.first) + t.Frame("PRIV", t.privateData) + t.Frame("COMM", t.second);
    const std::string keptTitle = t.Kept("TIT2", Latin1("Old")), keptArtist = t.Kept("TPE1", Latin1("Artist"));
    const std::string picture = t.Kept("APIC", t.picture), userText = t.Kept("TXXX", t.userText);
    const std::string first = t.Kept("COMM", t.first), privateData = t.Kept("PRIV", t.privateData);
    const std::string mark = t.Written("TEDT", Latin1("Zelvora editor 00001"));
    const std::string kept = picture + keptTitle + userText + keptArtist + first + privateData;
    const struct {
      const char* what;
      std::function<void(TID3v2&)> change;
      std::string frames;  // of the new tag
    } cases[] = {
        {"a genre, which had no frame", [](TID3v2& tag) { tag.SetGenre("Rock"); },
         kept + t.Kept("COMM", t.second) + t.Written("TCON", Latin1("Rock")) + mark},
        {"a title of the same length", [](TID3v2& tag) { tag.SetTitle("New"); },
         picture + t.Written("TIT2", Latin1("New")) + userText + keptArtist + first + privateData +
             t.Kept("COMM", t.second) + mark},
        {"a longer title", [](TID3v2& tag) { tag.SetTitle("A longer title"); },
         picture + t.Written("TIT2", Latin1("A longer title")) + userText + keptArtist + first + privateData +
             t.Kept("COMM", t.second) + mark},
        // Every comment without a description is the comment: the first takes the new
        // text, the second goes.
        {"a comment", [](TID3v2& tag) { tag.SetComment("New"); },
         picture + keptTitle + userText + keptArtist + t.Written("COMM", Latin1("eng") + Bytes({0}) + "New") +
             privateData + mark},
        {"a year, which had no frame", [](TID3v2& tag) { tag.SetYear("1999"); },
         kept + t.Kept("COMM", t.second) + t.Written(version == 4 ? "TDRC" : "TYER", Latin1("1999")) + mark},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE("version 2." + std::to_string(version) + ", " + c.what);
      const std::string before = Tag(version, old, 800) + audio;
      WriteFileBytes(file, before);
      const Written written = Save(file, c.change);
      const std::string after = ReadFileBytes(file);
      EXPECT_EQ(after, Tag(t.NewVersion(), c.frames, before.size() - audio.size() - 10 - c.frames.size()) + audio);
      ExpectOnlyTheChangedBytesWritten(before, after, written);
      // Saved again unchanged, the file is left as it is: nothing is written.
      EXPECT_TRUE(Save(file, [](TID3v2&) {}).writes.empty());
      EXPECT_EQ(ReadFileBytes(file), after);
    }
  }
}

// A year changed in a file whose tag holds a cover of 2 MB after it: the first save
// writes the year's digits that change and the editor's mark after the cover, each in
// one write and without the journal, the second the one digit that changes.
TEST(ID3v2ChangedBytesTest, AYearChangeBesideALargeCoverWritesAFewBytes) {
  TempDir dir;
  const std::string file = dir.File("cover.mp3");
  for (const uint8_t version : {3, 4}) {
    SCOPED_TRACE(version);
    const std::string cover = FrameOf(version, "APIC", Bytes({0}) + "image/jpeg" + Bytes({0, 3, 0}) +
                                                          std::string(2 * 1024 * 1024, 'c'));
    const std::string_view yearId = version == 4 ? "TDRC" : "TYER";
    WriteFileBytes(file, Tag(version, FrameOf(version, yearId, Latin1("2003")) + cover, 4096) + AudioBytes(1000));
    std::string before = ReadFileBytes(file);
    Written written = Save(file, [](TID3v2& tag) { tag.SetYear("2004"); });
    ExpectOnlyTheChangedBytesWritten(before, ReadFileBytes(file), written);
    EXPECT_EQ(written.writes.size(), 2u);
    EXPECT_EQ(written.Bytes(), 1 + 31);  // the last digit; the mark

    before = ReadFileBytes(file);
    written = Save(file, [](TID3v2& tag) { tag.SetYear("2005"); });
    ExpectOnlyTheChangedBytesWritten(before, ReadFileBytes(file), written);
    EXPECT_EQ(written.Bytes(), 1);
  }
}

}  // namespace
}  // namespace sonivert
