// Files made by flac (and changed by metaflac) saved and then checked with independent
// tools: metaflac lists the same blocks but for the comment block and the padding,
// mutagen reads the comments and the pictures, flac -t finds the frames sound and
// ffmpeg decodes the same audio.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "flac/flac.h"
#include "flac/flac_fixtures.h"
#include "ogg/ogg_fixtures.h"
#include "platform/codepage.h"
#include "support/audio_files.h"
#include "support/test_support.h"
#include "tags/id3_fixtures.h"

namespace sonivert {
namespace {

using test::ReadFileBytes;
using test::RunCommand;
using test::ShellQuote;
using test::TempDir;
using test::WriteFileBytes;
using Lines = std::vector<std::string>;

// The blocks as metaflac lists them, with the lengths of the comment and padding blocks
// left out: what a save keeps.
Lines KeptBlocks(const std::string& file) {
  Lines kept;
  for (std::string block : test::MetaflacBlocks(file)) {
    if (block.rfind("VORBIS_COMMENT ", 0) == 0 || block.rfind("PADDING ", 0) == 0)
      block = block.substr(0, block.find(' ')) + (block.ends_with(" last") ? " last" : "");
    kept.push_back(block);
  }
  return kept;
}

std::string FfprobeTag(const std::string& file, const std::string& name) {
  return RunCommand("ffprobe -v error -show_entries format_tags=" + name + " -of default=nw=1:nk=1 " +
                    ShellQuote(file))
      .output;
}

class FlacEncodedTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::SetAnsiCodePage(1252); }

  // Saves `flac` into `file` and checks it with the tools: mutagen reads `comments`
  // (vendor first, then sorted) and the same pictures, metaflac the same blocks but
  // for the comment block and the padding (`blocks` when given), flac -t passes, and
  // ffmpeg decodes the same audio. `start` is the size of a leading tag.
  void SaveAndCheck(const TFlac& flac, const std::string& file, const Lines& comments,
                    const std::optional<Lines>& blocks = std::nullopt) {
    const Lines pictures = test::MutagenPictures(file);
    const Lines kept = KeptBlocks(file);
    const std::string audio = test::DecodedAudioMd5(file);
    ASSERT_TRUE(flac.Save(file)) << flac.LastFailure().detail;
    EXPECT_FALSE(test::FileExists(file + "~"));
    EXPECT_FALSE(test::FileExists(file + "~undo"));
    EXPECT_EQ(test::MutagenComments(file), comments);
    EXPECT_EQ(test::MutagenPictures(file), pictures);
    EXPECT_EQ(KeptBlocks(file), blocks.value_or(kept));
    EXPECT_TRUE(test::FlacTestPasses(file));
    EXPECT_EQ(test::DecodedAudioMd5(file), audio) << "the decoded audio changed";
  }

  TempDir dir_;
};

// Streams of several shapes: the facts agree with mutagen's, and a save keeps every
// other entry and block.
TEST_F(FlacEncodedTest, StreamsOfEveryShape) {
  const struct {
    const char* name;
    int sampleRate, channels, bits;
    const char* options;
  } cases[] = {
      {"stereo-44100-16.flac", 44100, 2, 16, ""},
      {"stereo-96000-24-no-padding.flac", 96000, 2, 24, "--no-padding"},
      {"mono-8000-8-no-seektable.flac", 8000, 1, 8, "--no-seektable --padding=100"},
      {"six-48000-24.flac", 48000, 6, 24, "-S 1s"},
  };
  const std::string script =
      "import sys\n"
      "from mutagen.flac import FLAC\n"
      "i = FLAC(sys.argv[1]).info\n"
      "print(i.sample_rate, i.channels, i.bits_per_sample, i.total_samples, '%.9f' % i.length)\n";
  const std::string lyrics = "LYRICS=" + std::string(3000, 'l');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = test::EncodeFlac(dir_, c.name, 2.0, c.sampleRate, c.channels, c.bits, c.options,
                                              {"TITLE=Original", "ARTIST=Zo\u00EB", "ARTIST=Second", "TRACKNUMBER=3/12",
                                               "REPLAYGAIN_TRACK_GAIN=-3.50 dB", lyrics});
    std::istringstream mutagen(
        RunCommand(std::string(test::kPython) + " -c " + ShellQuote(script) + " " + ShellQuote(file)).output);
    uint32_t rate;
    int channels, bits;
    uint64_t samples;
    double length;
    mutagen >> rate >> channels >> bits >> samples >> length;
    TFlac flac;
    ASSERT_TRUE(flac.Load(file));
    EXPECT_TRUE(flac.Valid());
    EXPECT_EQ(flac.SampleRate, rate);
    EXPECT_EQ(flac.ChannelCount, channels);
    EXPECT_EQ(flac.BitsPerSample, bits);
    EXPECT_EQ(flac.SampleCount, samples);
    ASSERT_TRUE(flac.Duration());
    EXPECT_NEAR(*flac.Duration(), length, 1e-9);
    EXPECT_EQ(flac.Title, "Original");
    EXPECT_EQ(flac.Artist, "Second");  // a later entry of a name wins
    EXPECT_EQ(flac.Track, 3);
    EXPECT_EQ(flac.VendorString.substr(0, 17), "reference libFLAC");
    const Lines before = test::MutagenComments(file);

    flac.Title = "Caf\xE9";
    flac.Genre = "Jazz";
    // flac notes the channel mask of some WAV files as an entry of its own.
    Lines expected = test::WithEntryReplaced(before, "TITLE", "Caf\u00E9");
    expected.push_back("GENRE=Jazz");
    std::sort(expected.begin() + 1, expected.end());
    SaveAndCheck(flac, file, expected,
                 // A file without padding is rebuilt with one.
                 std::string(c.options) == "--no-padding"
                     ? std::optional<Lines>(Lines{"STREAMINFO 34", "SEEKTABLE 18", "VORBIS_COMMENT", "PADDING last"})
                     : std::nullopt);
    EXPECT_EQ(FfprobeTag(file, "title"), "Caf\u00E9\n");
    TFlac reloaded;
    ASSERT_TRUE(reloaded.Load(file));
    EXPECT_EQ(reloaded.Title, "Caf\xE9");
    EXPECT_EQ(reloaded.SampleCount, samples);
  }
}

// A file with a cover of 500 KB, a cue sheet and a seek table: a small change goes
// into the padding through the undo journal (the cover lies between), comments that
// outgrow the padding rebuild the file with new padding, into which the next save
// writes again.
TEST_F(FlacEncodedTest, CoverCueSheetAndSeekTable) {
  const std::string picture = test::PictureFile(dir_, "cover.jpg", 500000);
  const std::string wav = dir_.File("cue.wav");
  test::WriteToneWav(wav, 3.0, 44100, 2);
  const std::string cue = dir_.File("cue.cue");
  WriteFileBytes(cue, "FILE \"cue.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n");
  const std::string file = dir_.File("cover.flac");
  ASSERT_EQ(RunCommand("flac -s -f --cuesheet=" + ShellQuote(cue) + " " +
                       ShellQuote("--picture=3|image/jpeg|Front|320x320x24|" + picture) +
                       " -T TITLE=Old -T ARTIST=A1 -T ARTIST=A2 -T COMMENT=" + std::string(2000, 'c') + " -o " +
                       ShellQuote(file) + " " + ShellQuote(wav))
                .exitCode,
            0);
  ASSERT_EQ(KeptBlocks(file), (Lines{"STREAMINFO 34", "SEEKTABLE 36", "CUESHEET 528", "VORBIS_COMMENT",
                                     "PICTURE 500047", "PADDING last"}));
  TFlac flac;
  ASSERT_TRUE(flac.Load(file));
  const Lines before = test::MutagenComments(file);
  const std::string vendor = before[0];
  const std::string comment = "COMMENT=" + std::string(2000, 'c');

  flac.Title = "New";
  SaveAndCheck(flac, file, {vendor, "ARTIST=A1", "ARTIST=A2", comment, "TITLE=New"});
  EXPECT_EQ(test::MetaflacBlocks(file).back(), "PADDING 8192 last");  // a title of the same length

  flac.Comment = std::string(12000, 'n');
  SaveAndCheck(flac, file, {vendor, "ARTIST=A1", "ARTIST=A2", "COMMENT=" + std::string(12000, 'n'), "TITLE=New"});
  EXPECT_EQ(test::MetaflacBlocks(file).back(), "PADDING 4096 last");

  flac.Date = "2024";
  SaveAndCheck(flac, file,
               {vendor, "ARTIST=A1", "ARTIST=A2", "COMMENT=" + std::string(12000, 'n'), "DATE=2024", "TITLE=New"});
  EXPECT_EQ(test::MetaflacBlocks(file).back(), "PADDING 4083 last");  // 13 bytes of the new entry
}

// Tags that metaflac wrote: a picture block after the padding, which a save keeps
// there, entries in lower case, and names of the fallbacks.
TEST_F(FlacEncodedTest, FilesTaggedByMetaflac) {
  const std::string file = test::EncodeFlac(dir_, "metaflac.flac", 1.0, 44100, 2, 16, "--padding=500", {});
  const std::string picture = test::PictureFile(dir_, "cover.jpg", 20000);
  ASSERT_EQ(RunCommand("metaflac --remove-all-tags --set-tag=title=lower --set-tag=PERFORMER=Player "
                       "--set-tag=DESCRIPTION=Described --set-tag=tracknumber=4 " +
                       ShellQuote("--import-picture-from=4|image/jpeg|Back|10x10x24|" + picture) + " " +
                       ShellQuote(file))
                .exitCode,
            0);
  TFlac flac;
  ASSERT_TRUE(flac.Load(file));
  EXPECT_EQ(flac.Title, "lower");
  EXPECT_EQ(flac.Artist, "Player");
  EXPECT_EQ(flac.Comment, "Described");
  EXPECT_EQ(flac.Track, 4);
  const std::string vendor = test::MutagenComments(file)[0];
  // Unchanged fields keep their entries as they stand, a fallback's too; a changed field
  // taken from a fallback gets an entry of its own name in place of the fallback's.
  flac.Artist = "Artist";
  SaveAndCheck(flac, file, {vendor, "ARTIST=Artist", "DESCRIPTION=Described", "title=lower", "tracknumber=4"});
}

TEST_F(FlacEncodedTest, TextInEveryScriptWhole) {
  platform::SetAnsiCodePage(1251);
  std::string longCyrillic;
  for (int i = 0; i < 200; ++i) longCyrillic += "\u0416";
  const std::string file = test::EncodeFlac(dir_, "kino.flac", 1.0, 44100, 2, 16, "",
                                            {"ARTIST=\u041A\u0438\u043D\u043E", "ALBUM=" + longCyrillic});
  TFlac flac;
  ASSERT_TRUE(flac.Load(file));
  // The view in the code page, and the whole text beyond the view's 250 bytes.
  EXPECT_EQ(flac.Artist, "\xCA\xE8\xED\xEE");
  EXPECT_EQ(flac.Album.Text(), test::U(longCyrillic));
  flac.Title = "\xCF\xF0\xE8\xE2\xE5\xF2";
  const std::string vendor = test::MutagenComments(file)[0];
  SaveAndCheck(flac, file, {vendor, "ALBUM=" + longCyrillic, "ARTIST=\u041A\u0438\u043D\u043E",
                            "TITLE=\u041F\u0440\u0438\u0432\u0435\u0442"});
  // Text that no code page holds is written as typed.
  flac.Genre.SetText(test::U("\u591C\u306B\u99C6\u3051\u308B"));
  SaveAndCheck(flac, file, {vendor, "ALBUM=" + longCyrillic, "ARTIST=\u041A\u0438\u043D\u043E",
                            "GENRE=\u591C\u306B\u99C6\u3051\u308B", "TITLE=\u041F\u0440\u0438\u0432\u0435\u0442"});
}

// A leading ID3v2 tag, which some taggers put in front of FLAC streams, stays as it
// stands in front of the marker, in place and rebuilt alike.
TEST_F(FlacEncodedTest, ALeadingId3v2TagStaysInFront) {
  const std::string encoded = test::EncodeFlac(dir_, "plain.flac", 1.0, 44100, 2, 16, "--padding=200", {"TITLE=T"});
  const std::string tag = test::Tag(3, test::Frame23("TIT2", test::Latin1("ID3 title")), 300);
  const std::string file = dir_.File("tagged.flac");
  WriteFileBytes(file, tag + ReadFileBytes(encoded));
  TFlac flac;
  ASSERT_TRUE(flac.Load(file));
  EXPECT_EQ(flac.LeadingTagSize, static_cast<int64_t>(tag.size()));
  EXPECT_EQ(flac.Title, "T");
  const std::string vendor = test::MutagenComments(file)[0];
  flac.Artist = "A";
  SaveAndCheck(flac, file, {vendor, "ARTIST=A", "TITLE=T"});
  flac.Comment = std::string(1000, 'c');
  SaveAndCheck(flac, file, {vendor, "ARTIST=A", "COMMENT=" + std::string(1000, 'c'), "TITLE=T"});
  EXPECT_EQ(ReadFileBytes(file).substr(0, tag.size()), tag);
}

}  // namespace
}  // namespace sonivert
