#pragma once

// The kind of a file as the editor takes it: MPEG audio is tried first, and only a file
// that is not valid MPEG audio is read as Ogg Vorbis (editor/edited_file.h loads files
// by this rule).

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

}  // namespace sonivert::editor
