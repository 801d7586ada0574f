#include <stdexcept>

#include "editor/edited_file.h"
#include "editor/track_rule.h"
#include "mpeg/mpeg_audio.h"
#include "ogg/ogg_vorbis.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/text.h"
#include "probes.h"

namespace sonivert::tagprobe {
namespace {

// The fields of --save ogg by the names of TOggVorbis's members, with values in UTF-8 (a
// byte that starts no UTF-8 sequence as U+FFFD).
// The track goes through the integer conversion, as the editor's "saveOGGtag" takes it,
// and raises its error for a text that is no integer.
editor::FieldTexts OggFields(const std::vector<std::string>& assignments) {
  editor::FieldTexts texts;
  for (const std::string& assignment : assignments) {
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos) throw std::invalid_argument("not Field=Value: " + assignment);
    const std::string name = assignment.substr(0, equals);
    const std::string utf8 = assignment.substr(equals + 1);
    const VorbisFieldRow* row = FindVorbisRowByMember(name);
    if (!row) throw std::invalid_argument("unknown Ogg field: " + name);
    texts[row->field] = row->text ? platform::UnicodeText::FromUtf8(utf8) : editor::OggSaveTrackText(utf8);
  }
  return texts;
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
  return object.Add("load", loaded)
      .Add("valid", valid)
      .Add("file_size", int64_t{ogg.FileSize})
      .Add("channel_count", unsigned{ogg.ChannelCount})
      .Add("sample_rate", int64_t{ogg.SampleRate})
      .Add("bitrate_nominal", unsigned{ogg.BitRateNominal})
      .Add("sample_count", int64_t{ogg.SampleCount})
      .Add("leading_tag_size", int64_t{ogg.LeadingTagSize})
      .AddText("channel_mode", ogg.ChannelMode())
      .Add("duration", ogg.Duration())
      .Add("bitrate", unsigned{ogg.BitRate()})
      .AddText("title", ogg.Title.View())
      .AddText("artist", ogg.Artist.View())
      .AddText("album", ogg.Album.View())
      .AddText("date", ogg.Date.View())
      .AddText("genre", ogg.Genre.View())
      .AddText("comment", ogg.Comment.View())
      .Add("track", unsigned{ogg.Track})
      .AddText("vendor", ogg.VendorString);
}

JsonObject SaveOgg(const std::string& fileName, const std::vector<std::string>& assignments) {
  JsonObject result;
  result.AddUtf8("file", fileName);
  TOggVorbis ogg;
  try {
    if (!ogg.Load(fileName) || !ogg.Valid()) return result.Add("saved", false);
    const editor::FieldTexts fields = OggFields(assignments);
    TMPEGaudio mpeg;
    editor::Formats formats(mpeg, ogg);
    editor::EditedTag& comments = formats.OggComments();
    comments.SetFields(fields);
    return result.Add("saved", comments.Save(fileName).result == editor::WriteResult::Written);
  } catch (const platform::ConvertError& error) {
    return result.AddText("error", error.what());
  } catch (const std::exception& error) {
    return result.AddUtf8("error", error.what());
  }
}

JsonObject ProbeFields(const std::string& fileName) {
  TMPEGaudio mpeg;
  TOggVorbis ogg;
  editor::Formats formats(mpeg, ogg);
  JsonObject fields;
  std::unique_ptr<editor::EditedFile> file;
  try {
    file = formats.Load(fileName);
  } catch (const platform::FileError&) {
    return fields;
  }
  switch (file->Kind()) {
    case editor::FileKind::Mp3:
      for (Field field : kAllFields) fields.AddUtf8(FieldName(field), file->MainTag().Text(field).Utf8());
      break;
    case editor::FileKind::Ogg:
      for (const VorbisFieldRow& row : kVorbisFields) fields.AddUtf8(row.memberName, file->MainTag().Text(row.field).Utf8());
      break;
    case editor::FileKind::None: break;
  }
  return fields;
}

}  // namespace sonivert::tagprobe
