/*
 * Changes the comment fields before a save and judges whether they and the vendor string read back
 * as they should. One input byte selects the change, and the comparisons allow for what a save
 * strips or falls back to.
 */
#include "comment_fields.h"

#include <string>

namespace sonivert::fuzz {
namespace {

// Only the saved side is trimmed, so surrounding space in the reloaded text counts as a
// difference.
bool Same(const CommentText& saved, const CommentText& reloaded) { return saved.Text().Trimmed() == reloaded.Text(); }

bool SameOrFallback(const CommentText& saved, const CommentText& reloaded) {
  return saved.Text().Trimmed().empty() || Same(saved, reloaded);
}

}  // namespace

void ChangeComments(VorbisCommentFields& fields, uint8_t choice, size_t longer, size_t muchLonger) {
  CommentText* texts[] = {&fields.Title, &fields.Artist, &fields.Album, &fields.Date, &fields.Genre, &fields.Comment};
  switch (static_cast<Change>(choice % 4)) {
    case Change::kNone:
      break;
    case Change::kLonger:
      for (CommentText* text : texts) *text = std::string(longer, 'v');
      fields.Track = 65535;
      break;
    case Change::kMuchLonger:
      // Unlike the other two changes, this one leaves the track as loaded.
      for (CommentText* text : texts) *text = std::string(muchLonger, 'v');
      break;
    case Change::kCleared:
      for (CommentText* text : texts) text->clear();
      fields.Track = 0;
      break;
  }
}

bool SameComments(const VorbisCommentFields& saved, const VorbisCommentFields& reloaded) {
  return Same(saved.Title, reloaded.Title) && SameOrFallback(saved.Artist, reloaded.Artist) &&
         Same(saved.Album, reloaded.Album) && saved.Track == reloaded.Track && Same(saved.Date, reloaded.Date) &&
         Same(saved.Genre, reloaded.Genre) && SameOrFallback(saved.Comment, reloaded.Comment);
}

std::optional<uint32_t> VendorLength(std::string_view block) {
  if (block.size() < 4) return std::nullopt;
  uint32_t length = 0;
  // Little-endian, read from the highest byte down: 03 00 00 00 gives 3.
  for (int i = 3; i >= 0; --i) length = length << 8 | static_cast<unsigned char>(block[static_cast<size_t>(i)]);
  return length;
}

bool SameVendor(std::optional<uint32_t> vendorLength, const std::string& loaded, const std::string& reloaded) {
  // An unknown length is treated like 0, so an empty reloaded vendor string is then accepted.
  return reloaded == loaded || (reloaded.empty() && vendorLength.value_or(0) == 0);
}

}  // namespace sonivert::fuzz
