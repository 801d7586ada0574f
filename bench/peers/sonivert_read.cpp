// The format library's reader in the peer benchmark: loads every listed file as the
// editor loads it (its core's load for editing: one opening, the MPEG analysis, then the
// readers of Ogg Vorbis, Ogg Opus and FLAC files in turn while the file is none of the
// kinds before) and takes every tag field and stream fact that the editor shows.
//
//   sonivert_read [--io] LIST
//
// Prints one JSON line: how many files were taken for MP3, Ogg Vorbis, Ogg Opus, FLAC
// and for none,
// how many had a title, the bytes of text taken (so that no read can be left out),
// and with --io the bytes that the loads read from the files.

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <variant>
#include <string>

#include "bench_common.h"
#include "editor/format_objects.h"
#include "platform/file.h"

namespace {

struct Tally {
  long mp3 = 0, ogg = 0, opus = 0, flac = 0, none = 0, titled = 0;
  unsigned long long textBytes = 0;
  double facts = 0;

  void Text(const std::string& text) { textBytes += text.size(); }
};

// Every field of every tag, as the window is handed it, and the stream facts.
void Take(sonivert::editor::EditedFile& file, Tally& tally) {
  for (sonivert::editor::EditedTag* tag : file.Tags())
    for (sonivert::Field field : tag->Fields()) tally.Text(tag->Text(field).Utf8());
  for (const sonivert::editor::StreamFact& fact : file.Facts()) {
    if (const auto* text = std::get_if<std::string>(&fact.value)) tally.Text(*text);
    if (const auto* number = std::get_if<int64_t>(&fact.value)) tally.facts += static_cast<double>(*number);
    if (const auto* time = std::get_if<sonivert::editor::PlayTime>(&fact.value)) tally.facts += time->seconds;
  }
  const auto titled = [&](sonivert::editor::EditedTag* tag) { return !tag->Text(sonivert::Field::Title).empty(); };
  tally.titled += std::any_of(file.Tags().begin(), file.Tags().end(), titled);
}

}  // namespace

int main(int argc, char** argv) {
  const bool countBytes = argc == 3 && std::strcmp(argv[1], "--io") == 0;
  if (argc != 2 && !countBytes) {
    std::fputs("usage: sonivert_read [--io] LIST\n", stderr);
    return 2;
  }
  BenchFileList list;
  if (!BenchReadFileList(argv[argc - 1], &list)) {
    std::perror(argv[argc - 1]);
    return 1;
  }

  sonivert::editor::FormatObjects objects;
  sonivert::editor::Formats& formats = objects.formats;
  Tally tally;
  const BenchReadCount before = BenchBytesRead();
  for (size_t i = 0; i < list.count; ++i) {
    std::unique_ptr<sonivert::editor::EditedFile> file;
    try {
      file = formats.Load(list.names[i]);
    } catch (const sonivert::platform::FileOpenError&) {
      // The editor shows the error; the file counts as neither kind.
    }
    switch (file ? file->Kind() : sonivert::editor::FileKind::None) {
      case sonivert::editor::FileKind::Mp3: ++tally.mp3; break;
      case sonivert::editor::FileKind::Ogg: ++tally.ogg; break;
      case sonivert::editor::FileKind::Opus: ++tally.opus; break;
      case sonivert::editor::FileKind::Flac: ++tally.flac; break;
      case sonivert::editor::FileKind::None: ++tally.none; continue;
    }
    Take(*file, tally);
  }
  const BenchReadCount after = BenchBytesRead();

  std::printf("{\"files\": %zu, \"mp3\": %ld, \"ogg\": %ld, \"opus\": %ld, \"flac\": %ld, \"none\": %ld, "
              "\"titled\": %ld, \"text_bytes\": %llu",
              list.count, tally.mp3, tally.ogg, tally.opus, tally.flac, tally.none, tally.titled, tally.textBytes);
  if (countBytes) std::printf(", \"rchar\": %lld", BenchBytesBetween(before, after));
  std::printf(", \"facts\": %.17g}\n", tally.facts);
  return 0;
}
