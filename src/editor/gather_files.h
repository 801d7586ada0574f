#pragma once

// The files that names given from outside the editor stand for (its command line, a
// drop from a file manager): a file for itself, a folder for the MP3, Ogg, Opus and FLAC
// files in it and in its subfolders.

#include <string>
#include <vector>

#include "editor/report.h"

namespace sonivert::editor {

// `name` (file-name bytes) made absolute against the current folder; an absolute name
// as it is.
std::string AbsoluteName(const std::string& name);

// Whether a file name ends in ".mp3", ".ogg", ".opus" or ".flac", in any letter case.
bool HasAudioExtension(const std::string& fileName);

struct GatheredFiles {
  // Full names in the order the names were given; a folder's files at its place.
  std::vector<std::string> files;
  // Names that are neither a file nor a folder, and folders that cannot be read.
  std::vector<NotDone> refused;
};

// The files that `names` stand for, relative ones taken against the current folder. A file counts whatever its name. A
// folder gives the files with an audio extension in it and, recursively, in its
// subfolders, in the byte order of their full names; a link to a file inside it
// counts, a link to a folder is not followed. A folder named itself may be a link.
GatheredFiles GatherFiles(const std::vector<std::string>& names);

}  // namespace sonivert::editor
