/*
 * Reads track texts in two ways, strictly by digits or by the looser integer conversion.
 */
#include "editor/track_rule.h"

#include "platform/text.h"

namespace sonivert::editor {

std::optional<int32_t> TrackRuleValue(std::string_view text) {
  if (!platform::AllDecimalDigits(text)) return std::nullopt;
  return platform::StrToInt(text);
}

// The cast wraps modulo 65536: "65537" gives "1".
UnicodeText OggSaveTrackText(std::string_view text) {
  return UnicodeText::FromAscii(std::to_string(static_cast<uint16_t>(platform::StrToInt(text))));
}

}  // namespace sonivert::editor
