// Times ID3v2 saves of one changed field: loads every listed file, then in each round
// sets another year on every loaded tag and saves it into its file, as the editor's
// "save tag v2" does. Prints the median and the fastest round.
//
//   save_bench ROUNDS LIST
//
// LIST names one file per line.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tags/id3v2.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[1]) < 1) {
    std::fputs("usage: save_bench ROUNDS LIST\n", stderr);
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  std::vector<std::string> names;
  std::ifstream list(argv[2]);
  for (std::string name; std::getline(list, name);)
    if (!name.empty()) names.push_back(name);

  std::vector<sonivert::TID3v2> tags(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    if (!tags[i].Load(names[i])) {
      std::fprintf(stderr, "cannot load %s\n", names[i].c_str());
      return 1;
    }
  }

  std::vector<double> seconds;
  for (int round = 0; round < rounds; ++round) {
    const std::string year = std::to_string(2001 + round);
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < names.size(); ++i) {
      tags[i].SetYear(year);
      if (!tags[i].Save(names[i])) {
        std::fprintf(stderr, "cannot save %s\n", names[i].c_str());
        return 1;
      }
    }
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  const double median = seconds[seconds.size() / 2];
  std::printf("%zu files, %d rounds: median %.3f s (%.0f files/s), fastest %.3f s (%.0f files/s)\n", names.size(),
              rounds, median, names.size() / median, seconds.front(), names.size() / seconds.front());
  return 0;
}
