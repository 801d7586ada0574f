// The table of the thirteen tag fields: its rows, and every row reaching its own field
// of a real MP3 and Ogg file, read back by mutagen and vorbiscomment; the track rule.

#include <gtest/gtest.h>

#include "editor/tag_fields.h"
#include "editor/track_rule.h"
#include "editor/write_fields.h"
#include "mpeg/mpeg_audio.h"
#include "platform/text.h"
#include "support/audio_files.h"

namespace sonivert::test {
namespace {

using editor::Field;

// The first test compares the table with a list of expected rows by position, so a row out of
// order fails as surely as a renamed one. The two file tests share kLandings: EveryField turns it
// into texts, SaveFields writes them, and the file is then read by an outside reader and again by
// the program after a new LoadFile. The last two tests use no files and set the fields straight on
// tag objects.
TEST(TagFieldsTest, TheTableHoldsTheThirteenFields) {
  const struct {
    const char* name;
    const char* oggName;
    bool selectAll;
  } expected[] = {
      {"OrigArtist", "", false}, {"Title", "Title", true},     {"Artist", "Artist", true},
      {"Album", "Album", true},  {"Year", "Date", true},       {"Comment", "Comment", true},
      {"Genre", "Genre", true},  {"Composer", "", true},       {"Encoder", "", true},
      {"Copyright", "", true},   {"Link", "", true},           {"Language", "", true},
      {"Track", "Track", false},
  };
  // A different row count ends the test here, before the loop indexes kTagFields by the length of
  // the expected list.
  ASSERT_EQ(editor::kTagFields.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const editor::TagField& row = editor::kTagFields[i];
    EXPECT_EQ(row.name, expected[i].name);
    EXPECT_EQ(row.oggName, expected[i].oggName) << row.name;
    EXPECT_EQ(row.Mp3Only(), *expected[i].oggName == '\0') << row.name;
    EXPECT_EQ(row.selectAll, expected[i].selectAll) << row.name;
    // Addresses are compared, so a lookup has to give the table's own row; a copy with equal
    // contents would fail.
    EXPECT_EQ(&editor::RowOf(row.field), &row) << row.name;
    EXPECT_EQ(editor::FindField(row.name), &row);
    if (!row.Mp3Only()) {
      EXPECT_EQ(editor::FindOggField(row.oggName), &row);
    }
  }
  // Each format's own names only.
  for (const char* name : {"Date", "GenreID", "", "title"}) EXPECT_EQ(editor::FindField(name), nullptr);
  // The empty name must not match the rows whose Ogg name is empty, such as Composer.
  for (const char* name : {"Year", "Composer", ""}) EXPECT_EQ(editor::FindOggField(name), nullptr);
}

// Where each field lands: its ID3v2 frame, and its Vorbis comment ("" for none).
struct Landing {
  Field field;
  const char* frame;
  const char* comment;
  // No two rows share a value, so a text that lands in the wrong field shows up as a mismatch.
  const char* value;
};
const Landing kLandings[] = {
    {Field::OrigArtist, "TOPE", "", "Original"},   {Field::Title, "TIT2", "TITLE", "Title"},
    {Field::Artist, "TPE1", "ARTIST", "Artist"},   {Field::Album, "TALB", "ALBUM", "Album"},
    {Field::Year, "TYER", "DATE", "1999"},         {Field::Comment, "COMM", "COMMENT", "Comment"},
    {Field::Genre, "TCON", "GENRE", "Jazz"},       {Field::Composer, "TCOM", "", "Composer"},
    {Field::Encoder, "TENC", "", "Encoder"},       {Field::Copyright, "TCOP", "", "Copyright"},
    {Field::Link, "WXXX", "", "http://a.b/"},      {Field::Language, "TLAN", "", "rus"},
    {Field::Track, "TRCK", "TRACKNUMBER", "12"},
};

editor::FieldTexts EveryField() {
  editor::FieldTexts texts;
  for (const Landing& landing : kLandings) texts[landing.field] = landing.value;
  return texts;
}

TEST(TagFieldsTest, EveryRowReachesItsOwnFieldOfAnMp3File) {
  TempDir dir;
  const std::string mp3 = MakeMp3(dir, "a.mp3");
  TMPEGaudio mpeg;
  TOggVorbis ogg;
  ASSERT_EQ(editor::LoadFile(mp3, mpeg, ogg), editor::FileKind::Mp3);
  ASSERT_EQ(editor::SaveFields(mp3, EveryField(), mpeg.ID3v2()).result,
            editor::WriteResult::Written);

  const Id3v2Read read = *ReadId3v2WithMutagen(mp3);
  // The new load makes FieldText below answer from the saved file and not from what the tag held
  // in memory before the save.
  ASSERT_EQ(editor::LoadFile(mp3, mpeg, ogg), editor::FileKind::Mp3);
  for (const Landing& landing : kLandings) {
    // A missing frame makes at() throw, which fails the test as a wrong value would.
    EXPECT_EQ(read.frames.at(landing.frame), landing.value) << landing.frame;
    EXPECT_EQ(editor::FieldText(mpeg.ID3v2(), landing.field), landing.value) << landing.frame;
  }
}

TEST(TagFieldsTest, EveryRowThatOggFilesHaveReachesItsOwnComment) {
  TempDir dir;
  const std::string file = MakeOgg(dir, "b.ogg", {});
  TMPEGaudio mpeg;
  TOggVorbis ogg;
  ASSERT_EQ(editor::LoadFile(file, mpeg, ogg), editor::FileKind::Ogg);
  ASSERT_EQ(editor::SaveFields(file, EveryField(), ogg).result, editor::WriteResult::Written);

  const auto comments = ReadVorbisComments(file);
  ASSERT_EQ(editor::LoadFile(file, mpeg, ogg), editor::FileKind::Ogg);
  for (const Landing& landing : kLandings) {
    const bool oggHasIt = *landing.comment != '\0';
    // The texts for MP3-only fields were passed to the save too, and must read back as empty here.
    EXPECT_EQ(editor::FieldText(ogg, landing.field), oggHasIt ? landing.value : "") << landing.frame;
    if (oggHasIt) {
      EXPECT_EQ(CommentValue(comments, landing.comment), landing.value) << landing.comment;
    } else {
      // The value is looked for under every comment name, so "Composer" stored under some
      // unexpected name is caught as well.
      for (const auto& [name, value] : comments) EXPECT_NE(value, landing.value) << name;
    }
  }
}

// Both tags start at track 3, so a refused text shows as 3 and can't be confused with a track set
// to 0. 70000 keeps its low 16 bits, 70000 - 65536 = 4464, and 007 counts as 7. A letter, sign,
// space, hex prefix or empty text leaves the 3.
TEST(TagFieldsTest, TheTrackCountsByTheTrackRuleIn16Bits) {
  const struct {
    const char* text;
    uint16_t track;  // from 3
  } cases[] = {{"12", 12},   {"70000", 4464}, {"007", 7}, {"12a", 3},
               {"", 3},      {"-1", 3},       {" 7", 3},  {"0x10", 3}};
  for (const auto& c : cases) {
    editor::FieldTexts texts;
    texts[Field::Track] = c.text;
    TID3v2 tag;
    tag.SetTrack(3);
    TOggVorbis ogg;
    ogg.Track = 3;
    editor::SetFields(texts, tag);
    editor::SetFields(texts, ogg);
    EXPECT_EQ(tag.Track(), c.track) << c.text;
    EXPECT_EQ(ogg.Track, c.track) << c.text;
  }
}

TEST(TagFieldsTest, DigitsBeyond32BitsRaiseAfterTheFieldsBeforeTheTrack) {
  editor::FieldTexts texts = EveryField();
  texts[Field::Track] = "99999999999";
  TID3v2 tag;
  EXPECT_THROW(editor::SetFields(texts, tag), platform::ConvertError);
  // The language was set before the track raised, so a caller that catches the error holds a
  // partly changed tag.
  EXPECT_EQ(tag.Language(), "rus");
  // The limit is that of a signed 32-bit number: 2^31 - 1 = 2147483647 passes and one more raises.
  EXPECT_THROW(editor::TrackRuleValue("2147483648"), platform::ConvertError);
  EXPECT_EQ(editor::TrackRuleValue("2147483647"), 2147483647);
}

}  // namespace
}  // namespace sonivert::test
