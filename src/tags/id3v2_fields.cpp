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
  const std::string captured = Captured(value);
  const auto& keys = SlotIdKeys(tag.MajorVersion);
  for (int slot = 0; slot < kFrameSlotCount; ++slot) {
    if (keys[slot] != idKey || !SlotTakes(static_cast<FrameSlot>(slot), captured)) continue;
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

// The code-page view of a field from the value of its own slot.
std::string OwnView(TextRule rule, const std::string& captured) {
  switch (rule) {
    case TextRule::Genre: return GenreName(DecodeText(captured));
    case TextRule::Comment: return DecodeDescribedText(captured, true);
    case TextRule::Link: return DecodeDescribedText(captured, false);
    case TextRule::Plain:
    case TextRule::Track: break;
  }
  return DecodeText(captured);
}

// The text of a field from the whole value of its own slot.
platform::UnicodeText OwnText(TextRule rule, std::string_view value) {
  switch (rule) {
    case TextRule::Genre: return platform::UnicodeText::FromUtf8(GenreName(DecodeUnicodeText(value).Utf8()));
    case TextRule::Comment: return DecodeUnicodeDescribedText(value, true);
    case TextRule::Link: return DecodeUnicodeDescribedText(value, false);
    case TextRule::Plain:
    case TextRule::Track: break;
  }
  return DecodeUnicodeText(value);
}

}  // namespace

std::string Captured(std::string_view value) {
  if (value.size() >= kFrameValueSize) return std::string(value.substr(0, kFrameValueSize));
  // Three zero bytes end a text, a terminator or a UTF-16 unit after it, just as the
  // fill up to 500 bytes does: nothing of a value reads past them.
  std::string captured(value);
  captured.append(3, '\0');
  return captured;
}

bool SlotTakes(FrameSlot slot, std::string_view captured) {
  if (static_cast<unsigned char>(captured[0]) > kLastEncoding) return false;
  // A comment or link with a description is technical data ("iTunNORM", gapless
  // playback), not the user's comment or link.
  return (slot != kComment && slot != kLink) || HasEmptyDescription(captured, slot == kComment);
}

SlotSources NoSources() {
  SlotSources sources;
  sources.fill(kNoFrame);
  return sources;
}

bool CaptureFrame(TagBytes& bytes, TagInfo& tag, SlotSources& sources, const FrameHeader& frame,
                  int64_t dataPosition, int64_t index, std::string& value) {
  value.clear();
  const DataLayout layout = LayoutOf(tag.MajorVersion, tag.Flags, frame.formatFlags);
  if (!layout.usable || frame.dataSize < layout.prefix) return true;
  // Unsynchronised data may need two raw bytes for each byte of the value.
  const size_t wanted = layout.prefix + (layout.unsynchronised ? 2 : 1) * kFrameValueSize;
  const size_t viewed = std::min<size_t>(frame.dataSize, wanted);
  if (dataPosition + static_cast<int64_t>(viewed) > bytes.End()) return false;
  const uint64_t idKey = FrameIdKey(frame.id);
  if (!TakenByASlot(tag.MajorVersion, idKey)) return true;

  // The whole data where the file holds it, the part that the views read otherwise.
  const bool whole = dataPosition + int64_t{frame.dataSize} <= bytes.End();
  const size_t count = whole ? frame.dataSize : viewed;
  value.resize(count);
  bytes.Read(dataPosition, value.data(), count);
  value.erase(0, layout.prefix);
  if (layout.unsynchronised) Resynchronise(value);
  OfferToSlots(tag, sources, idKey, value, index);
  return true;
}

const Id3v2FieldRow& RowOf(Field field) { return kId3v2Fields[FieldIndex(field)]; }

FieldReading ReadField(Field field, const TagInfo& tag, const SlotSources& sources) {
  const Id3v2FieldRow& row = RowOf(field);
  const FieldSlots slots = SlotsOf(field);
  FieldReading reading;
  reading.view = OwnView(row.rule, Captured(tag.Frames[slots.own]));
  reading.frame = sources[slots.own];
  if (slots.fallback != slots.own && reading.view.empty() && sources[slots.fallback] != kNoFrame) {
    const std::string& value = tag.Frames[slots.fallback];
    const std::string fallback = DecodeText(Captured(value));
    if (reading.frame == kNoFrame || !fallback.empty()) {
      reading.view = fallback;
      reading.text = DecodeUnicodeText(value);
      // A date such as "2004-05-01" gives its year.
      if (field == Field::Year) {
        reading.view = reading.view.substr(0, 4);
        reading.text = reading.text.Prefix(4).Trimmed();
      }
      reading.fromFallback = true;
      reading.frame = sources[slots.fallback];
    }
  }
  if (!reading.fromFallback) reading.text = OwnText(row.rule, tag.Frames[slots.own]);
  if (row.rule == TextRule::Track) reading.track = TrckTrackNumber(reading.view);
  return reading;
}

bool HoldsField(const Id3v2FieldRow& row, std::string_view id23, bool takenBySlot) {
  if (id23 == row.id23) return takenBySlot || !(row.rule == TextRule::Comment || row.rule == TextRule::Link);
  return std::find(row.companions.begin(), row.companions.end(), id23) != row.companions.end();
}

}  // namespace sonivert::id3v2

namespace sonivert {

const std::array<std::string_view, kFrameSlotCount> FrameIDs23 = id3v2::SlotIdsOf(false);
const std::array<std::string_view, kFrameSlotCount> FrameIDs22 = id3v2::SlotIdsOf(true);

}  // namespace sonivert
