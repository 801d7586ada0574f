#pragma once

// The header pages after the first, checked as a save reads the comment header: each
// page that the reading enters is read whole and checked then, so that the comment
// header's bytes are read once for both, and the walk then goes on to the page on
// which the setup packet ends.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ogg/ogg_packet_reader.h"
#include "ogg/ogg_records.h"
#include "platform/buffered_reader.h"

namespace sonivert::ogg {

// The header pages after the first are numbered from 1.
inline constexpr uint32_t kSecondPageSequence = 1;

// The header pages after the first, up to the one on which the setup packet ends.
struct OldHeaderPages {
  uint32_t Count = 0;
  int64_t End = 0;  // the file position after them
  // The comment packet's bytes after its last entry, and the setup packet.
  std::string CommentTail;
  std::string SetupPacket;
};

// Checks each header page whole: "OggS", version 0, the stream's serial number, the
// flag of a continued packet exactly where the page before ended inside a packet,
// sequence numbers 1, 2, ... and a matching checksum. The pages are taken in order from
// the second on, as a packet reader enters them (PageWatcher); a problem is noted, not
// raised, since a rewrite of the second page alone does not need these pages whole.
class HeaderPageWalk : public PageWatcher {
 public:
  // `info` is the record that the reading fills; its first page names the stream.
  HeaderPageWalk(platform::BufferedReader& reader, const FileInfo& info) : reader_(reader), info_(info) {}

  void EnterPage(int64_t pageOffset) override;

  // Walks on from the last page entered to the page on which the setup packet ends,
  // and gives the header pages. Refuses the file (RefuseRewrite) when a page is damaged
  // or belongs to another stream, the comment entries (up to info.CommentEndInPacket)
  // do not end inside the comment packet, or the setup packet does not end at a page
  // boundary; the first of these in the order of the pages counts.
  OldHeaderPages Finish();

 private:
  enum Problem { kDamaged, kOtherStream, kCommentOverrun, kSetupNotAtPageEnd };
  // The page entered last: where it is, and where the comment packet stood at its start.
  struct EnteredPage {
    int64_t offset = 0;
    OggPageHeader header;
    int64_t packetStart = 0;
  };

  void Note(Problem problem) { problem_ = problem; }
  bool Walking() const { return !problem_ && packetsEnded_ < 2; }

  platform::BufferedReader& reader_;
  const FileInfo& info_;
  uint32_t count_ = 0;  // pages entered
  int64_t next_ = 0;    // where the page after the last entered one begins
  EnteredPage last_;
  std::vector<uint8_t> data_;  // the data of the page last entered
  int packetsEnded_ = 0;       // the comment packet, then the setup packet
  int64_t packetPosition_ = 0; // in the comment packet's bytes, then in the setup packet's
  bool continued_ = false;
  std::optional<int64_t> commentLength_;
  std::string setup_;
  std::optional<Problem> problem_;  // the first one: the walk stops there
};

}  // namespace sonivert::ogg
