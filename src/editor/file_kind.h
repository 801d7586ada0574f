#pragma once

// The kind of a file as the editor takes it: MPEG audio is tried first, then Ogg Vorbis,
// Ogg Opus and FLAC, each only for a file that no kind before it took
// (editor/edited_file.h loads files by this rule).

#include <array>

namespace sonivert::editor {

enum class FileKind { None, Mp3, Ogg, Opus, Flac };

// The kinds in the order in which the editor asks a file whether it is one.
inline constexpr std::array<FileKind, 4> kKindOrder = {FileKind::Mp3, FileKind::Ogg, FileKind::Opus, FileKind::Flac};

// The editor's kind rule. `is(kind)` says whether the file is a valid file of that kind;
// it is asked for the kinds in kKindOrder up to the first that says yes, so a file that
// would pass two is of the earlier one (an MP3 file before anything else).
template <typename Is>
FileKind DecideKind(Is&& is) {
  for (const FileKind kind : kKindOrder)
    if (is(kind)) return kind;
  return FileKind::None;
}

// The kinds whose tags are Vorbis comments, which the window shows in its Ogg mode.
constexpr bool HasVorbisComments(FileKind kind) {
  return kind == FileKind::Ogg || kind == FileKind::Opus || kind == FileKind::Flac;
}

}  // namespace sonivert::editor
