/*
 * Reads ID3v1 and ID3v2 tags into JSON and writes named fields back into MP3 files. The probe
 * functions load one tag class straight from the file and report its getters, even when the load
 * fails. The save functions first turn the whole field list into checked values, so a bad name or
 * number throws before the file is opened. They then load the file through LoadsAsMp3 and change
 * the tag held by that TMPEGaudio. ID3v1 fields go through setters on the tag, while ID3v2 fields
 * are collected as texts and handed to the editor's SaveFields.
 */
#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "editor/file_kind.h"
#include "editor/write_fields.h"
#include "mpeg/mpeg_audio.h"
#include "ogg/ogg_vorbis.h"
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
  // find_first_not_of finds nothing in an empty text, so that case is tested separately. The digit
  // test also rejects signs, so the cast to unsigned cannot wrap a negative value. With limit 255,
  // "255" returns 255, while "256" and "-1" throw.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
      !platform::TryStrToInt(text, value) || static_cast<unsigned>(value) > limit) {
    throw std::invalid_argument(name + " takes a number from 0 to " + std::to_string(limit) + ", not \"" +
                                text + "\"");
  }
  return static_cast<unsigned>(value);
}

constexpr struct {
  const char* name;
  void (TID3v1::*set)(std::string_view);
} kId3v1TextFields[] = {
    {"Title", &TID3v1::SetTitle}, {"Artist", &TID3v1::SetArtist},   {"Album", &TID3v1::SetAlbum},
    {"Year", &TID3v1::SetYear},   {"Comment", &TID3v1::SetComment},
};

[[noreturn]] void UnknownField(const std::string& name) {
  throw std::invalid_argument("no field \"" + name + "\" in this tag");
}

void SetFields(TID3v1& tag, const FieldValues& fields) {
  // Fields are applied in list order, so a throw partway leaves the earlier ones already set on
  // the tag. SaveId3v1 therefore runs the list on a scratch tag first.
  for (const auto& [name, utf8] : fields) {
    const auto text = std::find_if(std::begin(kId3v1TextFields), std::end(kId3v1TextFields),
                                   [&](const auto& field) { return name == field.name; });
    if (text != std::end(kId3v1TextFields)) {
      (tag.*text->set)(platform::Utf8ToAnsi(utf8));
    } else if (name == "Track") {
      // The limit of 255 keeps the narrowing lossless: "300" throws instead of becoming 44.
      tag.SetTrack(static_cast<uint8_t>(NumberValue(name, utf8, 255)));
    } else if (name == "GenreID") {
      tag.SetGenreID(static_cast<uint8_t>(NumberValue(name, utf8, 255)));
    } else {
      UnknownField(name);
    }
  }
}

// The ID3v2 fields through the editor's table, as tag text; the track as the decimal
// digits that passed the range check, which the track rule takes as they are.
editor::FieldTexts Id3v2Fields(const FieldValues& fields) {
  editor::FieldTexts texts;
  for (const auto& [name, utf8] : fields) {
    const editor::TagField* field = editor::FindField(name);
    if (!field) UnknownField(name);
    // Going through the number normalizes the digits, so "007" is stored as "7".
    texts[field->field] = field->IsTrack() ? std::to_string(NumberValue(name, utf8, 65535))
                                           : platform::Utf8ToAnsi(utf8);
  }
  return texts;
}

// As the editor does: the file is loaded the editor's way and saved only when it is
// MPEG audio. A file that cannot be opened is not.
bool LoadsAsMp3(const std::string& fileName, TMPEGaudio& mpeg) {
  TOggVorbis ogg;
  try {
    return editor::LoadFile(fileName, mpeg, ogg) == editor::FileKind::Mp3;
  } catch (const platform::FileError&) {
    return false;
  }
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
  TID3v1 check;
  SetFields(check, fields);  // checks every field before the file is read
  TMPEGaudio mpeg;
  if (!LoadsAsMp3(fileName, mpeg)) return false;
  // Fields absent from the list stay as loading left them.
  SetFields(mpeg.ID3v1(), fields);
  return mpeg.ID3v1().Save(fileName);
}

bool SaveId3v2(const std::string& fileName, const FieldValues& fields) {
  const editor::FieldTexts texts = Id3v2Fields(fields);
  TMPEGaudio mpeg;
  if (!LoadsAsMp3(fileName, mpeg)) return false;
  // Any result other than Written is reported as false.
  return editor::SaveFields(fileName, texts, mpeg.ID3v2()).result == editor::WriteResult::Written;
}

}  // namespace sonivert::tagprobe
