// TID3v2 load, and save of the loaded tag as it is or changed, on any file content.

#include "fuzz_support.h"
#include "platform/text.h"
#include "tags/id3v2.h"

using namespace sonivert;
using namespace sonivert::fuzz;

namespace {

// What a reload of the saved tag gives: the loaded texts as the setters store them
// (a year cut from a longer date, or a genre after its number, may end in blanks).
bool SameFields(const TID3v2& loaded, const TID3v2& reloaded) {
  const auto same = [](std::string_view before, std::string_view after) {
    return platform::TrimBytes(before) == after;
  };
  return same(loaded.Title(), reloaded.Title()) && same(loaded.Artist(), reloaded.Artist()) &&
         same(loaded.OrigArtist(), reloaded.OrigArtist()) && same(loaded.Album(), reloaded.Album()) &&
         loaded.Track() == reloaded.Track() && same(loaded.Year(), reloaded.Year()) &&
         same(loaded.Genre(), reloaded.Genre()) && same(loaded.Comment(), reloaded.Comment()) &&
         same(loaded.Composer(), reloaded.Composer()) && same(loaded.Encoder(), reloaded.Encoder()) &&
         same(loaded.Copyright(), reloaded.Copyright()) && same(loaded.Language(), reloaded.Language()) &&
         same(loaded.Link(), reloaded.Link());
}

// What the editor changes before saving, picked by the input's last byte, so that saves
// in place, rebuilds to 4096 bytes and rebuilds to more than 4096 bytes all come up.
void Change(TID3v2& tag, uint8_t choice) {
  switch (choice % 4) {
    case 0:  // saved as loaded
      break;
    case 1:  // a small change
      tag.SetTitle("T");
      tag.SetTrack(7);
      break;
    case 2: {  // more than 4096 bytes of frames, each short enough to be read back whole
      const std::string text(400, 'x');
      for (auto set : {&TID3v2::SetTitle, &TID3v2::SetArtist, &TID3v2::SetOrigArtist, &TID3v2::SetAlbum,
                       &TID3v2::SetYear, &TID3v2::SetGenre, &TID3v2::SetComment, &TID3v2::SetComposer,
                       &TID3v2::SetEncoder, &TID3v2::SetCopyright, &TID3v2::SetLanguage, &TID3v2::SetLink})
        (tag.*set)(text);
      break;
    }
    case 3:  // every field emptied
      for (auto set : {&TID3v2::SetTitle, &TID3v2::SetArtist, &TID3v2::SetOrigArtist, &TID3v2::SetAlbum,
                       &TID3v2::SetYear, &TID3v2::SetGenre, &TID3v2::SetComment, &TID3v2::SetComposer,
                       &TID3v2::SetEncoder, &TID3v2::SetCopyright, &TID3v2::SetLanguage, &TID3v2::SetLink})
        (tag.*set)("");
      tag.SetTrack(0);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder;
  const std::string_view input = AsText(data, size);
  const std::string name = folder.Write("input.mp3", input);

  TID3v2 tag;
  FUZZ_REQUIRE(tag.Load(name) == (size >= 10));
  FUZZ_REQUIRE(tag.Size() >= 0 && static_cast<size_t>(tag.Size()) <= size);

  TID3v2 changed = tag;
  Change(changed, size > 0 ? data[size - 1] : 0);
  const bool saved = changed.Save(name);
  FUZZ_REQUIRE(!Exists(name + "~"));
  const std::string after = ReadAll(name);
  if (!saved) {
    FUZZ_REQUIRE(after == input);
    return 0;
  }
  // The audio after the old tag follows the new tag unchanged.
  TID3v2 reloaded;
  FUZZ_REQUIRE(reloaded.Load(name) && reloaded.Exists() && reloaded.VersionID() == 3);
  const size_t oldTag = tag.Exists() ? static_cast<size_t>(tag.Size()) : 0;
  const size_t newTag = static_cast<size_t>(reloaded.Size());
  FUZZ_REQUIRE(newTag >= 10 && after.size() - newTag == size - oldTag);
  FUZZ_REQUIRE(after.compare(newTag, std::string::npos, input, oldTag, std::string::npos) == 0);
  FUZZ_REQUIRE(SameFields(changed, reloaded));
  return 0;
}
