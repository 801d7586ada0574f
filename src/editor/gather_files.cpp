#include "editor/gather_files.h"

#include <algorithm>
#include <filesystem>

#include "platform/file.h"
#include "platform/text.h"

namespace sonivert::editor {
namespace {

namespace fs = std::filesystem;

const char* const kNoSuchName = "нет такого файла или папки";
const char* const kUnreachable = "нет доступа к файлу или папке";
const char* const kNotAFile = "не файл и не папка";
const char* const kUnreadableFolder = "папку нельзя прочитать";

// Adds the audio files of `folder` and its subfolders to `files`, unsorted; a folder
// that cannot be read, the named one or one inside it, goes to `refused`.
void CollectFolder(const fs::path& folder, std::vector<std::string>& files,
                   std::vector<NotDone>& refused) {
  std::error_code error;
  fs::directory_iterator entry(folder, error);
  for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
    const fs::path& path = entry->path();
    // The entry itself, a link not followed: a link to a folder is left alone.
    std::error_code ignored;
    const fs::file_status own = entry->symlink_status(ignored);
    if (fs::is_directory(own)) {
      CollectFolder(path, files, refused);
    } else if (HasAudioExtension(path.filename().string()) && entry->is_regular_file(ignored)) {
      files.push_back(path.string());
    }
  }
  if (error) refused.push_back({folder.string(), kUnreadableFolder});
}

}  // namespace

std::string AbsoluteName(const std::string& name) {
  if (name.empty() || name.front() == '/') return name;
  std::error_code error;
  const fs::path absolute = fs::absolute(name, error);
  return error ? name : absolute.string();
}

bool HasAudioExtension(const std::string& fileName) {
  const std::string extension = platform::UpperCaseAscii(platform::ExtractFileExt(fileName));
  return extension == ".MP3" || extension == ".OGG" || extension == ".OPUS" || extension == ".FLAC";
}

GatheredFiles GatherFiles(const std::vector<std::string>& names) {
  GatheredFiles gathered;
  for (const std::string& given : names) {
    const std::string name = AbsoluteName(given);
    std::error_code error;
    const fs::file_status status = fs::status(name, error);
    if (fs::is_regular_file(status)) {
      gathered.files.push_back(name);
    } else if (fs::is_directory(status)) {
      std::vector<std::string> files;
      CollectFolder(name, files, gathered.refused);
      // std::string compares its bytes as unsigned char.
      std::sort(files.begin(), files.end());
      gathered.files.insert(gathered.files.end(), files.begin(), files.end());
    } else if (status.type() == fs::file_type::not_found) {
      gathered.refused.push_back({name, kNoSuchName});
    } else {
      gathered.refused.push_back({name, fs::status_known(status) ? kNotAFile : kUnreachable});
    }
  }
  return gathered;
}

}  // namespace sonivert::editor
