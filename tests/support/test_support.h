#pragma once

// Helpers shared by the tests: temporary folders, whole-file reads and writes, byte
// fixtures, running the independent tools, and generated audio.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/unicode_text.h"

namespace sonivert::test {

// Unicode text of UTF-8 bytes, such as a test's literals.
inline platform::UnicodeText U(std::string_view utf8) { return platform::UnicodeText::FromUtf8(utf8); }

// The interpreter that has Debian's python3-mutagen; the PATH may hold another one.
inline constexpr const char* kPython = "/usr/bin/python3";

// A fresh folder, removed with its content when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  // The full name of `name` inside the folder.
  std::string File(std::string_view name) const;

 private:
  std::string path_;
};

// A file or folder that nobody can change, root included (chattr +i), while the object
// lives: a folder then takes no new file, and a file stands for one that another
// program holds locked. Made() is false where the file system or the process's rights
// do not allow it.
class ImmutablePath {
 public:
  explicit ImmutablePath(std::string path);
  ~ImmutablePath();
  ImmutablePath(const ImmutablePath&) = delete;
  ImmutablePath& operator=(const ImmutablePath&) = delete;
  bool Made() const { return made_; }

 private:
  std::string path_;
  bool made_;
};

// True when the name is an existing regular file.
bool FileExists(const std::string& name);
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view bytes);

// A byte string from byte values, e.g. Bytes({0xFF, 0xFB, 0x90, 0x64}).
std::string Bytes(std::initializer_list<int> values);
// Big-endian and little-endian numbers as bytes.
std::string BigEndian32(uint32_t value);
std::string LittleEndian32(uint32_t value);

// `count` MPEG 1 Layer III frames of 128 kbit/s at 44100 Hz, 417 bytes each, with
// silent (zero) data: the smallest stream that the MPEG analysis takes as valid audio.
std::string CbrFrames(int count);

// Full name of a file of tests/data/realworld, and a copy of it in `dir`.
std::string RealWorldFile(std::string_view name);
std::string CopyRealWorldFile(const TempDir& dir, std::string_view name);
// A copy in `dir` of a file of tests/data/findings (files that long fuzzing rounds found).
std::string CopyFindingFile(const TempDir& dir, std::string_view name);

struct CommandResult {
  int exitCode;
  std::string output;  // standard output; standard error goes to the test log
};
// Runs a shell command in the C.UTF-8 locale, whatever locale the test runs in.
CommandResult RunCommand(const std::string& command);
std::string ShellQuote(std::string_view text);

// Runs tagprobe with `arguments` (quoted for the shell) and lets Python read its JSON
// line and print `expression` of it (`d`); the test fails when that fails.
std::string TagprobeJson(const std::string& arguments, const std::string& expression);

// A 16-bit PCM WAV file of a sine tone (a different pitch per channel).
void WriteToneWav(const std::string& path, double seconds, int sampleRate, int channels,
                  double frequency = 440.0);

}  // namespace sonivert::test
