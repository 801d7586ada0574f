// The editor's group write as one process over a list of files, as "run group" runs
// it with one field ticked: each file loaded and the field written into it by the
// editor core's step for one file (editor::WriteFields).
//
//   group_write FIELD VALUE LIST
//
// FIELD is the ID3v2 name of the field ("Year", "Title", ...). Prints {"files": ...,
// "written": ..., "failed": ...}; a file of neither kind counts as failed.

#include <cstdio>
#include <optional>
#include <string>

#include "bench_common.h"
#include "editor/edited_file.h"
#include "editor/tag_fields.h"
#include "editor/write_fields.h"
#include "mpeg/mpeg_audio.h"
#include "ogg/ogg_vorbis.h"
#include "platform/unicode_text.h"

int main(int argc, char** argv) {
  const std::optional<sonivert::Field> field = argc == 4 ? sonivert::editor::FieldNamed(argv[1]) : std::nullopt;
  if (!field) {
    std::fputs("usage: group_write FIELD VALUE LIST\n", stderr);
    return 2;
  }
  BenchFileList list;
  if (!BenchReadFileList(argv[3], &list)) {
    std::perror(argv[3]);
    return 1;
  }
  sonivert::editor::FieldTexts ticked;
  ticked[*field] = sonivert::platform::UnicodeText::FromUtf8(argv[2]);

  sonivert::TMPEGaudio mpeg;
  sonivert::TOggVorbis ogg;
  sonivert::editor::Formats formats(mpeg, ogg);
  long written = 0, failed = 0;
  for (size_t i = 0; i < list.count; ++i) {
    const auto outcome = sonivert::editor::WriteFields(list.names[i], ticked, formats);
    ++(outcome.result == sonivert::editor::WriteResult::Written ? written : failed);
  }
  std::printf("{\"files\": %zu, \"written\": %ld, \"failed\": %ld}\n", list.count, written, failed);
  return 0;
}
