// Saves of one field through the library into MP3 files whose tags mutagen, eyeD3,
// TagLib, ffmpeg and id3lib wrote, or that are built byte by byte in the forms no tagger
// writes any more, and into tags of every version whose frames stand in unusual orders:
// the tag keeps its version, every other frame keeps its place and its bytes, and
// mutagen, eyeD3, TagLib, ffprobe and id3lib read everything as before but the field.

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "tags/id3v2.h"
#include "tags/id3v2_keep_files.h"

namespace sonivert::test {
namespace {

void SaveThroughTheLibrary(const std::string& path, const FieldChange& change) {
  TID3v2 tag;
  ASSERT_TRUE(tag.Load(path));
  tag.SetText(change.field, U(change.typed));
  ASSERT_TRUE(tag.Save(path)) << tag.LastFailure().detail;
}

std::string NameOf(const ::testing::TestParamInfo<TaggedFile>& info) { return info.param.name; }

class ID3v2KeepTest : public ::testing::TestWithParam<TaggedFile> {};

TEST_P(ID3v2KeepTest, GenreYearOrTitleChangesOnlyItsFrame) {
  CheckEachChange(GetParam(), GenreYearTitle(), SaveThroughTheLibrary);
}

INSTANTIATE_TEST_SUITE_P(Tagged, ID3v2KeepTest, ::testing::ValuesIn(TaggedFiles()), NameOf);

class ID3v2FrameOrderTest : public ::testing::TestWithParam<TaggedFile> {};

TEST_P(ID3v2FrameOrderTest, FramesKeepTheirPlaces) {
  CheckEachChange(GetParam(), TitleCommentAlbum(), SaveThroughTheLibrary);
}

INSTANTIATE_TEST_SUITE_P(OddlyOrdered, ID3v2FrameOrderTest, ::testing::ValuesIn(OddlyOrderedFiles()), NameOf);

}  // namespace
}  // namespace sonivert::test
