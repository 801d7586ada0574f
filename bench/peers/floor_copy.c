/* The floor of the saving benchmark: what rewriting a file through a copy costs at the
   least. For every listed file it copies the file into "name~" in blocks of 64 KiB,
   optionally flushes the copy to disk, and renames it over the file. Nothing is
   decoded or changed.

     floor_copy [--fsync] LIST

   Prints {"files": ..., "saved": ..., "failed": ...}. */

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "bench_common.h"

static int CopyOver(const char* name, int flush) {
  char temporary[4096];
  if (snprintf(temporary, sizeof temporary, "%s~", name) >= (int)sizeof temporary) return 0;
  const int from = open(name, O_RDONLY | O_CLOEXEC);
  if (from < 0) return 0;
  struct stat info;
  const int to = fstat(from, &info) == 0
                     ? open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 07777)
                     : -1;
  int ok = to >= 0;
  static char block[64 * 1024];
  ssize_t got;
  while (ok && (got = read(from, block, sizeof block)) > 0) ok = write(to, block, (size_t)got) == got;
  if (ok && flush) ok = fsync(to) == 0;
  if (to >= 0 && close(to) != 0) ok = 0;
  close(from);
  if (ok) ok = rename(temporary, name) == 0;
  if (!ok) unlink(temporary);
  return ok;
}

int main(int argc, char** argv) {
  const int flush = argc == 3 && strcmp(argv[1], "--fsync") == 0;
  if (argc != 2 && !flush) {
    fputs("usage: floor_copy [--fsync] LIST\n", stderr);
    return 2;
  }
  BenchFileList list;
  if (!BenchReadFileList(argv[argc - 1], &list)) {
    perror(argv[argc - 1]);
    return 1;
  }
  long saved = 0, failed = 0;
  for (size_t i = 0; i < list.count; ++i) {
    if (CopyOver(list.names[i], flush)) {
      ++saved;
    } else {
      ++failed;
    }
  }
  printf("{\"files\": %zu, \"saved\": %ld, \"failed\": %ld}\n", list.count, saved, failed);
  return 0;
}
