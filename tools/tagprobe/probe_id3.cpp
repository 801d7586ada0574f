#include <algorithm>
#include <optional>
#include <stdexcept>

#include "editor/edited_file.h"
#include "editor/format_objects.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/text.h"
#include "probes.h"
#include "tags/id3v1.h"
#include "tags/id3v2.h"

namespace sonivert::tagprobe {
namespace {

// A number field: decimal digits whose value fits `limit`.
unsigned NumberValue(const std::string& name, const std::string& text, unsigned limit) {
  int32_t value;
  if (!platform::AllDecimalDigits(text) ||
      !platform::TryStrToInt(text, value) || static_cast<unsigned>(value) > limit) {
    throw std::invalid_argument(name + " takes a number from 0 to " + std::to_string(limit) + ", not \"" +
                                text + "\"");
  }
  return static_cast<unsigned>(value);
}

[[noreturn]] void UnknownField(const std::string& name) {
  throw std::invalid_argument("no field \"" + name + "\" in this tag");
}

// The ID3v1 fields of --save v1, by the ID3v1 rows: the text fields and the track by the
// editor's names, and the genre as the number GenreID, which no name gives for 148 to 255.
struct Id3v1Fields {
  editor::FieldTexts texts;
  std::optional<uint8_t> genreId;
};
Id3v1Fields Id3v1FieldsOf(const FieldValues& fields) {
  Id3v1Fields v1;
  for (const auto& [name, utf8] : fields) {
    if (name == "GenreID") {
      v1.genreId = static_cast<uint8_t>(NumberValue(name, utf8, 255));
      continue;
    }
    const std::optional<Field> field = editor::FieldNamed(name);
    const Id3v1FieldRow* row = field ? FindId3v1Row(*field) : nullptr;
    if (!row || row->storage == Id3v1Storage::Genre) UnknownField(name);
    v1.texts[*field] = row->storage == Id3v1Storage::Track
                           ? platform::UnicodeText::FromAscii(std::to_string(NumberValue(name, utf8, 255)))
                           : platform::UnicodeText::FromUtf8(utf8);
  }
  return v1;
}

// The ID3v2 fields by the editor's names, as Unicode text (a byte that starts no UTF-8
// sequence as U+FFFD); the track as the decimal digits that passed the range check,
// which the track rule takes as they are.
editor::FieldTexts Id3v2Fields(const FieldValues& fields) {
  editor::FieldTexts texts;
  for (const auto& [name, utf8] : fields) {
    const std::optional<Field> field = editor::FieldNamed(name);
    if (!field) UnknownField(name);
    texts[*field] = *field == Field::Track
                        ? platform::UnicodeText::FromAscii(std::to_string(NumberValue(name, utf8, 65535)))
                        : platform::UnicodeText::FromUtf8(utf8);
  }
  return texts;
}

// As the editor does: the file is loaded the editor's way and saved only when it is
// MPEG audio. A file that cannot be opened is not.
bool LoadsAsMp3(const std::string& fileName, editor::Formats& formats) {
  try {
    return formats.Load(fileName)->Kind() == editor::FileKind::Mp3;
  } catch (const platform::FileError&) {
    return false;
  }
}

bool Saved(editor::EditedTag& tag, const std::string& fileName) {
  return tag.Save(fileName).result == editor::WriteResult::Written;
}

}  // namespace

JsonObject ProbeId3v1(const std::string& fileName) {
  TID3v1 tag;
  JsonObject object;
  // Load must run before the getters. C++17 guarantees this by evaluating each call in the chain
  // before the arguments of the next.
  object.Add("load", tag.Load(fileName))
      .Add("exists", tag.Exists())
      .Add("version_id", unsigned{tag.VersionID()})
      .AddText("title", tag.Title())
      .AddText("artist", tag.Artist())
      .AddText("album", tag.Album())
      .AddText("year", tag.Year())
      .AddText("comment", tag.Comment())
      .Add("track", unsigned{tag.Track()})
      .Add("genre_id", unsigned{tag.GenreID()})
      .AddText("genre", tag.Genre());
  return object;
}

JsonObject ProbeId3v2(const std::string& fileName) {
  TID3v2 tag;
  JsonObject object;
  object.Add("load", tag.Load(fileName))
      .Add("exists", tag.Exists())
      .Add("version_id", unsigned{tag.VersionID()})
      .Add("size", int{tag.Size()})
      .AddText("title", tag.Title())
      .AddText("artist", tag.Artist())
      .AddText("orig_artist", tag.OrigArtist())
      .AddText("album", tag.Album())
      .AddText("year", tag.Year())
      .AddText("genre", tag.Genre())
      .AddText("comment", tag.Comment())
      .AddText("composer", tag.Composer())
      .AddText("encoder", tag.Encoder())
      .AddText("copyright", tag.Copyright())
      .AddText("language", tag.Language())
      .AddText("link", tag.Link())
      .Add("track", unsigned{tag.Track()});
  return object;
}

bool SaveId3v1(const std::string& fileName, const FieldValues& fields) {
  const Id3v1Fields v1 = Id3v1FieldsOf(fields);  // checks every field before the file is read
  editor::FormatObjects objects;
  editor::Formats& formats = objects.formats;
  if (!LoadsAsMp3(fileName, formats)) return false;
  formats.Id3v1().SetFields(v1.texts);
  if (v1.genreId) objects.mpeg.ID3v1().SetGenreID(*v1.genreId);
  return Saved(formats.Id3v1(), fileName);
}

bool SaveId3v2(const std::string& fileName, const FieldValues& fields) {
  const editor::FieldTexts texts = Id3v2Fields(fields);
  editor::FormatObjects objects;
  editor::Formats& formats = objects.formats;
  if (!LoadsAsMp3(fileName, formats)) return false;
  formats.Id3v2().SetFields(texts);
  return Saved(formats.Id3v2(), fileName);
}

}  // namespace sonivert::tagprobe
