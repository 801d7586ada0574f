// TOggVorbis load, and save of the loaded comments as they are or changed, on any file
// content.

#include "fuzz_support.h"
#include "ogg/ogg_vorbis.h"
#include "ogg_pages.h"

using namespace sonivert;
using namespace sonivert::fuzz;

namespace {

bool SameComments(const TOggVorbis& a, const TOggVorbis& b) {
  return a.Title == b.Title && a.Artist == b.Artist && a.Album == b.Album && a.Track == b.Track &&
         a.Date == b.Date && a.Genre == b.Genre && a.Comment == b.Comment;
}

// What the editor changes before saving, picked by the input's last byte: nothing,
// comments that need more lacing values but are read back whole (at most 250 bytes an
// entry), comments too long for one page (the save must refuse them), or none at all.
enum class Change { kNone, kLonger, kTooLong, kCleared };

Change ChangeComments(TOggVorbis& ogg, uint8_t choice) {
  const auto change = static_cast<Change>(choice % 4);
  std::string* fields[] = {&ogg.Title, &ogg.Artist, &ogg.Album, &ogg.Date, &ogg.Genre, &ogg.Comment};
  switch (change) {
    case Change::kNone:
      break;
    case Change::kLonger:
      for (std::string* field : fields) *field = std::string(200, 'v');
      ogg.Track = 65535;
      break;
    case Change::kTooLong:
      for (std::string* field : fields) *field = std::string(11000, 'v');
      break;
    case Change::kCleared:
      for (std::string* field : fields) field->clear();
      ogg.Track = 0;
      break;
  }
  return change;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder;
  const std::string_view input = AsText(data, size);
  const std::string name = folder.Write("input.ogg", input);

  TOggVorbis ogg;
  ogg.Load(name);
  ogg.ChannelMode();
  ogg.BitRate();
  ogg.Valid();

  const Change change = ChangeComments(ogg, size > 0 ? data[size - 1] : 0);
  const bool saved = ogg.Save(name);
  FUZZ_REQUIRE(!saved || change != Change::kTooLong);
  FUZZ_REQUIRE(!Exists(name + "~"));
  const std::string after = ReadAll(name);
  if (!saved) {
    FUZZ_REQUIRE(after == input);
    return 0;
  }
  // Only the second page changes, and its checksum is right.
  const size_t start = static_cast<size_t>(ogg.LeadingTagSize);
  const OggPageSpan oldFirst = PageAt(input, start), newFirst = PageAt(after, start);
  FUZZ_REQUIRE(oldFirst.valid && newFirst.valid);
  const OggPageSpan oldSecond = PageAt(input, oldFirst.end), newSecond = PageAt(after, newFirst.end);
  FUZZ_REQUIRE(oldSecond.valid && newSecond.valid);
  FUZZ_REQUIRE(after.compare(0, newFirst.end, input, 0, oldFirst.end) == 0);
  FUZZ_REQUIRE(PageChecksumValid(after, newSecond));
  FUZZ_REQUIRE(after.compare(newSecond.end, std::string::npos, input, oldSecond.end, std::string::npos) == 0);

  TOggVorbis reloaded;
  FUZZ_REQUIRE(reloaded.Load(name));
  FUZZ_REQUIRE(SameComments(ogg, reloaded));
  return 0;
}
