/* What the readers and writers of the peer benchmark share, in C so that the floor
   reader can use it too: the list of files to go over, and the count of bytes that
   the process has read through system calls (rchar of /proc/self/io). */
#ifndef SONIVERT_BENCH_PEERS_BENCH_COMMON_H
#define SONIVERT_BENCH_PEERS_BENCH_COMMON_H

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* A list of file names: the lines of a text file, read whole. */
typedef struct {
  char** names;
  size_t count;
  char* text;
} BenchFileList;

static inline int BenchReadFileList(const char* listName, BenchFileList* list) {
  FILE* file = fopen(listName, "rb");
  if (file == NULL) return 0;
  fseek(file, 0, SEEK_END);
  const long size = ftell(file);
  fseek(file, 0, SEEK_SET);
  list->text = (char*)malloc((size_t)size + 1);
  if (list->text == NULL || fread(list->text, 1, (size_t)size, file) != (size_t)size) {
    fclose(file);
    return 0;
  }
  fclose(file);
  list->text[size] = '\0';
  list->count = 0;
  for (long i = 0; i < size; ++i) list->count += list->text[i] == '\n';
  list->names = (char**)malloc((list->count + 1) * sizeof(char*));
  size_t n = 0;
  for (char* line = strtok(list->text, "\n"); line != NULL; line = strtok(NULL, "\n")) list->names[n++] = line;
  list->count = n;
  return 1;
}

/* Bytes read by this process so far, not counting the bytes of this query itself, so
   that the difference of two queries is what was read between them. */
typedef struct {
  long long rchar;
  long long ownBytes;
} BenchReadCount;

static inline BenchReadCount BenchBytesRead(void) {
  BenchReadCount count = {-1, 0};
  char text[1024];
  const int fd = open("/proc/self/io", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return count;
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return count;
  text[got] = '\0';
  const char* field = strstr(text, "rchar:");
  if (field != NULL) count.rchar = atoll(field + 6);
  count.ownBytes = got;
  return count;
}

/* Bytes read between two queries. */
static inline long long BenchBytesBetween(BenchReadCount before, BenchReadCount after) {
  return after.rchar - before.rchar - before.ownBytes;
}

#endif
