// TID3v1 load, save of the loaded tag as it is or changed, and remove, on any file
// content.

#include "fuzz_support.h"
#include "platform/text.h"
#include "tags/id3v1.h"

using namespace sonivert;
using namespace sonivert::fuzz;

namespace {

using TextSetter = void (TID3v1::*)(std::string_view);
constexpr TextSetter kTextSetters[] = {&TID3v1::SetTitle, &TID3v1::SetArtist, &TID3v1::SetAlbum, &TID3v1::SetYear,
                                       &TID3v1::SetComment};

// What the editor changes before saving, picked by the input's last byte: nothing, a
// title and a track, texts longer than their fields, nothing left, a comment of the
// whole field without a track, or text of the code page's upper half with a zero byte
// inside.
void Change(TID3v1& tag, uint8_t choice) {
  switch (choice % 6) {
    case 0:  // saved as loaded
      break;
    case 1:
      tag.SetTitle("T");
      tag.SetTrack(7);
      break;
    case 2:  // cut to their widths; the comment to 28 bytes by the track
      for (TextSetter set : kTextSetters) (tag.*set)(std::string(40, 'x'));
      tag.SetTrack(255);
      tag.SetGenreID(147);
      break;
    case 3:
      for (TextSetter set : kTextSetters) (tag.*set)("");
      tag.SetTrack(0);
      tag.SetGenreID(TID3v1::kNoGenre);
      break;
    case 4:  // whose 29th byte, a space, may read back as the mark of a track
      tag.SetComment("A comment that fills it all: x");
      tag.SetTrack(0);
      break;
    case 5:
      tag.SetArtist(std::string("\xC0\xFF\x80 \0 \xE9", 8));
      tag.SetGenreID(0);
      break;
  }
}

// The tag as a reading of its saved block gives it back: every text without its
// trailing bytes 0 to 32, and the comment as its first 28 bytes when the block's bytes
// 125 and 126 (the track, or else the comment's last two bytes) read as a track of
// layout 1.1.
struct ReadBack {
  std::string title, artist, album, year, comment;
  uint8_t track;
  uint8_t genre;
};

ReadBack ExpectedReadBack(const TID3v1& saved) {
  const auto stripped = [](std::string_view text) { return std::string(platform::TrimRightBytes(text)); };
  const std::string& comment = saved.Comment();
  const auto commentByte = [&](size_t i) { return i < comment.size() ? comment[i] : '\0'; };
  const char marker = saved.Track() > 0 ? '\0' : commentByte(28);
  const char track = saved.Track() > 0 ? static_cast<char>(saved.Track()) : commentByte(29);
  const bool layout11 = (marker == '\0' && track != '\0') || (marker == ' ' && track != ' ');
  return {stripped(saved.Title()),
          stripped(saved.Artist()),
          stripped(saved.Album()),
          stripped(saved.Year()),
          stripped(layout11 ? std::string_view(comment).substr(0, 28) : std::string_view(comment)),
          static_cast<uint8_t>(layout11 ? track : 0),
          saved.GenreID()};
}

bool ReadsBackAs(const TID3v1& reloaded, const ReadBack& expected) {
  return reloaded.Title() == expected.title && reloaded.Artist() == expected.artist &&
         reloaded.Album() == expected.album && reloaded.Year() == expected.year &&
         reloaded.Comment() == expected.comment && reloaded.Track() == expected.track &&
         reloaded.GenreID() == expected.genre;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder;
  const std::string_view input = AsText(data, size);
  const std::string name = folder.Write("input.mp3", input);

  TID3v1 tag;
  const bool loaded = tag.Load(name);
  FUZZ_REQUIRE(loaded == (size >= 128));
  tag.Genre();

  TID3v1 changed = tag;
  Change(changed, size > 0 ? data[size - 1] : 0);
  const bool saved = changed.Save(name);
  const std::string afterSave = ReadAll(name);
  if (!saved) {
    FUZZ_REQUIRE(afterSave == input);
  } else {
    const size_t keep = tag.Exists() ? size - 128 : size;
    FUZZ_REQUIRE(afterSave.size() == keep + 128);
    FUZZ_REQUIRE(afterSave.compare(0, keep, input, 0, keep) == 0);
    FUZZ_REQUIRE(afterSave.compare(keep, 3, "TAG") == 0);
    TID3v1 reloaded;
    FUZZ_REQUIRE(reloaded.Load(name) && reloaded.Exists());
    FUZZ_REQUIRE(ReadsBackAs(reloaded, ExpectedReadBack(changed)));
  }

  folder.Write("input.mp3", input);
  const bool removed = tag.Remove(name);
  const std::string afterRemove = ReadAll(name);
  if (!removed) {
    FUZZ_REQUIRE(afterRemove == input);
  } else {
    const bool hadTag = size >= 128 && input.compare(size - 128, 3, "TAG") == 0;
    FUZZ_REQUIRE(afterRemove == input.substr(0, hadTag ? size - 128 : size));
  }
  return 0;
}
