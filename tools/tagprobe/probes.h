#pragma once

// What tagprobe reads and saves, one function per format.

#include <string>
#include <utility>
#include <vector>

#include "editor/file_kind.h"
#include "json.h"
#include "tags/vorbis_fields.h"

namespace sonivert::tagprobe {

// The name of a kind in tagprobe's output and in --save: "mp3", "ogg", "opus", "flac",
// "none".
const char* KindName(editor::FileKind kind);

// A field of --save: its name and its value in UTF-8.
using FieldValues = std::vector<std::pair<std::string, std::string>>;

// "id3v1" and "id3v2": what a standalone Load of that tag gives.
JsonObject ProbeId3v1(const std::string& fileName);
JsonObject ProbeId3v2(const std::string& fileName);

// --save v1|v2: loads the file the editor's way, sets the fields, saves; false when the
// editor does not take the file for an MP3 file or the save failed. A field name or
// value that the tag does not take throws std::invalid_argument before the file is
// touched. The ID3v2 fields are the editor's table, set and saved by its save step.
// v1: Title Artist Album Year Comment Track GenreID
bool SaveId3v1(const std::string& fileName, const FieldValues& fields);
// v2: Title Artist OrigArtist Album Year Genre Comment Composer Encoder Copyright
//     Language Link Track
bool SaveId3v2(const std::string& fileName, const FieldValues& fields);

// "fields": the texts that the window's left column shows for the file, loaded the
// editor's way, in UTF-8 and whole, by the names of --save's fields: for an MP3 file its
// thirteen ID3v2 fields, for an Ogg Vorbis, Ogg Opus or FLAC file its seven comment
// fields, none for a file of no kind (or one that cannot be opened).
JsonObject ProbeFields(const std::string& fileName);

// "mpeg": the MPEG audio analysis of the file; `valid` tells whether it is MPEG audio.
JsonObject ProbeMpeg(const std::string& fileName, bool& valid);

// "ogg", "opus" and "flac": the facts and fields of TOggVorbis, TOpus or TFlac after
// Load, or {"error": message} when Load raises; `valid` tells whether the file is of
// that kind.
JsonObject ProbeOgg(const std::string& fileName, bool& valid);
JsonObject ProbeOpus(const std::string& fileName, bool& valid);
JsonObject ProbeFlac(const std::string& fileName, bool& valid);
// The seven comment fields of those sections, in the code page: title, artist, album,
// date, genre, comment, track.
JsonObject& AddCommentFields(JsonObject& object, const VorbisCommentFields& fields);

// --save ogg, opus and flac (`kind` Ogg, Opus or Flac): loads the file with that kind's
// reader alone and, when it is Valid, sets the fields named by "Field=Value" (values in
// UTF-8) through the editor's table and save step; {"file", "saved"}, or {"file",
// "error"} for a field it does not take or a file it cannot open.
JsonObject SaveComments(editor::FileKind kind, const std::string& fileName,
                        const std::vector<std::string>& assignments);

}  // namespace sonivert::tagprobe
