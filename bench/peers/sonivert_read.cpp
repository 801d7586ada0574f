// The format library's reader in the peer benchmark: loads every listed file as the
// editor loads it (its core's load for editing: one opening, the MPEG analysis, then the
// Ogg Vorbis reader when the file is not valid MPEG audio) and takes every tag field and
// stream fact that the editor shows.
//
//   sonivert_read [--io] LIST
//
// Prints one JSON line: how many files were taken for MP3, for Ogg and for neither,
// how many had a title, the bytes of text taken (so that no read can be left out),
// and with --io the bytes that the loads read from the files.

#include <cstdio>
#include <cstring>
#include <string>

#include "bench_common.h"
#include "editor/edited_file.h"
#include "mpeg/mpeg_audio.h"
#include "ogg/ogg_vorbis.h"
#include "platform/file.h"

namespace {

using sonivert::TMPEGaudio;
using sonivert::TOggVorbis;

struct Tally {
  long mp3 = 0, ogg = 0, none = 0, titled = 0;
  unsigned long long textBytes = 0;
  double facts = 0;

  void Text(const std::string& text) { textBytes += text.size(); }
};

void TakeMpeg(const TMPEGaudio& mpeg, Tally& tally) {
  const auto& v2 = mpeg.ID3v2();
  for (const std::string* text : {&v2.Title(), &v2.Artist(), &v2.OrigArtist(), &v2.Album(), &v2.Year(),
                                  &v2.Genre(), &v2.Comment(), &v2.Composer(), &v2.Encoder(), &v2.Copyright(),
                                  &v2.Language(), &v2.Link()})
    tally.Text(*text);
  const auto& v1 = mpeg.ID3v1();
  for (const std::string* text : {&v1.Title(), &v1.Artist(), &v1.Album(), &v1.Year(), &v1.Comment()})
    tally.Text(*text);
  tally.Text(v1.Genre());
  tally.Text(mpeg.Version());
  tally.Text(mpeg.Layer());
  tally.Text(mpeg.ChannelMode());
  tally.facts += v2.Track() + v1.Track() + mpeg.BitRate() + mpeg.SampleRate() + mpeg.Duration() +
                 mpeg.FileLength();
  tally.titled += !v2.Title().empty() || !v1.Title().empty();
  ++tally.mp3;
}

void TakeOgg(const TOggVorbis& ogg, Tally& tally) {
  for (const std::string* text : {&ogg.Title, &ogg.Artist, &ogg.Album, &ogg.Date, &ogg.Genre, &ogg.Comment,
                                  &ogg.VendorString})
    tally.Text(*text);
  tally.Text(ogg.ChannelMode());
  tally.facts += ogg.Track + ogg.BitRate() + ogg.BitRateNominal + ogg.SampleRate + ogg.Duration() + ogg.FileSize;
  tally.titled += !ogg.Title.empty();
  ++tally.ogg;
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

  TMPEGaudio mpeg;
  TOggVorbis ogg;
  sonivert::editor::Formats formats(mpeg, ogg);
  Tally tally;
  const BenchReadCount before = BenchBytesRead();
  for (size_t i = 0; i < list.count; ++i) {
    sonivert::editor::FileKind kind = sonivert::editor::FileKind::None;
    try {
      kind = formats.Load(list.names[i])->Kind();
    } catch (const sonivert::platform::FileOpenError&) {
      // The editor shows the error; the file counts as neither kind.
    }
    switch (kind) {
      case sonivert::editor::FileKind::Mp3: TakeMpeg(mpeg, tally); break;
      case sonivert::editor::FileKind::Ogg: TakeOgg(ogg, tally); break;
      case sonivert::editor::FileKind::None: ++tally.none; break;
    }
  }
  const BenchReadCount after = BenchBytesRead();

  std::printf("{\"files\": %zu, \"mp3\": %ld, \"ogg\": %ld, \"none\": %ld, \"titled\": %ld, \"text_bytes\": %llu",
              list.count, tally.mp3, tally.ogg, tally.none, tally.titled, tally.textBytes);
  if (countBytes) std::printf(", \"rchar\": %lld", BenchBytesBetween(before, after));
  std::printf(", \"facts\": %.17g}\n", tally.facts);
  return 0;
}
