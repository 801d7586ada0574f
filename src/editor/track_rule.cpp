/*
 * Filters out signs, spaces and texts like "3/12" before converting, so only digits reach
 * StrToInt.
 */
#include "editor/track_rule.h"

#include "platform/text.h"

namespace sonivert::editor {

std::optional<int32_t> TrackRuleValue(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  return platform::StrToInt(text);
}

}  // namespace sonivert::editor
