#pragma once

// The track rule of the editor: a track text counts only when it is not empty and
// every character is one of the digits 0 to 9.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/unicode_text.h"

namespace sonivert::editor {

using platform::UnicodeText;

// The value of a track text (UTF-8) that counts, or nothing when it does not.
// Digits beyond a signed 32-bit integer raise platform::ConvertError.
std::optional<int32_t> TrackRuleValue(std::string_view text);

// How "saveOGGtag" takes its track instead: the integer conversion (a sign, hexadecimal
// after "$" or "0x", blanks before it), in its low 16 bits, as decimal text, which then
// counts by the track rule as it stands. A text that is no integer raises
// platform::ConvertError: an empty one too, and "-1" gives "65535".
UnicodeText OggSaveTrackText(std::string_view text);

}  // namespace sonivert::editor
