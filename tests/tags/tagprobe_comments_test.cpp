// tagprobe on FLAC and Ogg Opus files: the "flac" and "opus" sections against what
// metaflac and ffprobe read, the kind and the whole fields, and --save flac and --save
// opus with the refusals of --save ogg.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "flac/flac_fixtures.h"
#include "opus/opus_fixtures.h"
#include "support/audio_files.h"
#include "support/test_support.h"

namespace sonivert::test {
namespace {

// What a command prints, its trailing line break dropped.
std::string Printed(const std::string& command) {
  // A failing command is reported but does not stop the test, so the comparison that uses the
  // output also runs and shows what was printed.
  const CommandResult result = RunCommand(command);
  EXPECT_EQ(result.exitCode, 0) << command;
  // Drops all line breaks at the end: for "a\n\n" the last other character is at 0, so one
  // character is kept. For empty output find_last_not_of gives npos, and npos + 1 wraps to 0,
  // which yields an empty string. Callers add back the one line break that the tagprobe side ends
  // with.
  return result.output.substr(0, result.output.find_last_not_of('\n') + 1);
}

// Compares with metaflac where it reports the same value, and with the encoder's input or the
// file's bytes otherwise. Bitrates are in kbit/s: bytes / seconds / 125 is the same as bytes * 8 /
// seconds / 1000.
TEST(TagprobeCommentsTest, TheFlacSectionIsWhatStreamInfoSays) {
  TempDir dir;
  const std::string longTitle(300, 't');
  // 1.5 seconds at 48,000 Hz make 72,000 samples, in one channel of 24 bits. The comments are
  // chosen to be awkward: a title longer than the section shows, a letter beyond ASCII, the artist
  // under PERFORMER, and a track with a total, of which the 3 is read.
  const std::string flac = EncodeFlac(dir, "a.flac", 1.5, 48000, 1, 24, "",
                                      {"TITLE=" + longTitle, "PERFORMER=Zo\u00EB", "TRACKNUMBER=3/9"});
  const std::string quoted = ShellQuote(flac);
  // The metaflac options stand in the same order as the values of the expression, and the line
  // break as separator matches its one value per line. Changing one order means changing the
  // other.
  EXPECT_EQ(TagprobeJson(quoted, "d['flac']['sample_rate'], d['flac']['channels'], d['flac']['bits_per_sample'], "
                                 "d['flac']['total_samples'], sep='\\n'"),
            Printed("metaflac --show-sample-rate --show-channels --show-bps --show-total-samples " + quoted) + "\n");
  EXPECT_EQ(TagprobeJson(quoted, "d['kind'], d['flac']['load'], d['flac']['valid'], d['flac']['duration'], "
                                 "d['flac']['file_length'], d['flac']['artist'], d['flac']['track']"),
            "flac True True 1.5 " + std::to_string(ReadFileBytes(flac).size()) + " Zo\u00EB 3\n");
  // The bytes of the frames over the play time.
  EXPECT_EQ(TagprobeJson(quoted, "d['flac']['bitrate']"),
            std::to_string(static_cast<int>(std::nearbyint(FlacAudio(ReadFileBytes(flac)).size() / 1.5 / 125))) +
                "\n");
  // The full list of keys, so a value added to the section or taken from it fails here until the
  // list follows.
  EXPECT_EQ(TagprobeJson(quoted, "sorted(d['flac'].keys())"),
            "['album', 'artist', 'bitrate', 'bits_per_sample', 'channels', 'comment', 'date', 'duration', "
            "'file_length', 'genre', 'load', 'sample_rate', 'title', 'total_samples', 'track', 'valid']\n");
  // The section's title is the code page's view; the fields hold the whole text.
  EXPECT_EQ(TagprobeJson(quoted, "len(d['flac']['title']), d['fields']"),
            "244 {'Title': '" + longTitle + "', 'Artist': 'Zo\u00EB', 'Album': '', 'Track': '3', 'Date': '', "
                                            "'Genre': '', 'Comment': ''}\n");

  // A stream whose encoder did not know its length.
  const std::string unknown = dir.File("unknown.flac");
  // A total of 0 samples is how STREAMINFO says that the length is unknown. The file has no audio
  // frames either, yet it still counts as FLAC.
  WriteFileBytes(unknown, FlacFile({{kStreamInfoBlock, StreamInfoContent(44100, 2, 16, 0)}}));
  // With no length there is nothing to divide by: the duration is null in the JSON, printed as
  // None, and the bitrate is 0.
  EXPECT_EQ(TagprobeJson(ShellQuote(unknown), "d['kind'], d['flac']['total_samples'], d['flac']['duration'], "
                                              "d['flac']['bitrate']"),
            "flac 0 None 0\n");
  // A readable file of another kind gives a section that says False, whereas a file that cannot be
  // opened, as in the next check, gives an error message instead.
  EXPECT_EQ(TagprobeJson(ShellQuote(RealWorldFile("mutagen/silence-44-s.mp3")), "d['flac']['load'], d['flac']['valid']"),
            "False False\n");
  EXPECT_EQ(TagprobeJson(ShellQuote(dir.File("gone.flac")), "d['flac']['error'].startswith('Cannot open file')"),
            "True\n");
}

TEST(TagprobeCommentsTest, TheOpusSectionIsWhatTheHeadersSay) {
  TempDir dir;
  // The input rate of 44,100 Hz is deliberately not one that Opus runs at: the header keeps it as
  // information, and the section has to report it unchanged.
  const std::string opus = EncodeOpus(dir, "a.opus", 2.0, 44100, 2, "--bitrate 64", {"TITLE=Zo\u00EB", "DATE=2001"});
  const std::string quoted = ShellQuote(opus);
  // What opusinfo reads of the headers, and its playback length: the last granule
  // position less the pre-skip.
  const std::string opusinfo = "opusinfo " + quoted + " | sed -n -e 's/^\\t*Pre-skip: //p' -e 's/^\\t*Channels: //p' "
                               "-e 's/^\\t*Original sample rate: \\([0-9]*\\) Hz/\\1/p' "
                               "-e 's/^\\t*Playback length: \\([0-9]*\\)m:\\([0-9.]*\\)s/\\1 \\2/p'";
  // sed prints the values as their lines come in opusinfo's output, whatever the order of its -e
  // options, and the extraction below relies on that order. The length arrives as two numbers:
  // "0m:02.00s" becomes "0 02.00", which makes 0 * 60 + 2 = 2 seconds.
  std::istringstream read(Printed(opusinfo));
  std::string preSkip, channels, rate;
  double minutes = 0, seconds = 0;
  read >> preSkip >> channels >> rate >> minutes >> seconds;
  const double duration = minutes * 60 + seconds;
  EXPECT_EQ(TagprobeJson(quoted, "d['opus']['pre_skip'], d['opus']['channels'], d['opus']['input_sample_rate']"),
            preSkip + " " + channels + " " + rate + "\n");
  // The half millisecond of tolerance covers the digits lost when opusinfo and std::to_string
  // print the duration as text.
  EXPECT_EQ(TagprobeJson(quoted, "abs(d['opus']['duration'] - " + std::to_string(duration) + ") < 5e-4"), "True\n");
  EXPECT_EQ(TagprobeJson(quoted, "d['kind'], d['opus']['load'], d['opus']['valid'], d['opus']['input_sample_rate'], "
                                 "d['opus']['file_length'], d['opus']['title'], d['fields']['Date']"),
            "opus True True 44100 " + std::to_string(ReadFileBytes(opus).size()) + " Zo\u00EB 2001\n");
  // The bytes of the pages after the comment header, which ends the second page here,
  // over the play time.
  const std::string bytes = ReadFileBytes(opus);
  const std::vector<PageSpan> pages = WalkPages(bytes);
  // Guards pages[1] below and makes sure that at least one page follows the headers.
  ASSERT_GT(pages.size(), 2u);
  // What lies behind the end of the second page. In a file of 20,000 bytes whose second page
  // starts at 47 and is 953 long, 19,000 bytes remain, and over 2 seconds they give 19,000 / 2 /
  // 125 = 76 kbit/s.
  const size_t audio = bytes.size() - pages[1].offset - pages[1].length;
  EXPECT_EQ(TagprobeJson(quoted, "d['opus']['bitrate']"),
            std::to_string(static_cast<int>(std::nearbyint(audio / duration / 125))) + "\n");
  EXPECT_EQ(TagprobeJson(quoted, "sorted(d['opus'].keys())"),
            "['album', 'artist', 'bitrate', 'channels', 'comment', 'date', 'duration', 'file_length', 'genre', "
            "'input_sample_rate', 'load', 'pre_skip', 'title', 'track', 'valid']\n");
  // Each reader takes its own kind of file only.
  EXPECT_EQ(TagprobeJson(quoted, "d['ogg']['valid'], d['flac']['valid']"), "False False\n");
}

// One command line sets, replaces and clears fields in both formats. MOOD, which it does not name,
// must survive.
TEST(TagprobeCommentsTest, SavesTheNamedFieldsAsTheEditorDoes) {
  TempDir dir;
  const std::vector<std::pair<std::string, std::string>> comments = {{"ARTIST", "Old"}, {"MOOD", "calm"}};
  const std::string flac = MakeFlac(dir, "a.flac", comments);
  const std::string opus = MakeOpus(dir, "b.opus", comments);
  for (const auto& [kind, file] : {std::pair{"flac", flac}, std::pair{"opus", opus}}) {
    SCOPED_TRACE(kind);
    // Taken from the file before the save, so whatever else mutagen lists for it is expected to
    // stay.
    std::vector<std::string> expected = MutagenComments(file);
    // The empty "Artist=" on the command line removes the comment instead of writing an empty one.
    // The entry has to be in the list, since erase must not be given end(); the comments above put
    // it there.
    expected.erase(std::find(expected.begin(), expected.end(), "ARTIST=Old"));
    // The track is held in 16 bits, so 70000 is written as 70000 - 65536 = 4464. The title passes
    // through code page 1251 and must come out as the same letters in UTF-8.
    for (const char* entry : {"TITLE=\u041F\u0440\u0438\u0432\u0435\u0442", "TRACKNUMBER=4464", "DATE=2001",
                              "GENRE=G", "COMMENT=c c"})
      expected.push_back(entry);
    // The first entry keeps its place and only the comments after it are sorted, which is the form
    // the comparison below needs.
    std::sort(expected.begin() + 1, expected.end());
    EXPECT_EQ(TagprobeJson(std::string("--codepage 1251 --save ") + kind + " " + ShellQuote(file) +
                               " Title=\u041F\u0440\u0438\u0432\u0435\u0442 Track=70000 Artist= Date=2001 Genre=G "
                               "'Comment=c c'",
                           "d['saved']"),
              "True\n");
    EXPECT_EQ(MutagenComments(file), expected);
  }
  // Independent decoders check the saved files as a whole, which a comparison of comments alone
  // would not do.
  EXPECT_TRUE(FlacTestPasses(flac));
  EXPECT_EQ(OpusinfoProblems(opus), "");
}

TEST(TagprobeCommentsTest, LeavesFilesItCannotSave) {
  TempDir dir;
  const std::string flac = MakeFlac(dir, "a.flac", {{"TITLE", "Old"}});
  const std::string opus = MakeOpus(dir, "b.opus", {{"TITLE", "Old"}});
  const std::string readOnly = MakeFlac(dir, "read-only.flac", {{"TITLE", "Old"}});
  // Takes away write permission, so that loading works and the save is what fails. Permission bits
  // do not bind root, so the case depends on an ordinary user running it.
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  std::vector<std::string> before;
  for (const std::string& file : {flac, opus, readOnly}) before.push_back(ReadFileBytes(file));
  // A save that fails prints False under "saved", while a bad argument or a file that cannot be
  // opened gives a message under "error".
  const struct {
    std::string arguments;
    const char* expression;
    const char* printed;
  } cases[] = {
      // A file of another kind, and a save that fails.
      {"--save flac " + ShellQuote(opus) + " Title=X", "d['saved']", "False\n"},
      {"--save opus " + ShellQuote(flac) + " Title=X", "d['saved']", "False\n"},
      {"--save flac " + ShellQuote(readOnly) + " Title=X", "d['saved']", "False\n"},
      // Fields taken after the file is read, refused with a message.
      {"--save flac " + ShellQuote(flac) + " Title=X Track=abc", "d['error']", "'abc' is not a valid integer value\n"},
      {"--save opus " + ShellQuote(opus) + " Year=1999", "d['error']", "unknown Opus field: Year\n"},
      {"--save flac " + ShellQuote(flac) + " Title", "d['error']", "not Field=Value: Title\n"},
      {"--save opus " + ShellQuote(dir.File("gone.opus")) + " Title=X", "d['error'].startswith('Cannot open file')",
       "True\n"},
  };
  // All commands run on the same three files, one after another, so none may leave a change behind
  // for the next.
  for (const auto& c : cases) EXPECT_EQ(TagprobeJson(c.arguments, c.expression), c.printed) << c.arguments;
  size_t i = 0;
  // Goes through the files in the order in which their bytes were stored, which the index relies
  // on. It also shows that "Title=X" was not written when a later argument such as "Track=abc" was
  // refused.
  for (const std::string& file : {flac, opus, readOnly}) EXPECT_EQ(ReadFileBytes(file), before[i++]) << file;
}

}  // namespace
}  // namespace sonivert::test
