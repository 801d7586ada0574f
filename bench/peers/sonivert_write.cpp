// The format library's writer in the peer benchmark: saves a title into every listed
// file as the editor's group writing does, loading each file first (the MPEG
// analysis, then the Ogg Vorbis reader when the file is not valid MPEG audio).
//
//   sonivert_write id3v2|ogg LIST
//
// id3v2 saves the ID3v2 title of every valid MP3 file, ogg the Vorbis title of every
// valid Ogg file. Prints {"files": ..., "saved": ..., "failed": ...}.

#include <cstdio>
#include <cstring>
#include <string>

#include "bench_common.h"
#include "mpeg/mpeg_audio.h"
#include "ogg/ogg_vorbis.h"
#include "platform/file.h"

int main(int argc, char** argv) {
  const bool mp3 = argc == 3 && std::strcmp(argv[1], "id3v2") == 0;
  if (!mp3 && !(argc == 3 && std::strcmp(argv[1], "ogg") == 0)) {
    std::fputs("usage: sonivert_write id3v2|ogg LIST\n", stderr);
    return 2;
  }
  BenchFileList list;
  if (!BenchReadFileList(argv[2], &list)) {
    std::perror(argv[2]);
    return 1;
  }

  sonivert::TMPEGaudio mpeg;
  sonivert::TOggVorbis ogg;
  long saved = 0, failed = 0;
  for (size_t i = 0; i < list.count; ++i) {
    const std::string name = list.names[i];
    const std::string title = "Benchmark title " + std::to_string(i);
    bool done = false;
    mpeg.Load(name);
    if (mpeg.Valid()) {
      if (mp3) {
        mpeg.ID3v2().SetTitle(title);
        done = mpeg.ID3v2().Save(name);
      }
    } else if (!mp3) {
      try {
        if (ogg.Load(name) && ogg.Valid()) {
          ogg.Title = title;
          done = ogg.Save(name);
        }
      } catch (const sonivert::platform::FileOpenError&) {
        // Counted as a failure below.
      }
    }
    ++(done ? saved : failed);
  }
  std::printf("{\"files\": %zu, \"saved\": %ld, \"failed\": %ld}\n", list.count, saved, failed);
  return 0;
}
