#pragma once

// What tagprobe prints of each format, one function per probe.

#include <string>
#include <vector>

#include "json.h"

namespace sonivert::tagprobe {

// The "ogg" object of a file: the fields of TOggVorbis after Load, or {"error": message}
// when Load raises.
JsonObject ProbeOgg(const std::string& fileName);
// --save ogg: loads the file and, when it is Valid, assigns the fields named by
// "Field=Value" (values in UTF-8) and saves it; prints {"file", "saved"} or {"file", "error"}.
JsonObject SaveOgg(const std::string& fileName, const std::vector<std::string>& assignments);

}  // namespace sonivert::tagprobe
