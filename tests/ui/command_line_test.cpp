// The editor started as a program on a real X server, the way a file manager or a
// shell starts it: a file and a folder named on its command line go into its list and
// the first is shown and named in the caption, so that Ctrl+S typed into its window
// saves that file, and nothing else changes.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "support/audio_files.h"

namespace sonivert::test {
namespace {

// The editor running as a child process, ended when the object goes.
class RunningEditor {
 public:
  // Starts the editor in `folder` with `arguments`, its settings in `configHome`.
  RunningEditor(const std::string& folder, const std::vector<std::string>& arguments,
                const std::string& configHome) {
    pid_ = fork();
    if (pid_ != 0) return;
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    std::vector<char*> argv = {const_cast<char*>(SONIVERT_EDITOR)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(SONIVERT_EDITOR, argv.data());
    _exit(127);
  }
  ~RunningEditor() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  RunningEditor(const RunningEditor&) = delete;
  RunningEditor& operator=(const RunningEditor&) = delete;

 private:
  pid_t pid_;
};

// Every file under `folder` with its bytes.
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) contents[entry.path().string()] = ReadFileBytes(entry.path());
  return contents;
}

// The first visible window whose name matches `name` (a regular expression), waited
// for; empty when none shows within a minute.
std::string WindowNamed(const std::string& name) {
  const CommandResult found = RunCommand("timeout 60 xdotool search --sync --onlyvisible --name " +
                                         ShellQuote(name) + " | head -n 1");
  return found.output.substr(0, found.output.find('\n'));
}

TEST(CommandLineTest, StartedWithAFileAndAFolderCtrlSSavesTheFirstFile) {
  TempDir dir;
  TempDir configHome;
  const std::string first = MakeMp3(dir, "first.mp3");
  WriteId3v2(first, {{"TIT2", "First"}});
  std::filesystem::create_directories(dir.File("music/sub"));
  WriteFileBytes(dir.File("music/b.mp3"), ReadFileBytes(first));
  WriteFileBytes(dir.File("music/sub/c.MP3"), ReadFileBytes(first));
  WriteFileBytes(dir.File("music/notes.txt"), "not audio");
  std::map<std::string, std::string> before = Contents(dir.Path());

  {
    // A relative name and a folder, as a shell passes them.
    RunningEditor editor(dir.Path(), {"first.mp3", "music"}, configHome.Path());
    // The caption names the file shown.
    const std::string window = WindowNamed("^first\\.mp3 — Sonivert$");
    ASSERT_FALSE(window.empty()) << "the editor's window did not show, or not with the file's name";
    const std::string keys = "xdotool windowfocus --sync " + window + " key ctrl+s key ctrl+o";
    ASSERT_EQ(RunCommand(keys).exitCode, 0);
    // The editor handles its keys in order: the open dialog of Ctrl+O shows once the
    // save of Ctrl+S has ended.
    ASSERT_FALSE(WindowNamed("^Open$").empty()) << "Ctrl+O showed no open dialog";
  }

  const std::optional<Id3v2Read> saved = ReadId3v2WithMutagen(first);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->frames.at("TIT2"), "First");
  EXPECT_EQ(saved->frames.at("TEDT"), "Zelvora editor 00001");
  // Nothing else changed, and nothing was left beside the files.
  std::map<std::string, std::string> after = Contents(dir.Path());
  before.erase(first);
  after.erase(first);
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace sonivert::test
