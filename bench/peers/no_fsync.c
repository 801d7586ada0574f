/* Loaded with LD_PRELOAD into the format library's writer for one measurement only:
   fsync and fdatasync return at once, so that the benchmark can show what the flush
   before the atomic rename of a rebuilt file costs. Never used outside the benchmark. */

int fsync(int fd) {
  (void)fd;
  return 0;
}

int fdatasync(int fd) {
  (void)fd;
  return 0;
}
