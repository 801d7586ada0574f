// Group tag writing and group renaming over a list of files, driven through the
// editor's main window offscreen the way a user drives it: the files added with "add
// to list", fields filled and ticked, "run group" pressed and confirmed. Prints files
// per second for each operation and the peak memory of the process (ru_maxrss).
//
//   group_bench FILES.txt
//
// FILES.txt lists one full path a line. The files are rewritten and renamed: give the
// program a copy.

#include <sys/resource.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "ui/dialogs.h"
#include "ui/sonivert.h"
#include "ui/toolkit.h"

namespace {

using Clock = std::chrono::steady_clock;

// Answers every box as a user who says Yes, and chooses the benchmark's files.
class BenchDialogs : public sonivert::ui::Dialogs {
 public:
  explicit BenchDialogs(std::vector<std::string> files) : files_(std::move(files)) {}
  void Information(const QString& text) override { informations.push_back(text); }
  bool Confirm(const QString&) override { return true; }
  std::vector<std::string> OpenFiles(sonivert::ui::OpenDialogOptions&) override { return files_; }
  void Error(const QString& message) override { errors.push_back(message); }

  std::vector<QString> informations;
  std::vector<QString> errors;

 private:
  std::vector<std::string> files_;
};

double PeakMemoryMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

std::vector<std::string> ReadList(const char* listFile) {
  std::ifstream in(listFile);
  std::vector<std::string> files;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) files.push_back(line);
  return files;
}

double MeanSizeMB(const std::vector<std::string>& files) {
  double total = 0;
  for (const std::string& file : files) {
    auto handle = sonivert::platform::File::Open(file, sonivert::platform::Access::ReadOnly);
    total += static_cast<double>(handle.Size());
  }
  return files.empty() ? 0 : total / static_cast<double>(files.size()) / (1024.0 * 1024.0);
}

// Presses "run group" and returns the seconds it took; false when the run showed an error.
bool TimedRun(sonivert::TSonivert& window, BenchDialogs& dialogs, double& seconds) {
  const size_t errors = dialogs.errors.size();
  const auto start = Clock::now();
  window.Button8->click();
  seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (size_t i = errors; i < dialogs.errors.size(); ++i)
    std::fprintf(stderr, "error: %s\n", dialogs.errors[i].toLocal8Bit().constData());
  return dialogs.errors.size() == errors;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILES.txt\n", argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  sonivert::ui::SetApplicationTitle(QStringLiteral("Sonivert"));

  const std::vector<std::string> files = ReadList(argv[1]);
  const double meanSize = MeanSizeMB(files);
  BenchDialogs dialogs(files);
  sonivert::TSonivert window(dialogs);
  window.show();
  window.Button6->click();  // "add to list": every file, the first one loaded
  const int count = window.pli->count();

  // Shared values for fields that leave titles, artists and albums alone, so that the
  // renaming afterwards has names to build. The comment is long enough that most ID3v2
  // tags outgrow their padding and their files are rebuilt.
  window.eyear->setText(QStringLiteral("2024"));
  window.ecomment->setPlainText(QString(2000, u'c'));
  window.cgenre->setText(QStringLiteral("Benchmark"));
  window.ecomposer->setText(QStringLiteral("Composer"));
  window.elanguage->setText(QStringLiteral("eng"));
  window.track2->setText(QStringLiteral("7"));
  for (QCheckBox* box : {window.cyear, window.ccomment, window.chgenre, window.ccomposer,
                         window.clang, window.ctrack2})
    box->setChecked(true);

  const double memoryBefore = PeakMemoryMB();
  double writeSeconds = 0;
  window.rtags->setChecked(true);
  if (!TimedRun(window, dialogs, writeSeconds)) return 1;

  window.mas->setText(QStringLiteral("TA"));
  window.rfname->setChecked(true);
  double renameSeconds = 0;
  if (!TimedRun(window, dialogs, renameSeconds)) return 1;
  int renamed = 0;
  for (int i = 0; i < count; ++i)
    if (window.pli->FilePath(i) != files[static_cast<size_t>(i)]) ++renamed;

  std::printf("files: %d, %.2f MB each on average\n", count, meanSize);
  std::printf("group tag writing: %.2f s, %.0f files/s\n", writeSeconds, count / writeSeconds);
  std::printf("group renaming:    %.2f s, %.0f files/s (%d renamed)\n", renameSeconds,
              count / renameSeconds, renamed);
  std::printf("peak memory: %.1f MB (%.1f MB before the first operation)\n", PeakMemoryMB(),
              memoryBefore);
  return 0;
}
