// Huge and odd files given to every format class: sparse files of more than 4 GiB, an
// ID3v2 tag that claims 256 MB, Ogg comment headers that claim 2^31 entries, FLAC blocks
// that claim 16 MB and files of millions of tiny blocks, names that are no regular file,
// and files that vanish, become read-only or sit in a folder that cannot take "name~"
// between load and save. Every call gives a result (the readers of Vorbis comments raise
// their open error, as they do for a missing file), nothing hangs, and a save that fails
// leaves the file as it was and no "name~" behind.

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <vector>

#include "flac/flac.h"
#include "flac/flac_fixtures.h"
#include "mpeg/mpeg_audio.h"
#include "ogg/ogg_fixtures.h"
#include "ogg/ogg_vorbis.h"
#include "opus/opus.h"
#include "opus/opus_fixtures.h"
#include "platform/file.h"
#include "robustness/interrupted_save.h"
#include "robustness/robustness_support.h"
#include "support/test_support.h"
#include "tags/id3_fixtures.h"
#include "tags/id3v1.h"
#include "tags/id3v2.h"

namespace sonivert {
namespace {

namespace fs = std::filesystem;
using test::Frame23;
using test::Latin1;
using test::LittleEndian32;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

constexpr uint64_t kGiB = uint64_t{1} << 30;

using test::ID3v1Block;
using test::Result;
using test::ResultOf;
using test::WriteSparse;

std::string ID3v2Tag(std::string_view title, size_t padding) {
  return test::Tag(3, Frame23("TIT2", Latin1(title)), padding);
}

std::string OggFile(const std::string& commentPacket) {
  test::VorbisFileLayout layout;
  layout.commentPacket = commentPacket;
  return test::VorbisFile(layout);
}

// What a save may have changed: the kind of the named thing, and for a regular file
// its size and its first and last 64 KiB (files here may be 4 GiB of holes).
std::string Snapshot(const std::string& name) {
  const fs::file_status status = fs::symlink_status(name);
  std::string snapshot = std::to_string(static_cast<int>(status.type())) + ":";
  if (status.type() == fs::file_type::directory) {
    for (const auto& entry : fs::directory_iterator(name)) snapshot += entry.path().filename().string() + "/";
  } else if (status.type() == fs::file_type::regular) {
    const uint64_t size = fs::file_size(name);
    snapshot += std::to_string(size) + ":";
    std::ifstream in(name, std::ios::binary);
    std::string piece(static_cast<size_t>(std::min<uint64_t>(size, 65536)), '\0');
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    snapshot += piece;
    in.seekg(static_cast<std::streamoff>(size - piece.size()));
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    snapshot += piece;
  }
  return snapshot;
}

bool AnythingNamed(const std::string& name) { return fs::exists(fs::symlink_status(name)); }

// What each format class gives for one file: a load, then a save with a changed title
// (the MPEG analysis only loads; its tags are saved by the two tag classes). The Opus and
// FLAC results, which come last, are false where a case leaves them out.
struct ClassResults {
  Result id3v1Load, id3v1Save, id3v2Load, id3v2Save, mpegLoad, oggLoad, oggSave;
  Result opusLoad = Result::kFalse, opusSave = Result::kFalse, flacLoad = Result::kFalse, flacSave = Result::kFalse;
  bool operator==(const ClassResults&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ClassResults& r) {
  return out << "TID3v1 " << r.id3v1Load << "/" << r.id3v1Save << ", TID3v2 " << r.id3v2Load << "/" << r.id3v2Save
             << ", TMPEGaudio " << r.mpegLoad << ", TOggVorbis " << r.oggLoad << "/" << r.oggSave << ", TOpus "
             << r.opusLoad << "/" << r.opusSave << ", TFlac " << r.flacLoad << "/" << r.flacSave;
}

// Runs every class on the file that `make` makes afresh before each class, and checks
// that a save that does not succeed leaves it as it was and no "name~" behind.
ClassResults LoadAndSaveEach(const std::string& name, const std::function<void()>& make) {
  ClassResults results;
  const auto loadAndSave = [&](auto object, auto setTitle, Result& loaded, Result& saved) {
    make();
    const std::string before = Snapshot(name);
    loaded = ResultOf([&] { return object.Load(name); });
    setTitle(object);
    saved = ResultOf([&] { return object.Save(name); });
    EXPECT_FALSE(AnythingNamed(name + "~"));
    if (saved != Result::kTrue) {
      EXPECT_EQ(Snapshot(name), before) << "a save that failed changed the file";
    }
  };
  loadAndSave(TID3v1(), [](TID3v1& tag) { tag.SetTitle("New"); }, results.id3v1Load, results.id3v1Save);
  loadAndSave(TID3v2(), [](TID3v2& tag) { tag.SetTitle("New"); }, results.id3v2Load, results.id3v2Save);
  make();
  TMPEGaudio mpeg;
  results.mpegLoad = ResultOf([&] { return mpeg.Load(name); });
  EXPECT_FALSE(mpeg.Valid() && mpeg.FileLength() <= 0);
  loadAndSave(TOggVorbis(), [](TOggVorbis& ogg) { ogg.Title = "New"; }, results.oggLoad, results.oggSave);
  loadAndSave(TOpus(), [](TOpus& opus) { opus.Title = "New"; }, results.opusLoad, results.opusSave);
  loadAndSave(TFlac(), [](TFlac& flac) { flac.Title = "New"; }, results.flacLoad, results.flacSave);
  return results;
}

constexpr Result F = Result::kFalse, T = Result::kTrue, R = Result::kRaised;

// A watchdog: a call that blocks (on a FIFO, say) ends the test program instead of
// hanging the run.
class Watchdog {
 public:
  explicit Watchdog(unsigned seconds) { alarm(seconds); }
  ~Watchdog() { alarm(0); }
};

TEST(OddFilesTest, NamesThatAreNoRegularFile) {
  Watchdog watchdog(60);
  TempDir dir;
  const std::string folder = dir.File("folder.mp3");
  const std::string fifo = dir.File("fifo.mp3");
  const struct {
    std::string name;
    std::function<void()> make;
  } cases[] = {
      {folder,
       [&] {
         fs::create_directory(folder);
         WriteFileBytes(folder + "/inside", "x");
       }},
      {fifo,
       [&] {
         if (!AnythingNamed(fifo)) {
           ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
         }
       }},
      {"/dev/null", [] {}},
      {"/dev/zero", [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadAndSaveEach(c.name, c.make), (ClassResults{F, F, F, F, F, R, R, R, R, R, R}));
  }
  EXPECT_EQ(ReadFileBytes(folder + "/inside"), "x");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// More than 4 GiB, so that a size kept in 32 bits would look like a small file. The
// classes that keep 32-bit sizes leave such files alone; the ID3v1 tag at the end is
// read and written as in any file.
TEST(OddFilesTest, SparseFilesOfMoreThan4GiB) {
  TempDir dir;
  const std::string mp3 = dir.File("huge.mp3");
  const uint64_t size = 4 * kGiB + 5000;
  const std::string head = ID3v2Tag("Head", 100) + test::CbrFrames(20);
  const auto makeMp3 = [&] { WriteSparse(mp3, head, size, ID3v1Block("Tail")); };
  EXPECT_EQ(LoadAndSaveEach(mp3, makeMp3), (ClassResults{T, T, F, F, F, F, F}));

  makeMp3();
  TID3v1 v1;
  ASSERT_TRUE(v1.Load(mp3));
  EXPECT_EQ(v1.Title(), "Tail");
  v1.SetTitle("New");
  ASSERT_TRUE(v1.Save(mp3));
  EXPECT_EQ(fs::file_size(mp3), size);
  ASSERT_TRUE(v1.Load(mp3));
  EXPECT_EQ(v1.Title(), "New");
  ASSERT_TRUE(v1.Remove(mp3));
  EXPECT_EQ(fs::file_size(mp3), size - 128);

  const std::string ogg = dir.File("huge.ogg");
  const std::string stream = OggFile(test::CommentPacket("Enc", {"TITLE=T"}));
  EXPECT_EQ(LoadAndSaveEach(ogg, [&] { WriteSparse(ogg, stream, size); }), (ClassResults{T, T, F, F, F, F, F}));

  // A FLAC file keeps 64-bit sizes: its comments are read and written in place into the
  // padding at its start. (A save of the Opus file would copy its 4 GiB.)
  const std::string flac = dir.File("huge.flac");
  const std::string flacHead = test::FlacFile({{test::kStreamInfoBlock, test::StreamInfoContent()},
                                           {test::kCommentBlock, test::FlacCommentContent("Enc", {"TITLE=T"})},
                                           {test::kPaddingBlock, std::string(500, '\0')}});
  EXPECT_EQ(LoadAndSaveEach(flac, [&] { WriteSparse(flac, flacHead, size); }),
            (ClassResults{T, T, F, F, F, F, F, F, F, T, T}));
  TFlac fields;
  ASSERT_TRUE(fields.Load(flac));
  EXPECT_EQ(fields.FileSize, static_cast<int64_t>(size));
  EXPECT_EQ(fields.Title, "New");
  EXPECT_EQ(fs::file_size(flac), size);
}

TEST(OddFilesTest, ID3v2SizeThatClaims256MB) {
  TempDir dir;
  const std::string name = dir.File("claim.mp3");
  const std::string claim = "ID3" + test::Bytes({3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F});  // 256 MB - 1 + 10
  const std::string title = Frame23("TIT2", Latin1("Claimed"));
  const std::string audio = test::CbrFrames(30) + ID3v1Block("Tail");

  // The file is far shorter than the claim: no tag is taken, and a save puts the new
  // tag in front of everything the file held.
  const std::string shortFile = claim + title + audio;
  EXPECT_EQ(LoadAndSaveEach(name, [&] { WriteFileBytes(name, shortFile); }), (ClassResults{T, T, T, T, T, F, F}));
  WriteFileBytes(name, shortFile);
  TID3v2 tag;
  ASSERT_TRUE(tag.Load(name));
  EXPECT_TRUE(tag.Exists());
  EXPECT_EQ(tag.Size(), 0);
  EXPECT_EQ(tag.Title(), "");
  ASSERT_TRUE(tag.Save(name));
  EXPECT_EQ(ReadFileBytes(name).substr(4096), shortFile);

  // A sparse file that holds the whole claimed tag, the stream after it: the frames
  // before the padding are read, and a save rebuilds the file with a tag of 4096 bytes
  // in front of the stream.
  const uint64_t tagSize = 0x0FFFFFFF + 10;
  const auto makeWhole = [&] { WriteSparse(name, claim + title, tagSize + audio.size(), audio); };
  EXPECT_EQ(LoadAndSaveEach(name, makeWhole), (ClassResults{T, T, T, T, T, F, F}));
  makeWhole();
  TMPEGaudio mpeg;
  ASSERT_TRUE(mpeg.Load(name));
  EXPECT_TRUE(mpeg.Valid());
  EXPECT_EQ(mpeg.ID3v2().Size(), static_cast<int32_t>(tagSize));
  EXPECT_EQ(mpeg.ID3v2().Title(), "Claimed");
  TID3v2 fields = mpeg.ID3v2();
  ASSERT_TRUE(fields.Save(name));
  const std::string saved = ReadFileBytes(name);
  EXPECT_EQ(saved.size(), 4096 + audio.size());
  EXPECT_EQ(saved.substr(4096), audio);
  ASSERT_TRUE(tag.Load(name));
  EXPECT_EQ(tag.Title(), "Claimed");
}

// An entry count of 2^31 is negative as a signed count: the vendor string alone is
// read. One of 2^31 - 1 reads on to the end of the packet's pages. Neither header can be
// read to its end, so the save refuses and leaves the file.
TEST(OddFilesTest, OggCommentCountThatClaims2To31Entries) {
  TempDir dir;
  const std::string name = dir.File("claim.ogg");
  for (uint32_t count : {0x80000000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(count);
    const std::string file = OggFile(test::CommentPacket("Enc", {"TITLE=T", "ARTIST=A"}, count));
    EXPECT_EQ(LoadAndSaveEach(name, [&] { WriteFileBytes(name, file); }), (ClassResults{T, T, T, T, T, T, F}));
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.Load(name));
    EXPECT_EQ(ogg.VendorString, "Enc");
    EXPECT_EQ(ogg.Title, count == 0x7FFFFFFFu ? "T" : "");
  }
}

// Blocks whose lengths claim up to 16 MB more than the file holds: STREAMINFO makes no
// FLAC file then, a later block one that loads and that a save refuses. A file of a
// million empty padding blocks is read and rebuilt in one pass.
TEST(OddFilesTest, FlacBlocksThatClaimMoreThanTheFileHolds) {
  TempDir dir;
  const std::string name = dir.File("claim.flac");
  const std::string info = test::FlacBlockBytes(test::kStreamInfoBlock, false, test::StreamInfoContent());
  const std::string comments = test::FlacBlockBytes(test::kCommentBlock, false, test::FlacCommentContent("E", {"TITLE=T"}));
  const std::string claim = test::Bytes({0x80 | test::kPictureBlock, 0xFF, 0xFF, 0xFF}) + std::string(1000, 'p');
  EXPECT_EQ(LoadAndSaveEach(name, [&] { WriteFileBytes(name, "fLaC" + info + comments + claim); }),
            (ClassResults{T, T, T, T, T, F, F, F, F, T, F}));
  EXPECT_EQ(LoadAndSaveEach(name, [&] { WriteFileBytes(name, "fLaC" + test::Bytes({0x80, 0xFF, 0xFF, 0xFF}) + claim); }),
            (ClassResults{T, T, T, T, T, F, F, F, F, F, F}));

  std::string tiny = "fLaC" + info + comments;
  for (int i = 0; i < 1000000; ++i) tiny += test::FlacBlockBytes(test::kPaddingBlock, false, "");
  tiny += test::FlacBlockBytes(test::kApplicationBlock, true, "last") + std::string(3000, '\xF8');
  WriteFileBytes(name, tiny);
  TFlac flac;
  ASSERT_TRUE(flac.Load(name));
  EXPECT_EQ(flac.Title, "T");
  EXPECT_EQ(flac.AudioSize, 3000);
  flac.Title = "A title longer than the old one";
  ASSERT_TRUE(flac.Save(name)) << flac.LastFailure().detail;
  const auto blocks = test::WalkFlacBlocks(ReadFileBytes(name));
  ASSERT_TRUE(blocks);
  EXPECT_EQ(blocks->size(), 4u);  // the padding blocks dropped, one new one last
  ASSERT_TRUE(flac.Load(name));
  EXPECT_EQ(flac.Title, "A title longer than the old one");
}

// Each saving class, on a file that it loaded and that is then removed or replaced by
// a folder: a result, and neither a new file under the name nor a "name~".
TEST(OddFilesTest, FileThatVanishesBetweenLoadAndSave) {
  TempDir dir;
  const std::string mp3 = dir.File("song.mp3");
  const std::string ogg = dir.File("song.ogg");
  const std::string mp3Bytes = ID3v2Tag("Old", 100) + test::CbrFrames(30) + ID3v1Block("Old");
  const std::string oggBytes = OggFile(test::CommentPacket("Enc", {"TITLE=T"}));
  const std::string opus = dir.File("song.opus"), flac = dir.File("song.flac");
  const std::string opusBytes = test::OpusFile({});
  const std::string flacBytes = test::FlacInPlace();
  const std::function<void()> ends[] = {
      [&] {
        for (const std::string& name : {mp3, ogg, opus, flac}) fs::remove(name);
      },
      [&] {
        for (const std::string& name : {mp3, ogg, opus, flac}) {
          fs::remove(name);
          fs::create_directory(name);
        }
      },
  };
  for (const auto& end : ends) {
    WriteFileBytes(mp3, mp3Bytes);
    WriteFileBytes(ogg, oggBytes);
    WriteFileBytes(opus, opusBytes);
    WriteFileBytes(flac, flacBytes);
    TMPEGaudio mpeg;
    ASSERT_TRUE(mpeg.Load(mp3));
    TOggVorbis vorbis;
    ASSERT_TRUE(vorbis.Load(ogg));
    TOpus opusFields;
    ASSERT_TRUE(opusFields.Load(opus));
    TFlac flacFields;
    ASSERT_TRUE(flacFields.Load(flac));
    end();
    std::vector<std::string> before;
    for (const std::string& name : {mp3, ogg, opus, flac}) before.push_back(Snapshot(name));
    EXPECT_EQ(ResultOf([&] { return mpeg.ID3v1().Save(mp3); }), F);
    EXPECT_EQ(ResultOf([&] { return mpeg.ID3v2().Save(mp3); }), F);
    EXPECT_EQ(ResultOf([&] { return vorbis.Save(ogg); }), R);
    EXPECT_EQ(ResultOf([&] { return opusFields.Save(opus); }), R);
    EXPECT_EQ(ResultOf([&] { return flacFields.Save(flac); }), R);
    size_t i = 0;
    for (const std::string& name : {mp3, ogg, opus, flac}) {
      EXPECT_EQ(Snapshot(name), before[i++]) << name;
      EXPECT_FALSE(AnythingNamed(name + "~")) << name;
      fs::remove_all(name);
    }
  }
}

// Permissions apply to a user without privileges only. When the tests run as root, the
// save runs in a child process that has dropped to the user "nobody", who owns the
// folder; otherwise it runs as it is.
constexpr uid_t kNobody = 65534;

Result AsUnprivilegedUser(const std::function<Result()>& action) {
  if (geteuid() != 0) return action();
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(100);
    _exit(static_cast<int>(action()));
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 2) {
    ADD_FAILURE() << "the unprivileged save did not run";
    return Result::kRaised;
  }
  return static_cast<Result>(WEXITSTATUS(status));
}

// Gives the folder and the files in it to the user that AsUnprivilegedUser runs as.
void GiveToUnprivilegedUser(const std::string& folder) {
  if (geteuid() != 0) return;
  ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
  for (const auto& entry : fs::directory_iterator(folder))
    ASSERT_EQ(chown(entry.path().c_str(), kNobody, kNobody), 0);
}

class PermissionTest : public ::testing::Test {
 protected:
  // The saves of each path, as a user would run them, on the files as they are now: the
  // two ID3 tags, and the files of Vorbis comments in the order of `commentFiles_`.
  struct Saves {
    Result id3v1, id3v2InPlace, id3v2Rebuilt;
    std::vector<Result> comments;
    bool operator==(const Saves&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Saves& s) {
      out << "ID3v1 " << s.id3v1 << ", ID3v2 in place " << s.id3v2InPlace << ", ID3v2 rebuilt " << s.id3v2Rebuilt;
      for (const Result result : s.comments) out << ", " << result;
      return out;
    }
  };
  // A file of Vorbis comments and the save of a new title into it, longer than the old
  // one (so that a FLAC file without padding is rebuilt).
  struct CommentFile {
    std::string name;
    std::string bytes;
    std::function<bool(const std::string&)> save;
  };
  template <typename Object>
  static std::function<bool(const std::string&)> TitleSave() {
    return [](const std::string& name) {
      Object object;
      object.Title = "New title";
      return object.Save(name);
    };
  }

  void SetUp() override {
    WriteFileBytes(inPlace_, ID3v2Tag("Old", 600) + test::CbrFrames(30) + ID3v1Block("Old"));
    WriteFileBytes(rebuilt_, test::CbrFrames(30));
    for (const CommentFile& file : commentFiles_) WriteFileBytes(file.name, file.bytes);
    before_ = {ReadFileBytes(inPlace_), ReadFileBytes(rebuilt_)};
    expected_ = {SavedCopy(inPlace_, [](const std::string& copy) { return V1Fields().Save(copy); }),
                 SavedCopy(rebuilt_, [](const std::string& copy) { return V2Fields().Save(copy); })};
    for (const CommentFile& file : commentFiles_) {
      before_.push_back(file.bytes);
      expected_.push_back(SavedCopy(file.name, file.save));
    }
  }
  void TearDown() override { chmod(dir_.Path().c_str(), 0700); }

  // The files that every test makes read-only or gives away.
  std::vector<std::string> Files() const {
    std::vector<std::string> names = {inPlace_, rebuilt_};
    for (const CommentFile& file : commentFiles_) names.push_back(file.name);
    return names;
  }

  // What `save` on a writable copy of the file gives.
  std::string SavedCopy(const std::string& name, const std::function<bool(const std::string&)>& save) {
    const std::string copy = scratch_.File(fs::path(name).filename().string());
    WriteFileBytes(copy, ReadFileBytes(name));
    EXPECT_TRUE(save(copy)) << name;
    std::string bytes = ReadFileBytes(copy);
    fs::remove(copy);
    return bytes;
  }
  static TID3v1 V1Fields() {
    TID3v1 tag;
    tag.SetTitle("New");
    return tag;
  }
  static TID3v2 V2Fields() {
    TID3v2 tag;
    tag.SetTitle("New");
    return tag;
  }

  Saves SaveAll() {
    Saves saves;
    // The in-place file takes the ID3v1 save too; its ID3v2 save is then checked on
    // what the ID3v1 save left.
    saves.id3v1 = AsUnprivilegedUser([&] { return ResultOf([&] { return V1Fields().Save(inPlace_); }); });
    const std::string afterV1 = ReadFileBytes(inPlace_);
    saves.id3v2InPlace = AsUnprivilegedUser([&] { return ResultOf([&] { return V2Fields().Save(inPlace_); }); });
    saves.id3v2Rebuilt = AsUnprivilegedUser([&] { return ResultOf([&] { return V2Fields().Save(rebuilt_); }); });
    for (const CommentFile& file : commentFiles_)
      saves.comments.push_back(AsUnprivilegedUser([&] { return ResultOf([&] { return file.save(file.name); }); }));

    EXPECT_EQ(afterV1, saves.id3v1 == Result::kTrue ? expected_[0] : before_[0]);
    const std::string inPlaceAfter = ReadFileBytes(inPlace_);
    if (saves.id3v2InPlace == Result::kTrue) {
      TID3v2 reread;
      EXPECT_TRUE(reread.Load(inPlace_) && reread.Title() == "New");
      EXPECT_EQ(inPlaceAfter.size(), afterV1.size());
      EXPECT_EQ(inPlaceAfter.substr(610), afterV1.substr(610));
    } else {
      EXPECT_EQ(inPlaceAfter, afterV1);
    }
    EXPECT_EQ(ReadFileBytes(rebuilt_), saves.id3v2Rebuilt == Result::kTrue ? expected_[1] : before_[1]);
    for (size_t i = 0; i < commentFiles_.size(); ++i)
      EXPECT_EQ(ReadFileBytes(commentFiles_[i].name), saves.comments[i] == Result::kTrue ? expected_[i + 2] : before_[i + 2])
          << commentFiles_[i].name;
    for (const std::string& name : Files()) {
      EXPECT_FALSE(AnythingNamed(name + "~")) << name;
      EXPECT_FALSE(AnythingNamed(test::JournalOf(name))) << name;
    }
    return saves;
  }

  TempDir dir_, scratch_;
  std::string inPlace_ = dir_.File("in-place.mp3");
  std::string rebuilt_ = dir_.File("rebuilt.mp3");
  // Ogg Vorbis, Ogg Opus, and FLAC by each path of its save: in place, through the
  // undo journal, rebuilt.
  std::vector<CommentFile> commentFiles_ = {
      {dir_.File("song.ogg"), OggFile(test::CommentPacket("Enc", {"TITLE=T", "X=kept"})), TitleSave<TOggVorbis>()},
      {dir_.File("song.opus"), test::OpusFile({}), TitleSave<TOpus>()},
      {dir_.File("in-place.flac"), test::FlacInPlace(), TitleSave<TFlac>()},
      {dir_.File("journaled.flac"), test::FlacJournaled(), TitleSave<TFlac>()},
      {dir_.File("rebuilt.flac"), test::FlacRebuilt(), TitleSave<TFlac>()},
  };
  std::vector<std::string> before_, expected_;
};

// The read-only bit is the user's protection of a file, even of one's own: every save
// refuses it, and the file keeps its bytes and its mode.
TEST_F(PermissionTest, FileThatBecomesReadOnlyBetweenLoadAndSave) {
  GiveToUnprivilegedUser(dir_.Path());
  for (const std::string& name : Files()) ASSERT_EQ(chmod(name.c_str(), 0444), 0);
  EXPECT_EQ(SaveAll(), (Saves{F, F, F, {F, F, F, F, F}}));
  for (const std::string& name : Files()) EXPECT_EQ(platform::FileMode(name), 0444u) << name;
}

// A read-only file of another user cannot be made writable: every save refuses it, the
// rewrites through "name~" too, although the folder would let them put a new file in
// the old one's place.
TEST_F(PermissionTest, ReadOnlyFileOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "making a file of another user needs root";
  GiveToUnprivilegedUser(dir_.Path());
  for (const std::string& name : Files()) {
    ASSERT_EQ(chown(name.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(name.c_str(), 0444), 0);
  }
  EXPECT_EQ(SaveAll(), (Saves{F, F, F, {F, F, F, F, F}}));
}

// A save keeps the file's permission bits, those of a file it rebuilds too; no mode
// without the owner write bit lets a save write, whatever it gives the group and others.
TEST_F(PermissionTest, ModesAreKeptAndNoneWithoutOwnerWriteIsWritten) {
  for (size_t i = 0; i < commentFiles_.size(); ++i) {
    const CommentFile& file = commentFiles_[i];
    for (const mode_t mode : {0640, 0604, 0664, 0600, 0444, 0400, 0464, 0466}) {
      WriteFileBytes(file.name, file.bytes);
      ASSERT_EQ(chmod(file.name.c_str(), mode), 0);
      const bool writable = (mode & S_IWUSR) != 0;
      EXPECT_EQ(file.save(file.name), writable) << file.name << " " << std::oct << mode;
      EXPECT_EQ(ReadFileBytes(file.name), writable ? expected_[i + 2] : file.bytes) << file.name << " " << std::oct << mode;
      EXPECT_EQ(platform::FileMode(file.name), static_cast<unsigned>(mode)) << file.name << " " << std::oct << mode;
    }
  }
}

// Without write permission on the folder, "name~" and the undo journal cannot be made:
// the saves that need either refuse and leave the file; those that write in place
// directly still work.
TEST_F(PermissionTest, FolderWithoutWritePermission) {
  GiveToUnprivilegedUser(dir_.Path());
  ASSERT_EQ(chmod(dir_.Path().c_str(), 0555), 0);
  EXPECT_EQ(SaveAll(), (Saves{T, T, F, {F, F, T, F, F}}));
}

}  // namespace
}  // namespace sonivert
