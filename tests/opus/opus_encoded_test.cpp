// Files made by opusenc (and ffmpeg) saved and then checked with independent tools:
// opusinfo finds nothing wrong, mutagen reads the comments, the pictures among them,
// and opusdec decodes the same audio.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "ogg/ogg_fixtures.h"
#include "opus/opus.h"
#include "opus/opus_fixtures.h"
#include "platform/codepage.h"
#include "support/audio_files.h"
#include "support/test_support.h"

namespace sonivert {
namespace {

using test::ReadFileBytes;
using test::RunCommand;
using test::ShellQuote;
using test::TempDir;
using Lines = std::vector<std::string>;

class OpusEncodedTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::SetAnsiCodePage(1252); }

  // Saves `opus` into `file` and checks it: opusinfo finds nothing wrong, mutagen reads
  // `comments` (vendor first, then sorted), and opusdec decodes the same audio.
  void SaveAndCheck(const TOpus& opus, const std::string& file, const Lines& comments) {
    const std::string audio = test::DecodedOpus(file);
    ASSERT_TRUE(opus.Save(file)) << opus.LastFailure().detail;
    EXPECT_FALSE(test::FileExists(file + "~"));
    EXPECT_EQ(test::OpusinfoProblems(file), "");
    EXPECT_EQ(test::MutagenComments(file), comments);
    EXPECT_TRUE(test::DecodedOpus(file) == audio) << "the decoded audio changed";
  }

  TempDir dir_;
};

TEST_F(OpusEncodedTest, StreamsOfEveryShape) {
  const struct {
    const char* name;
    int sampleRate, channels;
    const char* options;
  } cases[] = {
      {"stereo-44100.opus", 44100, 2, "--bitrate 96"},
      {"mono-8000.opus", 8000, 1, "--bitrate 16"},
      {"six-48000.opus", 48000, 6, "--bitrate 256 --max-delay 1000"},
      {"stereo-96000-hard-cbr.opus", 96000, 2, "--hard-cbr --bitrate 320"},
  };
  const std::string script =
      "import sys\n"
      "from mutagen.oggopus import OggOpus\n"
      "i = OggOpus(sys.argv[1]).info\n"
      "print(i.channels, '%.9f' % i.length)\n";
  const std::string lyrics = "LYRICS=" + std::string(3000, 'l');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = test::EncodeOpus(dir_, c.name, 3.0, c.sampleRate, c.channels, c.options,
                                              {"TITLE=Original", "ARTIST=Zo\u00EB", "ARTIST=Second",
                                               "TRACKNUMBER=3/12", lyrics});
    std::istringstream mutagen(
        RunCommand(std::string(test::kPython) + " -c " + ShellQuote(script) + " " + ShellQuote(file)).output);
    int channels;
    double length;
    mutagen >> channels >> length;
    TOpus opus;
    ASSERT_TRUE(opus.Load(file));
    EXPECT_TRUE(opus.Valid());
    EXPECT_EQ(opus.ChannelCount, channels);
    EXPECT_EQ(opus.InputSampleRate, static_cast<uint32_t>(c.sampleRate));
    EXPECT_NEAR(opus.Duration(), length, 1e-9);
    EXPECT_NEAR(opus.Duration(), 3.0, 0.001);
    EXPECT_GT(opus.BitRate(), 0u);
    EXPECT_EQ(opus.Title, "Original");
    EXPECT_EQ(opus.Track, 3);
    const Lines before = test::MutagenComments(file);
    EXPECT_EQ(opus.VendorString, before[0]);

    opus.Title = "Caf\xE9";
    opus.Genre = "Jazz";
    Lines expected = test::WithEntryReplaced(before, "TITLE", "Caf\u00E9");
    expected.push_back("GENRE=Jazz");
    std::sort(expected.begin() + 1, expected.end());
    SaveAndCheck(opus, file, expected);
    TOpus reloaded;
    ASSERT_TRUE(reloaded.Load(file));
    EXPECT_EQ(reloaded.Title, "Caf\xE9");
    EXPECT_EQ(reloaded.SampleCount, opus.SampleCount);
  }
}

// A cover of about 200 KB as a METADATA_BLOCK_PICTURE entry spreads the comment header
// over many pages: a save lays it out anew and renumbers the audio pages, and a later
// save that removes a field shrinks it again.
TEST_F(OpusEncodedTest, ACoverOverManyPages) {
  const std::string picture = dir_.File("cover.jpg");
  ASSERT_EQ(RunCommand("convert -size 500x500 xc:gray +noise Random -quality 95 " + ShellQuote(picture)).exitCode, 0);
  const std::string file = test::EncodeOpus(dir_, "cover.opus", 2.0, 48000, 2, "--picture " + ShellQuote(picture),
                                            {"TITLE=T", "COMMENT=" + std::string(600, 'c')});
  TOpus opus;
  ASSERT_TRUE(opus.Load(file));
  const Lines before = test::MutagenComments(file);
  ASSERT_TRUE(std::any_of(before.begin(), before.end(),
                          [](const std::string& entry) { return entry.rfind("METADATA_BLOCK_PICTURE=", 0) == 0; }));
  opus.Artist = "A";
  Lines expected = before;
  expected.push_back("ARTIST=A");
  std::sort(expected.begin() + 1, expected.end());
  SaveAndCheck(opus, file, expected);

  opus.Comment.clear();
  expected.erase(std::find(expected.begin(), expected.end(), "COMMENT=" + std::string(600, 'c')));
  SaveAndCheck(opus, file, expected);
}

// Files of ffmpeg's Opus muxer, whose comment header has no bytes after the comment
// list.
TEST_F(OpusEncodedTest, FilesOfFfmpeg) {
  const std::string wav = dir_.File("tone.wav");
  test::WriteToneWav(wav, 2.0, 48000, 2);
  const std::string file = dir_.File("ffmpeg.opus");
  ASSERT_EQ(RunCommand("ffmpeg -nostdin -v error -i " + ShellQuote(wav) +
                       " -c:a libopus -b:a 64k -metadata title=FF -metadata artist=Mpeg " + ShellQuote(file))
                .exitCode,
            0);
  TOpus opus;
  ASSERT_TRUE(opus.Load(file));
  EXPECT_EQ(opus.Title, "FF");
  EXPECT_NEAR(opus.Duration(), 2.0, 0.001);
  // ffmpeg names the entries in lower case: the field's own entries, whatever their
  // case, make way for the new one.
  Lines expected = test::MutagenComments(file);
  expected.erase(std::find(expected.begin(), expected.end(), "title=FF"));
  expected.push_back("TITLE=New");
  std::sort(expected.begin() + 1, expected.end());
  opus.Title = "New";
  SaveAndCheck(opus, file, expected);
  const std::string tags =
      RunCommand("ffprobe -v error -show_entries stream_tags=title -of default=nw=1:nk=1 " + ShellQuote(file)).output;
  EXPECT_EQ(tags, "New\n");
}

TEST_F(OpusEncodedTest, TextInEveryScriptWhole) {
  platform::SetAnsiCodePage(1251);
  std::string longCyrillic;
  for (int i = 0; i < 200; ++i) longCyrillic += "\u0416";
  const std::string file = test::EncodeOpus(dir_, "kino.opus", 1.0, 48000, 2, "",
                                            {"ARTIST=\u041A\u0438\u043D\u043E", "ALBUM=" + longCyrillic});
  TOpus opus;
  ASSERT_TRUE(opus.Load(file));
  // The view in the code page, and the whole text beyond the view's 250 bytes.
  EXPECT_EQ(opus.Artist, "\xCA\xE8\xED\xEE");
  EXPECT_EQ(opus.Album.Text(), test::U(longCyrillic));
  opus.Title = "\xCF\xF0\xE8\xE2\xE5\xF2";
  // Text that no code page holds is written as typed.
  opus.Genre.SetText(test::U("\u591C\u306B\u99C6\u3051\u308B"));
  Lines expected = test::MutagenComments(file);
  expected.push_back("TITLE=\u041F\u0440\u0438\u0432\u0435\u0442");
  expected.push_back("GENRE=\u591C\u306B\u99C6\u3051\u308B");
  std::sort(expected.begin() + 1, expected.end());
  SaveAndCheck(opus, file, expected);
}

}  // namespace
}  // namespace sonivert
