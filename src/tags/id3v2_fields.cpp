#include "tags/id3v2_fields.h"

#include <algorithm>

#include "platform/text.h"
#include "tags/genres.h"
#include "tags/id3v2_text.h"

namespace sonivert::id3v2 {
namespace {

// The highest text encoding byte.
constexpr unsigned char kLastEncoding = kUtf8;

bool TakenByASlot(uint8_t majorVersion, uint64_t idKey) {
  const auto& keys = SlotIdKeys(majorVersion);
  return std::find(keys.begin(), keys.end(), idKey) != keys.end();
}

void OfferToSlots(TagInfo& tag, SlotSources& sources, uint64_t idKey, const std::string& value, int64_t index) {
  if (static_cast<unsigned char>(value[0]) > kLastEncoding) return;
  const auto& keys = SlotIdKeys(tag.MajorVersion);
  for (int slot = 0; slot < kFrameSlotCount; ++slot) {
    if (keys[slot] != idKey) continue;
    // A comment or link with a description is technical data ("iTunNORM", gapless
    // playback), not the user's comment or link.
    if ((slot == kComment || slot == kLink) && !HasEmptyDescription(value, slot == kComment)) continue;
    tag.Frames[slot] = value;
    sources[slot] = index;
  }
}

// The "TRCK" rule: the integer conversion (decimal, or hexadecimal after "$" or "0x",
// blanks before it allowed) of the text before the first "/", in its low 16 bits; 0
// when the conversion fails.
uint16_t TrckTrackNumber(std::string_view text) {
  int32_t value;
  if (!platform::TryStrToInt(platform::BeforeFirstSlash(text), value)) return 0;
  return static_cast<uint16_t>(value);
}

// A genre such as "(17)Rock" is named by what follows the last ")"; a genre that is only
// numbers in brackets, such as "(17)", by the name of its last number in GenreNames.
std::string GenreName(const std::string& text) {
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return text;
  if (close + 1 < text.size()) return text.substr(close + 1);
  const size_t open = text.rfind('(', close);
  if (open == std::string::npos) return {};
  const std::string_view number = std::string_view(text).substr(open + 1, close - open - 1);
  if (!platform::AllDecimalDigits(number)) return {};
  int genre = 0;
  for (char digit : number) {
    genre = genre * 10 + (digit - '0');
    if (genre >= GenreCount) return {};
  }
  return GenreNames[genre];
}

// The text of a field from the value of its own slot.
std::string OwnText(TextRule rule, const std::string& value) {
  switch (rule) {
    case TextRule::Genre: return GenreName(DecodeText(value));
    case TextRule::Comment: return DecodeDescribedText(value, true);
    case TextRule::Link: return DecodeDescribedText(value, false);
    case TextRule::Plain:
    case TextRule::Track: break;
  }
  return DecodeText(value);
}

}  // namespace

SlotSources NoSources() {
  SlotSources sources;
  sources.fill(kNoFrame);
  return sources;
}

bool CaptureFrame(TagBytes& bytes, TagInfo& tag, SlotSources& sources, const FrameHeader& frame,
                  int64_t dataPosition, int64_t index, std::string& value) {
  value.clear();
  const DataLayout layout = LayoutOf(tag.MajorVersion, frame.formatFlags);
  if (!layout.usable || frame.dataSize < layout.prefix) return true;
  // Unsynchronised data may need two raw bytes for each byte of the value.
  const size_t wanted = layout.prefix + (layout.unsynchronised ? 2 : 1) * kFrameValueSize;
  const size_t count = std::min<size_t>(frame.dataSize, wanted);
  if (dataPosition + static_cast<int64_t>(count) > bytes.End()) return false;
  const uint64_t idKey = FrameIdKey(frame.id);
  if (!TakenByASlot(tag.MajorVersion, idKey)) return true;

  value.resize(count);
  bytes.Read(dataPosition, value.data(), count);
  value.erase(0, layout.prefix);
  if (layout.unsynchronised) Resynchronise(value);
  value.resize(kFrameValueSize, '\0');
  OfferToSlots(tag, sources, idKey, value, index);
  return true;
}

const Id3v2FieldRow& RowOf(Field field) { return kId3v2Fields[FieldIndex(field)]; }

FieldReading ReadField(Field field, const TagInfo& tag, const SlotSources& sources) {
  const Id3v2FieldRow& row = RowOf(field);
  const FieldSlots slots = SlotsOf(field);
  FieldReading reading;
  reading.text = OwnText(row.rule, tag.Frames[slots.own]);
  reading.frame = sources[slots.own];
  if (slots.fallback != slots.own && reading.text.empty() && sources[slots.fallback] != kNoFrame) {
    const std::string fallback = DecodeText(tag.Frames[slots.fallback]);
    if (reading.frame == kNoFrame || !fallback.empty()) {
      // A date such as "2004-05-01" gives its year.
      reading.text = field == Field::Year ? fallback.substr(0, 4) : fallback;
      reading.fromFallback = true;
      reading.frame = sources[slots.fallback];
    }
  }
  if (row.rule == TextRule::Track) reading.track = TrckTrackNumber(reading.text);
  return reading;
}

bool IsFieldFrameId(std::string_view id23) {
  if (id23 == kEditorMarkId) return true;
  return std::any_of(kId3v2Fields.begin(), kId3v2Fields.end(), [&](const Id3v2FieldRow& row) {
    const bool described = row.rule == TextRule::Comment || row.rule == TextRule::Link;
    return (!described && row.id23 == id23) || (row.fallbackBelongsToField && row.fallbackId23 == id23);
  });
}

}  // namespace sonivert::id3v2

namespace sonivert {

const std::array<std::string_view, kFrameSlotCount> FrameIDs23 = id3v2::SlotIdsOf(false);
const std::array<std::string_view, kFrameSlotCount> FrameIDs22 = id3v2::SlotIdsOf(true);

}  // namespace sonivert
