// The recovery's reading of the undo journal: any bytes as "F~undo" beside a valid MP3
// file F, then a load of F. The recovery never crashes, and F changes only when the
// journal is whole and matches F, and then exactly as the journal says: the range
// written back with the journal's old bytes. A journal without the magic, or of another
// format version, is left as it was; any other journal, one cut short within the magic
// included, is gone afterwards.
//
// The input's first byte lets the fuzzer reach the journals that match: bit 0 stamps
// F's device, inode and size into the header, bit 1 sets the old bytes' CRC to that of
// the bytes the journal holds, bit 2 the new bytes' CRC to that of F's range as it
// stands, bit 3 writes the magic and the header CRC that go with the header's numbers.
// The rest is the journal.

#include <cstddef>
#include <cstring>

#include "fuzz_support.h"
#include "mpeg/mpeg_audio.h"
#include "platform/crc32.h"
#include "platform/file.h"
#include "platform/undo_journal.h"

using namespace sonivert;
using namespace sonivert::fuzz;

namespace {

using platform::JournalHeader;
using platform::JournalRecord;

constexpr uint8_t kStampFile = 0x01, kStampOldCrc = 0x02, kStampNewCrc = 0x04, kStampHeader = 0x08;

std::string Syncsafe(uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (7 * (3 - i))) & 0x7F);
  return bytes;
}

// An ID3v2 tag of 6,000 bytes with a title and a picture, MPEG audio frames of 417
// bytes (MPEG 1 Layer III, 128 kbit/s, 44,100 Hz) and an ID3v1 tag.
std::string ValidMp3() {
  std::string frames = "TIT2" + std::string("\0\0\0\x04\0\0\0Old", 11);
  frames += "APIC" + std::string("\0\0\x0F\xA0\0\0", 6) + std::string(4000, 'p');
  std::string file = "ID3" + std::string("\x03\0\0", 3) + Syncsafe(6000 - 10) + frames;
  file.resize(6000, '\0');
  for (int i = 0; i < 30; ++i) file += std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0');
  return file + "TAG" + std::string(125, 'v');
}

std::string BytesOf(const JournalHeader& header) { return {reinterpret_cast<const char*>(&header), sizeof header}; }

// The journal of the input, with what its first byte asks stamped in.
std::string Journal(std::string_view input, const std::string& file, const std::string& content) {
  if (input.empty()) return {};
  const uint8_t stamps = static_cast<uint8_t>(input[0]);
  std::string journal(input.substr(1));
  if (journal.size() < sizeof(JournalHeader)) return journal;
  JournalHeader header;
  std::memcpy(&header, journal.data(), sizeof header);
  JournalRecord record = platform::DecodeJournalHeader(header);
  if (stamps & kStampFile) {
    const platform::FileStatus status = *platform::LookUp(file);
    record.device = status.device;
    record.inode = status.inode;
    record.fileSize = static_cast<uint64_t>(status.size);
  }
  if (stamps & kStampOldCrc) record.oldCrc = platform::Crc32(std::string_view(journal).substr(sizeof header));
  if ((stamps & kStampNewCrc) && record.offset < content.size())
    record.newCrc = platform::Crc32(std::string_view(content).substr(record.offset, record.length));
  const JournalHeader encoded = platform::EncodeJournalHeader(record);
  if (stamps & kStampHeader) {
    header = encoded;
  } else {
    // The numbers only; the magic and the header CRC stay as the input has them.
    const size_t from = offsetof(JournalHeader, Version), to = offsetof(JournalHeader, HeaderCrc);
    std::memcpy(reinterpret_cast<char*>(&header) + from, reinterpret_cast<const char*>(&encoded) + from, to - from);
  }
  return BytesOf(header) + journal.substr(sizeof header);
}

// F as the recovery must leave it: with the journal's old bytes written back where the
// journal is whole, is F's and F's range does not hold the new bytes; as it was
// otherwise.
std::string Recovered(const std::string& journal, const std::string& content, const platform::FileStatus& file) {
  JournalHeader header;
  if (journal.size() < sizeof header) return content;
  std::memcpy(&header, journal.data(), sizeof header);
  const JournalRecord record = platform::DecodeJournalHeader(header);
  const std::string_view oldBytes = std::string_view(journal).substr(sizeof header);
  const bool whole = std::memcmp(header.Magic, platform::kJournalMagic.data(), sizeof header.Magic) == 0 &&
                     record.version == platform::kJournalVersion && platform::HeaderCrcMatches(header) &&
                     record.length == oldBytes.size() && platform::Crc32(oldBytes) == record.oldCrc;
  const bool matches = record.device == file.device && record.inode == file.inode &&
                       record.fileSize == static_cast<uint64_t>(file.size) && record.offset <= content.size() &&
                       record.length <= content.size() - record.offset;
  if (!whole || !matches) return content;
  if (platform::Crc32(std::string_view(content).substr(record.offset, record.length)) == record.newCrc) return content;
  std::string recovered = content;
  recovered.replace(record.offset, record.length, oldBytes);
  return recovered;
}

// A journal left alone: another program's file, or one this program cannot read.
bool LeftAlone(const std::string& journal) {
  const std::string_view magic = platform::kJournalMagic;
  if (journal.size() < magic.size()) return !magic.starts_with(journal);
  if (journal.compare(0, magic.size(), magic) != 0) return true;
  JournalHeader header;
  if (journal.size() < offsetof(JournalHeader, RangeOffset)) return false;
  std::memcpy(&header, journal.data(), offsetof(JournalHeader, RangeOffset));
  return platform::DecodeJournalHeader(header).version != platform::kJournalVersion;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder;
  static const std::string content = ValidMp3();
  const std::string file = folder.Write("input.mp3", content);
  const std::string journalName = file + std::string(platform::kJournalSuffix);
  const std::string journal = Journal(AsText(data, size), file, content);
  folder.Write("input.mp3" + std::string(platform::kJournalSuffix), journal);
  const platform::FileStatus status = *platform::LookUp(file);

  TMPEGaudio mpeg;
  mpeg.Load(file);
  FUZZ_REQUIRE(ReadAll(file) == Recovered(journal, content, status));
  if (LeftAlone(journal)) {
    FUZZ_REQUIRE(Exists(journalName) && ReadAll(journalName) == journal);
  } else {
    FUZZ_REQUIRE(!Exists(journalName));
  }
  return 0;
}
