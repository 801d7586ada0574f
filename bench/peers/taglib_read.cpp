// TagLib's reader in the peer benchmark: opens every listed file through TagLib's
// FileRef, which picks the format by the file's extension, and takes the same facts
// as the format library's reader: the tag fields and the stream's bit rate, sample
// rate, channels and length.
//
//   taglib_read [--io] LIST
//
// Prints the same JSON line as sonivert_read.

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tag.h>
#include <taglib/vorbisfile.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench_common.h"

int main(int argc, char** argv) {
  const bool countBytes = argc == 3 && std::strcmp(argv[1], "--io") == 0;
  if (argc != 2 && !countBytes) {
    std::fputs("usage: taglib_read [--io] LIST\n", stderr);
    return 2;
  }
  BenchFileList list;
  if (!BenchReadFileList(argv[argc - 1], &list)) {
    std::perror(argv[argc - 1]);
    return 1;
  }

  long mp3 = 0, ogg = 0, opus = 0, flac = 0, none = 0, titled = 0;
  unsigned long long textBytes = 0;
  double facts = 0;
  const BenchReadCount before = BenchBytesRead();
  for (size_t i = 0; i < list.count; ++i) {
    TagLib::FileRef file(list.names[i], true, TagLib::AudioProperties::Average);
    const TagLib::AudioProperties* properties = file.isNull() ? nullptr : file.audioProperties();
    if (properties == nullptr || file.tag() == nullptr) {
      ++none;
      continue;
    }
    const TagLib::Tag* tag = file.tag();
    for (const TagLib::String& text : {tag->title(), tag->artist(), tag->album(), tag->comment(), tag->genre()})
      textBytes += text.to8Bit(true).size();
    facts += tag->year() + tag->track() + properties->bitrate() + properties->sampleRate() +
             properties->channels() + properties->lengthInMilliseconds() / 1000.0;
    titled += !tag->title().isEmpty();
    if (dynamic_cast<TagLib::MPEG::File*>(file.file()) != nullptr) {
      ++mp3;
    } else if (dynamic_cast<TagLib::Ogg::Vorbis::File*>(file.file()) != nullptr) {
      ++ogg;
    } else if (dynamic_cast<TagLib::Ogg::Opus::File*>(file.file()) != nullptr) {
      ++opus;
    } else if (dynamic_cast<TagLib::FLAC::File*>(file.file()) != nullptr) {
      ++flac;
    } else {
      ++none;
    }
  }
  const BenchReadCount after = BenchBytesRead();

  std::printf("{\"files\": %zu, \"mp3\": %ld, \"ogg\": %ld, \"opus\": %ld, \"flac\": %ld, \"none\": %ld, "
              "\"titled\": %ld, \"text_bytes\": %llu",
              list.count, mp3, ogg, opus, flac, none, titled, textBytes);
  if (countBytes) std::printf(", \"rchar\": %lld", BenchBytesBetween(before, after));
  std::printf(", \"facts\": %.17g}\n", facts);
  return 0;
}
