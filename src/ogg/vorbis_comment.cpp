#include "ogg/vorbis_comment.h"

#include <algorithm>

#include "ogg/little_endian.h"
#include "ogg/ogg_utf8.h"
#include "platform/text.h"

namespace sonivert::ogg {
namespace {

constexpr size_t kCommentReadLimit = 250;  // bytes read of each comment string

// The index in CommentFieldNames of an entry name, or kVendor for any other name.
int CommentFieldIndex(std::string_view name) {
  for (int index = kTitle; index < kCommentFieldSlots; ++index)
    if (name == CommentFieldNames[index]) return index;
  return kVendor;
}

// Takes one trimmed string of the comment header: an entry NAME=value sets the value
// of a known name (a later entry of the same name wins); a text without "=" becomes
// the vendor string while that is still empty.
void AssignCommentEntry(std::string_view text, VorbisTag& tag) {
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    if (tag.Values[kVendor].empty()) tag.Values[kVendor] = text;
    return;
  }
  const int index = CommentFieldIndex(platform::UpperCaseAscii(text.substr(0, equals)));
  if (index != kVendor) tag.Values[index] = DecodeToTagText(platform::TrimBytes(text.substr(equals + 1)));
}

// True for an entry (a text with "=") whose name is none of CommentFieldNames.
bool IsUnmanagedEntry(std::string_view text) {
  const size_t equals = text.find('=');
  return equals != std::string_view::npos &&
         CommentFieldIndex(platform::UpperCaseAscii(text.substr(0, equals))) == kVendor;
}

// A string of the packet as ReadCommentHeader reads it: its length, then its bytes.
void AppendString(std::string& packet, std::string_view text) {
  packet += LittleEndianBytes(static_cast<uint32_t>(text.size()));
  packet += text;
}

}  // namespace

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

std::optional<std::vector<std::string>> ReadKeptEntries(platform::BufferedReader& reader, const FileInfo& info) {
  std::vector<std::string> entries;
  try {
    for (const EntrySpan& span : info.KeptEntries) {
      // The entries noted lie on the second page, so each is at most a page's data.
      std::string text(span.Length, '\0');
      reader.Seek(span.Offset);
      reader.ReadExact(text.data(), text.size());
      entries.push_back(std::move(text));
    }
  } catch (const platform::FileError&) {
    return std::nullopt;
  }
  return entries;
}

std::string BuildCommentPacket(const FileInfo& info, const std::vector<std::string>& keptEntries) {
  const VorbisTag& tag = info.CommentHeader;
  std::vector<std::string> entries;
  for (int index = kTitle; index < kCommentFieldSlots; ++index) {
    if (tag.Values[index].empty()) continue;
    entries.push_back(std::string(CommentFieldNames[index]) + "=" + EncodeFromTagText(tag.Values[index]));
  }
  entries.insert(entries.end(), keptEntries.begin(), keptEntries.end());

  std::string packet(tag.HeaderId, sizeof tag.HeaderId);
  AppendString(packet, tag.Values[kVendor]);
  packet += LittleEndianBytes(static_cast<uint32_t>(entries.size()));
  for (const std::string& entry : entries) AppendString(packet, entry);
  return packet;
}

uint16_t ParseTrackNumber(std::string_view text) {
  const std::string_view number = platform::BeforeFirstSlash(text);
  const bool hasSign = !number.empty() && (number[0] == '+' || number[0] == '-');
  int32_t value;
  if (!platform::AllDecimalDigits(number.substr(hasSign ? 1 : 0)) || !platform::TryStrToInt(number, value)) return 0;
  return static_cast<uint16_t>(value);
}

}  // namespace sonivert::ogg
