#include "ogg/ogg_comment_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "ogg/little_endian.h"
#include "ogg/ogg_crc.h"
#include "ogg/ogg_page_layout.h"
#include "platform/outcome.h"
#include "platform/replacement_file.h"

namespace sonivert::ogg {
namespace {

// The pages of the file cache.
constexpr int64_t kFilePage = 4096;

// Writes the file anew through "name~", as `write` writes it from `source` read from
// its start, and puts it in the file's place.
template <typename Write>
void Rewrite(const std::string& fileName, platform::File& source, Write write) {
  platform::ReplacementFile replacement(fileName);
  source.Seek(0);
  write(replacement.Output());
  source.Close();
  replacement.Commit();
}

// The buffer through which a save writes the whole file: two of the largest pages. It is kept from one save to the next (one for
// each thread that saves): fresh memory of this size costs a save more in page faults
// than the copying it serves.
std::span<uint8_t> PageBuffer() {
  static thread_local std::vector<uint8_t> buffer(2 * kLargestPageSize);
  return buffer;
}

// Writes the first `count` bytes of `buffer` up to the last page boundary of the new
// file among them, and moves the rest of the `held` bytes to the front of `buffer`;
// gives the number of bytes written. So every write but a file's last covers whole
// pages of the file: a write that cuts one makes the flush of the file slower (by about
// a millisecond on ext4, bench/README.md).
size_t WriteWholeFilePages(platform::File& output, std::span<uint8_t> buffer, size_t count, size_t held) {
  const auto cut = static_cast<size_t>((output.Position() + static_cast<int64_t>(count)) % kFilePage);
  const size_t whole = count > cut ? count - cut : 0;
  output.Write(buffer.data(), whole);
  std::memmove(buffer.data(), buffer.data() + whole, held - whole);
  return whole;
}

// Reads `count` bytes of `source` into `buffer` after the `held` bytes there, writing
// whole pages of the file on the way; gives the number of bytes held at the end.
size_t CopyThroughBuffer(platform::File& source, platform::File& output, std::span<uint8_t> buffer, size_t held,
                         int64_t count) {
  while (count > 0) {
    const auto piece = static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(buffer.size() - held)));
    source.ReadExact(buffer.data() + held, piece);
    held += piece;
    count -= static_cast<int64_t>(piece);
    held -= WriteWholeFilePages(output, buffer, held, held);
  }
  return held;
}

// Whether `bytes`, fewer than a page can take, may be the start of a page that more
// bytes would make whole.
bool MayBeginPage(std::span<const uint8_t> bytes) {
  constexpr std::string_view kCapture = "OggS";
  return bytes.size() < kLargestPageSize &&
         std::equal(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(std::min(bytes.size(), kCapture.size())),
                    kCapture.begin());
}

// Copies the pages from the position of `source` to its end after the `held` bytes of
// PageBuffer(), moving the sequence number of each page of the stream `serial` by
// `delta` up to the stream's last page, a damaged one as `damaged` says. Pages of other
// streams, the pages after the stream's last and anything from the first bytes that
// are no whole page on are copied as they stand, and so is everything when `delta` is
// 0. A page cut by the end of one read is whole after the next: what the buffer keeps
// between reads (the cut page and the bytes after the last page boundary of the file)
// leaves room for a largest page.
void CopyPagesRenumbered(platform::File& source, platform::File& output, size_t held, const uint8_t (&serial)[4],
                         int64_t delta, DamagedPages damaged) {
  const std::span<uint8_t> buffer = PageBuffer();
  size_t at = held;  // the bytes up to here are done with
  bool renumbering = delta != 0;
  for (;;) {
    held += source.ReadUpTo(buffer.data() + held, buffer.size() - held);
    const bool fileEnded = held < buffer.size();
    while (renumbering && at < held) {
      const auto rest = buffer.subspan(at, held - at);
      const std::optional<size_t> length = WholePageLength(rest);
      if (!length) {
        renumbering = !fileEnded && MayBeginPage(rest);
        break;
      }
      const auto page = rest.first(*length);
      if (std::memcmp(page.data() + offsetof(OggPageHeader, SerialNumber), serial, 4) == 0) {
        if (damaged == DamagedPages::Refused && !ChecksumMatches(page))
          RefuseRewrite(source.Name(), "a page that it would renumber has a wrong checksum");
        RenumberPage(page, delta);
        renumbering = (page[offsetof(OggPageHeader, HeaderType)] & kLastPageOfStream) == 0;
      }
      at += *length;
    }
    if (!renumbering) at = held;
    if (fileEnded) {
      output.Write(buffer.data(), held);
      return;
    }
    const size_t whole = WriteWholeFilePages(output, buffer, at, held);
    held -= whole;
    at -= whole;
  }
}

}  // namespace

void RefuseRewrite(const std::string& fileName, const std::string& why) {
  platform::Refuse(fileName, "cannot take new comments: " + why, platform::FailureReason::Unrewritable);
}

bool CommentHeaderRewritable(const FileInfo& info) {
  return PageDataEnd(info.LeadingTagSize, info.FirstPage) == info.SecondPageOffset &&
         std::memcmp(info.SecondPage.CapturePattern, "OggS", 4) == 0 && info.CommentEndOffset != 0 &&
         info.CommentHeader.EntryCount >= 0;
}

bool RebuildSegmentTable(FileInfo& info, size_t packetLength) {
  OggPageHeader& page = info.SecondPage;
  const int count = page.SegmentCount;
  // The comment packet is the page's first: it ends with the first lacing value below
  // 255. Without one it goes on to the next page.
  int last = 0;
  while (last < count && page.SegmentTable[last] == kLacingMax) ++last;
  if (last == count) return false;
  int64_t oldLength = 0;
  for (int i = 0; i <= last; ++i) oldLength += page.SegmentTable[i];

  // The bytes of the old packet after its last entry (normally the framing byte alone)
  // are copied after the new packet and belong to it on the page.
  const int64_t dataOffset = PageDataOffset(info.SecondPageOffset, info.SecondPage);
  const int64_t entriesLength = int64_t{info.CommentEndOffset} - dataOffset;
  if (entriesLength < 0 || entriesLength >= oldLength) return false;
  const uint64_t newLength = packetLength + static_cast<uint64_t>(oldLength - entriesLength);

  const uint64_t fullSegments = newLength / kLacingMax;
  const int following = count - 1 - last;  // lacing values of the packets after it
  if (fullSegments + 1 + following > kLacingMax) return false;

  uint8_t table[kLacingMax];
  size_t n = 0;
  for (uint64_t i = 0; i < fullSegments; ++i) table[n++] = kLacingMax;
  table[n++] = static_cast<uint8_t>(newLength % kLacingMax);
  std::copy_n(page.SegmentTable + last + 1, following, table + n);
  n += following;
  std::copy_n(table, n, page.SegmentTable);
  std::fill(page.SegmentTable + n, std::end(page.SegmentTable), 0);
  page.SegmentCount = static_cast<uint8_t>(n);
  return true;
}

void RewriteWithComments(const std::string& fileName, platform::File& source, vorbis::CommentPacketBytes& packet,
                         FileInfo& info) {
  Rewrite(fileName, source, [&](platform::File& output) {
    const std::span<uint8_t> buffer = PageBuffer();
    size_t held = CopyThroughBuffer(source, output, buffer, 0, info.SecondPageOffset);
    // The second page: its new header, the new packet, then what followed the old
    // packet's last entry on the page (its framing byte and the packets after it).
    OggPageHeader& page = info.SecondPage;
    const size_t headerLength = kPageHeaderFixedSize + page.SegmentCount;
    const auto dataLength = static_cast<size_t>(PageDataLength(page));
    const auto packetLength = static_cast<size_t>(packet.Length());
    uint8_t* data = buffer.data() + held + headerLength;
    packet.Read(reinterpret_cast<char*>(data), packetLength);
    source.Seek(info.CommentEndOffset);
    source.ReadExact(data + packetLength, dataLength - packetLength);
    PutLittleEndian32(page.Checksum, PageChecksum(page, {data, dataLength}));
    std::copy_n(reinterpret_cast<const uint8_t*>(&page), headerLength, buffer.data() + held);
    held += headerLength + dataLength;
    // Every later page as it stands.
    CopyPagesRenumbered(source, output, held, info.FirstPage.SerialNumber, 0, DamagedPages::Kept);
  });
}

void RewriteWithHeaderPages(const std::string& fileName, platform::File& source, vorbis::CommentPacketBytes& packet,
                            int64_t secondPageOffset, const uint8_t (&serial)[4], const OldHeaderPages& old,
                            DamagedPages damaged) {
  // The data of the new header pages: the new comment packet with the old one's bytes
  // after its last entry, then the later header packets.
  std::string after = old.CommentTail;
  std::vector<uint64_t> lengths = {packet.Length() + old.CommentTail.size()};
  for (const std::string& later : old.LaterPackets) {
    after += later;
    lengths.push_back(later.size());
  }
  const std::vector<LaidOutPage> pages = LayOutPages(lengths, serial, kSecondPageSequence);
  const int64_t delta = static_cast<int64_t>(pages.size()) - old.Count;

  Rewrite(fileName, source, [&](platform::File& output) {
    // The bytes in front of the second page, each new page and the later pages go
    // through one buffer, each laid out after the bytes not yet written and written up
    // to the last page boundary of the file among them.
    const std::span<uint8_t> buffer = PageBuffer();
    size_t held = CopyThroughBuffer(source, output, buffer, 0, secondPageOffset);
    uint64_t fromPacket = packet.Length();
    size_t fromAfter = 0;
    for (LaidOutPage page : pages) {
      // The page's data, then its header with the checksum in front of it.
      const size_t headerLength = kPageHeaderFixedSize + page.Header.SegmentCount;
      uint8_t* data = buffer.data() + held + headerLength;
      const size_t dataLength = static_cast<size_t>(page.DataLength);
      const size_t packetPart = static_cast<size_t>(std::min<uint64_t>(fromPacket, dataLength));
      packet.Read(reinterpret_cast<char*>(data), packetPart);
      fromPacket -= packetPart;
      std::copy_n(after.data() + fromAfter, dataLength - packetPart, data + packetPart);
      fromAfter += dataLength - packetPart;
      PutLittleEndian32(page.Header.Checksum, PageChecksum(page.Header, {data, dataLength}));
      std::copy_n(reinterpret_cast<const uint8_t*>(&page.Header), headerLength, buffer.data() + held);
      held += headerLength + dataLength;
      held -= WriteWholeFilePages(output, buffer, held, held);
    }
    source.Seek(old.End);
    CopyPagesRenumbered(source, output, held, serial, delta, damaged);
  });
}

}  // namespace sonivert::ogg
