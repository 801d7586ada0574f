/*
 * Builds Opus files either from hand-made packets laid on Ogg pages or by running opusenc on a
 * generated tone, and runs opusinfo and opusdec to judge a file independently. The packet builders
 * accept out-of-range values unchecked, so tests can make damaged headers and hand them to
 * OpusFile through its layout.
 */
#include "opus/opus_fixtures.h"

#include <gtest/gtest.h>

namespace sonivert::test {

std::string OpusHeadPacket(int channels, uint16_t preSkip, uint32_t inputSampleRate, int version) {
  const bool table = channels > 2;
  std::string packet = "OpusHead" + Bytes({version, channels, preSkip & 0xFF, preSkip >> 8}) +
                       LittleEndian32(inputSampleRate) + Bytes({0, 0, table ? 1 : 0});
  if (table) {
    // Each channel is a stream of its own, none coupled, and channel i maps to stream i. Six
    // channels give 19 + 2 + 6 = 27 bytes.
    packet += Bytes({channels, 0});
    for (int i = 0; i < channels; ++i) packet.push_back(static_cast<char>(i));
  }
  return packet;
}

std::string OpusTagsPacket(const std::string& vendor, const std::vector<std::string>& entries, const std::string& after,
                           std::optional<uint32_t> entryCount) {
  // An entryCount above entries.size() makes a list that claims more entries than follow.
  std::string packet = "OpusTags" + LittleEndian32(static_cast<uint32_t>(vendor.size())) + vendor +
                       LittleEndian32(entryCount.value_or(static_cast<uint32_t>(entries.size())));
  for (const std::string& entry : entries) packet += LittleEndian32(static_cast<uint32_t>(entry.size())) + entry;
  return packet + after;
}

std::string OpusFile(const OpusFileLayout& layout) {
  std::string file = layout.leading + OggPage(2, 0, 0, {layout.head}, layout.serial);
  const std::string tags = PagesOf({layout.tags}, layout.tagSegmentsPerPage, 1, layout.serial);
  file += tags;
  // The first page is number 0 and the comment pages start at 1, so after two of those the audio
  // starts at 3.
  auto sequence = static_cast<uint32_t>(WalkPages(tags).size() + 1);
  for (int i = 0; i < layout.audioPages; ++i)
    file += OggPage(0, 48000 * (i + 1), sequence++, {std::string(3000, static_cast<char>('a' + i % 26))}, layout.serial);
  return file + OggPage(4, layout.granule, sequence, {std::string(500, 'z')}, layout.serial);
}

std::string EncodeOpus(const TempDir& dir, const std::string& name, double seconds, int sampleRate, int channels,
                       const std::string& options, const std::vector<std::string>& comments) {
  const std::string wav = dir.File(name + ".wav");
  const std::string opus = dir.File(name);
  WriteToneWav(wav, seconds, sampleRate, channels);
  std::string command = "opusenc --quiet " + options;
  for (const std::string& comment : comments) command += " --comment " + ShellQuote(comment);
  command += " " + ShellQuote(wav) + " " + ShellQuote(opus);
  // ASSERT_EQ cannot be used in a function that returns a value, so a failure is recorded and the
  // path is still returned.
  EXPECT_EQ(RunCommand(command).exitCode, 0) << command;
  return opus;
}

std::string OpusinfoProblems(const std::string& file) {
  // Standard error is merged in so that warnings printed there are searched too.
  const CommandResult result = RunCommand("opusinfo " + ShellQuote(file) + " 2>&1");
  const bool problem = result.exitCode != 0 || result.output.find("WARNING") != std::string::npos ||
                       result.output.find("ERROR") != std::string::npos;
  return problem ? result.output : std::string();
}

std::string DecodedOpus(const std::string& file) {
  const CommandResult result = RunCommand("opusdec --quiet --rate 48000 " + ShellQuote(file) + " -");
  EXPECT_EQ(result.exitCode, 0) << "opusdec refused " << file;
  return result.output;
}

}  // namespace sonivert::test
