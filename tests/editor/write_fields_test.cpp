// The group write's step for one file: the fields to write set on the file's own tag
// and saved, the rest of the file kept, and what came of each file, with why.

#include <gtest/gtest.h>

#include "editor/edited_file.h"
#include "editor/write_fields.h"
#include "ogg/ogg_vorbis.h"
#include "mpeg/mpeg_audio.h"
#include "platform/file.h"
#include "platform/text.h"
#include "support/audio_files.h"

namespace sonivert::test {
namespace {

using editor::WriteResult;

class GroupWriteStepTest : public ::testing::Test {
 protected:
  GroupWriteStepTest() {
    mp3 = MakeMp3(dir, "a.mp3");
    WriteId3v2(mp3, {{"TIT2", "Old title"}, {"TALB", "Kept album"}, {"TRCK", "3"}});
    AppendId3v1(mp3, {"Title v1", "Artist v1", "", "", "", 9, 17});
    ogg = MakeOgg(dir, "b.ogg", {{"TITLE", "Old title"}, {"ALBUM", "Kept album"}});
    text = dir.File("notes.txt");
    WriteFileBytes(text, std::string(3000, 't'));
    fields[Field::Title] = U("New title");
    fields[Field::Composer] = U("Composer");
  }

  editor::WriteOutcome Write(const std::string& file) {
    return editor::WriteFields(file, fields, formats);
  }

  TempDir dir;
  std::string mp3, ogg, text;
  editor::FieldTexts fields;
  TMPEGaudio mpegAnalyser;
  TOggVorbis oggReader;
  editor::Formats formats{mpegAnalyser, oggReader};
};

TEST_F(GroupWriteStepTest, TheFieldsGoIntoMp3AndOggFilesAndTheRestIsKept) {
  const std::string mp3Bytes = ReadFileBytes(mp3);
  const std::string textBytes = ReadFileBytes(text);

  EXPECT_EQ(Write(mp3).result, WriteResult::Written);
  EXPECT_EQ(Write(ogg).result, WriteResult::Written);
  EXPECT_EQ(Write(text).result, WriteResult::Skipped);

  const std::map<std::string, std::string> frames = {{"TIT2", "New title"},
                                                     {"TALB", "Kept album"},
                                                     {"TRCK", "3"},
                                                     {"TCOM", "Composer"},
                                                     {"TEDT", "Zelvora editor 00001"}};
  EXPECT_EQ(ReadId3v2WithMutagen(mp3)->frames, frames);
  const std::string bytes = ReadFileBytes(mp3);
  EXPECT_EQ(bytes.substr(bytes.size() - 128), mp3Bytes.substr(mp3Bytes.size() - 128));
  const auto comments = ReadVorbisComments(ogg);
  EXPECT_EQ(CommentValue(comments, "TITLE"), "New title");
  EXPECT_EQ(CommentValue(comments, "ALBUM"), "Kept album");
  EXPECT_EQ(ReadFileBytes(text), textBytes);
}

TEST_F(GroupWriteStepTest, AFileThatCannotBeWrittenIsNotWrittenWithTheFormatsReason) {
  for (const std::string& file : {mp3, ogg}) {
    const std::string bytes = ReadFileBytes(file);
    ImmutablePath lock(file);
    if (!lock.Made()) GTEST_SKIP() << "chattr +i is not allowed here";
    const editor::WriteOutcome outcome = Write(file);
    EXPECT_EQ(outcome.result, WriteResult::NotWritten) << file;
    EXPECT_EQ(outcome.kind, file == mp3 ? editor::FileKind::Mp3 : editor::FileKind::Ogg);
    const platform::Failure& reason =
        file == mp3 ? mpegAnalyser.ID3v2().LastFailure() : oggReader.LastFailure();
    EXPECT_EQ(outcome.failure.reason, reason.reason) << file;
    EXPECT_EQ(outcome.failure.detail, reason.detail) << file;
    EXPECT_EQ(ReadFileBytes(file), bytes) << file;
  }
}

TEST_F(GroupWriteStepTest, TheOggWriterRefusesAFileThatIsNoOggVorbis) {
  const std::string bytes = ReadFileBytes(mp3);
  ASSERT_TRUE(oggReader.Load(ogg));
  editor::EditedTag& comments = formats.OggComments();
  comments.SetFields(fields);
  const editor::WriteOutcome outcome = comments.Save(mp3);
  EXPECT_EQ(outcome.result, WriteResult::NotWritten);
  EXPECT_EQ(outcome.kind, editor::FileKind::Ogg);
  EXPECT_EQ(outcome.failure.reason, platform::FailureReason::NotRecognised);
  EXPECT_EQ(ReadFileBytes(mp3), bytes);
}

TEST_F(GroupWriteStepTest, AVanishedFileIsNotWrittenWithTheOpensReason) {
  const std::string gone = dir.File("gone.mp3");
  const editor::WriteOutcome outcome = Write(gone);
  EXPECT_EQ(outcome.result, WriteResult::NotWritten);
  EXPECT_EQ(outcome.kind, editor::FileKind::None);
  EXPECT_EQ(outcome.failure.reason, platform::FailureReason::Missing);
  EXPECT_NE(outcome.failure.detail.find(gone), std::string::npos) << outcome.failure.detail;
}

TEST_F(GroupWriteStepTest, ATrackBeyond32BitsRaisesBeforeAnyWrite) {
  const std::string mp3Bytes = ReadFileBytes(mp3);
  const std::string oggBytes = ReadFileBytes(ogg);
  fields[Field::Track] = U("99999999999");
  EXPECT_EQ(Write(text).result, WriteResult::Skipped);
  EXPECT_THROW(Write(mp3), platform::ConvertError);
  EXPECT_THROW(Write(ogg), platform::ConvertError);
  EXPECT_EQ(ReadFileBytes(mp3), mp3Bytes);
  EXPECT_EQ(ReadFileBytes(ogg), oggBytes);
}

}  // namespace
}  // namespace sonivert::test
