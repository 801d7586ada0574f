/*
 * Builds the text of a JSON object by appending to one string. The Add variants turn a value into
 * finished JSON text and hand it to AddRaw, which writes the separator and the quoted key before
 * it; Str adds the braces. Members stand in call order, and a repeated key is written again, not
 * replaced.
 */
#include "json.h"

#include <cmath>
#include <cstdio>

#include "platform/codepage.h"

namespace sonivert::tagprobe {
namespace {

std::string Quote(std::string_view utf8) {
  std::string out = "\"";
  // Unsigned, so that UTF-8 bytes from 0x80 up don't compare as negative, fall below 0x20 and get
  // escaped; they pass through unchanged.
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out + "\"";
}

}  // namespace

// `json` goes in as it is, so callers must pass a complete JSON value.
JsonObject& JsonObject::AddRaw(std::string_view key, std::string_view json) {
  if (!members_.empty()) members_ += ", ";
  members_ += Quote(key);
  members_ += ": ";
  members_ += json;
  return *this;
}

JsonObject& JsonObject::Add(std::string_view key, bool value) { return AddRaw(key, value ? "true" : "false"); }

JsonObject& JsonObject::Add(std::string_view key, int64_t value) { return AddRaw(key, std::to_string(value)); }

JsonObject& JsonObject::Add(std::string_view key, double value) {
  // JSON has no NaN or infinity.
  if (!std::isfinite(value)) return AddRaw(key, "null");
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return AddRaw(key, text);
}

JsonObject& JsonObject::Add(std::string_view key, std::optional<double> value) {
  return value ? Add(key, *value) : AddRaw(key, "null");
}

JsonObject& JsonObject::AddText(std::string_view key, std::string_view tagText) {
  return AddRaw(key, Quote(platform::AnsiToUtf8(tagText)));
}

JsonObject& JsonObject::AddUtf8(std::string_view key, std::string_view utf8) {
  // Bytes that are not UTF-8 (a file name made on another system) become U+FFFD.
  std::string valid;
  for (char32_t character : platform::DecodeUtf8(utf8, 0xFFFD)) platform::AppendUtf8(valid, character);
  return AddRaw(key, Quote(valid));
}

JsonObject& JsonObject::Add(std::string_view key, const JsonObject& value) { return AddRaw(key, value.Str()); }

}  // namespace sonivert::tagprobe
