/*
 * Gives the tests scratch folders, byte fixtures, generated audio and a way to run external tools.
 * Fixtures are built in memory as strings, with Bytes underneath the number and frame helpers, and
 * reach the disk through WriteFileBytes. Shell commands go through RunCommand, with ShellQuote
 * turning a path or script into one shell word. Failed reads and writes throw, while a failed
 * command is reported by its exit code.
 */
#include "support/test_support.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace sonivert::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sonivert-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable buffer; afterwards pattern holds the
  // real name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overloads report a failed cleanup here instead of throwing from a destructor.
  std::error_code ignored;
  // Tests may leave read-only files behind; removal of a folder's entries needs only
  // the folder's own permissions.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::File(std::string_view name) const { return path_ + "/" + std::string(name); }

// path_ is declared before made_, so it is already set when the command reads it; the parameter
// has been moved from by then.
ImmutablePath::ImmutablePath(std::string path)
    : path_(std::move(path)), made_(RunCommand("chattr +i " + ShellQuote(path_) + " 2>/dev/null").exitCode == 0) {}

ImmutablePath::~ImmutablePath() {
  // The attribute also blocks deletion, so an object for a path inside a TempDir must be destroyed
  // before that TempDir.
  if (made_) RunCommand("chattr -i " + ShellQuote(path_));
}

bool FileExists(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(name, ignored);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  // An empty file sets only the failbit of content, and the result is an empty string.
  content << in.rdbuf();
  return content.str();
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

std::string CbrFrames(int count) {
  // 144 * 128000 / 44100 is 417.96, cut to 417 without a padding byte: 4 header bytes and 413 of
  // data.
  const std::string frame = Bytes({0xFF, 0xFB, 0x90, 0x64}) + std::string(413, '\0');
  std::string frames;
  for (int i = 0; i < count; ++i) frames += frame;
  return frames;
}

std::string BigEndian32(uint32_t v) {
  return Bytes({int(v >> 24 & 0xFF), int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)});
}

std::string LittleEndian32(uint32_t v) {
  return Bytes({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24 & 0xFF)});
}

std::string RealWorldFile(std::string_view name) {
  return std::string(SONIVERT_TEST_DATA_DIR) + "/realworld/" + std::string(name);
}

std::string CopyRealWorldFile(const TempDir& dir, std::string_view name) {
  // Only the last part of the name is kept, so the copy lies directly in dir even when name has a
  // subfolder.
  const std::string copy = dir.File(std::filesystem::path(name).filename().string());
  WriteFileBytes(copy, ReadFileBytes(RealWorldFile(name)));
  return copy;
}

std::string CopyFindingFile(const TempDir& dir, std::string_view name) {
  const std::string copy = dir.File(std::string(name));
  WriteFileBytes(copy, ReadFileBytes(std::string(SONIVERT_TEST_DATA_DIR) + "/findings/" + std::string(name)));
  return copy;
}

CommandResult RunCommand(const std::string& command) {
  // The tools take their arguments and write their text in the locale's encoding, and the
  // tests give and read UTF-8: in the POSIX locale oggenc writes every non-ASCII byte of a
  // comment as '#'. A command that wants another locale names it itself.
  const std::string inUtf8 = "export LC_ALL=C.UTF-8; " + command;
  FILE* pipe = popen(inUtf8.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string output;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int status = pclose(pipe);
  // A shell ended by a signal has no exit code and gives -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string TagprobeJson(const std::string& arguments, const std::string& expression) {
  // The pipeline's exit code is Python's. A tagprobe that prints nothing still fails the test,
  // because json.loads raises on an empty line.
  const std::string command = std::string(SONIVERT_TAGPROBE) + " " + arguments + " | " + kPython + " -c " +
                              ShellQuote("import json,sys; d=json.loads(sys.stdin.readline()); print(" +
                                         expression + ")");
  const CommandResult result = RunCommand(command);
  EXPECT_EQ(result.exitCode, 0) << command;
  return result.output;
}

std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
    // and a new one opened: it's becomes 'it'\''s'.
    if (c == '\'') quoted += "'\\''";
    else quoted.push_back(c);
  }
  return quoted + "'";
}

void WriteToneWav(const std::string& path, double seconds, int sampleRate, int channels,
                  double frequency) {
  const uint32_t frames = static_cast<uint32_t>(seconds * sampleRate);
  // Two bytes per sample: one second of stereo at 44100 Hz gives 44100 * 2 * 2 = 176400.
  const uint32_t dataSize = frames * channels * 2;
  auto le16 = [](uint16_t v) { return Bytes({v & 0xFF, v >> 8}); };
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36.
  std::string wav = "RIFF" + LittleEndian32(36 + dataSize) + "WAVEfmt " + LittleEndian32(16) +
                    le16(1) + le16(static_cast<uint16_t>(channels)) + LittleEndian32(sampleRate) +
                    LittleEndian32(sampleRate * channels * 2) + le16(static_cast<uint16_t>(channels * 2)) +
                    le16(16) + "data" + LittleEndian32(dataSize);
  wav.reserve(wav.size() + dataSize);
  for (uint32_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      const double t = static_cast<double>(i) / sampleRate;
      // Each further channel is a quarter of the base frequency higher: 440 Hz, then 550 Hz. The
      // peak of 8000 stays well within 16 bits.
      const auto sample = static_cast<int16_t>(
          8000 * std::sin(2 * std::numbers::pi * frequency * (1 + 0.25 * c) * t));
      wav += le16(static_cast<uint16_t>(sample));
    }
  }
  WriteFileBytes(path, wav);
}

}  // namespace sonivert::test
