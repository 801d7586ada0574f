// tagprobe's "ogg" section, the saves of Vorbis comments (--save ogg, opus and flac),
// and the "fields" of every kind of file.

#include <stdexcept>

#include "editor/edited_file.h"
#include "editor/format_objects.h"
#include "editor/track_rule.h"
#include "ogg/ogg_vorbis.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/text.h"
#include "probes.h"

namespace sonivert::tagprobe {
namespace {

// The fields of --save ogg, opus and flac by the names of the members of the comment
// fields, with values in UTF-8 (a byte that starts no UTF-8 sequence as U+FFFD); `format`
// names the format in the error of an unknown field. The track goes through the integer
// conversion, as the editor's "saveOGGtag" takes it, and raises its error for a text
// that is no integer.
editor::FieldTexts CommentFields(const std::vector<std::string>& assignments, std::string_view format) {
  editor::FieldTexts texts;
  for (const std::string& assignment : assignments) {
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos) throw std::invalid_argument("not Field=Value: " + assignment);
    const std::string name = assignment.substr(0, equals);
    const std::string utf8 = assignment.substr(equals + 1);
    const VorbisFieldRow* row = FindVorbisRowByMember(name);
    if (!row) throw std::invalid_argument("unknown " + std::string(format) + " field: " + name);
    texts[row->field] = row->text ? platform::UnicodeText::FromUtf8(utf8) : editor::OggSaveTrackText(utf8);
  }
  return texts;
}

// The format's name in the error of an unknown field.
const char* FormatName(editor::FileKind kind) {
  switch (kind) {
    case editor::FileKind::Opus: return "Opus";
    case editor::FileKind::Flac: return "FLAC";
    case editor::FileKind::Mp3:
    case editor::FileKind::Ogg:
    case editor::FileKind::None: break;
  }
  return "Ogg";
}

}  // namespace

JsonObject ProbeOgg(const std::string& fileName, bool& valid) {
  TOggVorbis ogg;
  JsonObject object;
  bool loaded;
  try {
    loaded = ogg.Load(fileName);
  } catch (const platform::FileError& error) {
    return object.AddUtf8("error", error.what());
  }
  valid = ogg.Valid();
  object.Add("load", loaded)
      .Add("valid", valid)
      .Add("file_size", int64_t{ogg.FileSize})
      .Add("channel_count", unsigned{ogg.ChannelCount})
      .Add("sample_rate", int64_t{ogg.SampleRate})
      .Add("bitrate_nominal", unsigned{ogg.BitRateNominal})
      .Add("sample_count", int64_t{ogg.SampleCount})
      .Add("leading_tag_size", int64_t{ogg.LeadingTagSize})
      .AddText("channel_mode", ogg.ChannelMode())
      .Add("duration", ogg.Duration())
      .Add("bitrate", unsigned{ogg.BitRate()});
  return AddCommentFields(object, ogg).AddText("vendor", ogg.VendorString);
}

JsonObject SaveComments(editor::FileKind kind, const std::string& fileName, const std::vector<std::string>& assignments) {
  JsonObject result;
  result.AddUtf8("file", fileName);
  editor::FormatObjects objects;
  // The reader of the kind alone, and its Valid.
  const auto loaded = [&] {
    switch (kind) {
      case editor::FileKind::Opus: return objects.opus.Load(fileName) && objects.opus.Valid();
      case editor::FileKind::Flac: return objects.flac.Load(fileName) && objects.flac.Valid();
      case editor::FileKind::Ogg:
      case editor::FileKind::Mp3:
      case editor::FileKind::None: break;
    }
    return objects.ogg.Load(fileName) && objects.ogg.Valid();
  };
  try {
    if (!loaded()) return result.Add("saved", false);
    const editor::FieldTexts fields = CommentFields(assignments, FormatName(kind));
    editor::EditedTag& comments = objects.formats.Comments(kind);
    comments.SetFields(fields);
    return result.Add("saved", comments.Save(fileName).result == editor::WriteResult::Written);
  } catch (const platform::ConvertError& error) {
    return result.AddText("error", error.what());
  } catch (const std::exception& error) {
    return result.AddUtf8("error", error.what());
  }
}

JsonObject ProbeFields(const std::string& fileName) {
  editor::FormatObjects objects;
  JsonObject fields;
  std::unique_ptr<editor::EditedFile> file;
  try {
    file = objects.formats.Load(fileName);
  } catch (const platform::FileError&) {
    return fields;
  }
  switch (file->Kind()) {
    case editor::FileKind::Mp3:
      for (Field field : kAllFields) fields.AddUtf8(FieldName(field), file->MainTag().Text(field).Utf8());
      break;
    case editor::FileKind::Ogg:
    case editor::FileKind::Opus:
    case editor::FileKind::Flac:
      for (const VorbisFieldRow& row : kVorbisFields) fields.AddUtf8(row.memberName, file->MainTag().Text(row.field).Utf8());
      break;
    case editor::FileKind::None: break;
  }
  return fields;
}

const char* KindName(editor::FileKind kind) {
  switch (kind) {
    case editor::FileKind::Mp3: return "mp3";
    case editor::FileKind::Ogg: return "ogg";
    case editor::FileKind::Opus: return "opus";
    case editor::FileKind::Flac: return "flac";
    case editor::FileKind::None: break;
  }
  return "none";
}

JsonObject& AddCommentFields(JsonObject& object, const VorbisCommentFields& fields) {
  return object.AddText("title", fields.Title.View())
      .AddText("artist", fields.Artist.View())
      .AddText("album", fields.Album.View())
      .AddText("date", fields.Date.View())
      .AddText("genre", fields.Genre.View())
      .AddText("comment", fields.Comment.View())
      .Add("track", unsigned{fields.Track});
}

}  // namespace sonivert::tagprobe
