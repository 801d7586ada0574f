// The table of the thirteen tag fields: its rows, and every row reaching its own field
// of a real MP3, Ogg Vorbis, Ogg Opus and FLAC file, read back by mutagen; the track
// rule.

#include <gtest/gtest.h>

#include "editor/edited_file.h"
#include "editor/format_objects.h"
#include "editor/tag_fields.h"
#include "editor/track_rule.h"
#include "tags/id3v2_fields.h"
#include "tags/vorbis_fields.h"
#include "platform/text.h"
#include "support/audio_files.h"

namespace sonivert::test {
namespace {


// Pins the table of tag fields from both ends: first its names, order and flags as data, then the
// frame or comment that a saved value lands in. kLandings drives both round trips: EveryField
// turns it into texts, SaveEveryField loads a file, sets them and saves, and then mutagen and a
// second load must both agree with the table. The last two tests need no files: they set the Track
// text straight on the tag objects, because SetFields is where the text becomes a number.
TEST(TagFieldsTest, EachFieldHasItsNamesInEveryFormat) {
  const struct {
    Field field;
    const char* name;
    const char* oggName;
    bool selectAll;
  } expected[] = {
      {Field::OrigArtist, "OrigArtist", "", false}, {Field::Title, "Title", "Title", true},
      {Field::Artist, "Artist", "Artist", true},    {Field::Album, "Album", "Album", true},
      {Field::Year, "Year", "Date", true},          {Field::Comment, "Comment", "Comment", true},
      {Field::Genre, "Genre", "Genre", true},       {Field::Composer, "Composer", "", true},
      {Field::Encoder, "Encoder", "", true},        {Field::Copyright, "Copyright", "", true},
      {Field::Link, "Link", "", true},              {Field::Language, "Language", "", true},
      {Field::Track, "Track", "Track", false},
  };
  // The loop indexes kAllFields by the rows listed here, so a difference in length has to stop the
  // test before it reads past the end.
  ASSERT_EQ(kAllFields.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Field field = expected[i].field;
    // Position counts too, not just membership: a field added or moved in kAllFields needs the
    // same change here.
    EXPECT_EQ(kAllFields[i], field) << expected[i].name;
    EXPECT_EQ(FieldName(field), expected[i].name);
    EXPECT_EQ(editor::FieldNamed(expected[i].name), field);
    EXPECT_EQ(editor::GovernedBySelectAll(field), expected[i].selectAll) << expected[i].name;
    const bool oggHasIt = *expected[i].oggName != '\0';
    EXPECT_EQ(editor::Mp3Only(field), !oggHasIt) << expected[i].name;
    EXPECT_EQ(id3v2::RowOf(field).field, field);
    if (oggHasIt) {
      // An ASSERT, because the next line dereferences the row that was found.
      ASSERT_NE(FindVorbisRowByMember(expected[i].oggName), nullptr) << expected[i].oggName;
      EXPECT_EQ(FindVorbisRowByMember(expected[i].oggName)->field, field);
    }
  }
  // Each format's own names only.
  for (const char* name : {"Date", "GenreID", "", "title"}) EXPECT_EQ(editor::FieldNamed(name), std::nullopt);
  // Vorbis rows go by their own member names: the year is found as "Date", so "Year" finds
  // nothing, and Composer has no row at all.
  for (const char* name : {"Year", "Composer", ""}) EXPECT_EQ(FindVorbisRowByMember(name), nullptr);
}

// Where each field lands: its ID3v2 frame, and its Vorbis comment ("" for none).
struct Landing {
  Field field;
  const char* frame;
  const char* comment;
  const char* value;
};
// The values all differ, so a row that wrote into its neighbour's field would show up as a wrong
// text rather than pass by chance.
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
  for (const Landing& landing : kLandings) texts[landing.field] = U(landing.value);
  return texts;
}

class EditedFileTest : public ::testing::Test {
 protected:
  // Loads `file` and saves every field into its tag of the left column.
  editor::WriteOutcome SaveEveryField(const std::string& file) {
    // The loaded file is a temporary that is gone after this statement, while the tag is used on
    // the next two lines. The tag therefore has to belong to the formats, not to the loaded file.
    editor::EditedTag& tag = formats.Load(file)->MainTag();
    tag.SetFields(EveryField());
    return tag.Save(file);
  }

  TempDir dir;
  // Declared ahead of the two references below, which are bound to its members while the fixture
  // is built.
  editor::FormatObjects objects;
  editor::Formats& formats = objects.formats;
  TMPEGaudio& mpeg = objects.mpeg;
};

TEST_F(EditedFileTest, EveryRowReachesItsOwnFieldOfAnMp3File) {
  const std::string mp3 = MakeMp3(dir, "a.mp3");
  ASSERT_EQ(SaveEveryField(mp3).result, editor::WriteResult::Written);

  const Id3v2Read read = *ReadId3v2WithMutagen(mp3);
  // Loads through the same formats that did the saving, so on its own it could repeat a mistake
  // made on both sides; the mutagen read is the independent witness.
  const std::unique_ptr<editor::EditedFile> loaded = formats.Load(mp3);
  ASSERT_EQ(loaded->Kind(), editor::FileKind::Mp3);
  for (const Landing& landing : kLandings) {
    EXPECT_EQ(read.frames.at(landing.frame), landing.value) << landing.frame;
    EXPECT_EQ(loaded->MainTag().Text(landing.field), U(landing.value)) << landing.frame;
  }
}

TEST_F(EditedFileTest, EveryRowThatVorbisCommentsHaveReachesItsOwnComment) {
  const struct {
    std::string file;
    editor::FileKind kind;
  } cases[] = {
      {MakeOgg(dir, "b.ogg", {}), editor::FileKind::Ogg},
      {MakeOpus(dir, "c.opus", {}), editor::FileKind::Opus},
      {MakeFlac(dir, "d.flac", {}), editor::FileKind::Flac},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(SaveEveryField(c.file).result, editor::WriteResult::Written);
    const std::vector<std::string> comments = MutagenComments(c.file);
    const std::unique_ptr<editor::EditedFile> loaded = formats.Load(c.file);
    ASSERT_EQ(loaded->Kind(), c.kind);
    for (const Landing& landing : kLandings) {
      const bool commentsHaveIt = *landing.comment != '\0';
      // A field without a comment must read back empty, although SetFields was handed a text for
      // it just before the save.
      EXPECT_EQ(loaded->MainTag().Text(landing.field), U(commentsHaveIt ? landing.value : "")) << landing.frame;
      const std::string entry = std::string(landing.comment) + "=" + landing.value;
      if (commentsHaveIt) {
        // Counts whole entries, name in capitals included, so a second copy of an entry fails as
        // surely as a lost one.
        EXPECT_EQ(std::count(comments.begin(), comments.end(), entry), 1) << c.file << ": " << entry;
      } else {
        // Looks for the value anywhere in an entry, since a stray one could sit under an
        // unexpected name. The search minds case: "Encoder" does not match an entry named ENCODER.
        for (const std::string& comment : comments)
          EXPECT_EQ(comment.find(landing.value), std::string::npos) << c.file << ": " << comment;
      }
    }
  }
}

TEST_F(EditedFileTest, TheTrackCountsByTheTrackRuleInTheTagsWidth) {
  const struct {
    const char* text;
    uint16_t track;  // from 3
    // One byte wide, so large numbers wrap twice: 70000 - 65536 = 4464 in the 16-bit fields, and
    // 4464 - 17 * 256 = 112 here.
    uint8_t id3v1Track;
  } cases[] = {{"12", 12, 12},   {"70000", 4464, 112}, {"007", 7, 7}, {"12a", 3, 3},
               {"", 3, 3},       {"-1", 3, 3},         {" 7", 3, 3},  {"0x10", 3, 3}};
  for (const auto& c : cases) {
    editor::FieldTexts texts;
    texts[Field::Track] = U(c.text);
    // The tag objects outlive each case, so the track goes back to 3 every time. A text that is
    // not all digits, such as "12a", "-1" or " 7", must leave that 3 alone, while "007" counts as
    // 7.
    mpeg.ID3v2().SetTrack(3);
    mpeg.ID3v1().SetTrack(3);
    objects.ogg.Track = objects.opus.Track = objects.flac.Track = 3;
    for (editor::EditedTag* tag : {&formats.Id3v2(), &formats.Id3v1(), &formats.Comments(editor::FileKind::Ogg),
                                   &formats.Comments(editor::FileKind::Opus), &formats.Comments(editor::FileKind::Flac)})
      tag->SetFields(texts);
    EXPECT_EQ(mpeg.ID3v2().Track(), c.track) << c.text;
    EXPECT_EQ(mpeg.ID3v1().Track(), c.id3v1Track) << c.text;
    for (const uint16_t track : {objects.ogg.Track, objects.opus.Track, objects.flac.Track})
      EXPECT_EQ(track, c.track) << c.text;
  }
}

TEST_F(EditedFileTest, DigitsBeyond32BitsRaiseAfterTheFieldsBeforeTheTrack) {
  editor::FieldTexts texts = EveryField();
  texts[Field::Track] = U("99999999999");
  // The track comes last in the order of the fields, so the exception leaves the tag half set: the
  // earlier texts are already in, as the language below shows. A caller that catches it must not
  // take the tag for unchanged.
  EXPECT_THROW(formats.Id3v2().SetFields(texts), platform::ConvertError);
  EXPECT_EQ(mpeg.ID3v2().Language(), "rus");
  // The limit is that of a signed 32-bit number: 2147483647 is still taken and one more raises.
  // Narrowing to the width of a tag comes later, so 70000 wraps where this raises.
  EXPECT_THROW(editor::TrackRuleValue("2147483648"), platform::ConvertError);
  EXPECT_EQ(editor::TrackRuleValue("2147483647"), 2147483647);
}

}  // namespace
}  // namespace sonivert::test
