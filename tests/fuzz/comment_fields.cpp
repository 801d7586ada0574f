#include "comment_fields.h"

#include <string>

namespace sonivert::fuzz {
namespace {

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

}  // namespace sonivert::fuzz
