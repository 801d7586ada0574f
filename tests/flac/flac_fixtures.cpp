/*
 * Builds FLAC files as byte strings or by running sox and flac, and reads files back without using
 * the code under test. The builders nest: contents go into blocks, and blocks into a file where a
 * block's position decides its last-block flag. One walk over the block headers serves both the
 * block list and the search for the audio, and the comment parser works on that list. The
 * functions that run tools take paths instead of bytes.
 */
#include "flac/flac_fixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace sonivert::test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Big-endian, as block headers store their length: 00 13 88 gives 5000. Nothing checks the range
// here, so the caller must know that `at + 2` lies inside `bytes`.
uint32_t Get24(const std::string& bytes, size_t at) {
  return uint32_t{static_cast<uint8_t>(bytes[at])} << 16 | uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 8 |
         static_cast<uint8_t>(bytes[at + 2]);
}

// The offset after the block marked last; nothing when the blocks do not parse.
std::optional<size_t> MetadataEnd(const std::string& bytes, size_t start, std::vector<WalkedBlock>* blocks) {
  if (bytes.compare(start, 4, "fLaC") != 0) return std::nullopt;
  size_t at = start + 4;
  for (;;) {
    if (at + 4 > bytes.size()) return std::nullopt;
    const auto first = static_cast<uint8_t>(bytes[at]);
    const uint32_t length = Get24(bytes, at + 1);
    // The length has 24 bits, so the sum cannot wrap. A block that ends exactly at the end of the
    // bytes is accepted, which lets a file without audio parse.
    if (at + 4 + length > bytes.size()) return std::nullopt;
    // Blocks found before a later failure stay in the list, so it counts only when an offset is
    // returned.
    if (blocks) blocks->push_back({first & 0x7F, (first & 0x80) != 0, bytes.substr(at + 4, length)});
    at += 4 + length;
    if (first & 0x80) return at;
  }
}

}  // namespace

std::string FlacBlockBytes(int type, bool last, const std::string& content) {
  const auto length = static_cast<uint32_t>(content.size());
  return Bytes({type | (last ? 0x80 : 0), static_cast<int>(length >> 16 & 0xFF), static_cast<int>(length >> 8 & 0xFF),
                static_cast<int>(length & 0xFF)}) +
         content;
}

std::string StreamInfoContent(uint32_t sampleRate, int channels, int bitsPerSample, uint64_t totalSamples) {
  // From the top: 20 bits of rate, 3 of channels less one, 5 of sample size less one, 36 of sample
  // total. The defaults give 0A C4 42 F0 00 06 BA A8. Only the total is masked, so a channel count
  // outside 1 to 8 would spill into the rate.
  const uint64_t packed = uint64_t{sampleRate} << 44 | uint64_t(channels - 1) << 41 |
                          uint64_t(bitsPerSample - 1) << 36 | (totalSamples & ((uint64_t{1} << 36) - 1));
  std::string content = Bytes({0x10, 0x00, 0x10, 0x00, 0, 0, 0, 0, 0, 0});
  for (int shift = 56; shift >= 0; shift -= 8) content.push_back(static_cast<char>(packed >> shift));
  return content + std::string(16, '\x5A');  // the MD5 of the audio
}

std::string FlacCommentContent(const std::string& vendor, const std::vector<std::string>& entries,
                               std::optional<uint32_t> entryCount) {
  // These lengths are little-endian, unlike those of block headers. An `entryCount` other than the
  // number of entries makes a block whose count contradicts its content.
  std::string content = LittleEndian32(static_cast<uint32_t>(vendor.size())) + vendor +
                        LittleEndian32(entryCount.value_or(static_cast<uint32_t>(entries.size())));
  for (const std::string& entry : entries) content += LittleEndian32(static_cast<uint32_t>(entry.size())) + entry;
  return content;
}

std::string FlacFile(const std::vector<FlacBlock>& blocks, const std::string& audio, const std::string& leading) {
  std::string bytes = leading + "fLaC";
  for (size_t i = 0; i < blocks.size(); ++i)
    bytes += FlacBlockBytes(blocks[i].type, i + 1 == blocks.size(), blocks[i].content);
  return bytes + audio;
}

std::optional<std::vector<WalkedBlock>> WalkFlacBlocks(const std::string& bytes, size_t start) {
  std::vector<WalkedBlock> blocks;
  if (!MetadataEnd(bytes, start, &blocks)) return std::nullopt;
  return blocks;
}

std::string FlacAudio(const std::string& bytes, size_t start) {
  const std::optional<size_t> end = MetadataEnd(bytes, start, nullptr);
  // Empty both when the blocks do not parse and when no audio follows, so walk the blocks first
  // where the difference matters.
  return end ? bytes.substr(*end) : std::string();
}

std::vector<std::string> FlacComments(const std::vector<WalkedBlock>& blocks) {
  for (const WalkedBlock& block : blocks) {
    if (block.type != kCommentBlock) continue;
    const std::string& c = block.content;
    const auto get32 = [&](size_t at) {
      return uint32_t{static_cast<uint8_t>(c.at(at))} | uint32_t{static_cast<uint8_t>(c.at(at + 1))} << 8 |
             uint32_t{static_cast<uint8_t>(c.at(at + 2))} << 16 | uint32_t{static_cast<uint8_t>(c.at(at + 3))} << 24;
    };
    std::vector<std::string> strings;
    size_t at = 0;
    const uint32_t vendor = get32(at);
    strings.push_back(c.substr(at + 4, vendor));
    at += 4 + vendor;
    const uint32_t count = get32(at);
    at += 4;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t length = get32(at);
      strings.push_back(c.substr(at + 4, length));
      at += 4 + length;
    }
    // A string cut short by the end of the block fails here too: substr clamps, while `at` moves
    // on by the full length.
    EXPECT_EQ(at, c.size()) << "bytes after the last entry";
    return strings;
  }
  return {};
}

std::string EncodeFlac(const TempDir& dir, const std::string& name, double seconds, int sampleRate, int channels,
                       int bitsPerSample, const std::string& options, const std::vector<std::string>& comments) {
  const std::string wav = dir.File(name + ".wav");
  const std::string flac = dir.File(name);
  const std::string command16 = "sox -n -r " + std::to_string(sampleRate) + " -c " + std::to_string(channels) +
                                " -b " + std::to_string(bitsPerSample) + " " + ShellQuote(wav) + " synth " +
                                std::to_string(seconds) + " sine 440";
  // EXPECT and not ASSERT, which needs a function returning void, so the path is returned even
  // after a failure.
  EXPECT_EQ(RunCommand(command16).exitCode, 0) << command16;
  std::string command = "flac -s -f " + options;
  for (const std::string& comment : comments) command += " -T " + ShellQuote(comment);
  command += " -o " + ShellQuote(flac) + " " + ShellQuote(wav);
  EXPECT_EQ(RunCommand(command).exitCode, 0) << command;
  return flac;
}

std::string PictureFile(const TempDir& dir, const std::string& name, size_t bytes) {
  // Seeded with the size, so pictures of equal size have equal bytes in every run. The signature
  // counts towards `bytes`, and a size below 4 still gives 4 bytes.
  std::mt19937 random(static_cast<uint32_t>(bytes));
  std::string picture = Bytes({0xFF, 0xD8, 0xFF, 0xE0});
  while (picture.size() < bytes) picture.push_back(static_cast<char>(random()));
  const std::string file = dir.File(name);
  WriteFileBytes(file, picture);
  return file;
}

std::vector<std::string> MetaflacBlocks(const std::string& file) {
  const CommandResult result = RunCommand("metaflac --list " + ShellQuote(file));
  EXPECT_EQ(result.exitCode, 0) << "metaflac refused " << file;
  std::vector<std::string> blocks;
  std::string type;
  bool last = false;
  for (const std::string& line : Lines(result.output)) {
    if (line.rfind("  type: ", 0) == 0) {
      const size_t open = line.find('(');
      type = line.substr(open + 1, line.find(')') - open - 1);
    } else if (line.rfind("  is last: ", 0) == 0) {
      last = line.find("true") != std::string::npos;
    } else if (line.rfind("  length: ", 0) == 0) {
      // The length line completes an entry, so it has to come after its block's type and last
      // lines. A further "  type: " line in the block's body does no harm, because the next
      // block's own replaces it before use.
      blocks.push_back(type + " " + line.substr(10) + (last ? " last" : ""));
    }
  }
  return blocks;
}

std::vector<std::string> MutagenPictures(const std::string& file) {
  const std::string script =
      "import hashlib, sys\n"
      "from mutagen.flac import FLAC\n"
      "for p in FLAC(sys.argv[1]).pictures:\n"
      "    print(p.type, p.mime, p.desc, hashlib.md5(p.data).hexdigest())\n";
  const CommandResult result = RunCommand(std::string(kPython) + " -c " + ShellQuote(script) + " " + ShellQuote(file));
  EXPECT_EQ(result.exitCode, 0) << "mutagen could not read " << file;
  return Lines(result.output);
}

bool FlacTestPasses(const std::string& file) {
  return RunCommand("flac -t -s " + ShellQuote(file) + " 2>&1").exitCode == 0;
}

}  // namespace sonivert::test
