// The editor's kind rule and its one load: MPEG audio first, then Ogg Vorbis, Ogg Opus
// and FLAC, each only for a file that no kind before it took, and a file that cannot be
// opened raising the error.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "editor/edited_file.h"
#include "editor/file_kind.h"
#include "editor/format_objects.h"
#include "platform/file.h"
#include "support/audio_files.h"
#include "tags/id3_fixtures.h"

namespace sonivert::test {
namespace {

using editor::FileKind;

TEST(FileKindTest, EachKindIsAskedOnlyWhenNoKindBeforeItTookTheFile) {
  using Kinds = std::vector<FileKind>;
  const struct {
    Kinds valid;  // the kinds the file would pass
    FileKind kind;
    Kinds asked;
  } cases[] = {
      {{FileKind::Mp3, FileKind::Ogg, FileKind::Opus, FileKind::Flac}, FileKind::Mp3, {FileKind::Mp3}},
      {{FileKind::Ogg, FileKind::Flac}, FileKind::Ogg, {FileKind::Mp3, FileKind::Ogg}},
      {{FileKind::Opus, FileKind::Flac}, FileKind::Opus, {FileKind::Mp3, FileKind::Ogg, FileKind::Opus}},
      {{FileKind::Flac}, FileKind::Flac, {FileKind::Mp3, FileKind::Ogg, FileKind::Opus, FileKind::Flac}},
      {{}, FileKind::None, {FileKind::Mp3, FileKind::Ogg, FileKind::Opus, FileKind::Flac}},
  };
  for (const auto& c : cases) {
    Kinds asked;
    const FileKind kind = editor::DecideKind([&](FileKind candidate) {
      asked.push_back(candidate);
      return std::find(c.valid.begin(), c.valid.end(), candidate) != c.valid.end();
    });
    EXPECT_EQ(kind, c.kind) << static_cast<int>(c.kind);
    EXPECT_EQ(asked, c.asked) << static_cast<int>(c.kind);
  }
}

class LoadFileTest : public ::testing::Test {
 protected:
  FileKind Load(const std::string& file) { return objects.formats.Load(file)->Kind(); }

  TempDir dir;
  editor::FormatObjects objects;
};

TEST_F(LoadFileTest, EachFileLoadsAsTheKindItIs) {
  const std::string text = dir.File("notes.txt");
  WriteFileBytes(text, std::string(3000, 't'));
  const std::string empty = dir.File("empty.mp3");
  WriteFileBytes(empty, "");
  // A FLAC stream after an ID3v2 tag, as some taggers leave it.
  const std::string tagged = dir.File("tagged.flac");
  WriteFileBytes(tagged, Tag(3, Frame23("TIT2", Latin1("ID3 title")), 300) +
                             ReadFileBytes(MakeFlac(dir, "plain.flac", {{"TITLE", "Song"}})));
  const struct {
    std::string file;
    FileKind kind;
  } cases[] = {
      {MakeMp3(dir, "a.mp3"), FileKind::Mp3},
      {MakeOgg(dir, "b.ogg", {{"TITLE", "Song"}}), FileKind::Ogg},
      {MakeOpus(dir, "c.opus", {{"TITLE", "Song"}}), FileKind::Opus},
      {MakeFlac(dir, "d.flac", {{"TITLE", "Song"}}), FileKind::Flac},
      {tagged, FileKind::Flac},
      // The name says nothing: the content does.
      {MakeMp3(dir, "e.ogg"), FileKind::Mp3},
      {MakeOpus(dir, "f.flac", {}), FileKind::Opus},
      {MakeFlac(dir, "g.mp3", {}), FileKind::Flac},
      {CopyRealWorldFile(dir, "mutagen/empty.ogg"), FileKind::Ogg},
      {text, FileKind::None},
      {empty, FileKind::None},
  };
  for (const auto& c : cases) EXPECT_EQ(Load(c.file), c.kind) << c.file;
}

// A reader reads the file only when the ones before it found it not of their kind.
TEST_F(LoadFileTest, AReaderAfterTheKindFoundKeepsWhatItReadBefore) {
  ASSERT_EQ(Load(MakeFlac(dir, "d.flac", {{"TITLE", "Flac song"}})), FileKind::Flac);
  ASSERT_EQ(Load(MakeOpus(dir, "c.opus", {{"TITLE", "Opus song"}})), FileKind::Opus);
  ASSERT_EQ(Load(MakeOgg(dir, "b.ogg", {{"TITLE", "Song"}})), FileKind::Ogg);
  ASSERT_EQ(Load(MakeMp3(dir, "a.mp3")), FileKind::Mp3);
  EXPECT_EQ(objects.ogg.Title, "Song");
  EXPECT_EQ(objects.opus.Title, "Opus song");
  EXPECT_EQ(objects.flac.Title, "Flac song");
}

TEST_F(LoadFileTest, AFileThatCannotBeOpenedRaisesTheFileOpenError) {
  ASSERT_EQ(Load(MakeFlac(dir, "d.flac", {{"TITLE", "Flac song"}})), FileKind::Flac);
  EXPECT_THROW(objects.formats.Load(dir.File("gone.mp3")), platform::FileOpenError);
  EXPECT_FALSE(objects.mpeg.Valid());
  EXPECT_FALSE(objects.flac.Valid());
  EXPECT_EQ(objects.flac.Title, "");
}

}  // namespace
}  // namespace sonivert::test
