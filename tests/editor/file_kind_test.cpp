// The editor's kind rule and its one load: MPEG audio first, Ogg Vorbis only for a
// file that is not MPEG audio, and a file that cannot be opened raising the error.

#include <gtest/gtest.h>

#include "editor/edited_file.h"
#include "editor/file_kind.h"
#include "mpeg/mpeg_audio.h"
#include "ogg/ogg_vorbis.h"
#include "platform/file.h"
#include "support/audio_files.h"

namespace sonivert::test {
namespace {

using editor::FileKind;

TEST(FileKindTest, MpegAudioIsAskedFirstAndOggOnlyForAFileThatIsNot) {
  struct Case {
    bool mp3, ogg;
    FileKind kind;
    bool oggAsked;
  };
  const Case cases[] = {{true, true, FileKind::Mp3, false},
                        {true, false, FileKind::Mp3, false},
                        {false, true, FileKind::Ogg, true},
                        {false, false, FileKind::None, true}};
  for (const Case& c : cases) {
    bool oggAsked = false;
    const FileKind kind = editor::DecideKind([&] { return c.mp3; },
                                             [&] {
                                               oggAsked = true;
                                               return c.ogg;
                                             });
    EXPECT_EQ(kind, c.kind) << c.mp3 << c.ogg;
    EXPECT_EQ(oggAsked, c.oggAsked) << c.mp3 << c.ogg;
  }
}

class LoadFileTest : public ::testing::Test {
 protected:
  FileKind Load(const std::string& file) { return formats.Load(file)->Kind(); }

  TempDir dir;
  TMPEGaudio mpeg;
  TOggVorbis ogg;
  editor::Formats formats{mpeg, ogg};
};

TEST_F(LoadFileTest, EachFileLoadsAsTheKindItIs) {
  const std::string text = dir.File("notes.txt");
  WriteFileBytes(text, std::string(3000, 't'));
  const std::string empty = dir.File("empty.mp3");
  WriteFileBytes(empty, "");
  const struct {
    std::string file;
    FileKind kind;
  } cases[] = {
      {MakeMp3(dir, "a.mp3"), FileKind::Mp3},
      {MakeOgg(dir, "b.ogg", {{"TITLE", "Song"}}), FileKind::Ogg},
      // The name says nothing: the content does.
      {MakeMp3(dir, "c.ogg"), FileKind::Mp3},
      {CopyRealWorldFile(dir, "mutagen/empty.ogg"), FileKind::Ogg},
      {text, FileKind::None},
      {empty, FileKind::None},
  };
  for (const auto& c : cases) EXPECT_EQ(Load(c.file), c.kind) << c.file;
}

TEST_F(LoadFileTest, TheOggReaderDoesNotReadAnMp3File) {
  ASSERT_EQ(Load(MakeOgg(dir, "b.ogg", {{"TITLE", "Song"}})), FileKind::Ogg);
  ASSERT_EQ(Load(MakeMp3(dir, "a.mp3")), FileKind::Mp3);
  EXPECT_EQ(ogg.Title, "Song");  // still what the Ogg load before read
}

TEST_F(LoadFileTest, AFileThatCannotBeOpenedRaisesTheFileOpenError) {
  EXPECT_THROW(formats.Load(dir.File("gone.mp3")), platform::FileOpenError);
  EXPECT_FALSE(mpeg.Valid());
}

}  // namespace
}  // namespace sonivert::test
