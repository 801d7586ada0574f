/* Runs one command and measures it: the wall time from its start to its end, the
   peak resident memory of the child (getrusage), and the bytes it wrote (its
   /proc/PID/io, read before the child is reaped). The benchmark runs every tool
   through it, because a child forked from the Python harness would inherit the
   harness's memory high-water mark across exec.

     run_measured RESULT COMMAND [ARG...]

   The command's output is passed through; RESULT gets "wall_seconds max_rss_kib
   user_seconds system_seconds write_bytes wchar": write_bytes counts the bytes that
   the child sent towards the disk (pages it dirtied), wchar those it passed to write
   calls. The exit status is the command's. */

#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static double Seconds(struct timeval time) { return (double)time.tv_sec + (double)time.tv_usec / 1e6; }

/* The write counters of a process that has ended and is not reaped yet; -1 where the
   system does not tell. */
static void WriteCounters(pid_t process, long long* writeBytes, long long* wchar) {
  char name[64];
  snprintf(name, sizeof name, "/proc/%d/io", (int)process);
  *writeBytes = *wchar = -1;
  FILE* io = fopen(name, "r");
  if (io == NULL) return;
  char line[128];
  while (fgets(line, sizeof line, io) != NULL) {
    if (strncmp(line, "write_bytes:", 12) == 0) *writeBytes = atoll(line + 12);
    if (strncmp(line, "wchar:", 6) == 0) *wchar = atoll(line + 6);
  }
  fclose(io);
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fputs("usage: run_measured RESULT COMMAND [ARG...]\n", stderr);
    return 2;
  }
  const double start = Now();
  const pid_t child = fork();
  if (child < 0) {
    perror("fork");
    return 1;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    perror(argv[2]);
    _exit(127);
  }
  siginfo_t ended;
  if (waitid(P_PID, (id_t)child, &ended, WEXITED | WNOWAIT) != 0) {
    perror("waitid");
    return 1;
  }
  const double wall = Now() - start;
  long long writeBytes, wchar;
  WriteCounters(child, &writeBytes, &wchar);
  int status;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) != child) {
    perror("wait4");
    return 1;
  }
  FILE* result = fopen(argv[1], "w");
  if (result == NULL) {
    perror(argv[1]);
    return 1;
  }
  fprintf(result, "%.6f %ld %.6f %.6f %lld %lld\n", wall, usage.ru_maxrss, Seconds(usage.ru_utime),
          Seconds(usage.ru_stime), writeBytes, wchar);
  fclose(result);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
