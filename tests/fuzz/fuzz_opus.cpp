// TOpus load, and save of the loaded comments as they are or changed, on any file
// content, under each code page.

#include "comment_fields.h"
#include "fuzz_support.h"
#include "ogg_pages.h"
#include "opus/opus.h"
#include "platform/codepage.h"

using namespace sonivert;
using namespace sonivert::fuzz;

// The changes before the save: comments that need more lacing values, and comments
// too long for one page.
constexpr size_t kLonger = 200, kOverPages = 11000;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder;
  const std::string_view input = AsText(data, size);
  const std::string name = folder.Write("input.opus", input);
  const uint8_t choice = size > 0 ? data[size - 1] : 0;
  platform::SetAnsiCodePage(kCodePages[choice / 4 % std::size(kCodePages)]);

  TOpus opus;
  const bool loaded = opus.Load(name);
  FUZZ_REQUIRE(loaded == opus.Valid());
  opus.Duration();
  opus.BitRate();

  ChangeComments(opus, choice, kLonger, kOverPages);
  const bool saved = opus.Save(name);
  FUZZ_REQUIRE(!Exists(name + "~"));
  const std::string after = ReadAll(name);
  if (!saved) {
    FUZZ_REQUIRE(after == input);
    return 0;
  }
  FUZZ_REQUIRE(loaded);
  // Everything up to the end of the first page stays; the header pages after it are
  // new, with right checksums, and the later pages moved their sequence numbers at most.
  const size_t start = static_cast<size_t>(opus.LeadingTagSize);
  const OggPageSpan oldFirst = PageAt(input, start), newFirst = PageAt(after, start);
  FUZZ_REQUIRE(oldFirst.valid && newFirst.valid);
  FUZZ_REQUIRE(after.compare(0, newFirst.end, input, 0, oldFirst.end) == 0);
  const std::optional<size_t> oldEnd = HeaderPagesEnd(input, oldFirst.end, 1);
  const std::optional<size_t> newEnd = HeaderPagesEnd(after, newFirst.end, 1);
  FUZZ_REQUIRE(oldEnd && newEnd);
  for (size_t at = newFirst.end; at < *newEnd;) {
    const OggPageSpan page = PageAt(after, at);
    FUZZ_REQUIRE(page.valid && PageChecksumValid(after, page));
    at = page.end;
  }
  FUZZ_REQUIRE(SameButNumbering(input.substr(*oldEnd), std::string_view(after).substr(*newEnd)));

  TOpus reloaded;
  FUZZ_REQUIRE(reloaded.Load(name));
  FUZZ_REQUIRE(SameComments(opus, reloaded));
  // A save takes a file whose comment header begins the second page, after "OpusTags".
  const OggPageSpan oldSecond = PageAt(input, oldFirst.end);
  std::optional<uint32_t> vendorLength;
  if (oldSecond.valid) {
    const size_t vendorAt = oldSecond.start + 27 + static_cast<unsigned char>(input[oldSecond.start + 26]) + 8;
    if (vendorAt < oldSecond.end) vendorLength = VendorLength(input.substr(vendorAt, oldSecond.end - vendorAt));
  }
  FUZZ_REQUIRE(SameVendor(vendorLength, opus.VendorString, reloaded.VendorString));
  return 0;
}
