#include <stdexcept>
#include <type_traits>

#include "mpeg/mpeg_audio.h"
#include "platform/codepage.h"
#include "platform/text.h"
#include "probes.h"
#include "tags/id3v1.h"
#include "tags/id3v2.h"

namespace sonivert::tagprobe {
namespace {

// A number field: decimal digits whose value fits `limit`.
unsigned NumberValue(const std::string& name, const std::string& text, unsigned limit) {
  int32_t value;
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
      !platform::TryStrToInt(text, value) || static_cast<unsigned>(value) > limit) {
    throw std::invalid_argument(name + " takes a number from 0 to " + std::to_string(limit) + ", not \"" +
                                text + "\"");
  }
  return static_cast<unsigned>(value);
}

template <typename Tag>
using TextSetter = void (Tag::*)(std::string_view);

template <typename Tag>
struct TextField {
  const char* name;
  TextSetter<Tag> set;
};

constexpr TextField<TID3v1> kTextFields1[] = {
    {"Title", &TID3v1::SetTitle}, {"Artist", &TID3v1::SetArtist},   {"Album", &TID3v1::SetAlbum},
    {"Year", &TID3v1::SetYear},   {"Comment", &TID3v1::SetComment},
};

constexpr TextField<TID3v2> kTextFields2[] = {
    {"Title", &TID3v2::SetTitle},
    {"Artist", &TID3v2::SetArtist},
    {"OrigArtist", &TID3v2::SetOrigArtist},
    {"Album", &TID3v2::SetAlbum},
    {"Year", &TID3v2::SetYear},
    {"Genre", &TID3v2::SetGenre},
    {"Comment", &TID3v2::SetComment},
    {"Composer", &TID3v2::SetComposer},
    {"Encoder", &TID3v2::SetEncoder},
    {"Copyright", &TID3v2::SetCopyright},
    {"Language", &TID3v2::SetLanguage},
    {"Link", &TID3v2::SetLink},
};

// Sets a text field from its UTF-8 value; false when the tag has no such text field.
template <typename Tag, size_t N>
bool SetText(Tag& tag, const TextField<Tag> (&fields)[N], const std::string& name, const std::string& utf8) {
  for (const auto& field : fields) {
    if (name == field.name) {
      (tag.*field.set)(platform::Utf8ToAnsi(utf8));
      return true;
    }
  }
  return false;
}

[[noreturn]] void UnknownField(const std::string& name) {
  throw std::invalid_argument("no field \"" + name + "\" in this tag");
}

void SetFields(TID3v1& tag, const FieldValues& fields) {
  for (const auto& [name, utf8] : fields) {
    if (SetText(tag, kTextFields1, name, utf8)) continue;
    if (name == "Track") {
      tag.SetTrack(static_cast<uint8_t>(NumberValue(name, utf8, 255)));
    } else if (name == "GenreID") {
      tag.SetGenreID(static_cast<uint8_t>(NumberValue(name, utf8, 255)));
    } else {
      UnknownField(name);
    }
  }
}

void SetFields(TID3v2& tag, const FieldValues& fields) {
  for (const auto& [name, utf8] : fields) {
    if (SetText(tag, kTextFields2, name, utf8)) continue;
    if (name == "Track") {
      tag.SetTrack(static_cast<uint16_t>(NumberValue(name, utf8, 65535)));
    } else {
      UnknownField(name);
    }
  }
}

// As the editor does: the file is loaded through the MPEG analysis, only valid MPEG
// audio is saved, and the fields are set on the tag that the analysis read.
template <typename Tag>
bool LoadSetSave(const std::string& fileName, const FieldValues& fields) {
  Tag check;
  SetFields(check, fields);  // checks every field before the file is read
  TMPEGaudio mpeg;
  mpeg.Load(fileName);
  if (!mpeg.Valid()) return false;
  Tag* tag;
  if constexpr (std::is_same_v<Tag, TID3v1>) {
    tag = &mpeg.ID3v1();
  } else {
    tag = &mpeg.ID3v2();
  }
  SetFields(*tag, fields);
  return tag->Save(fileName);
}

}  // namespace

JsonObject ProbeId3v1(const std::string& fileName) {
  TID3v1 tag;
  JsonObject object;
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
  return LoadSetSave<TID3v1>(fileName, fields);
}

bool SaveId3v2(const std::string& fileName, const FieldValues& fields) {
  return LoadSetSave<TID3v2>(fileName, fields);
}

}  // namespace sonivert::tagprobe
