// tagprobe: the format library's diagnostic tool. It prints what the library reads
// from each file as one JSON object per line, and saves tags the way the editor does.
//
//   tagprobe [--codepage N] FILE...
//   tagprobe [--codepage N] --save v1|v2|ogg|opus|flac FILE Field=Value...

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/file_kind.h"
#include "json.h"
#include "platform/codepage.h"
#include "probes.h"

using sonivert::tagprobe::FieldValues;
using sonivert::tagprobe::JsonObject;
namespace editor = sonivert::editor;
namespace probe = sonivert::tagprobe;

namespace {

// Writes to stderr, which leaves stdout to the JSON lines, and returns the exit status for a wrong
// command line.
int Usage() {
  std::fputs("usage: tagprobe [--codepage N] FILE...\n"
             "       tagprobe [--codepage N] --save v1|v2|ogg|opus|flac FILE Field=Value...\n",
             stderr);
  return 2;
}

// --save KIND FILE Field=Value...: prints {"file": ..., "saved": ...}.
int Save(const std::string& kind, const std::string& file, const std::vector<std::string>& assignments) {
  FieldValues fields;
  for (const std::string& assignment : assignments) {
    // Only the first '=' splits: "Title=a=b" sets Title to "a=b", and "Title=" gives an empty
    // value.
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos) return Usage();
    fields.emplace_back(assignment.substr(0, equals), assignment.substr(equals + 1));
  }
  bool saved;
  try {
    if (kind == "v1") {
      saved = probe::SaveId3v1(file, fields);
    } else if (kind == "v2") {
      saved = probe::SaveId3v2(file, fields);
    } else {
      return Usage();
    }
  } catch (const std::invalid_argument& error) {
    // A field name or value that the tag refuses ends with status 2, like a usage error, and
    // prints no JSON.
    std::fprintf(stderr, "tagprobe: %s\n", error.what());
    return 2;
  }
  JsonObject object;
  object.AddUtf8("file", file).Add("saved", saved);
  std::printf("%s\n", object.Str().c_str());
  // Status 0 also when "saved" is false: the outcome is in the JSON.
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  size_t i = 0;
  int codePage = 1252;
  // Taken only as the first argument and only with a value after it; anywhere else the text counts
  // as a file name.
  if (i + 1 < args.size() && args[i] == "--codepage") {
    codePage = std::atoi(args[i + 1].c_str());
    i += 2;
  }
  if (!sonivert::platform::IsSupportedCodePage(codePage)) return Usage();
  // Must come before any probe or save, since AddText converts tag text from the ANSI code page.
  sonivert::platform::SetAnsiCodePage(codePage);
  if (i >= args.size()) return Usage();

  if (args[i] == "--save") {
    // KIND and FILE are required, but the assignments may be absent: with three arguments and i =
    // 0, begin + 3 is the end and the list is empty.
    if (i + 2 >= args.size()) return Usage();
    const std::vector<std::string> assignments(args.begin() + static_cast<std::ptrdiff_t>(i) + 3, args.end());
    // The kinds of Vorbis comments take their fields after the file is read.
    for (const editor::FileKind kind : {editor::FileKind::Ogg, editor::FileKind::Opus, editor::FileKind::Flac}) {
      if (args[i + 1] != probe::KindName(kind)) continue;
      std::printf("%s\n", probe::SaveComments(kind, args[i + 2], assignments).Str().c_str());
      return 0;
    }
    return Save(args[i + 1], args[i + 2], assignments);
  }

  for (; i < args.size(); ++i) {
    JsonObject object;
    object.AddUtf8("file", args[i]);
    object.Add("id3v1", probe::ProbeId3v1(args[i]));
    object.Add("id3v2", probe::ProbeId3v2(args[i]));
    // These start as false because a probe that ends in an "error" object returns without setting
    // its flag.
    bool mpegValid = false, oggValid = false, opusValid = false, flacValid = false;
    object.Add("mpeg", probe::ProbeMpeg(args[i], mpegValid));
    object.Add("ogg", probe::ProbeOgg(args[i], oggValid));
    object.Add("opus", probe::ProbeOpus(args[i], opusValid));
    object.Add("flac", probe::ProbeFlac(args[i], flacValid));
    // What the editor would take the file for.
    const editor::FileKind kind = editor::DecideKind([&](editor::FileKind candidate) {
      // Answers from the flags filled above, so the probes have to run before this decision.
      switch (candidate) {
        case editor::FileKind::Mp3: return mpegValid;
        case editor::FileKind::Ogg: return oggValid;
        case editor::FileKind::Opus: return opusValid;
        case editor::FileKind::Flac: return flacValid;
        case editor::FileKind::None: break;
      }
      return false;
    });
    object.AddUtf8("kind", probe::KindName(kind));
    object.Add("fields", probe::ProbeFields(args[i]));
    std::printf("%s\n", object.Str().c_str());
  }
  // A file that could not be read doesn't change the status; its line carries the error.
  return 0;
}
