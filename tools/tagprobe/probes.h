#pragma once

// What tagprobe prints about a file, one function for each part of the format library.

#include <string>

#include "json.h"

namespace sonivert::tagprobe {

// "mpeg": the MPEG audio analysis of the file.
JsonObject ProbeMpeg(const std::string& fileName);

}  // namespace sonivert::tagprobe
