#pragma once

// The reading rules of ID3v2 fields: which frames fill the frame slots, and how the
// thirteen fields come from the slots, each with the frame it came from (its source).
// Load takes the fields from here; Save takes the sources of the file it saves, to keep
// the frames of the fields that did not change. Both capture frames through the same
// step, so they never disagree about a field's source.

#include <array>
#include <cstdint>
#include <string>

#include "tags/id3v2.h"
#include "tags/id3v2_frames.h"

namespace sonivert::id3v2 {

// Of a frame's data, this many bytes make the value that the slots hold.
inline constexpr size_t kFrameValueSize = 500;

// For each slot, the number of the frame (counted from 0 in walk order) that gave its
// value in TagInfo::Frames; kNoFrame for an empty slot.
inline constexpr int64_t kNoFrame = -1;
using SlotSources = std::array<int64_t, kFrameSlotCount>;
SlotSources NoSources();

// Reads the value of frame number `index` (the first 500 bytes of its data, filled up
// with zero bytes) and offers it to the slots of `tag`, noting the frame in `sources`
// of each slot that takes it. A slot takes a frame of its ID whose encoding byte is at
// most 3; the comment and link slots only one with an empty description. A frame that
// no slot's ID names, or whose data is unusable as it stands, is passed over unread.
// `value` is working room; afterwards it holds the value read, or is empty when none
// was. False when the bytes end before the value: the walk ends there.
bool CaptureFrame(TagBytes& bytes, TagInfo& tag, SlotSources& sources, const FrameHeader& frame,
                  int64_t dataPosition, int64_t index, std::string& value);

// The thirteen fields of TID3v2.
enum class Field {
  Title, Artist, Album, Track, Year, Genre, Comment, Composer, Encoder, Copyright, Language, Link,
  OrigArtist,
};
inline constexpr int kFieldCount = 13;

// The slot of a field's own frame, and the slot that stands in for it when the own
// frame gives empty text (the own slot again for a field without one).
struct FieldSlots {
  FrameSlot own;
  FrameSlot fallback;
};
FieldSlots SlotsOf(Field field);

// A field as the reading rules give it from the slots.
struct FieldReading {
  std::string text;     // the field's text; for Track the text of its frame
  uint16_t track = 0;   // Track only
  bool fromFallback = false;  // it came from the fallback slot, not the own one
  int64_t frame = kNoFrame;   // its source: the frame that filled the slot it came from
};

// The field from the slots of `tag`: the own slot's text, unless that is empty and the
// fallback slot holds a frame while the own one holds none or the fallback's text is
// not empty. So the own frame is the source unless it reads empty and the fallback
// reads otherwise; when both read empty, the own frame.
FieldReading ReadField(Field field, const TagInfo& tag, const SlotSources& sources);

}  // namespace sonivert::id3v2
