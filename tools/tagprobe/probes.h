#pragma once

// What tagprobe reads and saves, one function per format.

#include <string>
#include <utility>
#include <vector>

#include "json.h"

namespace sonivert::tagprobe {

// A field of --save: its name and its value in UTF-8.
using FieldValues = std::vector<std::pair<std::string, std::string>>;

// The "id3v1" and "id3v2" objects: what a standalone Load of that tag gives.
JsonObject ProbeId3v1(const std::string& fileName);
JsonObject ProbeId3v2(const std::string& fileName);

// Load the file, set the fields, save; false when the load or the save failed. A
// field name or value that the tag does not take throws std::invalid_argument before
// the file is touched.
// v1: Title Artist Album Year Comment Track GenreID
bool SaveId3v1(const std::string& fileName, const FieldValues& fields);
// v2: Title Artist OrigArtist Album Year Genre Comment Composer Encoder Copyright
//     Language Link Track
bool SaveId3v2(const std::string& fileName, const FieldValues& fields);

// "mpeg": the MPEG audio analysis of the file.
JsonObject ProbeMpeg(const std::string& fileName);

}  // namespace sonivert::tagprobe
