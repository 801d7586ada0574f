#pragma once

// The fields of Vorbis comments as data: one row per field names its entry, the entry
// that stands in for it when its own reads empty, and the member that holds it. The
// comment names that the reading knows (CommentFieldNames) and the order in which a
// save writes entries are derived from these rows. Ogg Vorbis files carry these
// comments; other containers of the same comments use the same rows.

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/unicode_text.h"
#include "tags/field.h"

namespace sonivert {

// A comment field: its Unicode text, whole, and the view of it in the code page that
// callers read and assign as tag text. As read, the view is the entry's first 250
// bytes decoded, a character that the code page lacks as '?'; assigning tag text
// replaces the text.
class CommentText {
 public:
  CommentText() = default;
  CommentText& operator=(std::string_view codePageText);
  // The view with `codePageText` after it, as the new text; and no text.
  CommentText& operator+=(std::string_view codePageText) { return *this = view_ + std::string(codePageText); }
  void clear() { *this = std::string_view(); }

  operator const std::string&() const { return view_; }
  const std::string& View() const { return view_; }
  const platform::UnicodeText& Text() const { return text_; }
  bool empty() const { return text_.empty(); }

  // Replaces the text; the view becomes the text in the code page.
  void SetText(const platform::UnicodeText& text);
  // The text and the view as a reading gives them.
  void SetRead(platform::UnicodeText text, std::string view);

  friend bool operator==(const CommentText& field, std::string_view view) { return field.view_ == view; }
  friend bool operator==(const CommentText&, const CommentText&) = default;
  friend std::ostream& operator<<(std::ostream& out, const CommentText& field) { return out << field.view_; }

 private:
  platform::UnicodeText text_;
  std::string view_;
};

// The seven comment fields that the editor edits, assigned directly by callers.
struct VorbisCommentFields {
  CommentText Title;
  CommentText Artist;
  CommentText Album;
  uint16_t Track = 0;
  CommentText Date;
  CommentText Genre;
  CommentText Comment;
};

struct VorbisFieldRow {
  Field field;
  // The member's name, which is also the field's name in tagprobe's --save ogg.
  std::string_view memberName;
  std::string_view name;      // the entry's name, as the reading compares it (upper case)
  std::string_view fallback;  // read when `name` gives an empty value; empty for none
  // The member holding a text field; null for Track, a number.
  CommentText VorbisCommentFields::*text;
};

// In the order in which a save writes the entries of the fields.
inline constexpr std::array<VorbisFieldRow, 7> kVorbisFields = {{
    {Field::Title, "Title", "TITLE", "", &VorbisCommentFields::Title},
    {Field::Artist, "Artist", "ARTIST", "PERFORMER", &VorbisCommentFields::Artist},
    {Field::Album, "Album", "ALBUM", "", &VorbisCommentFields::Album},
    {Field::Track, "Track", "TRACKNUMBER", "", nullptr},
    // Vorbis comments call the year the date.
    {Field::Year, "Date", "DATE", "", &VorbisCommentFields::Date},
    {Field::Genre, "Genre", "GENRE", "", &VorbisCommentFields::Genre},
    {Field::Comment, "Comment", "COMMENT", "DESCRIPTION", &VorbisCommentFields::Comment},
}};
static_assert(EachFieldAtMostOnce(kVorbisFields));

// The row of a field that Vorbis comments have, and of the member named `memberName`;
// null for none.
const VorbisFieldRow* FindVorbisRow(Field field);
const VorbisFieldRow* FindVorbisRowByMember(std::string_view memberName);

// The names the reading knows, each with an index: 0 stands for the vendor string, then
// the rows' own names in row order, then their fallback names in row order.
inline constexpr size_t kCommentFieldSlots = 10;
using CommentNames = std::array<std::string_view, kCommentFieldSlots>;
constexpr CommentNames MakeCommentFieldNames() {
  CommentNames names{};
  size_t next = 1;
  for (const VorbisFieldRow& row : kVorbisFields) names[next++] = row.name;
  for (const VorbisFieldRow& row : kVorbisFields)
    if (!row.fallback.empty()) names[next++] = row.fallback;
  return names;
}
inline constexpr CommentNames CommentFieldNames = MakeCommentFieldNames();
static_assert(!CommentFieldNames.back().empty(), "kCommentFieldSlots counts the rows' names and fallbacks");

// The index of the vendor string among the names, and that of an entry whose name is
// none of CommentFieldNames.
inline constexpr int kVendor = 0;
inline constexpr int kOtherName = static_cast<int>(kCommentFieldSlots);

// The index of a name in CommentFieldNames; kOtherName for any other.
constexpr int CommentNameIndex(std::string_view name) {
  for (size_t index = 1; index < CommentFieldNames.size(); ++index)
    if (CommentFieldNames[index] == name) return static_cast<int>(index);
  return kOtherName;
}

// The TRACKNUMBER rule: the track number of a value such as "3/12" is the text before
// the first "/" when that is decimal digits with an optional sign, in its low 16 bits;
// 0 when it is not such a number or does not fit 32 bits.
uint16_t ParseTrackNumber(std::string_view text);

}  // namespace sonivert
