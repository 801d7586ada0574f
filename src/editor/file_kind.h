#pragma once

// The kind of a file as the editor takes it, and the one way a file is loaded: MPEG
// audio is tried first, and only a file that is not valid MPEG audio is read as Ogg
// Vorbis.

#include <string>

namespace sonivert {
class TMPEGaudio;
class TOggVorbis;
}  // namespace sonivert

namespace sonivert::editor {

enum class FileKind { None, Mp3, Ogg };

// The editor's kind rule. `isMp3()` says whether the file is valid MPEG audio and
// `isOgg()` whether it is valid Ogg Vorbis; `isOgg` is asked only when the file is not
// MP3, so a file that would pass both is an MP3 file.
template <typename IsMp3, typename IsOgg>
FileKind DecideKind(IsMp3&& isMp3, IsOgg&& isOgg) {
  if (isMp3()) return FileKind::Mp3;
  return isOgg() ? FileKind::Ogg : FileKind::None;
}

// Loads `fileName` into `mpeg` and, when it is not MPEG audio, into `ogg`, and says
// which kind it is. A file that cannot be opened raises platform::FileOpenError from
// the Ogg reader; `mpeg` then holds a failed load.
FileKind LoadFile(const std::string& fileName, TMPEGaudio& mpeg, TOggVorbis& ogg);

}  // namespace sonivert::editor
