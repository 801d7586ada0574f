#pragma once

// Reading a packet's bytes in order across the pages that carry it. Where the data of
// a page ends (by its segment table), the packet goes on after the next page's header
// and segment table; that page must follow right there with "OggS", the same serial
// number and the flag of a continued packet, or the packet's bytes end as at the end
// of the file. Page boundaries inside a page's data are not looked at.

#include <cstddef>
#include <cstdint>

#include "ogg/ogg_records.h"
#include "platform/byte_source.h"
#include "platform/buffered_reader.h"

namespace sonivert::ogg {

// Told of each page that a packet reader moves onto, its first page included, before
// any of the page's data is read.
class PageWatcher {
 public:
  virtual void EnterPage(int64_t pageOffset) = 0;

 protected:
  ~PageWatcher() = default;
};

class PacketReader final : public platform::ByteSource {
 public:
  // Starts at the data of the page at `pageOffset`, whose header is `page`; `watcher`,
  // when given, is told of every page.
  PacketReader(platform::BufferedReader& reader, int64_t pageOffset, const OggPageHeader& page,
               PageWatcher* watcher = nullptr);

  size_t ReadUpTo(void* buffer, size_t count) override;
  // Steps over `count` bytes, reading the headers of the pages in between but not
  // their data.
  bool Skip(uint64_t count) override;
  // The bytes of the packet read or skipped so far.
  int64_t Position() const override { return consumed_; }

  // The file position of the next byte.
  int64_t FilePosition() const { return position_; }
  // Where the data of the page that the reader stands on ends.
  int64_t PageEnd() const { return dataEnd_; }

 private:
  // Moves to the data of the next page when it continues this one; false otherwise.
  bool NextPage();

  platform::BufferedReader& reader_;
  PageWatcher* watcher_;
  uint8_t serial_[4];
  int64_t position_;
  int64_t dataEnd_;  // where the current page's data ends
  int64_t consumed_ = 0;
  bool ended_ = false;
};

}  // namespace sonivert::ogg
