/* The floor of the peer benchmark: the least that any reader of these formats does.
   For every listed file it opens the file, reads its first 10 bytes, its last 128
   bytes and one window of 3,458 bytes (where the audio starts after an ID3v2 tag, as
   a first-frame search reads it), and closes the file. Nothing is decoded.

     floor_read [--io] LIST

   Prints the number of files and the bytes read, in the JSON line of the readers. */

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "bench_common.h"

enum { kHeaderSize = 10, kTailSize = 128, kWindowSize = 3458 };

int main(int argc, char** argv) {
  const int countBytes = argc == 3 && strcmp(argv[1], "--io") == 0;
  if (argc != 2 && !countBytes) {
    fputs("usage: floor_read [--io] LIST\n", stderr);
    return 2;
  }
  BenchFileList list;
  if (!BenchReadFileList(argv[argc - 1], &list)) {
    perror(argv[argc - 1]);
    return 1;
  }

  long opened = 0, none = 0;
  unsigned long long sum = 0;
  unsigned char header[kHeaderSize], tail[kTailSize], window[kWindowSize];
  const BenchReadCount before = BenchBytesRead();
  for (size_t i = 0; i < list.count; ++i) {
    const int fd = open(list.names[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      ++none;
      continue;
    }
    const ssize_t got = read(fd, header, sizeof header);
    /* The window starts where the size of an ID3v2 tag would end it. */
    int64_t start = 0;
    if (got == kHeaderSize && memcmp(header, "ID3", 3) == 0)
      start = ((int64_t)header[6] << 21 | header[7] << 14 | header[8] << 7 | header[9]) + 10;
    if (pread(fd, window, sizeof window, start) > 0) sum += window[0];
    if (lseek(fd, -kTailSize, SEEK_END) >= 0 && read(fd, tail, sizeof tail) == kTailSize) sum += tail[0];
    close(fd);
    ++opened;
  }
  const BenchReadCount after = BenchBytesRead();

  printf("{\"files\": %zu, \"opened\": %ld, \"none\": %ld", list.count, opened, none);
  if (countBytes) printf(", \"rchar\": %lld", BenchBytesBetween(before, after));
  printf(", \"facts\": %llu}\n", sum);
  return 0;
}
