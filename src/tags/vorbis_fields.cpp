/*
 * Keeps each comment's Unicode text paired with its code-page view, looks up field rows by enum or
 * member name, and turns track text into a number.
 */
#include "tags/vorbis_fields.h"

#include "platform/codepage.h"
#include "platform/text.h"

namespace sonivert {

CommentText& CommentText::operator=(std::string_view codePageText) {
  view_ = codePageText;
  text_ = platform::AnsiToUnicode(codePageText);
  return *this;
}

void CommentText::SetText(const platform::UnicodeText& text) {
  text_ = text;
  view_ = platform::UnicodeToAnsi(text);
}

void CommentText::SetRead(platform::UnicodeText text, std::string view) {
  // Neither is derived from the other here: the view may stop short of the text, and a save
  // compares only the text to find unchanged fields.
  text_ = std::move(text);
  view_ = std::move(view);
}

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
  // The cast wraps modulo 65536: "70000" gives 4464, "-1/12" gives 65535.
  return static_cast<uint16_t>(value);
}

}  // namespace sonivert
