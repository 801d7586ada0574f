// tagprobe: the format library's diagnostic tool. It prints what the library reads
// from each file as one JSON object per line, and saves tags the way the editor does.
//
//   tagprobe [--codepage N] FILE...
//   tagprobe [--codepage N] --save v1|v2|ogg FILE Field=Value...

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "json.h"
#include "platform/codepage.h"
#include "probes.h"

using sonivert::tagprobe::JsonObject;
namespace probe = sonivert::tagprobe;

namespace {

int Usage() {
  std::fputs("usage: tagprobe [--codepage N] FILE...\n"
             "       tagprobe [--codepage N] --save v1|v2|ogg FILE Field=Value...\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  size_t i = 0;
  int codePage = 1252;
  if (i + 1 < args.size() && args[i] == "--codepage") {
    codePage = std::atoi(args[i + 1].c_str());
    i += 2;
  }
  if (!sonivert::platform::IsSupportedCodePage(codePage)) return Usage();
  sonivert::platform::SetAnsiCodePage(codePage);
  if (i >= args.size()) return Usage();

  if (args[i] == "--save") {
    if (i + 2 >= args.size()) return Usage();
    const std::string& format = args[i + 1];
    const std::string& file = args[i + 2];
    const std::vector<std::string> assignments(args.begin() + static_cast<std::ptrdiff_t>(i) + 3, args.end());
    JsonObject result;
    if (format == "ogg") result = probe::SaveOgg(file, assignments);
    else return Usage();
    std::printf("%s\n", result.Str().c_str());
    return 0;
  }

  for (; i < args.size(); ++i) {
    JsonObject object;
    object.AddUtf8("file", args[i]);
    object.Add("ogg", probe::ProbeOgg(args[i]));
    std::printf("%s\n", object.Str().c_str());
  }
  return 0;
}
