#include "ogg/ogg_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "ogg/ogg_utf8.h"
#include "platform/buffered_reader.h"
#include "platform/text.h"
#include "tags/id3v2_header.h"

namespace sonivert {
namespace {

constexpr int64_t kLargestFileSize = std::numeric_limits<int32_t>::max();
constexpr size_t kCommentReadLimit = 250;  // bytes read of each comment string

// Granule search: up to 50 windows of 251 bytes, each 241 bytes further back.
constexpr int kGranuleWindows = 50;
constexpr int kGranuleWindowStep = 241;
constexpr int kGranuleWindowSize = 251;

bool ReadLittleEndian32(platform::BufferedReader& reader, uint32_t& value) {
  uint8_t bytes[4];
  if (reader.ReadUpTo(bytes, sizeof bytes) != sizeof bytes) return false;
  value = GetLittleEndian32(bytes);
  return true;
}

}  // namespace

int32_t LeadingID3v2Size(platform::BufferedReader& reader) {
  // Read and sized exactly as the ID3v2 tag of an MPEG file.
  TagInfo tag;
  id3v2::ReadHeader(reader, tag);
  return id3v2::HasTagID(tag) ? TotalTagSize(tag) : 0;
}

int CommentFieldIndex(std::string_view name) {
  for (int index = kTitle; index < kCommentFieldSlots; ++index)
    if (name == CommentFieldNames[index]) return index;
  return kVendor;
}

void AssignCommentEntry(std::string_view text, VorbisTag& tag) {
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    if (tag.Values[kVendor].empty()) tag.Values[kVendor] = text;
    return;
  }
  const int index = CommentFieldIndex(platform::UpperCaseAscii(text.substr(0, equals)));
  if (index != kVendor) tag.Values[index] = DecodeToTagText(platform::TrimBytes(text.substr(equals + 1)));
}

bool IsUnmanagedEntry(std::string_view text) {
  const size_t equals = text.find('=');
  return equals != std::string_view::npos &&
         CommentFieldIndex(platform::UpperCaseAscii(text.substr(0, equals))) == kVendor;
}

void ReadCommentHeader(platform::BufferedReader& reader, FileInfo& info) {
  VorbisTag& tag = info.CommentHeader;
  // Entries past the second page can never be written back in place, so only those on
  // it are noted; that also bounds the list by the page's size.
  const int64_t secondPageEnd = PageDataEnd(info.SecondPageOffset, info.SecondPage);
  // Pass 0 reads the vendor string and the entry count, passes 1 to EntryCount the
  // entries; a negative count ends the reading after the vendor string.
  int64_t pass = 0;
  do {
    uint32_t length;
    if (!ReadLittleEndian32(reader, length)) return;
    const int64_t textOffset = reader.Position();
    // The string's first 250 bytes, trimmed; the zero bytes that would fill a shorter
    // string up to 250 go with the trimming anyway.
    char buffer[kCommentReadLimit];
    const size_t got = reader.ReadUpTo(buffer, std::min<size_t>(length, kCommentReadLimit));
    const std::string_view text = platform::TrimBytes(std::string_view(buffer, got));
    AssignCommentEntry(text, tag);
    const int64_t textEnd = textOffset + length;
    if (textEnd > info.FileSize) return;
    if (pass > 0 && textEnd <= secondPageEnd && IsUnmanagedEntry(text))
      info.KeptEntries.push_back({static_cast<int32_t>(textOffset), length});
    reader.Seek(textEnd);
    if (pass == 0) {
      uint32_t count;
      if (!ReadLittleEndian32(reader, count)) return;
      tag.EntryCount = static_cast<int32_t>(count);
    }
    ++pass;
  } while (pass <= tag.EntryCount);
  info.CommentEndOffset = static_cast<int32_t>(reader.Position());
}

int32_t FindLastGranule(platform::BufferedReader& reader) {
  const int64_t size = reader.Size();
  for (int window = 1; window <= kGranuleWindows; ++window) {
    // Near the start of a short file the window is held at offset 0, and the search
    // ends with it.
    const int64_t base = std::max<int64_t>(0, size - int64_t{kGranuleWindowStep} * window - 10);
    uint8_t bytes[kGranuleWindowSize];
    reader.Seek(base);
    const size_t got = reader.ReadUpTo(bytes, sizeof bytes);
    for (int n = kGranuleWindowStep; n >= 0; --n) {
      if (static_cast<size_t>(n) + 4 > got || std::memcmp(bytes + n, "OggS", 4) != 0) continue;
      OggPageHeader page;
      reader.Seek(base + n);
      reader.ReadUpTo(&page, sizeof page);
      return static_cast<int32_t>(GetLittleEndian32(page.GranulePosition));
    }
    if (base == 0) break;
  }
  return 0;
}

uint16_t ParseTrackNumber(std::string_view text) {
  const std::string_view number = platform::BeforeFirstSlash(text);
  const bool hasSign = !number.empty() && (number[0] == '+' || number[0] == '-');
  int32_t value;
  if (!platform::AllDecimalDigits(number.substr(hasSign ? 1 : 0)) || !platform::TryStrToInt(number, value)) return 0;
  return static_cast<uint16_t>(value);
}

bool ReadStreamHeaders(const std::string& fileName, FileInfo& info) {
  platform::File file = platform::File::Open(fileName, platform::Access::ReadOnly);
  platform::BufferedReader reader(file);
  return ReadStreamHeaders(reader, info);
}

bool ReadStreamHeaders(platform::BufferedReader& reader, FileInfo& info) {
  try {
    const int64_t size = reader.Size();
    if (size > kLargestFileSize) return false;
    info.FileSize = static_cast<int32_t>(size);
    info.LeadingTagSize = LeadingID3v2Size(reader);

    reader.Seek(info.LeadingTagSize);
    reader.ReadUpTo(&info.FirstPage, sizeof info.FirstPage);
    if (std::memcmp(info.FirstPage.CapturePattern, "OggS", 4) != 0) return false;

    const int64_t identOffset = PageDataOffset(info.LeadingTagSize, info.FirstPage);
    reader.Seek(identOffset);
    reader.ReadUpTo(&info.IdentHeader, sizeof info.IdentHeader);
    if (info.IdentHeader.PacketType != 1 || std::memcmp(info.IdentHeader.Signature, "vorbis", 6) != 0)
      return false;

    // The second page is taken to begin right after the 30-byte identification packet;
    // when the file ends before that, at the end of the file.
    info.SecondPageOffset = static_cast<int32_t>(std::min<int64_t>(identOffset + sizeof info.IdentHeader, size));
    reader.Seek(info.SecondPageOffset);
    reader.ReadUpTo(&info.SecondPage, sizeof info.SecondPage);

    VorbisTag& tag = info.CommentHeader;
    reader.Seek(PageDataOffset(info.SecondPageOffset, info.SecondPage));
    reader.ReadUpTo(tag.HeaderId, sizeof tag.HeaderId);
    if (std::memcmp(tag.HeaderId, "\x03vorbis", sizeof tag.HeaderId) == 0) ReadCommentHeader(reader, info);

    info.SampleCount = FindLastGranule(reader);
    return true;
  } catch (const platform::FileError&) {
    return false;
  }
}

}  // namespace sonivert
