#pragma once

// Reading an Ogg Vorbis file: the leading ID3v2 tag is skipped, the first page gives
// the identification header, the start of the second page the comment header, and the
// last page near the end of the file the number of samples. Audio pages are never read.

#include <string>

#include "ogg/ogg_records.h"
#include "platform/buffered_reader.h"

namespace sonivert::ogg {

// Fills a fresh FileInfo from the named file. False when the file is 2 GiB or more,
// has no Ogg page where the first is expected, no Vorbis identification header on it,
// or a read fails. A missing comment header is no failure: its values stay empty.
// Raises platform::FileOpenError when the file cannot be opened for reading.
bool ReadStreamHeaders(const std::string& fileName, FileInfo& info);
// The same from a file that is open already. The headers at the start share a block
// read, and so do the last pages at the end.
bool ReadStreamHeaders(platform::BufferedReader& reader, FileInfo& info);

}  // namespace sonivert::ogg
