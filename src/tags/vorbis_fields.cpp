#include "tags/vorbis_fields.h"

#include "platform/text.h"

namespace sonivert {

const VorbisFieldRow* FindVorbisRow(Field field) {
  for (const VorbisFieldRow& row : kVorbisFields)
    if (row.field == field) return &row;
  return nullptr;
}

const VorbisFieldRow* FindVorbisRowByMember(std::string_view memberName) {
  for (const VorbisFieldRow& row : kVorbisFields)
    if (row.memberName == memberName) return &row;
  return nullptr;
}

uint16_t ParseTrackNumber(std::string_view text) {
  const std::string_view number = platform::BeforeFirstSlash(text);
  const bool hasSign = !number.empty() && (number[0] == '+' || number[0] == '-');
  int32_t value;
  if (!platform::AllDecimalDigits(number.substr(hasSign ? 1 : 0)) || !platform::TryStrToInt(number, value)) return 0;
  return static_cast<uint16_t>(value);
}

}  // namespace sonivert
