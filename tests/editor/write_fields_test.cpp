// The group write's step for one file: the fields to write set on the file's own tag
// and saved, the rest of the file kept, and what came of each file, with why; for each
// kind of file the editor takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "editor/edited_file.h"
#include "editor/format_objects.h"
#include "editor/write_fields.h"
#include "platform/file.h"
#include "platform/text.h"
#include "support/audio_files.h"

namespace sonivert::test {
namespace {

using editor::FileKind;
using editor::WriteResult;

// Runs editor::WriteFields on real files and compares the outcome it returns with the bytes and
// tags left on disk. The fixture makes one file of each kind, plus a text file that is no audio,
// and a set of fields with just a title and a composer. Each test changes one circumstance, such
// as a locked file, a missing one or a track too large, and calls Write. The format objects are
// shared by all writes of a test, so the failure a reader keeps is that of its latest operation.
class GroupWriteStepTest : public ::testing::Test {
 protected:
  GroupWriteStepTest() {
    mp3 = MakeMp3(dir, "a.mp3");
    WriteId3v2(mp3, {{"TIT2", "Old title"}, {"TALB", "Kept album"}, {"TRCK", "3"}});
    // Appended after the ID3v2 tag is written, because an ID3v1 tag is the last 128 bytes of a
    // file. Its texts differ from those of the ID3v2 tag, so a write into the wrong tag would be
    // seen.
    AppendId3v1(mp3, {"Title v1", "Artist v1", "", "", "", 9, 17});
    const std::vector<std::pair<std::string, std::string>> comments = {{"TITLE", "Old title"},
                                                                        {"ALBUM", "Kept album"}};
    ogg = MakeOgg(dir, "b.ogg", comments);
    opus = MakeOpus(dir, "c.opus", comments);
    flac = MakeFlac(dir, "d.flac", comments);
    text = dir.File("notes.txt");
    WriteFileBytes(text, std::string(3000, 't'));
    fields[Field::Title] = U("New title");
    // Composer has a frame in ID3v2 but no Vorbis comment, so the same set of fields also shows
    // that a file of comments is written without it.
    fields[Field::Composer] = U("Composer");
  }

  editor::WriteOutcome Write(const std::string& file) {
    return editor::WriteFields(file, fields, objects.formats);
  }

  // The files of Vorbis comments, their kinds and the reasons their readers give.
  struct CommentsFile {
    std::string file;
    FileKind kind;
    // Points at the reader's own failure rather than a copy, so reading it after a write gives the
    // reason of that write.
    const platform::Failure* failure;
  };
  std::vector<CommentsFile> CommentsFiles() const {
    return {{ogg, FileKind::Ogg, &objects.ogg.LastFailure()},
            {opus, FileKind::Opus, &objects.opus.LastFailure()},
            {flac, FileKind::Flac, &objects.flac.LastFailure()}};
  }

  TempDir dir;
  std::string mp3, ogg, opus, flac, text;
  editor::FieldTexts fields;
  editor::FormatObjects objects;
};

TEST_F(GroupWriteStepTest, TheFieldsGoIntoEveryKindOfFileAndTheRestIsKept) {
  const std::string mp3Bytes = ReadFileBytes(mp3);
  const std::string textBytes = ReadFileBytes(text);
  std::vector<std::vector<std::string>> before;
  for (const CommentsFile& c : CommentsFiles()) before.push_back(MutagenComments(c.file));

  EXPECT_EQ(Write(mp3).result, WriteResult::Written);
  for (const CommentsFile& c : CommentsFiles()) EXPECT_EQ(Write(c.file).result, WriteResult::Written) << c.file;
  EXPECT_EQ(Write(text).result, WriteResult::Skipped);

  const std::map<std::string, std::string> frames = {{"TIT2", "New title"},
                                                     {"TALB", "Kept album"},
                                                     {"TRCK", "3"},
                                                     {"TCOM", "Composer"},
                                                     {"TEDT", "Zelvora editor 00001"}};
  // Compares the whole set of frames, so an unexpected extra one fails as well. Album and track
  // are not among the fields to write and stay; TEDT was not among them either, and comes with the
  // save.
  EXPECT_EQ(ReadId3v2WithMutagen(mp3)->frames, frames);
  const std::string bytes = ReadFileBytes(mp3);
  // The ID3v1 tag still holds "Title v1": the group write changes the ID3v2 tag alone.
  EXPECT_EQ(bytes.substr(bytes.size() - 128), mp3Bytes.substr(mp3Bytes.size() - 128));
  // The title changed; the vendor string and every other entry (opusenc's ENCODER
  // among them) kept.
  for (size_t i = 0; i < CommentsFiles().size(); ++i) {
    std::vector<std::string> expected = before[i];
    // The entry's name may stand in either case, depending on the file, and a save must keep it as
    // it stood. Only the replacement that matches does anything.
    std::replace(expected.begin(), expected.end(), std::string("title=Old title"), std::string("title=New title"));
    std::replace(expected.begin(), expected.end(), std::string("TITLE=Old title"), std::string("TITLE=New title"));
    // The first element is the vendor string and stays in front. The others are compared in sorted
    // order, which the new title may have changed.
    std::sort(expected.begin() + 1, expected.end());
    EXPECT_EQ(MutagenComments(CommentsFiles()[i].file), expected) << CommentsFiles()[i].file;
  }
  EXPECT_EQ(ReadFileBytes(text), textBytes);
}

TEST_F(GroupWriteStepTest, AFileThatCannotBeWrittenIsNotWrittenWithTheFormatsReason) {
  std::vector<CommentsFile> files = CommentsFiles();
  files.insert(files.begin(), {mp3, FileKind::Mp3, &objects.mpeg.ID3v2().LastFailure()});
  for (const CommentsFile& c : files) {
    const std::string bytes = ReadFileBytes(c.file);
    // The immutable flag stops even root from writing, which plain permissions would not. Setting
    // it takes a privilege, hence the skip where it is refused. The lock lasts for one pass of the
    // loop.
    ImmutablePath lock(c.file);
    if (!lock.Made()) GTEST_SKIP() << "chattr +i is not allowed here";
    const editor::WriteOutcome outcome = Write(c.file);
    EXPECT_EQ(outcome.result, WriteResult::NotWritten) << c.file;
    EXPECT_EQ(outcome.kind, c.kind) << c.file;
    EXPECT_EQ(outcome.failure.reason, c.failure->reason) << c.file;
    // Equality with the reader's reason would also hold if both were wrong, so the reason itself
    // is pinned too.
    EXPECT_EQ(outcome.failure.reason, platform::FailureReason::NotWritable) << c.file;
    EXPECT_EQ(outcome.failure.detail, c.failure->detail) << c.file;
    EXPECT_EQ(ReadFileBytes(c.file), bytes) << c.file;
  }
}

// The comments of each reader, as "saveOGGtag" saves them into the current file, go only
// into a file of their kind.
TEST_F(GroupWriteStepTest, TheCommentsOfEachKindRefuseAFileOfAnotherKind) {
  const struct {
    FileKind kind;
    std::string loaded, saved;
  } cases[] = {
      {FileKind::Ogg, ogg, mp3},
      {FileKind::Ogg, ogg, flac},
      {FileKind::Opus, opus, ogg},
      {FileKind::Flac, flac, opus},
  };
  for (const auto& c : cases) {
    const std::string bytes = ReadFileBytes(c.saved);
    // Loading fills the shared comments of this kind, which are then fetched from the formats; the
    // loaded file itself is not needed again.
    ASSERT_EQ(objects.formats.Load(c.loaded)->Kind(), c.kind);
    editor::EditedTag& comments = objects.formats.Comments(c.kind);
    comments.SetFields(fields);
    const editor::WriteOutcome outcome = comments.Save(c.saved);
    EXPECT_EQ(outcome.result, WriteResult::NotWritten) << c.saved;
    // The outcome names the kind of the comments, not of the target: Ogg comments saved into the
    // MP3 file report Ogg.
    EXPECT_EQ(outcome.kind, c.kind) << c.saved;
    EXPECT_EQ(outcome.failure.reason, platform::FailureReason::NotRecognised) << c.saved;
    EXPECT_EQ(ReadFileBytes(c.saved), bytes) << c.saved;
  }
  // Every other kind takes the comments of Ogg Vorbis files.
  EXPECT_EQ(&objects.formats.Comments(FileKind::Mp3), &objects.formats.Comments(FileKind::Ogg));
  EXPECT_EQ(&objects.formats.Comments(FileKind::None), &objects.formats.Comments(FileKind::Ogg));
}

TEST_F(GroupWriteStepTest, AVanishedFileIsNotWrittenWithTheOpensReason) {
  const std::string gone = dir.File("gone.mp3");
  const editor::WriteOutcome outcome = Write(gone);
  EXPECT_EQ(outcome.result, WriteResult::NotWritten);
  // The name ends in .mp3, yet the kind is None: a file that cannot be opened gets no kind from
  // its extension.
  EXPECT_EQ(outcome.kind, FileKind::None);
  EXPECT_EQ(outcome.failure.reason, platform::FailureReason::Missing);
  EXPECT_NE(outcome.failure.detail.find(gone), std::string::npos) << outcome.failure.detail;
}

TEST_F(GroupWriteStepTest, ATrackBeyond32BitsRaisesBeforeAnyWrite) {
  fields[Field::Track] = U("99999999999");
  // Skipping is decided before the fields are converted, so the same bad track does not raise for
  // a file that is no audio.
  EXPECT_EQ(Write(text).result, WriteResult::Skipped);
  for (const std::string& file : {mp3, ogg, opus, flac}) {
    const std::string bytes = ReadFileBytes(file);
    // The error leaves Write as an exception, not as a NotWritten outcome, so a caller going
    // through a group has to catch it. The title comes before the track and is already set in
    // memory by then, but the save is never reached.
    EXPECT_THROW(Write(file), platform::ConvertError) << file;
    EXPECT_EQ(ReadFileBytes(file), bytes) << file;
  }
}

}  // namespace
}  // namespace sonivert::test
