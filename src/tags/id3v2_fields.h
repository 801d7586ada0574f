#pragma once

// The ID3v2 fields as data: one row per field says which frame slot holds it, the
// frame IDs of that slot in each version, the slot that stands in for it on reading,
// how its text is decoded, and the frames that a save writes it into. The slot IDs
// (FrameIDs23, FrameIDs22), the slots of a field (SlotsOf), the writer's frames and the
// frames that hold a field are all derived from these rows. Reading fills the slots
// from the frames and takes each field from them, with the frame it came from (its
// source); a save takes the sources of the file it saves, to keep the frames of the
// fields that did not change. Both capture frames through the same step, so they never
// disagree about a source.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/unicode_text.h"
#include "tags/field.h"
#include "tags/id3v2.h"
#include "tags/id3v2_frames.h"

namespace sonivert::id3v2 {

// How a field's text comes from the value of its own slot.
enum class TextRule {
  Plain,    // the frame's text
  Genre,    // the frame's text, a "(17)" number named by the genre table
  Comment,  // the text of a "COMM" value with an empty description
  Link,     // the URL of a "WXXX" value with an empty description
  Track,    // the "TRCK" number
};

struct Id3v2FieldRow {
  Field field;
  FrameSlot own;
  std::string_view id23;  // versions 2.3 and 2.4 on reading; the writer's in a version 2.3 tag
  std::string_view id22;  // version 2.2; empty where 2.2 has no such frame
  // The slot that stands in for an empty own frame on reading; `own` again for none.
  FrameSlot fallback;
  std::string_view fallbackId23;
  std::string_view fallbackId22;
  TextRule rule;
  std::string_view id24;  // the writer's in a version 2.4 tag
  // Other frames (by their version 2.3 form IDs) that hold the field beside its own: a
  // save that writes the field anew drops them, one that keeps it keeps them.
  std::array<std::string_view, 3> companions{};
};

// The rows in the order of Field.
inline constexpr std::array<Id3v2FieldRow, kFieldCount> kId3v2Fields = {{
    // "TOPE" is the original artist's own frame and the artist's stand-in.
    {Field::OrigArtist, kOrigArtist, "TOPE", "", kOrigArtist, "", "", TextRule::Plain, "TOPE"},
    {Field::Title, kTitle, "TIT2", "TT2", kTitleFallback, "TIT1", "TT1", TextRule::Plain, "TIT2"},
    {Field::Artist, kArtist, "TPE1", "TP1", kArtistFallback, "TOPE", "TOA", TextRule::Plain, "TPE1"},
    {Field::Album, kAlbum, "TALB", "TAL", kAlbumFallback, "TOAL", "TOT", TextRule::Plain, "TALB"},
    // Version 2.4 dates the year with "TDRC"; version 2.3 with "TDAT" (day and month)
    // and "TIME" beside "TYER", though some of its tags hold a "TDRC" too.
    {Field::Year, kYear, "TYER", "TYE", kYearFallback, "TDRC", "TOR", TextRule::Plain, "TDRC",
     {"TDRC", "TDAT", "TIME"}},
    {Field::Comment, kComment, "COMM", "COM", kComment, "", "", TextRule::Comment, "COMM"},
    {Field::Genre, kGenre, "TCON", "TCO", kGenre, "", "", TextRule::Genre, "TCON"},
    {Field::Composer, kComposer, "TCOM", "TCM", kComposer, "", "", TextRule::Plain, "TCOM"},
    {Field::Encoder, kEncoder, "TENC", "TEN", kEncoder, "", "", TextRule::Plain, "TENC"},
    {Field::Copyright, kCopyright, "TCOP", "TCR", kCopyright, "", "", TextRule::Plain, "TCOP"},
    {Field::Link, kLink, "WXXX", "WXX", kLink, "", "", TextRule::Link, "WXXX"},
    {Field::Language, kLanguage, "TLAN", "TLA", kLanguage, "", "", TextRule::Plain, "TLAN"},
    {Field::Track, kTrack, "TRCK", "TRK", kTrack, "", "", TextRule::Track, "TRCK"},
}};

// The frame every written tag ends with, holding the editor's mark; no field reads it.
inline constexpr std::string_view kEditorMarkId = "TEDT";

constexpr bool RowsInFieldOrder() {
  for (size_t i = 0; i < kFieldCount; ++i)
    if (FieldIndex(kId3v2Fields[i].field) != i) return false;
  return true;
}
static_assert(RowsInFieldOrder(), "kId3v2Fields holds one row per field, in the order of Field");

const Id3v2FieldRow& RowOf(Field field);

// The slot IDs of a version (kFrameSlotCount of them, slot n at index n - 1), from the
// rows: each field's own slot and fallback slot, and the editor's mark. A slot without
// a version 2.2 ID gets its four-character ID, which no three-character ID matches.
using SlotIds = std::array<std::string_view, kFrameSlotCount>;
constexpr SlotIds SlotIdsOf(bool version22) {
  SlotIds ids{};
  for (const Id3v2FieldRow& row : kId3v2Fields) {
    ids[row.own] = version22 && !row.id22.empty() ? row.id22 : row.id23;
    if (row.fallback != row.own) ids[row.fallback] = version22 ? row.fallbackId22 : row.fallbackId23;
  }
  ids[kEditorMark] = kEditorMarkId;
  return ids;
}
constexpr bool EverySlotHasAnId(const SlotIds& ids) {
  for (std::string_view id : ids)
    if (id.empty()) return false;
  return true;
}
static_assert(EverySlotHasAnId(SlotIdsOf(false)) && EverySlotHasAnId(SlotIdsOf(true)),
              "the rows fill every frame slot");

// Of a frame's data, this many bytes (filled up with zero bytes) make the value that the
// code-page views read.
inline constexpr size_t kFrameValueSize = 500;

// A value as the code-page views (and the choice of the comment and link frames) read
// it: the first 500 bytes of the frame's data, followed by zero bytes where it is
// shorter (as many as the reading needs: it reads them as it reads a fill up to 500).
std::string Captured(std::string_view value);

// Whether a slot takes a value of its ID, `captured` as Captured gives it: one whose
// encoding byte is at most 3, for the comment and the link slots one whose description
// is empty.
bool SlotTakes(FrameSlot slot, std::string_view captured);

// For each slot, the number of the frame (counted from 0 in walk order) that gave its
// value in TagInfo::Frames; kNoFrame for an empty slot.
inline constexpr int64_t kNoFrame = -1;
using SlotSources = std::array<int64_t, kFrameSlotCount>;
SlotSources NoSources();

// Reads the value of frame number `index` (its whole data, or the first 500 bytes of
// it where the file ends before the rest) and offers it to the slots of `tag`, noting
// the frame in `sources` of each slot that takes it. A slot takes a frame of its ID
// whose encoding byte is at most 3; the comment and link slots only one with an empty
// description in the value's first 500 bytes. A frame that no slot's ID names, or whose
// data is unusable as it stands, is passed over unread.
// `value` is working room; afterwards it holds the value read, or is empty when none
// was. False when the bytes end before the value: the walk ends there.
bool CaptureFrame(TagBytes& bytes, TagInfo& tag, SlotSources& sources, const FrameHeader& frame,
                  int64_t dataPosition, int64_t index, std::string& value);

// The slot of a field's own frame, and the slot that stands in for it when the own
// frame gives empty text (the own slot again for a field without one).
struct FieldSlots {
  FrameSlot own;
  FrameSlot fallback;
};
inline FieldSlots SlotsOf(Field field) { return {RowOf(field).own, RowOf(field).fallback}; }

// A field as the reading rules give it from the slots.
struct FieldReading {
  // The field's text, whole; for Track the text of its frame.
  platform::UnicodeText text;
  // The code-page view of the field as the first 500 bytes of the frame's data give it.
  std::string view;
  uint16_t track = 0;   // Track only
  bool fromFallback = false;  // it came from the fallback slot, not the own one
  int64_t frame = kNoFrame;   // its source: the frame that filled the slot it came from
};

// The field from the slots of `tag`: the own slot's text, unless that is empty and the
// fallback slot holds a frame while the own one holds none or the fallback's text is
// not empty. So the own frame is the source unless it reads empty and the fallback
// reads otherwise; when both read empty, the own frame.
FieldReading ReadField(Field field, const TagInfo& tag, const SlotSources& sources);

// Whether a frame of a tag (its ID in version 2.3 form; for a "COMM" or "WXXX" frame,
// whether the comment or link slot takes it) holds the field: the field's own frames
// (of a comment or a link those that its slot takes) and its companions.
bool HoldsField(const Id3v2FieldRow& row, std::string_view id23, bool takenBySlot);

}  // namespace sonivert::id3v2
