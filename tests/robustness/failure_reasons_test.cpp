// Why a Load, Save or Remove of each format class gave false, as LastFailure tells it:
// for a missing file, a locked file, a read-only file, a folder that takes no new file
// where a save rebuilds the file, files that are not what the class reads, files of 2 GiB or more,
// and an Ogg comment header that cannot be rewritten in place.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "flac/flac.h"
#include "mpeg/mpeg_audio.h"
#include "ogg/ogg_fixtures.h"
#include "ogg/ogg_vorbis.h"
#include "opus/opus.h"
#include "opus/opus_fixtures.h"
#include "platform/failure.h"
#include "platform/file.h"
#include "platform/undo_journal.h"
#include "robustness/interrupted_save.h"
#include "robustness/robustness_support.h"
#include "support/test_support.h"
#include "tags/id3_fixtures.h"
#include "tags/id3v1.h"
#include "tags/id3v2.h"

namespace sonivert {
namespace {

using platform::FailureReason;
using test::Result;
using test::TempDir;
using test::WriteFileBytes;

struct Outcome {
  Result result;
  FailureReason reason;
  bool operator==(const Outcome&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    return out << outcome.result << " (reason " << static_cast<int>(outcome.reason) << ")";
  }
};

// A call of a format class on a named file: what it returned and LastFailure's reason.
struct Call {
  const char* name;
  std::function<Outcome(const std::string& file)> run;
};

// The call that `action` makes on a fresh object.
template <typename Object, typename Action>
Call CallOf(const char* name, Action action) {
  return {name, [action](const std::string& file) {
            Object object;
            const Result result = test::ResultOf([&] { return action(object, file); });
            return Outcome{result, object.LastFailure().reason};
          }};
}

const Call kID3v1Load = CallOf<TID3v1>("ID3v1 load", [](TID3v1& tag, const std::string& file) {
  return tag.Load(file);
});
const Call kID3v1Save = CallOf<TID3v1>("ID3v1 save", [](TID3v1& tag, const std::string& file) {
  tag.SetTitle("New");
  return tag.Save(file);
});
const Call kID3v1Remove = CallOf<TID3v1>("ID3v1 remove", [](TID3v1& tag, const std::string& file) {
  return tag.Remove(file);
});
const Call kID3v2Load = CallOf<TID3v2>("ID3v2 load", [](TID3v2& tag, const std::string& file) {
  return tag.Load(file);
});
const Call kID3v2Save = CallOf<TID3v2>("ID3v2 save", [](TID3v2& tag, const std::string& file) {
  tag.SetTitle("New");
  return tag.Save(file);
});
const Call kMpegLoad = CallOf<TMPEGaudio>("MPEG load", [](TMPEGaudio& mpeg, const std::string& file) {
  return mpeg.Load(file);
});
const Call kOggLoad = CallOf<TOggVorbis>("Ogg load", [](TOggVorbis& ogg, const std::string& file) {
  return ogg.Load(file);
});
const Call kOggSave = CallOf<TOggVorbis>("Ogg save", [](TOggVorbis& ogg, const std::string& file) {
  ogg.Title = "New";
  return ogg.Save(file);
});
// Comments that need more than the 255 lacing values of the second page.
const Call kOggSaveTooLong = CallOf<TOggVorbis>("Ogg save of long comments", [](TOggVorbis& ogg,
                                                                              const std::string& file) {
  ogg.Title = std::string(70000, 't');
  return ogg.Save(file);
});

const Call kOpusLoad = CallOf<TOpus>("Opus load", [](TOpus& opus, const std::string& file) {
  return opus.Load(file);
});
const Call kOpusSave = CallOf<TOpus>("Opus save", [](TOpus& opus, const std::string& file) {
  opus.Title = "New";
  return opus.Save(file);
});
const Call kFlacLoad = CallOf<TFlac>("FLAC load", [](TFlac& flac, const std::string& file) {
  return flac.Load(file);
});
const Call kFlacSave = CallOf<TFlac>("FLAC save", [](TFlac& flac, const std::string& file) {
  flac.Title = "New title";
  return flac.Save(file);
});

constexpr Result F = Result::kFalse, T = Result::kTrue, R = Result::kRaised;

struct Expectation {
  const Call& call;
  Outcome outcome;
};

// An MP3 file whose ID3v2 tag has room for an in-place save, one whose save goes
// through the undo journal, one without a tag (a save rebuilds it), and an Ogg Vorbis
// file.
const std::string kMp3InPlace =
    test::Tag(3, test::Frame23("TIT2", test::Latin1("Old")), 600) + test::CbrFrames(30) + test::ID3v1Block("Old");
const std::string kMp3Journaled = test::Mp3SavedThroughTheJournal(test::CbrFrames(30) + test::ID3v1Block("Old"));
const std::string kMp3Rebuilt = test::CbrFrames(30);
const std::string kOgg = test::VorbisFile({});
const std::string kOpus = test::OpusFile({});

class FailureReasonTest : public ::testing::Test {
 protected:
  // Runs each call on a fresh copy of `bytes` under `name`, made by `make` when given.
  void Expect(const std::string& name, const std::string& bytes, const std::vector<Expectation>& expectations,
              const std::function<void(const std::string&)>& make = {}) {
    const std::string file = dir_.File(name);
    for (const Expectation& expected : expectations) {
      if (make) {
        make(file);
      } else {
        WriteFileBytes(file, bytes);
      }
      EXPECT_EQ(expected.call.run(file), expected.outcome) << expected.call.name << " on " << name;
    }
  }

  TempDir dir_;
};

TEST_F(FailureReasonTest, MissingFile) {
  const std::string missing = dir_.File("gone.mp3");
  for (const Call* call : {&kID3v1Load, &kID3v1Save, &kID3v1Remove, &kID3v2Load, &kID3v2Save, &kMpegLoad})
    EXPECT_EQ(call->run(missing), (Outcome{F, FailureReason::Missing})) << call->name;
  // The classes of Vorbis comments raise their open error, and record it first.
  for (const Call* call : {&kOggLoad, &kOggSave, &kOpusLoad, &kOpusSave, &kFlacLoad, &kFlacSave})
    EXPECT_EQ(call->run(missing), (Outcome{R, FailureReason::Missing})) << call->name;
}

TEST_F(FailureReasonTest, FilesThatAreNotWhatTheClassReads) {
  // Shorter than an ID3v2 tag header, an ID3v1 tag and the MPEG search windows.
  Expect("short.txt", "notes", {
      {kID3v1Load, {F, FailureReason::NotRecognised}},
      {kID3v1Save, {F, FailureReason::NotRecognised}},
      {kID3v1Remove, {F, FailureReason::NotRecognised}},
      {kID3v2Load, {F, FailureReason::NotRecognised}},
      {kID3v2Save, {F, FailureReason::NotRecognised}},
      {kMpegLoad, {F, FailureReason::NotRecognised}},
      {kOggLoad, {F, FailureReason::NotRecognised}},
      {kOggSave, {F, FailureReason::NotRecognised}},
      {kOpusLoad, {F, FailureReason::NotRecognised}},
      {kOpusSave, {F, FailureReason::NotRecognised}},
      {kFlacLoad, {F, FailureReason::NotRecognised}},
      {kFlacSave, {F, FailureReason::NotRecognised}},
  });
  // Each reader of Vorbis comments takes its own kind of file only.
  Expect("song.ogg", kOgg, {
      {kOpusLoad, {F, FailureReason::NotRecognised}},
      {kFlacSave, {F, FailureReason::NotRecognised}},
  });
  Expect("song.opus", kOpus, {
      {kOggLoad, {F, FailureReason::NotRecognised}},
      {kFlacLoad, {F, FailureReason::NotRecognised}},
  });
  Expect("song.flac", test::FlacInPlace(), {
      {kOggSave, {F, FailureReason::NotRecognised}},
      {kOpusSave, {F, FailureReason::NotRecognised}},
  });
  // A text file that holds an ID3v1 tag's worth: an ID3v2 tag goes in front of it.
  Expect("notes.txt", std::string(200, 'n'), {
      {kID3v1Save, {T, FailureReason::None}},
      {kID3v2Save, {T, FailureReason::None}},
      {kOggLoad, {F, FailureReason::NotRecognised}},
      {kOggSave, {F, FailureReason::NotRecognised}},
  });
  // Ogg pages without a Vorbis stream.
  std::string notVorbis = kOgg;
  notVorbis[28] = 0x7F;  // the first packet's type byte
  Expect("other.ogg", notVorbis, {{kOggLoad, {F, FailureReason::NotRecognised}}});
}

TEST_F(FailureReasonTest, OggCommentHeaderThatCannotBeRewritten) {
  test::VorbisFileLayout layout;
  // A negative entry count: only the vendor string is read.
  layout.commentPacket = test::CommentPacket("Enc", {"TITLE=T"}, 0x80000000u);
  Expect("negative.ogg", test::VorbisFile(layout), {
      {kOggLoad, {T, FailureReason::None}},
      {kOggSave, {F, FailureReason::Unrewritable}},
  });
  // Comments too long for the second page go on new pages, unless the setup packet
  // shares its last page with the audio.
  Expect("song.ogg", kOgg, {{kOggSaveTooLong, {T, FailureReason::None}}});
  const std::string sharedSetupPage = test::IdentificationPage(layout) +
                                      test::PagesOf({test::CommentPacket("Enc", {}), layout.setupPacket, "audio"}, 255, 1) +
                                      test::OggPage(4, 441000, 2, {std::string(2000, 'A')});
  Expect("shared.ogg", sharedSetupPage, {
      {kOggSave, {T, FailureReason::None}},
      {kOggSaveTooLong, {F, FailureReason::Unrewritable}},
  });
}

TEST_F(FailureReasonTest, FilesOf2GiBOrMore) {
  const uint64_t size = (uint64_t{1} << 31) + 5000;
  const auto sparse = [&](const std::string& head) {
    return [head, size](const std::string& file) { test::WriteSparse(file, head, size, test::ID3v1Block("Tail")); };
  };
  Expect("huge.mp3", "", {
      {kID3v1Load, {T, FailureReason::None}},
      {kID3v2Load, {F, FailureReason::TooLarge}},
      {kID3v2Save, {F, FailureReason::TooLarge}},
      {kMpegLoad, {F, FailureReason::TooLarge}},
  }, sparse(kMp3InPlace));
  Expect("huge.ogg", "", {
      {kOggLoad, {F, FailureReason::TooLarge}},
      {kOggSave, {F, FailureReason::TooLarge}},
  }, sparse(kOgg));
  // The readers of Ogg Opus and FLAC files keep 64-bit sizes.
  Expect("huge.opus", "", {{kOpusLoad, {T, FailureReason::None}}}, sparse(kOpus));
  Expect("huge.flac", "", {
      {kFlacLoad, {T, FailureReason::None}},
      {kFlacSave, {T, FailureReason::None}},
  }, sparse(test::FlacInPlace()));
}

// A file that nobody may change: every save refuses it for the file's sake, the
// rebuilding ones too, although the folder would take the new file.
TEST_F(FailureReasonTest, LockedFile) {
  const std::string probe = dir_.File("probe");
  WriteFileBytes(probe, "x");
  if (!test::ImmutablePath(probe).Made()) GTEST_SKIP() << "chattr +i is refused here";
  std::unique_ptr<test::ImmutablePath> lock;
  const auto locked = [&](const std::string& bytes) {
    return [&lock, bytes](const std::string& file) {
      lock.reset();
      WriteFileBytes(file, bytes);
      lock = std::make_unique<test::ImmutablePath>(file);
    };
  };
  Expect("in-place.mp3", "", {
      {kID3v1Save, {F, FailureReason::NotWritable}},
      {kID3v1Remove, {F, FailureReason::NotWritable}},
      {kID3v2Save, {F, FailureReason::NotWritable}},
      {kMpegLoad, {T, FailureReason::None}},
  }, locked(kMp3InPlace));
  Expect("rebuilt.mp3", "", {{kID3v2Save, {F, FailureReason::NotWritable}}}, locked(kMp3Rebuilt));
  Expect("song.ogg", "", {
      {kOggLoad, {T, FailureReason::None}},
      {kOggSave, {F, FailureReason::NotWritable}},
  }, locked(kOgg));
  Expect("song.opus", "", {
      {kOpusLoad, {T, FailureReason::None}},
      {kOpusSave, {F, FailureReason::NotWritable}},
  }, locked(kOpus));
  for (const std::string& flac : {test::FlacInPlace(), test::FlacJournaled(), test::FlacRebuilt()}) {
    Expect("song.flac", "", {
        {kFlacLoad, {T, FailureReason::None}},
        {kFlacSave, {F, FailureReason::NotWritable}},
    }, locked(flac));
  }
}

// A file the user made read-only: every save and removal refuses it, whoever runs them
// (the system's administrator too), and leaves its bytes and its mode; loads read it.
// Beside an interrupted save, nothing writes it back: every call refuses the file, a
// load too, rather than take what the save left for the file; once it is writable
// again, the next load undoes the save.
TEST_F(FailureReasonTest, ReadOnlyFile) {
  const auto readOnly = [](const std::string& bytes) {
    return [bytes](const std::string& file) {
      WriteFileBytes(file, bytes);
      ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    };
  };
  for (const auto& [name, bytes] : {std::pair{"in-place.mp3", kMp3InPlace}, std::pair{"journaled.mp3", kMp3Journaled},
                                    std::pair{"rebuilt.mp3", kMp3Rebuilt}}) {
    Expect(name, "", {
        {kID3v1Save, {F, FailureReason::ReadOnly}},
        {kID3v2Save, {F, FailureReason::ReadOnly}},
        {kMpegLoad, {T, FailureReason::None}},
    }, readOnly(bytes));
    EXPECT_EQ(test::ReadFileBytes(dir_.File(name)), bytes) << name;
    EXPECT_EQ(platform::FileMode(dir_.File(name)), 0444u) << name;
    EXPECT_FALSE(test::FileExists(dir_.File(name) + "~")) << name;
    EXPECT_FALSE(test::FileExists(test::JournalOf(dir_.File(name)))) << name;
  }
  Expect("in-place.mp3", "", {{kID3v1Remove, {F, FailureReason::ReadOnly}}}, readOnly(kMp3InPlace));
  // Files of Vorbis comments: Ogg Vorbis, Ogg Opus, and FLAC by each path of its save.
  const struct {
    const char* name;
    std::string bytes;
    const Call& load;
    const Call& save;
  } comments[] = {
      {"song.ogg", kOgg, kOggLoad, kOggSave},
      {"song.opus", kOpus, kOpusLoad, kOpusSave},
      {"in-place.flac", test::FlacInPlace(), kFlacLoad, kFlacSave},
      {"journaled.flac", test::FlacJournaled(), kFlacLoad, kFlacSave},
      {"rebuilt.flac", test::FlacRebuilt(), kFlacLoad, kFlacSave},
  };
  for (const auto& c : comments) {
    Expect(c.name, "", {{c.load, {T, FailureReason::None}}, {c.save, {F, FailureReason::ReadOnly}}}, readOnly(c.bytes));
    EXPECT_EQ(test::ReadFileBytes(dir_.File(c.name)), c.bytes) << c.name;
    EXPECT_FALSE(test::FileExists(dir_.File(c.name) + "~")) << c.name;
    EXPECT_FALSE(test::FileExists(test::JournalOf(dir_.File(c.name)))) << c.name;
  }

  const std::string file = dir_.File("interrupted.mp3");
  TID3v2 interrupting;
  interrupting.SetTitle("New");
  const test::InterruptedSave interrupted =
      test::InterruptInTheMiddle(file, kMp3Journaled, [&] { return interrupting.Save(file); });
  test::PutBack(file, interrupted);
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  for (const Call* call : {&kID3v1Save, &kID3v1Remove, &kID3v2Save, &kID3v1Load, &kID3v2Load, &kMpegLoad, &kOggSave,
                           &kOpusSave, &kFlacSave})
    EXPECT_EQ(call->run(file), (Outcome{F, FailureReason::ReadOnly})) << call->name;
  // The classes of Vorbis comments raise their open error for a file that their load
  // cannot read.
  for (const Call* call : {&kOggLoad, &kOpusLoad, &kFlacLoad})
    EXPECT_EQ(call->run(file), (Outcome{R, FailureReason::ReadOnly})) << call->name;
  EXPECT_EQ(test::ReadFileBytes(file), interrupted.file);
  EXPECT_EQ(platform::FileMode(file), 0444u);
  EXPECT_TRUE(test::FileExists(test::JournalOf(file)));

  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  EXPECT_EQ(kMpegLoad.run(file), (Outcome{T, FailureReason::None}));
  EXPECT_EQ(test::ReadFileBytes(file), kMp3Journaled);
  EXPECT_FALSE(test::FileExists(test::JournalOf(file)));
}

// A folder that takes no new file: the saves that rebuild the file through "name~"
// refuse for the folder's sake; those that write in place still work.
TEST_F(FailureReasonTest, FolderThatTakesNoNewFile) {
  const std::string inPlace = dir_.File("in-place.mp3"), rebuilt = dir_.File("rebuilt.mp3");
  const std::string journaled = dir_.File("journaled.mp3"), ogg = dir_.File("song.ogg");
  WriteFileBytes(inPlace, kMp3InPlace);
  WriteFileBytes(journaled, kMp3Journaled);
  WriteFileBytes(rebuilt, kMp3Rebuilt);
  WriteFileBytes(ogg, kOgg);
  const test::ImmutablePath lock(dir_.Path());
  if (!lock.Made()) GTEST_SKIP() << "chattr +i is refused here";
  EXPECT_EQ(kID3v1Save.run(inPlace), (Outcome{T, FailureReason::None}));
  EXPECT_EQ(kID3v2Save.run(inPlace), (Outcome{T, FailureReason::None}));
  // The journal is a new file beside the file.
  EXPECT_EQ(kID3v2Save.run(journaled), (Outcome{F, FailureReason::FolderNotWritable}));
  EXPECT_EQ(test::ReadFileBytes(journaled), kMp3Journaled);
  EXPECT_EQ(kID3v2Save.run(rebuilt), (Outcome{F, FailureReason::FolderNotWritable}));
  EXPECT_EQ(kOggSave.run(ogg), (Outcome{F, FailureReason::FolderNotWritable}));
}

// The same for the paths of a FLAC save and for an Opus save, which rebuilds the file.
TEST_F(FailureReasonTest, FlacAndOpusInAFolderThatTakesNoNewFile) {
  const std::string inPlace = dir_.File("in-place.flac"), journaled = dir_.File("journaled.flac");
  const std::string rebuilt = dir_.File("rebuilt.flac"), opus = dir_.File("song.opus");
  WriteFileBytes(inPlace, test::FlacInPlace());
  WriteFileBytes(journaled, test::FlacJournaled());
  WriteFileBytes(rebuilt, test::FlacRebuilt());
  WriteFileBytes(opus, kOpus);
  const test::ImmutablePath lock(dir_.Path());
  if (!lock.Made()) GTEST_SKIP() << "chattr +i is refused here";
  EXPECT_EQ(kFlacSave.run(inPlace), (Outcome{T, FailureReason::None}));
  EXPECT_EQ(kFlacSave.run(journaled), (Outcome{F, FailureReason::FolderNotWritable}));
  EXPECT_EQ(test::ReadFileBytes(journaled), test::FlacJournaled());
  EXPECT_EQ(kFlacSave.run(rebuilt), (Outcome{F, FailureReason::FolderNotWritable}));
  EXPECT_EQ(kOpusSave.run(opus), (Outcome{F, FailureReason::FolderNotWritable}));
}

// A journal beside the file that the recovery before each call must leave alone: the
// journal of a save of the file that runs now (locked), one of a format version not
// known here, and that of an interrupted save whose file cannot be written back. A
// load reads the file as it stands; a save or removal refuses it with the reason.
TEST_F(FailureReasonTest, AJournalThatTheRecoveryLeavesAlone) {
  std::optional<platform::File> holder;
  const auto beside = [&](const std::string& bytes, const std::string& journal, bool locked) {
    return [&holder, bytes, journal, locked](const std::string& file) {
      holder.reset();
      WriteFileBytes(file, bytes);
      WriteFileBytes(test::JournalOf(file), journal);
      if (!locked) return;
      holder = platform::File::Open(test::JournalOf(file), platform::Access::ReadWrite);
      ASSERT_TRUE(holder->TryLock());
    };
  };
  platform::JournalRecord version2;
  version2.version = 2;
  const platform::JournalHeader header = platform::EncodeJournalHeader(version2);
  const std::string unknown(reinterpret_cast<const char*>(&header), sizeof header);
  const struct {
    const char* what;
    std::string journal;
    bool locked;
    FailureReason reason;
  } journals[] = {
      {"locked", unknown, true, FailureReason::SaveInProgress},
      {"of version 2", unknown, false, FailureReason::UnknownJournal},
  };
  for (const auto& j : journals) {
    SCOPED_TRACE(j.what);
    Expect("song.mp3", "", {
        {kID3v1Load, {T, FailureReason::None}},
        {kID3v1Save, {F, j.reason}},
        {kID3v1Remove, {F, j.reason}},
        {kID3v2Load, {T, FailureReason::None}},
        {kID3v2Save, {F, j.reason}},
        {kMpegLoad, {T, FailureReason::None}},
    }, beside(kMp3Journaled, j.journal, j.locked));
    Expect("song.ogg", "", {
        {kOggLoad, {T, FailureReason::None}},
        {kOggSave, {F, j.reason}},
    }, beside(kOgg, j.journal, j.locked));
    EXPECT_TRUE(test::FileExists(test::JournalOf(dir_.File("song.ogg"))));
  }
  holder.reset();

  const std::string file = dir_.File("interrupted.mp3");
  TID3v2 interrupting;
  interrupting.SetTitle("New");
  const test::InterruptedSave interrupted =
      test::InterruptInTheMiddle(file, kMp3Journaled, [&] { return interrupting.Save(file); });
  test::PutBack(file, interrupted);
  {
    const test::ImmutablePath lock(file);
    if (!lock.Made()) GTEST_SKIP() << "chattr +i is refused here";
    for (const Call* call : {&kID3v1Save, &kID3v1Remove, &kID3v2Save})
      EXPECT_EQ(call->run(file), (Outcome{F, FailureReason::RecoveryFailed})) << call->name;
    EXPECT_EQ(kMpegLoad.run(file), (Outcome{T, FailureReason::None}));
  }
  EXPECT_TRUE(test::FileExists(test::JournalOf(file)));
  EXPECT_EQ(kMpegLoad.run(file), (Outcome{T, FailureReason::None}));
  EXPECT_EQ(test::ReadFileBytes(file), kMp3Journaled);
  EXPECT_FALSE(test::FileExists(test::JournalOf(file)));
}

// Each call tells the reason of its own result: one that succeeds after one that failed
// resets it, and the message names the file.
TEST_F(FailureReasonTest, EachCallSetsTheReasonAfresh) {
  const std::string good = dir_.File("good.mp3"), missing = dir_.File("missing.mp3");
  WriteFileBytes(good, kMp3InPlace);
  TID3v2 tag;
  EXPECT_FALSE(tag.Load(missing));
  EXPECT_EQ(tag.LastFailure().reason, FailureReason::Missing);
  EXPECT_NE(tag.LastFailure().detail.find(missing), std::string::npos);
  EXPECT_TRUE(tag.Load(good));
  EXPECT_EQ(tag.LastFailure().reason, FailureReason::None);
  EXPECT_EQ(tag.LastFailure().detail, "");
  EXPECT_FALSE(tag.Save(missing));
  EXPECT_EQ(tag.LastFailure().reason, FailureReason::Missing);
  EXPECT_TRUE(tag.Save(good));
  EXPECT_EQ(tag.LastFailure().reason, FailureReason::None);
}

}  // namespace
}  // namespace sonivert
