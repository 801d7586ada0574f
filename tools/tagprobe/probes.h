#pragma once

// What tagprobe prints of each format, one function per probe.

#include <string>

#include "json.h"

namespace sonivert::tagprobe {

// "mpeg": the MPEG audio analysis of the file.
JsonObject ProbeMpeg(const std::string& fileName);

}  // namespace sonivert::tagprobe
