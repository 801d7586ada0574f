// tagprobe's Ogg object and its --save ogg command.

#include <gtest/gtest.h>

#include "ogg_fixtures.h"

namespace sonivert::test {
namespace {

TEST(TagprobeOggTest, PrintsWhatLoadReads) {
  TempDir dir;
  const std::string file = EncodeOgg(dir, "a.ogg", 1.0, 44100, 2, "-b 128", {"TITLE=Zo\u00EB", "TRACKNUMBER=3/9"});
  // "TRACKNUMBER=3/9" prints as track 3, without the total. One second at 44100 Hz gives 44100
  // samples, and the vendor is cut to eight characters because the rest of it varies with the
  // encoder library.
  EXPECT_EQ(TagprobeJson(ShellQuote(file),
                         "d['ogg']['load'], d['ogg']['valid'], d['ogg']['channel_count'], d['ogg']['sample_rate'], "
                         "d['ogg']['bitrate_nominal'], d['ogg']['sample_count'], d['ogg']['channel_mode'], "
                         "float(d['ogg']['duration']), d['ogg']['title'], d['ogg']['track'], d['ogg']['vendor'][:8]"),
            "True True 2 44100 128 44100 Stereo 1.0 Zo\u00EB 3 Xiph.Org\n");
  // The whole key list is compared, so a key added, dropped or renamed fails here; sorting takes
  // the output order out of it.
  EXPECT_EQ(TagprobeJson(ShellQuote(file), "sorted(d['ogg'].keys())"),
            "['album', 'artist', 'bitrate', 'bitrate_nominal', 'channel_count', 'channel_mode', 'comment', 'date', "
            "'duration', 'file_size', 'genre', 'leading_tag_size', 'load', 'sample_count', 'sample_rate', 'title', "
            "'track', 'valid', 'vendor']\n");
  // The sample rate and the sample count whole, past 16 and 32 bits.
  const std::string high = EncodeOgg(dir, "high.ogg", 1.0, 192000, 2, "-q 3", {});
  // Cut to 16 bits, 192000 would print as 60928.
  EXPECT_EQ(TagprobeJson(ShellQuote(high), "d['ogg']['sample_rate'], d['ogg']['sample_count'], float(d['ogg']['duration'])"),
            "192000 192000 1.0\n");
  VorbisFileLayout layout;
  layout.sampleRate = 192000;
  // This is 8589934599, of which 32 bits would keep only 7.
  layout.granule = (int64_t{1} << 33) + 7;
  const std::string lasting = dir.File("long.ogg");
  WriteFileBytes(lasting, VorbisFile(layout));
  EXPECT_EQ(TagprobeJson(ShellQuote(lasting), "d['ogg']['sample_rate'], d['ogg']['sample_count']"), "192000 8589934599\n");
  // A readable file of another format gives both flags as false, while the missing file below
  // gives an error entry in the same object.
  EXPECT_EQ(TagprobeJson(ShellQuote(RealWorldFile("mutagen/silence-44-s.mp3")), "d['ogg']['load'], d['ogg']['valid']"),
            "False False\n");
  EXPECT_EQ(TagprobeJson(ShellQuote(dir.File("gone.ogg")), "d['ogg']['error'].startswith('Cannot open file')"), "True\n");
}

TEST(TagprobeOggTest, SavesTheNamedFields) {
  TempDir dir;
  const std::string file = EncodeOgg(dir, "a.ogg", 1.0, 44100, 2, "-q 2", {"ARTIST=Old", "MOOD=calm"});
  // The track wraps at 16 bits: 70000 - 65536 = 4464. The empty Artist removes the old entry, and
  // the quotes keep "Comment=c c" one shell argument.
  EXPECT_EQ(TagprobeJson("--codepage 1251 --save ogg " + ShellQuote(file) +
                          " Title=\u041F\u0440\u0438\u0432\u0435\u0442 Track=70000 Artist= Album=A Date=2001 "
                          "Genre=G 'Comment=c c'",
                         "d['saved']"),
            "True\n");
  EXPECT_EQ(OgginfoProblems(file), "");
  // The order counts: the named fields come first, and MOOD, which the command does not name, is
  // kept after them.
  EXPECT_EQ(ListComments(file),
            std::vector<std::string>({"TITLE=\u041F\u0440\u0438\u0432\u0435\u0442", "ALBUM=A", "TRACKNUMBER=4464",
                                      "DATE=2001", "GENRE=G", "COMMENT=c c", "MOOD=calm"}));
}

TEST(TagprobeOggTest, LeavesFilesItCannotSave) {
  TempDir dir;
  const std::string ogg = EncodeOgg(dir, "a.ogg", 1.0, 44100, 2, "-q 2", {"TITLE=Old"});
  const std::string mp3 = CopyRealWorldFile(dir, "mutagen/silence-44-s.mp3");
  const std::string oggBefore = ReadFileBytes(ogg);
  const std::string mp3Before = ReadFileBytes(mp3);
  EXPECT_EQ(TagprobeJson("--save ogg " + ShellQuote(mp3) + " Title=X", "d['saved']"), "False\n");
  // Title=X is valid, but one bad value stops the whole command, so the title is not written
  // either.
  EXPECT_EQ(TagprobeJson("--save ogg " + ShellQuote(ogg) + " Title=X Track=abc", "d['error']"),
            "'abc' is not a valid integer value\n");
  // The command knows the field as Date, so Year is an error.
  EXPECT_EQ(TagprobeJson("--save ogg " + ShellQuote(ogg) + " Year=1999", "'error' in d"), "True\n");
  EXPECT_EQ(TagprobeJson("--save ogg " + ShellQuote(dir.File("gone.ogg")) + " Title=X", "'error' in d"), "True\n");
  EXPECT_EQ(ReadFileBytes(ogg), oggBefore);
  EXPECT_EQ(ReadFileBytes(mp3), mp3Before);
}

}  // namespace
}  // namespace sonivert::test
