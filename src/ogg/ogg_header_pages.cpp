#include "ogg/ogg_header_pages.h"

#include <array>
#include <cstring>
#include <string_view>

#include "ogg/little_endian.h"
#include "ogg/ogg_comment_writer.h"
#include "ogg/ogg_page_layout.h"

namespace sonivert::ogg {
namespace {


// Why a save refuses the header pages, by HeaderPageWalk's problem; the last one follows
// the name of the last header packet.
constexpr std::array<std::string_view, 4> kProblemTexts = {
    "one of its header pages is damaged",
    "a page of another stream lies among its header pages",
    "its comment entries do not end inside its comment header",
    "does not end at a page boundary",
};

}  // namespace

void HeaderPageWalk::EnterPage(int64_t pageOffset) {
  if (!Walking()) return;
  OggPageHeader header;
  reader_.Seek(pageOffset);
  if (reader_.ReadUpTo(&header, kPageHeaderFixedSize) != kPageHeaderFixedSize ||
      std::memcmp(header.CapturePattern, "OggS", 4) != 0)
    return Note(kDamaged);
  if (std::memcmp(header.SerialNumber, serial_, 4) != 0) return Note(kOtherStream);
  const size_t segments = header.SegmentCount;
  const bool tableRead = reader_.ReadUpTo(header.SegmentTable, segments) == segments;
  const auto dataLength = static_cast<size_t>(PageDataLength(header));
  data_.resize(dataLength);
  if (!tableRead || reader_.ReadUpTo(data_.data(), dataLength) != dataLength || header.Version != 0 ||
      header.HeaderType != (continued_ ? kContinuedPacket : 0) ||
      GetLittleEndian32(header.SequenceNumber) != kSecondPageSequence + count_ ||
      PageChecksum(header, data_) != GetLittleEndian32(header.Checksum))
    return Note(kDamaged);

  last_ = {pageOffset, header, packetPosition_};
  const char* segment = reinterpret_cast<const char*>(data_.data());
  for (size_t i = 0; i < segments && Walking(); ++i) {
    const int value = header.SegmentTable[i];
    if (packetsEnded_ > 0) {
      if (later_.size() < static_cast<size_t>(packetsEnded_)) later_.emplace_back();
      later_.back().append(segment, static_cast<size_t>(value));
    }
    segment += value;
    packetPosition_ += value;
    if (value == kLacingMax) continue;
    if (packetsEnded_ == 0) commentLength_ = packetPosition_;
    packetPosition_ = 0;
    if (++packetsEnded_ == packets_.Count && i + 1 < segments) Note(kLastNotAtPageEnd);
  }
  if (segments > 0) continued_ = header.SegmentTable[segments - 1] == kLacingMax;
  ++count_;
  next_ = PageDataEnd(pageOffset, header);
}

OldHeaderPages HeaderPageWalk::Finish(int64_t commentEnd) {
  const EnteredPage stopped = last_;  // the page on which the reading of the entries stopped
  while (Walking()) EnterPage(next_);
  // Whether the entries end inside the comment packet is known only now that they are
  // read. That problem lies where the comment packet ends, so it comes before any the
  // walk noted after seeing that end.
  std::optional<Problem> problem = problem_;
  if (commentLength_ && commentEnd + packets_.AfterEntries > *commentLength_) problem = kCommentOverrun;
  if (problem == kLastNotAtPageEnd)
    RefuseRewrite(reader_.Name(), "its " + std::string(packets_.Last) + " " + std::string(kProblemTexts[*problem]));
  if (problem) RefuseRewrite(reader_.Name(), std::string(kProblemTexts[*problem]));

  OldHeaderPages old{count_, next_, std::string(static_cast<size_t>(*commentLength_ - commentEnd), '\0'),
                     std::move(later_)};
  PacketReader tail(reader_, stopped.offset, stopped.header);
  if (!tail.Skip(static_cast<uint64_t>(commentEnd - stopped.packetStart)) ||
      tail.ReadUpTo(old.CommentTail.data(), old.CommentTail.size()) != old.CommentTail.size())
    throw platform::FileError("The comments of \"" + reader_.Name() + "\" changed while they were being saved");
  return old;
}

}  // namespace sonivert::ogg
