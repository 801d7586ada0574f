// tagprobe's ID3 part: the "id3v1" and "id3v2" objects, and --save v1|v2.

#include <gtest/gtest.h>

#include "id3_fixtures.h"
#include "support/test_support.h"

namespace sonivert {
namespace {

using test::AudioBytes;
using test::Bytes;
using test::Frame23;
using test::Latin1;
using test::ReadFileBytes;
using test::RunCommand;
using test::ShellQuote;
using test::Tag;
using test::TempDir;
using test::WriteFileBytes;

// The arguments go into a shell command line as they stand, so a caller quotes paths and values
// itself and can add a redirection.
test::CommandResult Tagprobe(const std::string& arguments) {
  return RunCommand(std::string(SONIVERT_TAGPROBE) + " " + arguments);
}

class TagprobeTest : public ::testing::Test {
 protected:
  // Must stay declared before path_, whose initializer calls dir_.File(). No file is made at path_
  // until a test writes one, and googletest builds a new fixture for each test.
  TempDir dir_;
  std::string path_ = dir_.File("song.mp3");
};

TEST_F(TagprobeTest, PrintsBothTags) {
  // The fields add up to the 128 bytes of an ID3v1 tag: 3 + 30 + 60 + 4 + 28 + 3. The 0 before the
  // 5 marks that 5 as a track number (ID3v1.1), which the probe reports as version_id 2; 17 is the
  // genre.
  std::string v1 = "TAG" + std::string("Title") + std::string(25, '\0') + std::string(60, '\0') + "1999" +
                   std::string(28, '\0') + Bytes({0, 5, 17});
  // The expected size of 63 counts the tag's header and padding: 10 for the header, 15 for TIT2
  // (10 + encoding byte + 4), 18 for COMM (10 + 8) and 20 of padding.
  WriteFileBytes(
      path_,
      Tag(3, Frame23("TIT2", Latin1("Caf\xE9")) + Frame23("COMM", Latin1("eng") + Bytes({0}) + "a\"b"), 20) +
          AudioBytes(100) + v1);
  const auto result = Tagprobe(ShellQuote(path_));
  EXPECT_EQ(result.exitCode, 0);
  // The "mpeg" object follows.
  EXPECT_EQ(
      result.output.substr(0, result.output.find(", \"mpeg\": ")) + "}\n",
      "{\"file\": \"" + path_ +
          "\", \"id3v1\": {\"load\": true, \"exists\": true, \"version_id\": 2, \"title\": \"Title\", "
          "\"artist\": \"\", \"album\": \"\", \"year\": \"1999\", \"comment\": \"\", \"track\": 5, "
          "\"genre_id\": 17, \"genre\": \"Rock\"}, \"id3v2\": {\"load\": true, \"exists\": true, "
          "\"version_id\": 3, \"size\": 63, \"title\": \"Caf\xC3\xA9\", \"artist\": \"\", \"orig_artist\": "
          "\"\", "
          "\"album\": \"\", \"year\": \"\", \"genre\": \"\", \"comment\": \"a\\\"b\", \"composer\": \"\", "
          "\"encoder\": \"\", \"copyright\": \"\", \"language\": \"\", \"link\": \"\", \"track\": 0}}\n");
}

TEST_F(TagprobeTest, UnreadableFile) {
  // A file that can't be read is told in the JSON, not by the exit status, which stays 0.
  const auto result = Tagprobe(ShellQuote(dir_.File("missing.mp3")));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.output.find("\"id3v1\": {\"load\": false, \"exists\": false"), std::string::npos);
  EXPECT_NE(result.output.find("\"id3v2\": {\"load\": false, \"exists\": false"), std::string::npos);
}

TEST_F(TagprobeTest, SavesFieldsGivenInUtf8) {
  WriteFileBytes(path_, test::CbrFrames(10));
  auto result =
      Tagprobe("--save v2 " + ShellQuote(path_) + " 'Title=Caf\xC3\xA9' Track=12 'Link=http://a.b/'");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "{\"file\": \"" + path_ + "\", \"saved\": true}\n");
  // The second save goes to the file that already holds the ID3v2 tag, so the checks below also
  // show that saving one tag keeps the other. The euro sign is three bytes in UTF-8 but has a
  // place in code page 1252.
  result = Tagprobe("--save v1 " + ShellQuote(path_) + " 'Artist=\xE2\x82\xAC' GenreID=147 Track=3");
  EXPECT_EQ(result.output, "{\"file\": \"" + path_ + "\", \"saved\": true}\n");

  const std::string probe = Tagprobe(ShellQuote(path_)).output;
  EXPECT_NE(probe.find("\"title\": \"Caf\xC3\xA9\""), std::string::npos);
  // Only the "id3v2" object has the track right after the link, so this can't match the ID3v1
  // track, 3.
  EXPECT_NE(probe.find("\"link\": \"http://a.b/\", \"track\": 12"), std::string::npos);
  EXPECT_NE(probe.find("\"artist\": \"\xE2\x82\xAC\""), std::string::npos);
  EXPECT_NE(probe.find("\"genre_id\": 147, \"genre\": \"Synthpop\""), std::string::npos);
  // In code page 1252 the title is the four bytes C a f E9.
  EXPECT_NE(ReadFileBytes(path_).find(Frame23("TIT2", Latin1("Caf\xE9"))), std::string::npos);
}

TEST_F(TagprobeTest, OtherCodePage) {
  WriteFileBytes(path_, test::CbrFrames(10));
  const auto result = Tagprobe("--codepage 1251 --save v2 " + ShellQuote(path_) +
                               " 'Title=\xD0\x9A\xD0\xB8\xD0\xB9' 'Album=Caf\xC3\xA9'");
  EXPECT_EQ(result.output, "{\"file\": \"" + path_ + "\", \"saved\": true}\n");
  // Code page 1251 has a byte for each of these letters (CA E8 E9), but a frame marked ISO-8859-1
  // would show them as "Êèé" in other readers, hence UTF-16.
  EXPECT_NE(ReadFileBytes(path_).find(Frame23("TIT2", test::Utf16(u"Кий"))), std::string::npos);
  // "é" is no character of code page 1251: its ISO-8859-1 byte would read back as "й".
  EXPECT_NE(ReadFileBytes(path_).find(Frame23("TALB", test::Utf16(u"Café"))), std::string::npos);
  EXPECT_NE(
      Tagprobe("--codepage 1251 " + ShellQuote(path_)).output.find("\"title\": \"\xD0\x9A\xD0\xB8\xD0\xB9\""),
      std::string::npos);
}

// Only a file that loads is saved; any other is left alone.
TEST_F(TagprobeTest, FileThatDoesNotLoadIsNotSaved) {
  WriteFileBytes(path_, "short");
  for (const char* kind : {"v1", "v2"}) {
    const auto result = Tagprobe(std::string("--save ") + kind + " " + ShellQuote(path_) + " Title=X");
    EXPECT_EQ(result.exitCode, 0);
    // A refused save also exits with 0; only "saved" tells it from one that worked.
    EXPECT_EQ(result.output, "{\"file\": \"" + path_ + "\", \"saved\": false}\n");
    EXPECT_EQ(ReadFileBytes(path_), "short");
  }
}

TEST_F(TagprobeTest, WrongArgumentsTouchNothing) {
  const std::string audio = AudioBytes(1000);
  WriteFileBytes(path_, audio);
  // Each case breaks one rule: a field the chosen tag doesn't take, a missing "=", a track that is
  // negative, not a number or above one byte, an unknown tag kind, no file, or a code page that
  // isn't accepted.
  for (const char* arguments :
       {"--save v1 FILE Composer=X", "--save v2 FILE GenreID=3", "--save v2 FILE Title",
        "--save v1 FILE Track=256", "--save v2 FILE Track=-1", "--save v2 FILE Track=x",
        "--save v3 FILE Title=X", "--save v2", "--codepage 437 FILE"}) {
    std::string command = arguments;
    // "--save v2" names no file, and replace() at npos would throw.
    if (const size_t file = command.find("FILE"); file != std::string::npos)
      command.replace(file, 4, ShellQuote(path_));
    const auto result = Tagprobe(command + " 2>/dev/null");
    // Status 2 is for wrong arguments, unlike the 0 of a file that can't be loaded or saved.
    EXPECT_EQ(result.exitCode, 2) << arguments;
    EXPECT_EQ(result.output, "") << arguments;
    EXPECT_EQ(ReadFileBytes(path_), audio) << arguments;
  }
}

}  // namespace
}  // namespace sonivert
