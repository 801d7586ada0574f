#pragma once

// A JSON object written member by member, on one line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sonivert::tagprobe {

class JsonObject {
 public:
  JsonObject& Add(std::string_view key, bool value);
  JsonObject& Add(std::string_view key, int64_t value);
  JsonObject& Add(std::string_view key, int value) { return Add(key, static_cast<int64_t>(value)); }
  JsonObject& Add(std::string_view key, unsigned value) { return Add(key, static_cast<int64_t>(value)); }
  // Written with 17 significant digits, so that the value reads back exactly.
  JsonObject& Add(std::string_view key, double value);
  // Nothing as null.
  JsonObject& Add(std::string_view key, std::optional<double> value);
  // Tag text in the ANSI code page; written as UTF-8 with JSON escapes (a zero byte
  // as \u0000).
  JsonObject& AddText(std::string_view key, std::string_view tagText);
  // Text that is UTF-8 already (file names, messages of this tool).
  JsonObject& AddUtf8(std::string_view key, std::string_view utf8);
  JsonObject& Add(std::string_view key, const JsonObject& value);

  std::string Str() const { return "{" + members_ + "}"; }

 private:
  JsonObject& AddRaw(std::string_view key, std::string_view json);
  std::string members_;
};

}  // namespace sonivert::tagprobe
