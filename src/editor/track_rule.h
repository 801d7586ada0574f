#pragma once

// The track rule of the editor: a track text counts only when it is not empty and
// every character is one of the digits 0 to 9.

#include <cstdint>
#include <optional>
#include <string_view>

namespace sonivert::editor {

// The value of a track text (tag text) that counts, or nothing when it does not.
// Digits beyond a signed 32-bit integer raise platform::ConvertError.
std::optional<int32_t> TrackRuleValue(std::string_view text);

}  // namespace sonivert::editor
