/*
 * Gives the bytes of a packet as one run, though page headers lie between them in the file.
 * position_ and dataEnd_ bound what is left of the current page; when they meet, ReadUpTo and Skip
 * both call NextPage to move on. Once a page does not follow on or the file runs short, ended_
 * stays set and no later call gets further.
 */
#include "ogg/ogg_packet_reader.h"

#include <algorithm>
#include <cstring>

namespace sonivert::ogg {

PacketReader::PacketReader(platform::BufferedReader& reader, int64_t pageOffset, const OggPageHeader& page,
                           PageWatcher* watcher)
    : reader_(reader),
      watcher_(watcher),
      position_(PageDataOffset(pageOffset, page)),
      dataEnd_(PageDataEnd(pageOffset, page)) {
  std::memcpy(serial_, page.SerialNumber, sizeof serial_);
  if (watcher_) watcher_->EnterPage(pageOffset);
}

bool PacketReader::NextPage() {
  OggPageHeader page;
  reader_.Seek(dataEnd_);
  if (reader_.ReadUpTo(&page, kPageHeaderFixedSize) != kPageHeaderFixedSize ||
      std::memcmp(page.CapturePattern, "OggS", 4) != 0 ||
      std::memcmp(page.SerialNumber, serial_, sizeof serial_) != 0 || (page.HeaderType & kContinuedPacket) == 0 ||
      reader_.ReadUpTo(page.SegmentTable, page.SegmentCount) != page.SegmentCount)
    return false;
  // Told only once the page is accepted, and before position_ moves to its data. The watcher may
  // move the shared reader, so nothing after this call relies on where the reader stands.
  if (watcher_) watcher_->EnterPage(dataEnd_);
  position_ = PageDataOffset(dataEnd_, page);
  dataEnd_ = PageDataEnd(dataEnd_, page);
  return true;
}

size_t PacketReader::ReadUpTo(void* buffer, size_t count) {
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count && !ended_) {
    // Checked anew on each turn, so a page that carries no data is passed over and the one after
    // it is tried.
    if (position_ == dataEnd_) {
      ended_ = !NextPage();
      continue;
    }
    const size_t piece = static_cast<size_t>(std::min<int64_t>(count - done, dataEnd_ - position_));
    reader_.Seek(position_);
    const size_t got = reader_.ReadUpTo(out + done, piece);
    done += got;
    position_ += static_cast<int64_t>(got);
    consumed_ += static_cast<int64_t>(got);
    ended_ = got < piece;
  }
  return done;
}

// On failure the whole pieces stepped over before still count in PacketPosition, but no part of
// the piece that crosses the end of the file does.
bool PacketReader::Skip(uint64_t count) {
  while (count > 0 && !ended_) {
    if (position_ == dataEnd_) {
      ended_ = !NextPage();
      continue;
    }
    const int64_t piece = static_cast<int64_t>(std::min<uint64_t>(count, static_cast<uint64_t>(dataEnd_ - position_)));
    // Data beyond the end of the file is not there to be skipped.
    if (position_ + piece > reader_.Size()) {
      ended_ = true;
      break;
    }
    position_ += piece;
    consumed_ += piece;
    count -= static_cast<uint64_t>(piece);
  }
  return count == 0;
}

}  // namespace sonivert::ogg
