// Text typed into the window and saved into an MP3 file's ID3v2 tag, by "save tag v2"
// and by the group write, under the code pages of Cyrillic, Central European and
// Western systems, in their scripts and in scripts that none of them holds: mutagen,
// ffprobe and exiftool, which follow the ID3v2 standard, read it as it was typed;
// tagprobe's save of the same fields writes the same bytes.

#include <gtest/gtest.h>

#include <map>

#include "editor_fixture.h"
#include "platform/codepage.h"

namespace sonivert::test {
namespace {

// Each text must consist of characters that its code page has; others would be saved as '?' and
// could not be read back as typed.
struct Typed {
  int codePage;
  QString title, artist, album, comment;
};

const Typed kCases[] = {
    {1251, QStringLiteral("Прощание славянки"), QStringLiteral("Оркестр"), QStringLiteral("Марши"),
     QStringLiteral("Запись «1912»")},
    {1250, QStringLiteral("Łódź nocą"), QStringLiteral("Zespół"), QStringLiteral("Gdańsk"),
     QStringLiteral("Zażółć gęślą jaźń")},
    {1252, QStringLiteral("5 € “quoted”"), QStringLiteral("Café"), QStringLiteral("Naïve – Album"),
     QStringLiteral("€ and ‘quotes’")},
    // Scripts that no one code page holds, in every code page.
    {1251, QStringLiteral("Кукушка 東京"), QStringLiteral("Łódź"), QStringLiteral("Ελληνικά"),
     QStringLiteral("夜に駆ける ♪")},
    {1250, QStringLiteral("Łódź 東京"), QStringLiteral("Кино"), QStringLiteral("Café"), QStringLiteral("Καλημέρα ★")},
    {1252, QStringLiteral("Café Кукушка"), QStringLiteral("Μίκης"), QStringLiteral("月亮代表我的心"),
     QStringLiteral("Zażółć ♫")},
};

// The title, artist, album and comment as a reader gives them, in UTF-8.
using Fields = std::map<std::string, std::string>;

// toStdString gives UTF-8, the form in which the readers' output is compared. The keys must be the
// same as those the three Read functions use, since whole maps are compared.
Fields Expected(const Typed& typed) {
  return {{"title", typed.title.toStdString()},
          {"artist", typed.artist.toStdString()},
          {"album", typed.album.toStdString()},
          {"comment", typed.comment.toStdString()}};
}

// A file without a tag gives an empty map, which never equals the four fields expected. A missing
// frame gives "(none)", so that a failure message tells it from a frame with empty text.
Fields ReadWithMutagen(const std::string& path) {
  const std::optional<Id3v2Read> tag = ReadId3v2WithMutagen(path);
  if (!tag) return {};
  const auto frame = [&](const char* id) {
    const auto found = tag->frames.find(id);
    return found == tag->frames.end() ? std::string("(none)") : found->second;
  };
  return {{"title", frame("TIT2")}, {"artist", frame("TPE1")}, {"album", frame("TALB")}, {"comment", frame("COMM")}};
}

// The values of `keys` in the output of a tool that prints "key=value" lines.
Fields KeyValueLines(const std::string& output, const std::map<std::string, std::string>& keys) {
  Fields fields;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    // The last line may lack its line feed; it then runs to the end of the output, and `start`
    // moves past the end and stops the loop.
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    const size_t equals = line.find('=');
    if (equals != std::string::npos) {
      // The line is split at its first '=', so a value may contain more of them. Keys that were
      // not asked for are skipped, and a key that is absent from the output is absent from the
      // result too.
      const auto key = keys.find(line.substr(0, equals));
      if (key != keys.end()) fields[key->second] = line.substr(equals + 1);
    }
    start = end + 1;
  }
  return fields;
}

Fields ReadWithFfprobe(const std::string& path) {
  // noprint_wrappers=1 drops the section header and footer and nokey=0 keeps the keys, which
  // leaves lines such as "TAG:title=Café" for KeyValueLines.
  const CommandResult result = RunCommand("ffprobe -v error -show_entries format_tags=title,artist,album,comment "
                                          "-of default=noprint_wrappers=1:nokey=0 " + ShellQuote(path));
  return KeyValueLines(result.output, {{"TAG:title", "title"},
                                       {"TAG:artist", "artist"},
                                       {"TAG:album", "album"},
                                       {"TAG:comment", "comment"}});
}

Fields ReadWithExiftool(const std::string& path) {
  // The "\n" are real line feeds inside the shell's single quotes, so the -p format prints one
  // value per line in the order used below. -f prints a placeholder for a missing tag instead of
  // leaving the output out, which keeps the later values on their lines. The ID3v2_3 group limits
  // the request to version 2.3 tags.
  const CommandResult result =
      RunCommand("exiftool -charset UTF8 -s -s -s -m -ID3v2_3:Title -ID3v2_3:Artist -ID3v2_3:Album "
                 "-ID3v2_3:Comment -f -p '$Title\n$Artist\n$Album\n$Comment' " + ShellQuote(path));
  const std::string& out = result.output;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    lines.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  // Too few lines mean that exiftool gave no usable answer; the empty map then fails the
  // comparison instead of indexing past the end.
  if (lines.size() < 4) return {};
  return {{"title", lines[0]}, {"artist", lines[1]}, {"album", lines[2]}, {"comment", lines[3]}};
}

// EXPECT and not ASSERT, so that one run shows which of the three readers disagree.
void ExpectReadAsTyped(const std::string& path, const Typed& typed) {
  EXPECT_EQ(ReadWithMutagen(path), Expected(typed)) << "mutagen";
  EXPECT_EQ(ReadWithFfprobe(path), Expected(typed)) << "ffprobe";
  EXPECT_EQ(ReadWithExiftool(path), Expected(typed)) << "exiftool";
}

class WrittenTextTest : public ::testing::Test {
 protected:
  ~WrittenTextTest() override { platform::SetAnsiCodePage(1252); }

  // This fills the fields and saves nothing; the caller starts the save.
  void Type(const Typed& typed) {
    editor.window.etitle->setText(typed.title);
    editor.window.eartist->setText(typed.artist);
    editor.window.ealbum->setText(typed.album);
    editor.window.ecomment->setPlainText(typed.comment);
  }

  TempDir dir;
  Editor editor;
};

TEST_F(WrittenTextTest, SaveTagV2WritesWhatReadersShowAsTyped) {
  for (const Typed& typed : kCases) {
    SCOPED_TRACE(typed.codePage);
    // The code page is set before the file is loaded and the fields are filled, so that the whole
    // round runs under one page. The file names carry its number because all rounds share one
    // directory.
    platform::SetAnsiCodePage(typed.codePage);
    const std::string mp3 = MakeMp3(dir, "single-" + std::to_string(typed.codePage) + ".mp3");
    const std::string probed = dir.File("probed-" + std::to_string(typed.codePage) + ".mp3");
    // The copy is taken before the editor saves, so both saves start from the same bytes and their
    // results can be compared whole.
    WriteFileBytes(probed, ReadFileBytes(mp3));

    editor.Load(mp3);
    // If the load failed, the save would not concern this file, so the test stops here.
    ASSERT_EQ(editor.window.CurrentFile, mp3);
    // Typing comes after loading, so that nothing the load puts into the fields can replace the
    // typed text.
    Type(typed);
    editor.window.Button3->click();
    ExpectReadAsTyped(mp3, typed);

    // tagprobe, saving the same fields the editor's way, writes the same bytes.
    const CommandResult result = RunCommand(
        std::string(SONIVERT_TAGPROBE) + " --codepage " + std::to_string(typed.codePage) + " --save v2 " +
        ShellQuote(probed) + " " + ShellQuote("Title=" + typed.title.toStdString()) + " " +
        ShellQuote("Artist=" + typed.artist.toStdString()) + " " + ShellQuote("Album=" + typed.album.toStdString()) +
        " " + ShellQuote("Comment=" + typed.comment.toStdString()));
    // tagprobe also exits with 0 when it prints "saved": false, so the byte comparison that
    // follows is what proves the write.
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(ReadFileBytes(probed), ReadFileBytes(mp3));
  }
}

TEST_F(WrittenTextTest, GroupWriteWritesWhatReadersShowAsTyped) {
  for (const Typed& typed : kCases) {
    SCOPED_TRACE(typed.codePage);
    platform::SetAnsiCodePage(typed.codePage);
    // Two files, so that a write that reaches only one of the group is noticed.
    const std::vector<std::string> files = {MakeMp3(dir, "group-a-" + std::to_string(typed.codePage) + ".mp3"),
                                            MakeMp3(dir, "group-b-" + std::to_string(typed.codePage) + ".mp3")};
    editor.window.Button7->click();
    editor.AddToList(files);
    Type(typed);
    // The ticked boxes match the four fields that Type fills. setChecked is used because the
    // window is kept between rounds, and a click would untick a box that is still ticked.
    for (QCheckBox* box : {editor.window.ctitle, editor.window.cartist, editor.window.calbum, editor.window.ccomment})
      box->setChecked(true);
    editor.RunGroup();
    for (const std::string& file : files) {
      SCOPED_TRACE(file);
      ExpectReadAsTyped(file, typed);
    }
  }
}

}  // namespace
}  // namespace sonivert::test
