#pragma once

// The header pages after the first, checked as a save reads the comment header: each
// page that the reading enters is read whole and checked then, so that the comment
// header's bytes are read once for both, and the walk then goes on to the page on
// which the last header packet ends (the setup packet of a Vorbis stream, the comment
// packet itself of an Opus stream).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ogg/ogg_packet_reader.h"
#include "ogg/ogg_records.h"
#include "platform/buffered_reader.h"

namespace sonivert::ogg {

// The header pages after the first are numbered from 1.
inline constexpr uint32_t kSecondPageSequence = 1;

// The header packets after the first that a stream has, the comment packet first; the
// bytes that its comment packet holds at least after the last entry; and what the last
// header packet is called where a save refuses it.
struct HeaderPackets {
  int Count;
  int64_t AfterEntries;
  std::string_view Last;
};
// A Vorbis stream: the comment packet, which ends with the framing bit, and the setup
// packet (Vorbis I, section 5.2.1).
inline constexpr HeaderPackets kVorbisHeaderPackets{2, 1, "setup header"};

// The header pages after the first, up to the one on which the last header packet ends.
struct OldHeaderPages {
  uint32_t Count = 0;
  int64_t End = 0;  // the file position after them
  // The comment packet's bytes after its last entry, and the header packets after it.
  std::string CommentTail;
  std::vector<std::string> LaterPackets;
};

// Checks each header page whole: "OggS", version 0, the stream's serial number, the
// flag of a continued packet exactly where the page before ended inside a packet,
// sequence numbers 1, 2, ... and a matching checksum. The pages are taken in order from
// the second on, as a packet reader enters them (PageWatcher); a problem is noted, not
// raised, since a rewrite of the second page alone does not need these pages whole.
class HeaderPageWalk : public PageWatcher {
 public:
  // `serial` names the stream: the serial number of its first page, which the reading
  // fills before it enters the second.
  HeaderPageWalk(platform::BufferedReader& reader, const uint8_t (&serial)[4], HeaderPackets packets)
      : reader_(reader), serial_(serial), packets_(packets) {}

  void EnterPage(int64_t pageOffset) override;

  // Walks on from the last page entered to the page on which the last header packet
  // ends, and gives the header pages. Refuses the file (RefuseRewrite) when a page is
  // damaged or belongs to another stream, the comment entries (which the reading ended
  // `commentEnd` bytes into the comment packet) do not end inside the comment packet,
  // or the last header packet does not end at a page boundary; the first of these in
  // the order of the pages counts.
  OldHeaderPages Finish(int64_t commentEnd);

 private:
  enum Problem { kDamaged, kOtherStream, kCommentOverrun, kLastNotAtPageEnd };
  // The page entered last: where it is, and where the comment packet stood at its start.
  struct EnteredPage {
    int64_t offset = 0;
    OggPageHeader header;
    int64_t packetStart = 0;
  };

  void Note(Problem problem) { problem_ = problem; }
  bool Walking() const { return !problem_ && packetsEnded_ < packets_.Count; }

  platform::BufferedReader& reader_;
  const uint8_t (&serial_)[4];
  HeaderPackets packets_;
  uint32_t count_ = 0;  // pages entered
  int64_t next_ = 0;    // where the page after the last entered one begins
  EnteredPage last_;
  std::vector<uint8_t> data_;  // the data of the page last entered
  int packetsEnded_ = 0;       // the comment packet, then each later one
  int64_t packetPosition_ = 0; // in the bytes of the packet that the walk is in
  bool continued_ = false;
  std::optional<int64_t> commentLength_;
  std::vector<std::string> later_;
  std::optional<Problem> problem_;  // the first one: the walk stops there
};

}  // namespace sonivert::ogg
