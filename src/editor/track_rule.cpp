#include "editor/track_rule.h"

#include "platform/text.h"

namespace sonivert::editor {

std::optional<int32_t> TrackRuleValue(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  return platform::StrToInt(text);
}

std::string OggSaveTrackText(std::string_view text) {
  return std::to_string(static_cast<uint16_t>(platform::StrToInt(text)));
}

}  // namespace sonivert::editor
