// TagLib's writer in the peer benchmark: saves a title into every listed file through
// TagLib, opening each file first.
//
//   taglib_write id3v2|ogg LIST
//   taglib_write id3v2-year|flac-year LIST YEAR
//
// id3v2 saves the ID3v2 title of every MP3 file as a version 2.3 tag, touching no
// other tag (as the format library's writer does), id3v2-year the year YEAR instead;
// ogg saves the Vorbis title of every Ogg Vorbis file; flac-year the year (DATE) of the
// Vorbis comments of every FLAC file. Prints {"files": ..., "saved": ..., "failed": ...}.

#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "bench_common.h"

namespace {

// Sets a field of the ID3v2 tag through `set` and saves the tag.
bool SaveMp3(const char* name, const std::function<void(TagLib::ID3v2::Tag&)>& set) {
  TagLib::MPEG::File file(name, false);
  if (!file.isValid()) return false;
  set(*file.ID3v2Tag(true));
  return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3,
                   TagLib::File::DoNotDuplicate);
}

bool SaveFlacYear(const char* name, unsigned year) {
  TagLib::FLAC::File file(name, false);
  if (!file.isValid()) return false;
  file.xiphComment(true)->setYear(year);
  return file.save();
}

bool SaveOggTitle(const char* name, const std::string& title) {
  TagLib::Ogg::Vorbis::File file(name, false);
  if (!file.isValid()) return false;
  file.tag()->setTitle(title);
  return file.save();
}

}  // namespace

int main(int argc, char** argv) {
  const bool year = argc == 4 && std::strcmp(argv[1], "id3v2-year") == 0;
  const bool flacYear = argc == 4 && std::strcmp(argv[1], "flac-year") == 0;
  const bool mp3 = year || (argc == 3 && std::strcmp(argv[1], "id3v2") == 0);
  if (!mp3 && !flacYear && !(argc == 3 && std::strcmp(argv[1], "ogg") == 0)) {
    std::fputs("usage: taglib_write id3v2|ogg LIST\n       taglib_write id3v2-year|flac-year LIST YEAR\n", stderr);
    return 2;
  }
  const unsigned yearValue = year || flacYear ? static_cast<unsigned>(std::atoi(argv[3])) : 0;
  BenchFileList list;
  if (!BenchReadFileList(argv[2], &list)) {
    std::perror(argv[2]);
    return 1;
  }

  long saved = 0, failed = 0;
  for (size_t i = 0; i < list.count; ++i) {
    const std::string title = "Benchmark title " + std::to_string(i);
    bool done;
    if (flacYear) {
      done = SaveFlacYear(list.names[i], yearValue);
    } else if (year) {
      done = SaveMp3(list.names[i], [&](TagLib::ID3v2::Tag& tag) { tag.setYear(yearValue); });
    } else if (mp3) {
      done = SaveMp3(list.names[i], [&](TagLib::ID3v2::Tag& tag) { tag.setTitle(title); });
    } else {
      done = SaveOggTitle(list.names[i], title);
    }
    ++(done ? saved : failed);
  }
  std::printf("{\"files\": %zu, \"saved\": %ld, \"failed\": %ld}\n", list.count, saved, failed);
  return 0;
}
