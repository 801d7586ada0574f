// TOggVorbis load, and save of the loaded comments as they are or changed, on any file
// content, under each code page.

#include "comment_fields.h"
#include "fuzz_support.h"
#include "ogg/ogg_vorbis.h"
#include "ogg_pages.h"
#include "platform/codepage.h"

using namespace sonivert;
using namespace sonivert::fuzz;

// The changes before the save: comments that need more lacing values, and comments
// too long for one page.
constexpr size_t kLonger = 200, kOverPages = 11000;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder;
  const std::string_view input = AsText(data, size);
  const std::string name = folder.Write("input.ogg", input);
  const uint8_t choice = size > 0 ? data[size - 1] : 0;
  platform::SetAnsiCodePage(kCodePages[choice / 4 % std::size(kCodePages)]);

  TOggVorbis ogg;
  ogg.Load(name);
  ogg.ChannelMode();
  ogg.BitRate();
  ogg.Valid();

  ChangeComments(ogg, choice, kLonger, kOverPages);
  const bool saved = ogg.Save(name);
  FUZZ_REQUIRE(!Exists(name + "~"));
  const std::string after = ReadAll(name);
  if (!saved) {
    FUZZ_REQUIRE(after == input);
    return 0;
  }
  // Everything up to the end of the first page stays.
  const size_t start = static_cast<size_t>(ogg.LeadingTagSize);
  const OggPageSpan oldFirst = PageAt(input, start), newFirst = PageAt(after, start);
  FUZZ_REQUIRE(oldFirst.valid && newFirst.valid);
  FUZZ_REQUIRE(after.compare(0, newFirst.end, input, 0, oldFirst.end) == 0);
  // Either only the second page changed, and its checksum is right; or the header
  // pages after the first are new, with right checksums, and the later pages moved
  // their sequence numbers at most.
  const OggPageSpan oldSecond = PageAt(input, oldFirst.end), newSecond = PageAt(after, newFirst.end);
  FUZZ_REQUIRE(oldSecond.valid && newSecond.valid);
  const bool secondPageOnly =
      PageChecksumValid(after, newSecond) &&
      after.compare(newSecond.end, std::string::npos, input, oldSecond.end, std::string::npos) == 0;
  if (!secondPageOnly) {
    const std::optional<size_t> oldEnd = HeaderPagesEnd(input, oldFirst.end);
    const std::optional<size_t> newEnd = HeaderPagesEnd(after, newFirst.end);
    FUZZ_REQUIRE(oldEnd && newEnd);
    for (size_t at = newFirst.end; at < *newEnd;) {
      const OggPageSpan page = PageAt(after, at);
      FUZZ_REQUIRE(page.valid && PageChecksumValid(after, page));
      at = page.end;
    }
    FUZZ_REQUIRE(SameButNumbering(input.substr(*oldEnd), std::string_view(after).substr(*newEnd)));
  }

  TOggVorbis reloaded;
  FUZZ_REQUIRE(reloaded.Load(name));
  FUZZ_REQUIRE(SameComments(ogg, reloaded));
  return 0;
}
