/*
 * Builds Ogg Vorbis files in memory, drives oggenc, mutagen, vorbiscomment, oggdec and ogginfo
 * through shell commands, and reads pages and packets back for comparison. On the building side,
 * packets become lacing values, PageOfTable turns a slice of them into one page with its checksum,
 * and VorbisFile strings such pages into a stream. On the reading side, WalkPages finds the page
 * spans, StreamPackets joins their segments into packets, and ReadStreamComments parses the second
 * packet. The functions share no changing state, but those that run tools leave their files in the
 * directory or path they are given. Most failures are recorded as test failures and the function
 * then still returns a value.
 */
#include "ogg_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace sonivert::test {

uint32_t ReferenceOggChecksum(std::string page) {
  // The checksum is defined over the page with its own field, bytes 22 to 25, set to zero. `page`
  // is a copy, so a finished page can be passed in and its stored value compared with the result,
  // as WalkPages does.
  for (int i = 22; i < 26; ++i) page[i] = 0;
  uint32_t crc = 0;
  for (unsigned char byte : page) {
    crc ^= static_cast<uint32_t>(byte) << 24;
    // Bits are taken from the most significant end: the bit about to be shifted out decides
    // whether the constant is mixed in. The register starts at 0 and is not inverted at the end.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

namespace {

uint32_t Get32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  // Starts at the highest byte, so the bytes 2C 01 00 00 give 300. Without the cast, a byte of
  // 0x80 or more could be sign-extended and overwrite the upper bits. The caller makes sure that
  // four bytes are there.
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

std::string LittleEndian64(int64_t value) {
  // As an unsigned value the granule position -1 becomes 64 one bits, which then split cleanly
  // into a low and a high half.
  const auto bits = static_cast<uint64_t>(value);
  return LittleEndian32(static_cast<uint32_t>(bits)) + LittleEndian32(static_cast<uint32_t>(bits >> 32));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One page of the lacing values `table` and the data `data`.
std::string PageOfTable(uint8_t headerType, int64_t granule, uint32_t sequence, uint32_t serial,
                        const std::string& table, const std::string& data) {
  // The segment count has one byte in the page header. The expectation marks the test as failed
  // but does not stop the building of the page.
  EXPECT_LE(table.size(), 255u) << "a page holds at most 255 segments";
  std::string page = "OggS" + Bytes({0, headerType}) + LittleEndian64(granule) + LittleEndian32(serial) +
                     LittleEndian32(sequence) + LittleEndian32(0) + Bytes({static_cast<int>(table.size())}) +
                     table + data;
  // Computed while the field still holds the zeros written above, then put at offset 22, which is
  // 4 + 1 + 1 + 8 + 4 + 4 bytes into the page.
  const std::string checksum = LittleEndian32(ReferenceOggChecksum(page));
  page.replace(22, 4, checksum);
  return page;
}

// A value below 255 ends a packet, so the remainder is written even when it is 0: 300 bytes give
// 255, 45, while 510 bytes give 255, 255, 0, and an empty packet gives a single 0.
std::string Lacing(size_t length) {
  return std::string(length / 255, static_cast<char>(255)) + static_cast<char>(length % 255);
}

}  // namespace

// All packets have to fit one page of 255 lacing values. A single packet can therefore have up to
// 65,024 bytes (254 × 255 + 254); one byte more needs a 256th value. PagesOf splits longer ones.
std::string OggPage(uint8_t headerType, int64_t granule, uint32_t sequence, const std::vector<std::string>& packets,
                    uint32_t serial) {
  std::string table, data;
  for (const std::string& packet : packets) {
    table += Lacing(packet.size());
    data += packet;
  }
  return PageOfTable(headerType, granule, sequence, serial, table, data);
}

// Lays out one lacing table for all packets first and then cuts it into pages, so a packet may
// begin and end anywhere in a page. `segmentsPerPage` has to be from 1 to 255, as the loop
// advances by it and a page holds no more.
std::string PagesOf(const std::vector<std::string>& packets, size_t segmentsPerPage, uint32_t firstSequence,
                    uint32_t serial) {
  std::string table, data;
  for (const std::string& packet : packets) {
    table += Lacing(packet.size());
    data += packet;
  }
  std::string pages;
  size_t dataAt = 0;
  bool continued = false;
  for (size_t first = 0; first < table.size(); first += segmentsPerPage) {
    const std::string pageTable = table.substr(first, segmentsPerPage);
    size_t length = 0;
    bool packetEnds = false;
    for (const char value : pageTable) {
      length += static_cast<uint8_t>(value);
      packetEnds = packetEnds || static_cast<uint8_t>(value) < 255;
    }
    // A packet of 600 bytes at two segments a page has the table 255, 255, 90. Its first page
    // carries 510 bytes with granule -1 and no continued flag, its second 90 bytes with granule 0
    // and the flag.
    pages += PageOfTable(continued ? 1 : 0, packetEnds ? 0 : -1, firstSequence++, serial, pageTable,
                         data.substr(dataAt, length));
    dataAt += length;
    // A last value of 255 means that the packet goes on, even if only a closing 0 is left for the
    // next page.
    continued = static_cast<uint8_t>(pageTable.back()) == 255;
  }
  return pages;
}

// `entryCount` changes the stored number alone, not the entries written, so a test can build a
// packet whose count disagrees with its content.
std::string CommentPacket(const std::string& vendor, const std::vector<std::string>& entries,
                          std::optional<uint32_t> entryCount) {
  std::string packet = "\x03vorbis" + LittleEndian32(static_cast<uint32_t>(vendor.size())) + vendor +
                       LittleEndian32(entryCount.value_or(static_cast<uint32_t>(entries.size())));
  for (const std::string& entry : entries) packet += LittleEndian32(static_cast<uint32_t>(entry.size())) + entry;
  return packet + "\x01";
}

std::string IdentificationPage(const VorbisFileLayout& layout) {
  // The three values after the sample rate are the maximum, nominal and minimum bit rate, of which
  // the layout sets the nominal one. The packet is 30 bytes long and takes one segment, so the
  // page has 27 + 1 + 30 = 58 bytes.
  const std::string ident = "\x01vorbis" + LittleEndian32(0) + Bytes({layout.channels}) + LittleEndian32(layout.sampleRate) +
                            LittleEndian32(0) + LittleEndian32(static_cast<uint32_t>(layout.nominalBitRate)) +
                            LittleEndian32(0) + Bytes({0xB8, 0x01});
  // Header type 2 marks the first page of a stream. The header pages go on from sequence number 1.
  return layout.leading + OggPage(2, 0, 0, {ident}, layout.serial);
}

std::string VorbisFile(const VorbisFileLayout& layout) {
  const std::string headers =
      PagesOf({layout.commentPacket, layout.setupPacket}, layout.headerSegmentsPerPage, 1, layout.serial);
  // The default layout needs three segments for its headers (19 and 300 bytes), which is one page
  // with number 1, so the audio starts at 2.
  auto sequence = static_cast<uint32_t>(WalkPages(headers).size() + 1);
  std::string audio;
  for (int i = 0; i < layout.earlierAudioPages; ++i)
    audio += OggPage(0, 1000 * (i + 1), sequence++, {std::string(3000, static_cast<char>('a' + i % 26))}, layout.serial);
  // Header type 4 marks the last page of the stream. Its granule position gives the length in
  // samples: the default 441000 at 44100 Hz is ten seconds, whatever the audio bytes are.
  return IdentificationPage(layout) + headers + audio + OggPage(4, layout.granule, sequence, {layout.audio}, layout.serial);
}

std::string WithPageBytes(const std::string& file, size_t page, size_t offset, const std::string& bytes) {
  // The walk starts at byte 0, so the file must have no leading bytes. `at` throws when the page
  // does not exist, or when the file is not a sequence of whole pages.
  const PageSpan span = WalkPages(file).at(page);
  std::string changed = file;
  changed.replace(span.offset + offset, bytes.size(), bytes);
  // Uses the span found before the change. The new bytes have to stay inside the page, and the
  // checksum covers its old length even if they alter the segment table.
  changed.replace(span.offset + 22, 4, LittleEndian32(ReferenceOggChecksum(changed.substr(span.offset, span.length))));
  return changed;
}

// The size bytes are stored as given, so values that break the format's seven-bit rule can be made
// too. {0, 0, 2, 1} stands for 2 × 128 + 1 = 257 bytes after the header.
std::string Id3v2Header(std::initializer_list<int> size, int flags) {
  std::string header = "ID3" + Bytes({3, 0, flags});
  for (int byte : size) header.push_back(static_cast<char>(byte));
  return header;
}

std::vector<PageSpan> WalkPages(const std::string& bytes, size_t start) {
  std::vector<PageSpan> pages;
  size_t at = start;
  while (at < bytes.size()) {
    // Each length is checked before the bytes it covers are read: the fixed 27 bytes, then the
    // segment table, then the data. One bad page discards the whole result, so callers never get a
    // partial list.
    if (bytes.size() - at < 27 || bytes.compare(at, 4, "OggS") != 0) return {};
    const size_t segments = static_cast<uint8_t>(bytes[at + 26]);
    if (bytes.size() - at < 27 + segments) return {};
    size_t length = 27 + segments;
    for (size_t i = 0; i < segments; ++i) length += static_cast<uint8_t>(bytes[at + 27 + i]);
    if (bytes.size() - at < length) return {};
    const std::string page = bytes.substr(at, length);
    // A wrong checksum is recorded and does not end the walk, so damaged files can still be taken
    // apart.
    pages.push_back({at, length, ReferenceOggChecksum(page) == Get32(page, 22)});
    at += length;
  }
  return pages;
}

CommentContent ReadStreamComments(const std::string& bytes, size_t start) {
  CommentContent content;
  const std::vector<std::string> packets = StreamPackets(bytes, start);
  if (packets.size() < 2 || packets[1].compare(0, 7, "\x03vorbis") != 0) {
    ADD_FAILURE() << "no comment header in the second packet";
    return content;
  }
  const std::string& packet = packets[1];
  size_t at = 7;
  // Reads a length and that many bytes, and moves `at` past them only on success. Comparing with
  // what is left, instead of adding to `at`, keeps a huge stored length from overflowing. `at`
  // starts within the packet because the seven-byte prefix was matched above.
  auto text = [&](std::string& out) {
    if (packet.size() - at < 4) return false;
    const uint32_t length = Get32(packet, at);
    if (packet.size() - at - 4 < length) return false;
    out = packet.substr(at + 4, length);
    at += 4 + length;
    return true;
  };
  if (!text(content.vendor) || packet.size() - at < 4) {
    ADD_FAILURE() << "the comment header ends early";
    return content;
  }
  const uint32_t count = Get32(packet, at);
  at += 4;
  for (uint32_t i = 0; i < count; ++i) {
    std::string entry;
    // The entries read before this one stay in the result.
    if (!text(entry)) {
      ADD_FAILURE() << "entry " << i << " runs past the packet";
      return content;
    }
    content.entries.push_back(entry);
  }
  // Exactly one byte may be left, with its lowest bit set; padding after it makes this false.
  content.framed = at + 1 == packet.size() && (packet[at] & 1);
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
    // The second page may have another length, so later pages are compared at their own offsets in
    // each file.
    if (i == 1) continue;
    EXPECT_TRUE(before.compare(old[i].offset, old[i].length, after, now[i].offset, now[i].length) == 0)
        << "page " << i << " changed";
  }
}

std::vector<std::string> StreamPackets(const std::string& bytes, size_t start) {
  std::vector<std::string> packets;
  std::string packet;
  for (const PageSpan& page : WalkPages(bytes, start)) {
    const size_t segments = static_cast<uint8_t>(bytes[page.offset + 26]);
    size_t at = page.offset + 27 + segments;
    for (size_t i = 0; i < segments; ++i) {
      const size_t value = static_cast<uint8_t>(bytes[page.offset + 27 + i]);
      packet += bytes.substr(at, value);
      at += value;
      // A packet without such a value stays in `packet` across pages. If the stream ends first, it
      // is left out of the result.
      if (value < 255) {
        packets.push_back(packet);
        packet.clear();
      }
    }
  }
  return packets;
}

std::string EncodeOgg(const TempDir& dir, const std::string& name, double seconds, int sampleRate, int channels,
                      const std::string& options, const std::vector<std::string>& comments) {
  const std::string wav = dir.File(name + ".wav");
  const std::string ogg = dir.File(name);
  WriteToneWav(wav, seconds, sampleRate, channels);
  std::string command = "oggenc -Q " + options;
  // Each comment is quoted as one argument, while `options` goes in unquoted so that "-q 5" splits
  // into two.
  for (const std::string& comment : comments) command += " -c " + ShellQuote(comment);
  command += " -o " + ShellQuote(ogg) + " " + ShellQuote(wav);
  EXPECT_EQ(RunCommand(command).exitCode, 0) << command;
  return ogg;
}

void TagWithMutagen(const std::string& file, const NamedValues& comments, size_t pictureBytes,
                    const std::string& vendor) {
  // The generator is seeded with the picture size, so equal sizes give equal picture bytes.
  // Entries are split at their first "=", which lets a value contain more of them.
  const std::string script =
      "import base64, random, sys\n"
      "from mutagen.flac import Picture\n"
      "from mutagen.oggvorbis import OggVorbis\n"
      "path, size, vendor = sys.argv[1], int(sys.argv[2]), sys.argv[3]\n"
      "ogg = OggVorbis(path)\n"
      "ogg.tags.clear()\n"
      "for entry in sys.argv[4:]:\n"
      "    name, value = entry.split('=', 1)\n"
      "    ogg.tags.append((name, value))\n"
      "if size:\n"
      "    picture = Picture()\n"
      "    picture.type, picture.mime, picture.desc = 3, 'image/jpeg', 'Cover'\n"
      "    picture.data = random.Random(size).randbytes(size)\n"
      "    ogg.tags.append(('METADATA_BLOCK_PICTURE', base64.b64encode(picture.write()).decode('ascii')))\n"
      "if vendor:\n"
      "    ogg.tags.vendor = vendor\n"
      "ogg.save()\n";
  std::string command = std::string(kPython) + " -c " + ShellQuote(script) + " " + ShellQuote(file) + " " +
                        std::to_string(pictureBytes) + " " + ShellQuote(vendor);
  for (const auto& [name, value] : comments) command += " " + ShellQuote(name + "=" + value);
  EXPECT_EQ(RunCommand(command).exitCode, 0) << "mutagen could not tag " << file;
}

std::vector<std::string> WithEntryReplaced(std::vector<std::string> comments, const std::string& name,
                                           const std::string& value) {
  // The first element is kept in place and left out of the sorting, so the list must not be empty.
  // Matching includes the "=" and the start of the entry: ARTIST removes both artists but not
  // ALBUMARTIST.
  comments.erase(std::remove_if(comments.begin() + 1, comments.end(),
                                [&](const std::string& entry) { return entry.rfind(name + "=", 0) == 0; }),
                 comments.end());
  comments.push_back(name + "=" + value);
  // Sorting makes the comparison independent of where a save puts the changed entry.
  std::sort(comments.begin() + 1, comments.end());
  return comments;
}

const NamedValues& RichComments() {
  static const NamedValues comments = {
      {"TITLE", "Звезда по имени Солнце ★ 日本"},
      {"ARTIST", "Кино"},
      {"ARTIST", "Виктор Цой"},
      {"ALBUM", "Звезда по имени Солнце"},
      {"TRACKNUMBER", "3/12"},
      {"DATE", "1989"},
      {"GENRE", "Rock"},
      {"COMMENT", "Ελληνικά και " + std::string(600, 'c')},
      {"LYRICS", "Белый снег, серый лёд,\nНа растрескавшейся земле.\n" + std::string(2000, 'l')},
      {"DESCRIPTION", "Kept beside the comment"},
      {"REPLAYGAIN_TRACK_GAIN", "-3.20 dB"}};
  return comments;
}

std::string OggWithCover(const TempDir& dir, const std::string& name, size_t pictureBytes) {
  const std::string file = EncodeOgg(dir, name, 1.0, 44100, 2, "-q 2", {});
  TagWithMutagen(file, RichComments(), pictureBytes, kLongVendor);
  return file;
}

std::vector<std::string> ListComments(const std::string& file) {
  // With -R the text comes as raw UTF-8, not converted to the locale's character set. A value with
  // line breaks takes several elements of the result.
  const CommandResult result = RunCommand("vorbiscomment -R -l " + ShellQuote(file));
  EXPECT_EQ(result.exitCode, 0) << "vorbiscomment refused " << file;
  return Lines(result.output);
}

std::string DecodedAudio(const TempDir& dir, const std::string& file) {
  // Each call with the same directory writes to this one name, so results are compared as returned
  // bytes and not as files.
  const std::string wav = dir.File("decoded.wav");
  const CommandResult result = RunCommand("oggdec -Q -o " + ShellQuote(wav) + " " + ShellQuote(file));
  EXPECT_EQ(result.exitCode, 0) << "oggdec refused " << file;
  return ReadFileBytes(wav);
}

std::string OgginfoProblems(const std::string& file) {
  // Standard error is merged in so that messages on either stream are searched. The full output is
  // returned for the failed expectation to show.
  const CommandResult result = RunCommand("ogginfo " + ShellQuote(file) + " 2>&1");
  const bool problem = result.exitCode != 0 || result.output.find("WARNING") != std::string::npos ||
                       result.output.find("ERROR") != std::string::npos;
  return problem ? result.output : std::string();
}

}  // namespace sonivert::test
