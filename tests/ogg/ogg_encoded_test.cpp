// Files made by oggenc (and tagged by mutagen) and sample files of other projects,
// saved and then checked with independent tools: ogginfo, vorbiscomment, mutagen and
// oggdec.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "ogg/ogg_vorbis.h"
#include "ogg_fixtures.h"
#include "support/audio_files.h"
#include "platform/codepage.h"
#include "platform/file.h"

namespace sonivert {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;
using Lines = std::vector<std::string>;

class OggEncodedTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::SetAnsiCodePage(1252); }

  // Saves `ogg` into `file` and checks the result against the file as it was: ogginfo
  // finds nothing wrong, vorbiscomment lists `comments`, and the audio decodes as
  // before. `start` is the size of a leading tag, which the tools are given the stream
  // without.
  void SaveAndCheckWithTools(const TOggVorbis& ogg, const std::string& file, const Lines& comments,
                             size_t start = 0) {
    const std::string stream = dir_.File("stream.ogg");
    WriteFileBytes(stream, ReadFileBytes(file).substr(start));
    const std::string audio = test::DecodedAudio(dir_, stream);

    ASSERT_TRUE(ogg.Save(file)) << ogg.LastFailure().detail;
    EXPECT_FALSE(test::FileExists(file + "~"));
    WriteFileBytes(stream, ReadFileBytes(file).substr(start));
    EXPECT_EQ(test::OgginfoProblems(stream), "");
    const Lines listed = test::ListComments(stream);
    EXPECT_TRUE(listed == comments) << "vorbiscomment lists other comments";
    EXPECT_TRUE(test::DecodedAudio(dir_, stream) == audio) << "the decoded audio changed";
  }
  // The same for a save that rewrites the second page alone.
  void SaveAndCheck(const TOggVorbis& ogg, const std::string& file, const Lines& comments, size_t start = 0) {
    const std::string before = ReadFileBytes(file);
    SaveAndCheckWithTools(ogg, file, comments, start);
    test::ExpectOnlySecondPageChanged(before, ReadFileBytes(file), start);
  }

  void ExpectSaveRefused(const std::string& file) {
    const std::string before = ReadFileBytes(file);
    TOggVorbis ogg;
    ogg.Load(file);
    ogg.Title = "T";
    EXPECT_FALSE(ogg.Save(file));
    EXPECT_EQ(ReadFileBytes(file), before);
    EXPECT_FALSE(test::FileExists(file + "~"));
  }

  TempDir dir_;
};

TEST_F(OggEncodedTest, StreamsOfEveryShapeKeepTheirAudioAndOtherComments) {
  const struct {
    const char* name;
    int channels;
    int sampleRate;
    const char* options;
    int nominal;  // kbit/s; 0 when the quality mode chooses it
  } cases[] = {
      {"mono-22050-q0.ogg", 1, 22050, "-q 0", 0},
      {"stereo-44100-q5.ogg", 2, 44100, "-q 5", 0},
      {"stereo-32000-b96.ogg", 2, 32000, "-b 96", 96},
      {"six-48000-b192.ogg", 6, 48000, "-b 192", 192},
      {"mono-8000-q2.ogg", 1, 8000, "-q 2", 0},
  };
  const std::string lyrics = "LYRICS=" + std::string(300, 'l');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = test::EncodeOgg(
        dir_, c.name, 2.0, c.sampleRate, c.channels, c.options,
        {"TITLE=Original", "ARTIST=Zo\u00EB \u00DCnal", "ALBUMARTIST=Various", "REPLAYGAIN_TRACK_GAIN=-3.50 dB", lyrics});
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.Load(file));
    EXPECT_EQ(ogg.ChannelCount, c.channels);
    EXPECT_EQ(ogg.SampleRate, c.sampleRate);
    if (c.nominal) {
      EXPECT_EQ(ogg.BitRateNominal, c.nominal);
    }
    EXPECT_EQ(ogg.SampleCount, 2 * c.sampleRate);
    EXPECT_DOUBLE_EQ(ogg.Duration(), 2.0);
    EXPECT_EQ(ogg.Valid(), c.channels <= 2);
    EXPECT_EQ(ogg.Title, "Original");
    EXPECT_EQ(ogg.Artist, "Zo\xEB \xDCnal");
    EXPECT_EQ(ogg.VendorString.substr(0, 8), "Xiph.Org");

    ogg.Title = "Caf\xE9 \xD1";
    ogg.Track = 12;
    ogg.Genre = "Jazz";
    ogg.Comment = std::string(300, 'c');
    SaveAndCheck(ogg, file,
                 {"TITLE=Caf\u00E9 \u00D1", "ARTIST=Zo\u00EB \u00DCnal", "TRACKNUMBER=12", "GENRE=Jazz",
                  "COMMENT=" + std::string(300, 'c'), "ALBUMARTIST=Various", "REPLAYGAIN_TRACK_GAIN=-3.50 dB", lyrics});

    TOggVorbis reloaded;
    ASSERT_TRUE(reloaded.Load(file));
    EXPECT_EQ(reloaded.Title, ogg.Title);
    EXPECT_EQ(reloaded.Track, 12);
    EXPECT_EQ(reloaded.Comment, std::string(242, 'c'));  // a known name is read from its first 250 bytes
    EXPECT_EQ(reloaded.SampleCount, ogg.SampleCount);
  }
}

// Sample rates above 65,535 Hz, from tones that sox makes: the rate and the play time
// as mutagen reads them, and a bit rate that follows from that play time.
TEST_F(OggEncodedTest, HighSampleRatesAgreeWithMutagen) {
  const std::string script =
      "import sys\n"
      "from mutagen.oggvorbis import OggVorbis\n"
      "i = OggVorbis(sys.argv[1]).info\n"
      "print('%d %.9f' % (i.sample_rate, i.length))\n";
  for (int sampleRate : {88200, 96000, 176400, 192000}) {
    SCOPED_TRACE(sampleRate);
    const std::string rate = std::to_string(sampleRate);
    const std::string wav = dir_.File(rate + ".wav"), file = dir_.File(rate + ".ogg");
    ASSERT_EQ(test::RunCommand("sox -n -r " + rate + " -c 2 -b 16 " + test::ShellQuote(wav) + " synth 3 sine 440")
                  .exitCode,
              0);
    ASSERT_EQ(test::RunCommand("oggenc -Q -q 3 -o " + test::ShellQuote(file) + " " + test::ShellQuote(wav)).exitCode,
              0);
    const auto mutagen = test::RunCommand(std::string(test::kPython) + " -c " + test::ShellQuote(script) + " " +
                                          test::ShellQuote(file));
    ASSERT_EQ(mutagen.exitCode, 0);
    uint32_t mutagenRate = 0;
    double mutagenLength = 0;
    std::istringstream(mutagen.output) >> mutagenRate >> mutagenLength;

    TOggVorbis ogg;
    ASSERT_TRUE(ogg.Load(file));
    EXPECT_EQ(ogg.SampleRate, static_cast<uint32_t>(sampleRate));
    EXPECT_EQ(ogg.SampleRate, mutagenRate);
    EXPECT_EQ(ogg.SampleCount, 3 * sampleRate);
    EXPECT_NEAR(ogg.Duration(), mutagenLength, 1e-9);
    EXPECT_DOUBLE_EQ(ogg.Duration(), 3.0);
    EXPECT_EQ(ogg.BitRate(), std::lround(static_cast<double>(ogg.FileSize) / 3.0 / 125));
    EXPECT_TRUE(ogg.Valid());
  }
}

TEST_F(OggEncodedTest, CyrillicUnderItsCodePage) {
  platform::SetAnsiCodePage(1251);
  const std::string file = test::EncodeOgg(dir_, "kino.ogg", 1.0, 44100, 2, "-q 3",
                                           {"ARTIST=\u041A\u0438\u043D\u043E", "TITLE=\u0413\u0440\u0443\u043F\u043F\u0430"});
  TOggVorbis ogg;
  ASSERT_TRUE(ogg.Load(file));
  EXPECT_EQ(ogg.Artist, "\xCA\xE8\xED\xEE");
  EXPECT_EQ(ogg.Title, "\xC3\xF0\xF3\xEF\xEF\xE0");
  ogg.Title = "\xCF\xF0\xE8\xE2\xE5\xF2";
  ogg.Album = "\xC0\xEB\xFC\xE1\xEE\xEC \xB9 1";
  SaveAndCheck(ogg, file,
               {"TITLE=\u041F\u0440\u0438\u0432\u0435\u0442", "ARTIST=\u041A\u0438\u043D\u043E",
                "ALBUM=\u0410\u043B\u044C\u0431\u043E\u043C \u2116 1"});
}

TEST_F(OggEncodedTest, ALeadingId3v2TagStaysInFront) {
  const std::string encoded = test::EncodeOgg(dir_, "plain.ogg", 1.0, 44100, 2, "-q 1", {"TITLE=Original"});
  const std::string tag = test::Id3v2Header({0, 0, 2, 1}) + std::string(257, '\x22');
  const std::string file = dir_.File("tagged.ogg");
  WriteFileBytes(file, tag + ReadFileBytes(encoded));
  TOggVorbis ogg;
  ASSERT_TRUE(ogg.Load(file));
  EXPECT_EQ(ogg.LeadingTagSize, 267);
  EXPECT_TRUE(ogg.Valid());
  EXPECT_EQ(ogg.Title, "Original");
  ogg.Artist = "A";
  SaveAndCheck(ogg, file, {"TITLE=Original", "ARTIST=A"}, tag.size());
}

// Comment headers that do not fit the second page: the header pages are laid out anew.
TEST_F(OggEncodedTest, CommentHeadersOverSeveralPages) {
  // Two entries of 60,000 and 70,000 bytes on 31 pages of mutagen's.
  std::string file = test::CopyRealWorldFile(dir_, "mutagen/multipagecomment.ogg");
  TOggVorbis ogg;
  ASSERT_TRUE(ogg.Load(file));
  const Lines old = test::ListComments(file);
  ASSERT_EQ(old.size(), 2u);
  ogg.Title = "New";
  SaveAndCheckWithTools(ogg, file, {"TITLE=New", old[0], old[1]});
  // The first page, three header pages of 255 segments instead of 32 smaller ones, and
  // the audio page.
  EXPECT_EQ(test::WalkPages(ReadFileBytes(file)).size(), 5u);

  // A setup packet over two pages, behind a comment packet grown past its page.
  file = test::CopyRealWorldFile(dir_, "mutagen/multipage-setup.ogg");
  ASSERT_TRUE(ogg.Load(file));
  ogg.Comment = std::string(100000, 'c');
  SaveAndCheckWithTools(ogg, file,
                        {"title=Burst", "artist=UVERworld", "album=Timeless", "tracknumber=7", "date=2006",
                         "genre=JRock", "COMMENT=" + std::string(100000, 'c'), "transcoded=mp3;241",
                         "replaygain_album_gain=-10.29 dB", "replaygain_album_peak=1.50579047",
                         "replaygain_track_peak=1.17979193", "replaygain_track_gain=-10.02 dB"});

  // An oggenc file whose comments grow past the second page, and shrink back.
  file = test::EncodeOgg(dir_, "long.ogg", 1.0, 44100, 2, "-q 1", {"TITLE=T"});
  ASSERT_TRUE(ogg.Load(file));
  ogg.Comment = std::string(70000, 'c');
  SaveAndCheckWithTools(ogg, file, {"TITLE=T", "COMMENT=" + std::string(70000, 'c')});
  ogg.Comment = "short";
  SaveAndCheckWithTools(ogg, file, {"TITLE=T", "COMMENT=short"});
}

// Files tagged by mutagen with a cover picture (which spreads the comment header over
// many pages), lyrics, two artists, the track "3/12", a vendor string of 300 bytes and
// text in several scripts: one field changed, every other entry read back unchanged by
// mutagen and vorbiscomment, and the audio decoding as before.
TEST_F(OggEncodedTest, FilesWithCoverArtKeepEveryEntryThatDidNotChange) {
  platform::SetAnsiCodePage(1251);
  const struct {
    size_t picture;
    std::function<void(TOggVorbis&)> change;
    std::string name, value;  // the entry that the change writes
  } cases[] = {
      {100 * 1024, [](TOggVorbis& ogg) { ogg.Album = platform::Utf8ToAnsi("Группа крови"); }, "ALBUM",
       "Группа крови"},
      {2 * 1024 * 1024, [](TOggVorbis& ogg) { ogg.Genre = "Jazz"; }, "GENRE", "Jazz"},
      {100 * 1024, [](TOggVorbis& ogg) { ogg.Artist = platform::Utf8ToAnsi("Кино"); }, "ARTIST", "Кино"},
      {2 * 1024 * 1024, [](TOggVorbis& ogg) { ogg.Track = 4; }, "TRACKNUMBER", "4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " with a picture of " + std::to_string(c.picture));
    const std::string file = test::OggWithCover(dir_, "cover.ogg", c.picture);
    ASSERT_GT(test::WalkPages(ReadFileBytes(file)).size(), 20u) << "the comment header is not over many pages";
    const Lines expected = test::WithEntryReplaced(test::MutagenComments(file), c.name, c.value);

    TOggVorbis ogg;
    ASSERT_TRUE(ogg.Load(file));
    EXPECT_EQ(ogg.Title, platform::Utf8ToAnsi("Звезда по имени Солнце ? ??"));
    EXPECT_EQ(ogg.Artist, platform::Utf8ToAnsi("Виктор Цой"));
    EXPECT_EQ(ogg.Track, 3);
    EXPECT_EQ(ogg.VendorString, test::kLongVendor.substr(0, 250));
    c.change(ogg);

    const std::string audio = test::DecodedAudio(dir_, file);
    ASSERT_TRUE(ogg.Save(file)) << ogg.LastFailure().detail;
    EXPECT_EQ(test::OgginfoProblems(file), "");
    EXPECT_TRUE(test::MutagenComments(file) == expected) << "mutagen reads other comments";
    Lines listed;
    for (const auto& [name, value] : test::ReadVorbisComments(file)) listed.push_back(name + "=" + value);
    std::sort(listed.begin(), listed.end());
    EXPECT_TRUE(listed == Lines(expected.begin() + 1, expected.end())) << "vorbiscomment lists other comments";
    EXPECT_TRUE(test::DecodedAudio(dir_, file) == audio) << "the decoded audio changed";
    EXPECT_FALSE(test::FileExists(file + "~"));
  }
}

// ffmpeg stores a comment as DESCRIPTION, and a performer as such: the fields read from
// them keep those entries while they are unchanged, and are written under their own
// names once they change.
TEST_F(OggEncodedTest, FfmpegsDescriptionAndPerformerStayUntilTheirFieldsChange) {
  const std::string file = dir_.File("ffmpeg.ogg");
  ASSERT_EQ(test::RunCommand("ffmpeg -hide_banner -loglevel error -f lavfi -i sine=frequency=440:duration=1 "
                             "-c:a libvorbis -metadata comment='A comment' -metadata performer=Perf "
                             "-metadata title=T " +
                             test::ShellQuote(file))
                .exitCode,
            0);
  const Lines made = test::ListComments(file);
  ASSERT_EQ(made.size(), 4u);
  const std::string encoder = made[0];
  ASSERT_EQ(Lines(made.begin() + 1, made.end()), Lines({"DESCRIPTION=A comment", "performer=Perf", "title=T"}));

  TOggVorbis ogg;
  ASSERT_TRUE(ogg.Load(file));
  EXPECT_EQ(ogg.Comment, "A comment");
  EXPECT_EQ(ogg.Artist, "Perf");
  ogg.Title = "U";
  SaveAndCheckWithTools(ogg, file, {"TITLE=U", encoder, "DESCRIPTION=A comment", "performer=Perf"});

  ASSERT_TRUE(ogg.Load(file));
  ogg.Comment = "Another";
  ogg.Artist = "Band";
  SaveAndCheckWithTools(ogg, file, {"TITLE=U", "ARTIST=Band", "COMMENT=Another", encoder});
}

TEST_F(OggEncodedTest, FilesThatAreNotOggVorbisAreLeftAlone) {
  for (const char* name : {"taglib/multiplex.ogg", "taglib/empty_flac.oga", "taglib/segfault.oga",
                           "mutagen/silence-44-s.mp3", "mutagen/emptyfile.mp3"}) {
    SCOPED_TRACE(name);
    const std::string file = test::CopyRealWorldFile(dir_, name);
    TOggVorbis ogg;
    EXPECT_FALSE(ogg.Load(file));
    EXPECT_FALSE(ogg.Valid());
    ExpectSaveRefused(file);
  }
}

TEST_F(OggEncodedTest, LowerCaseNamesAndAPictureEntry) {
  // Its second page's checksum is wrong; the rewritten page has a right one.
  const std::string file = test::CopyRealWorldFile(dir_, "taglib/lowercase-fields.ogg");
  const test::CommentContent old = test::ReadStreamComments(ReadFileBytes(file));
  std::string picture;
  for (const std::string& entry : old.entries)
    if (entry.rfind("metadata_block_picture=", 0) == 0) picture = entry;
  ASSERT_FALSE(picture.empty());

  TOggVorbis ogg;
  ASSERT_TRUE(ogg.Load(file));
  EXPECT_TRUE(ogg.Valid());
  EXPECT_EQ(ogg.Title, "TEST TITLE");
  EXPECT_EQ(ogg.Artist, "TEST ARTIST");
  ogg.Album = "A";
  ASSERT_TRUE(ogg.Save(file));
  const std::string after = ReadFileBytes(file);
  EXPECT_EQ(test::OgginfoProblems(file), "");
  EXPECT_TRUE(test::ListComments(file) == Lines({"title=TEST TITLE", "artist=TEST ARTIST", "ALBUM=A", picture}));
  test::ExpectOnlySecondPageChanged(ReadFileBytes(test::RealWorldFile("taglib/lowercase-fields.ogg")), after);
}

TEST_F(OggEncodedTest, SampleFilesOfOtherProjects) {
  const struct {
    const char* name;
    const char* title;
    Lines comments;
  } cases[] = {
      {"taglib/test.ogg", "",
       {"TITLE=New", "unicodetag=\u00F6\u00E4\u00FCo\u03A3\u00F8", "unusualtag=usual value",
        "unusualtag=another value"}},
      {"mutagen/empty.ogg", "", {"TITLE=New"}},
      {"mutagen/multipage-setup.ogg", "Burst",
       {"TITLE=New", "artist=UVERworld", "album=Timeless", "tracknumber=7", "date=2006", "genre=JRock",
        "comment=SRCL-6240", "transcoded=mp3;241", "replaygain_album_gain=-10.29 dB",
        "replaygain_album_peak=1.50579047", "replaygain_track_peak=1.17979193", "replaygain_track_gain=-10.02 dB"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = test::CopyRealWorldFile(dir_, c.name);
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.Load(file));
    EXPECT_TRUE(ogg.Valid());
    EXPECT_EQ(ogg.Title, c.title);
    ogg.Title = "New";
    SaveAndCheck(ogg, file, c.comments);
  }
}

}  // namespace
}  // namespace sonivert
