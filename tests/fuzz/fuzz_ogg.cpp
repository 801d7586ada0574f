// TOggVorbis load, and save of the loaded comments as they are or changed, on any file
// content, under each code page.

#include "fuzz_support.h"
#include "ogg/ogg_vorbis.h"
#include "ogg_pages.h"
#include "platform/codepage.h"

using namespace sonivert;
using namespace sonivert::fuzz;

namespace {

// A field reads back whole, as the writer strips it.
bool Same(const CommentText& saved, const CommentText& reloaded) { return saved.Text().Trimmed() == reloaded.Text(); }

// An empty Artist or Comment may read back as the PERFORMER or DESCRIPTION entry that
// the save kept.
bool SameOrFallback(const CommentText& saved, const CommentText& reloaded) {
  return saved.Text().Trimmed().empty() || Same(saved, reloaded);
}

bool SameComments(const TOggVorbis& saved, const TOggVorbis& reloaded) {
  return Same(saved.Title, reloaded.Title) && SameOrFallback(saved.Artist, reloaded.Artist) &&
         Same(saved.Album, reloaded.Album) && saved.Track == reloaded.Track && Same(saved.Date, reloaded.Date) &&
         Same(saved.Genre, reloaded.Genre) && SameOrFallback(saved.Comment, reloaded.Comment);
}

// What the editor changes before saving, picked by the input's last byte (its rest
// after division by 4 picks the code page, kCodePages): nothing, comments that need more
// lacing values, comments too long for one page, or none at all; each reads back whole.
enum class Change { kNone, kLonger, kOverPages, kCleared };

void ChangeComments(TOggVorbis& ogg, uint8_t choice) {
  const auto change = static_cast<Change>(choice % 4);
  CommentText* fields[] = {&ogg.Title, &ogg.Artist, &ogg.Album, &ogg.Date, &ogg.Genre, &ogg.Comment};
  switch (change) {
    case Change::kNone:
      break;
    case Change::kLonger:
      for (CommentText* field : fields) *field = std::string(200, 'v');
      ogg.Track = 65535;
      break;
    case Change::kOverPages:
      for (CommentText* field : fields) *field = std::string(11000, 'v');
      break;
    case Change::kCleared:
      for (CommentText* field : fields) field->clear();
      ogg.Track = 0;
      break;
  }
}

}  // namespace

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

  ChangeComments(ogg, choice);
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
