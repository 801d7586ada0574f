// TID3v1 load, save and remove on any file content.

#include "fuzz_support.h"
#include "tags/id3v1.h"

using namespace sonivert;
using namespace sonivert::fuzz;

// Loads, saves and removes a tag on one input file. A refused save or removal must leave every
// byte alone, and a successful one may only replace, add or drop 128 bytes at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder;
  const std::string_view input = AsText(data, size);
  const std::string name = folder.Write("input.mp3", input);

  TID3v1 tag;
  const bool loaded = tag.Load(name);
  FUZZ_REQUIRE(loaded == (size >= 128));
  tag.Genre();

  const bool saved = tag.Save(name);
  const std::string afterSave = ReadAll(name);
  if (!saved) {
    FUZZ_REQUIRE(afterSave == input);
  } else {
    // A present tag is overwritten and a missing one appended: 1000 bytes stay 1000 with a tag and
    // become 1128 without.
    const size_t keep = tag.Exists() ? size - 128 : size;
    FUZZ_REQUIRE(afterSave.size() == keep + 128);
    FUZZ_REQUIRE(afterSave.compare(0, keep, input, 0, keep) == 0);
    FUZZ_REQUIRE(afterSave.compare(keep, 3, "TAG") == 0);
    TID3v1 reloaded;
    FUZZ_REQUIRE(reloaded.Load(name) && reloaded.Exists());
    FUZZ_REQUIRE(reloaded.Title() == tag.Title() && reloaded.Artist() == tag.Artist());
    FUZZ_REQUIRE(reloaded.Album() == tag.Album() && reloaded.Year() == tag.Year());
    FUZZ_REQUIRE(reloaded.GenreID() == tag.GenreID());
  }

  // The save may have changed the file, so the input is put back before the removal.
  folder.Write("input.mp3", input);
  const bool removed = tag.Remove(name);
  const std::string afterRemove = ReadAll(name);
  if (!removed) {
    FUZZ_REQUIRE(afterRemove == input);
  } else {
    // Worked out from the input's bytes, independently of what the tag object reports.
    const bool hadTag = size >= 128 && input.compare(size - 128, 3, "TAG") == 0;
    FUZZ_REQUIRE(afterRemove == input.substr(0, hadTag ? size - 128 : size));
  }
  return 0;
}
