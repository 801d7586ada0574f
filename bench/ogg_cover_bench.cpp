// Times saving a title into an Ogg Vorbis file whose comment header carries a large
// cover picture over many pages, against copying the file once into "name~", flushed
// and renamed over it: a save should cost about one such copy.
//
//   ogg_cover_bench FILE [ROUNDS]     (FILE is left as it was; default 15 rounds)
//
// Each measurement starts from a fresh copy of FILE, made and flushed untimed, and the
// three measurements take turns in every round. The first save lays the header out on
// new pages of 255 segments and renumbers every later page; a second save of the same
// file finds as many header pages and copies the later pages as they stand.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ogg/ogg_vorbis.h"

using namespace sonivert;

namespace {

// Copies `from` into `to` in blocks of 64 KiB, flushed when `flush`; false on a failure.
bool CopyFile(const std::string& from, const std::string& to, bool flush) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = out >= 0;
  static char block[64 * 1024];
  ssize_t got;
  while (ok && (got = read(in, block, sizeof block)) > 0) ok = write(out, block, static_cast<size_t>(got)) == got;
  if (ok && flush) ok = fsync(out) == 0;
  if (out >= 0 && close(out) != 0) ok = false;
  close(in);
  return ok;
}

// What the benchmark times: a plain copy of the file over itself, as a save through
// "name~" does at the least.
bool CopyOver(const std::string& name) {
  return CopyFile(name, name + "~", true) && rename((name + "~").c_str(), name.c_str()) == 0;
}

bool SaveTitle(const std::string& name, const std::string& title) {
  TOggVorbis ogg;
  if (!ogg.Load(name)) return false;
  ogg.Title = title;
  return ogg.Save(name);
}

// One measurement: `action` timed on a fresh copy of the file, after `prepare` untimed.
struct Measurement {
  std::function<bool(const std::string&)> prepare;
  std::function<bool(const std::string&)> action;
  std::vector<double> times;  // ms
};

// The time in milliseconds of `measurement`'s action on a fresh copy of `source`, made
// and flushed with everything else, untimed; negative on a failure.
double TimeOnce(const std::string& source, const std::string& work, const Measurement& measurement) {
  if (!CopyFile(source, work, true) || !measurement.prepare(work)) return -1;
  sync();
  const auto start = std::chrono::steady_clock::now();
  if (!measurement.action(work)) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

double LoadAverage() {
  double load[1];
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: ogg_cover_bench FILE [ROUNDS]\n", stderr);
    return 2;
  }
  const std::string source = argv[1];
  const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 15;
  const std::string work = source + ".bench";
  struct stat info;
  if (stat(source.c_str(), &info) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  const auto nothing = [](const std::string&) { return true; };
  const auto firstSave = [](const std::string& name) { return SaveTitle(name, "First"); };
  Measurement copy{nothing, CopyOver, {}};
  Measurement save{nothing, firstSave, {}};
  Measurement again{firstSave, [](const std::string& name) { return SaveTitle(name, "Again"); }, {}};

  // The three take turns within each round, so that a machine shared with other work
  // slows them alike.
  const double loadBefore = LoadAverage();
  for (int round = 0; round < rounds; ++round) {
    for (Measurement* measurement : {&copy, &save, &again}) {
      const double time = TimeOnce(source, work, *measurement);
      if (time < 0) {
        unlink(work.c_str());
        std::fputs("a copy or a save failed\n", stderr);
        return 1;
      }
      measurement->times.push_back(time);
    }
  }
  unlink(work.c_str());
  const double copyMs = Median(copy.times), saveMs = Median(save.times), againMs = Median(again.times);
  std::printf("%s: %.2f MB, median of %d rounds, load average %.2f before and %.2f after\n", source.c_str(),
              info.st_size / 1e6, rounds, loadBefore, LoadAverage());
  std::printf("  %-52s %8.2f ms\n", "copy into name~, fsync, rename", copyMs);
  std::printf("  %-52s %8.2f ms  %.2fx the copy\n", "save: header on new pages, later pages renumbered", saveMs,
              saveMs / copyMs);
  std::printf("  %-52s %8.2f ms  %.2fx the copy\n", "save again: as many header pages, later pages copied", againMs,
              againMs / copyMs);
  return 0;
}
