#include "editor/file_kind.h"

#include "mpeg/mpeg_audio.h"
#include "ogg/ogg_vorbis.h"

namespace sonivert::editor {

FileKind LoadFile(const std::string& fileName, TMPEGaudio& mpeg, TOggVorbis& ogg) {
  // Neither result of Load is used: Valid says what the file is.
  return DecideKind(
      [&] {
        mpeg.Load(fileName);
        return mpeg.Valid();
      },
      [&] {
        ogg.Load(fileName);
        return ogg.Valid();
      });
}

}  // namespace sonivert::editor
