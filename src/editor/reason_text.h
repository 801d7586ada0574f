#pragma once

// Why a file was not loaded, written or renamed, in the words the user reads: one
// Russian text per reason that the format classes and the file layer give.

#include <string>

#include "editor/file_kind.h"
#include "platform/failure.h"

namespace sonivert::editor {

// The text of `failure` (UTF-8), worded for the kind of file whose class gave it: Mp3
// for the MPEG analysis and the ID3 tags, Ogg, Opus and Flac for the readers and writers
// of those files, None where no format class was involved (an open or a rename). Empty for reason None,
// where nobody can tell.
std::string ReasonText(const platform::Failure& failure, FileKind kind);

}  // namespace sonivert::editor
