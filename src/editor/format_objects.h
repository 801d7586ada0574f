#pragma once

// One object of each format class and the editor's Formats over them, for a caller that
// keeps the objects only as long as it loads and saves through them (tagprobe, the
// benchmarks' writers and readers). The window keeps its own from FormCreate to
// FormClose.

#include "editor/edited_file.h"
#include "flac/flac.h"
#include "mpeg/mpeg_audio.h"
#include "ogg/ogg_vorbis.h"
#include "opus/opus.h"

namespace sonivert::editor {

struct FormatObjects {
  TMPEGaudio mpeg;
  TOggVorbis ogg;
  TOpus opus;
  TFlac flac;
  Formats formats{mpeg, ogg, opus, flac};
};

}  // namespace sonivert::editor
