#include "ogg_fixtures.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sonivert::test {
namespace {

uint32_t Get32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

std::string LittleEndian64(int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  return LittleEndian32(static_cast<uint32_t>(bits)) + LittleEndian32(static_cast<uint32_t>(bits >> 32));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

uint32_t ReferenceOggChecksum(std::string page) {
  for (int i = 22; i < 26; ++i) page[i] = 0;
  uint32_t crc = 0;
  for (unsigned char byte : page) {
    crc ^= static_cast<uint32_t>(byte) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

std::string OggPage(uint8_t headerType, int64_t granule, uint32_t sequence, const std::vector<std::string>& packets) {
  std::string table, data;
  for (const std::string& packet : packets) {
    table.append(packet.size() / 255, static_cast<char>(255));
    table.push_back(static_cast<char>(packet.size() % 255));
    data += packet;
  }
  std::string page = "OggS" + Bytes({0, headerType}) + LittleEndian64(granule) + LittleEndian32(0x5EED) +
                     LittleEndian32(sequence) + LittleEndian32(0) + Bytes({static_cast<int>(table.size())}) +
                     table + data;
  const std::string checksum = LittleEndian32(ReferenceOggChecksum(page));
  page.replace(22, 4, checksum);
  return page;
}

std::string CommentPacket(const std::string& vendor, const std::vector<std::string>& entries,
                          std::optional<uint32_t> entryCount) {
  std::string packet = "\x03vorbis" + LittleEndian32(static_cast<uint32_t>(vendor.size())) + vendor +
                       LittleEndian32(entryCount.value_or(static_cast<uint32_t>(entries.size())));
  for (const std::string& entry : entries) packet += LittleEndian32(static_cast<uint32_t>(entry.size())) + entry;
  return packet + "\x01";
}

std::string VorbisFile(const VorbisFileLayout& layout) {
  const std::string ident = "\x01vorbis" + LittleEndian32(0) + Bytes({layout.channels}) + LittleEndian32(layout.sampleRate) +
                            LittleEndian32(0) + LittleEndian32(static_cast<uint32_t>(layout.nominalBitRate)) +
                            LittleEndian32(0) + Bytes({0xB8, 0x01});
  return layout.leading + OggPage(2, 0, 0, {ident}) + OggPage(0, 0, 1, {layout.commentPacket, layout.setupPacket}) +
         OggPage(4, layout.granule, 2, {layout.audio});
}

std::string Id3v2Header(std::initializer_list<int> size, int flags) {
  std::string header = "ID3" + Bytes({3, 0, flags});
  for (int byte : size) header.push_back(static_cast<char>(byte));
  return header;
}

std::vector<PageSpan> WalkPages(const std::string& bytes, size_t start) {
  std::vector<PageSpan> pages;
  size_t at = start;
  while (at < bytes.size()) {
    if (bytes.size() - at < 27 || bytes.compare(at, 4, "OggS") != 0) return {};
    const size_t segments = static_cast<uint8_t>(bytes[at + 26]);
    if (bytes.size() - at < 27 + segments) return {};
    size_t length = 27 + segments;
    for (size_t i = 0; i < segments; ++i) length += static_cast<uint8_t>(bytes[at + 27 + i]);
    if (bytes.size() - at < length) return {};
    const std::string page = bytes.substr(at, length);
    pages.push_back({at, length, ReferenceOggChecksum(page) == Get32(page, 22)});
    at += length;
  }
  return pages;
}

CommentContent ReadSecondPageComments(const std::string& bytes, size_t start) {
  CommentContent content;
  const std::vector<PageSpan> pages = WalkPages(bytes, start);
  if (pages.size() < 2) {
    ADD_FAILURE() << "no second page";
    return content;
  }
  const std::string page = bytes.substr(pages[1].offset, pages[1].length);
  size_t at = 27 + static_cast<uint8_t>(page[26]);
  if (page.compare(at, 7, "\x03vorbis") != 0) {
    ADD_FAILURE() << "no comment header on the second page";
    return content;
  }
  at += 7;
  auto text = [&](std::string& out) {
    if (page.size() - at < 4) return false;
    const uint32_t length = Get32(page, at);
    if (page.size() - at - 4 < length) return false;
    out = page.substr(at + 4, length);
    at += 4 + length;
    return true;
  };
  if (!text(content.vendor) || page.size() - at < 4) {
    ADD_FAILURE() << "the comment header ends early";
    return content;
  }
  const uint32_t count = Get32(page, at);
  at += 4;
  for (uint32_t i = 0; i < count; ++i) {
    std::string entry;
    if (!text(entry)) {
      ADD_FAILURE() << "entry " << i << " runs past the page";
      return content;
    }
    content.entries.push_back(entry);
  }
  content.framed = at < page.size() && (page[at] & 1);
  return content;
}

void ExpectOnlySecondPageChanged(const std::string& before, const std::string& after, size_t start) {
  EXPECT_EQ(before.substr(0, start), after.substr(0, start)) << "the bytes before the first page changed";
  const std::vector<PageSpan> old = WalkPages(before, start);
  const std::vector<PageSpan> now = WalkPages(after, start);
  ASSERT_FALSE(now.empty()) << "the new file is not a sequence of Ogg pages";
  ASSERT_EQ(old.size(), now.size());
  for (size_t i = 0; i < now.size(); ++i) {
    EXPECT_TRUE(now[i].checksumValid) << "page " << i;
    if (i == 1) continue;
    EXPECT_TRUE(before.compare(old[i].offset, old[i].length, after, now[i].offset, now[i].length) == 0)
        << "page " << i << " changed";
  }
}

std::string EncodeOgg(const TempDir& dir, const std::string& name, double seconds, int sampleRate, int channels,
                      const std::string& options, const std::vector<std::string>& comments) {
  const std::string wav = dir.File(name + ".wav");
  const std::string ogg = dir.File(name);
  WriteToneWav(wav, seconds, sampleRate, channels);
  std::string command = "oggenc -Q " + options;
  for (const std::string& comment : comments) command += " -c " + ShellQuote(comment);
  command += " -o " + ShellQuote(ogg) + " " + ShellQuote(wav);
  EXPECT_EQ(RunCommand(command).exitCode, 0) << command;
  return ogg;
}

std::vector<std::string> ListComments(const std::string& file) {
  const CommandResult result = RunCommand("vorbiscomment -R -l " + ShellQuote(file));
  EXPECT_EQ(result.exitCode, 0) << "vorbiscomment refused " << file;
  return Lines(result.output);
}

std::string DecodedAudio(const TempDir& dir, const std::string& file) {
  const std::string wav = dir.File("decoded.wav");
  const CommandResult result = RunCommand("oggdec -Q -o " + ShellQuote(wav) + " " + ShellQuote(file));
  EXPECT_EQ(result.exitCode, 0) << "oggdec refused " << file;
  return ReadFileBytes(wav);
}

std::string OgginfoProblems(const std::string& file) {
  const CommandResult result = RunCommand("ogginfo " + ShellQuote(file) + " 2>&1");
  const bool problem = result.exitCode != 0 || result.output.find("WARNING") != std::string::npos ||
                       result.output.find("ERROR") != std::string::npos;
  return problem ? result.output : std::string();
}

}  // namespace sonivert::test
