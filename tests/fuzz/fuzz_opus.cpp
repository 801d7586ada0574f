// TOpus load, and save of the loaded comments as they are or changed, on any file
// content, under each code page.

#include "fuzz_support.h"
#include "ogg_pages.h"
#include "opus/opus.h"
#include "platform/codepage.h"

using namespace sonivert;
using namespace sonivert::fuzz;

namespace {

// What a reading gives back of a value written under `name`: what lies in the first
// 250 bytes of its entry.
std::string ReadBack(std::string_view name, const std::string& value) { return value.substr(0, 250 - name.size() - 1); }

// An empty Artist or Comment may read back as the PERFORMER or DESCRIPTION entry that
// the save kept.
bool SameOrFallback(std::string_view name, const std::string& saved, const std::string& reloaded) {
  return saved.empty() || ReadBack(name, saved) == reloaded;
}

bool SameComments(const TOpus& saved, const TOpus& reloaded) {
  return ReadBack("TITLE", saved.Title) == reloaded.Title && SameOrFallback("ARTIST", saved.Artist, reloaded.Artist) &&
         ReadBack("ALBUM", saved.Album) == reloaded.Album && saved.Track == reloaded.Track &&
         ReadBack("DATE", saved.Date) == reloaded.Date && ReadBack("GENRE", saved.Genre) == reloaded.Genre &&
         SameOrFallback("COMMENT", saved.Comment, reloaded.Comment) && saved.VendorString == reloaded.VendorString;
}

// What the editor changes before saving, picked by the input's last byte (its rest
// after division by 4 picks the code page, kCodePages): nothing, comments that need
// more lacing values, comments too long for one page, or none at all.
enum class Change { kNone, kLonger, kOverPages, kCleared };

void ChangeComments(TOpus& opus, uint8_t choice) {
  std::string* fields[] = {&opus.Title, &opus.Artist, &opus.Album, &opus.Date, &opus.Genre, &opus.Comment};
  switch (static_cast<Change>(choice % 4)) {
    case Change::kNone:
      break;
    case Change::kLonger:
      for (std::string* field : fields) *field = std::string(200, 'v');
      opus.Track = 65535;
      break;
    case Change::kOverPages:
      for (std::string* field : fields) *field = std::string(11000, 'v');
      break;
    case Change::kCleared:
      for (std::string* field : fields) field->clear();
      opus.Track = 0;
      break;
  }
}

}  // namespace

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

  ChangeComments(opus, choice);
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
  return 0;
}
