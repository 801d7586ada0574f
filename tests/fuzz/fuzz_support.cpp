/*
 * Gives a target one directory, made by the constructor and deleted by the destructor, and plain
 * helpers to write and read files in it. A setup failure aborts the run.
 */
#include "fuzz_support.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sonivert::fuzz {

FuzzFolder::FuzzFolder() {
  std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
  pattern += "/sonivert-fuzz-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern then holds the real name.
  if (!mkdtemp(pattern.data())) std::abort();
  path_ = pattern;
}

FuzzFolder::~FuzzFolder() {
  std::error_code ignored;
  // The error code keeps remove_all from throwing file system errors out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string FuzzFolder::Write(std::string_view name, std::string_view content) const {
  const std::string full = Path(name);
  ::unlink(full.c_str());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) std::abort();
  return full;
}

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool Exists(const std::string& name) {
  struct stat info;
  return ::stat(name.c_str(), &info) == 0;
}

}  // namespace sonivert::fuzz
