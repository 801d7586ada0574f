/*
 * Keeps the tag in the last 128 bytes of a file: both Loads end in ReadTag, which decodes that
 * block into the fields, and Save builds a new block from them. Save and Remove recover an
 * interrupted save first, then read the current tail, whose size and "TAG" mark decide where to
 * write or cut, and only then open the file for writing. Inside platform::Attempt a thrown failure
 * becomes a false result, with its reason in failure_.
 */
#include "tags/id3v1.h"

#include <array>
#include <cstring>

#include "platform/buffered_reader.h"
#include "platform/file.h"
#include "platform/outcome.h"
#include "platform/text.h"
#include "platform/undo_journal.h"
#include "tags/genres.h"

namespace sonivert {
namespace {

using platform::Access;
using platform::File;
using platform::FileError;

constexpr size_t kBlockSize = 128;
using Block = std::array<char, kBlockSize>;

// Field offsets and widths in the block.
constexpr size_t kTitleAt = 3, kArtistAt = 33, kAlbumAt = 63, kYearAt = 93, kCommentAt = 97;
constexpr size_t kTextWidth = 30, kYearWidth = 4, kShortCommentWidth = 28;
constexpr size_t kTrackMarkerAt = 125, kTrackAt = 126, kGenreAt = 127;

// The size is kept with the bytes because Save and Remove work out their file offsets from it.
struct TagBlock {
  Block bytes;
  int64_t fileSize;
  bool HasTag() const { return std::memcmp(bytes.data(), "TAG", 3) == 0; }
};

// The last 128 bytes of the file. Fails when the file cannot be read, and refuses a
// file that is shorter.
TagBlock ReadTagBlock(platform::BufferedReader& reader) {
  TagBlock block;
  block.fileSize = reader.Size();
  // A file of exactly 128 bytes passes and is read from offset 0.
  if (block.fileSize < static_cast<int64_t>(kBlockSize))
    platform::Refuse(reader.Name(), "is shorter than an ID3v1 tag", platform::FailureReason::NotRecognised);
  reader.Seek(block.fileSize - static_cast<int64_t>(kBlockSize));
  reader.ReadExact(block.bytes.data(), kBlockSize);
  return block;
}

// Closes its read-only handle before returning, so Save and Remove do not hold it when they open
// the file for writing.
TagBlock ReadTagBlock(const std::string& fileName) {
  File file = File::Open(fileName, Access::ReadOnly);
  platform::BufferedReader reader(file);
  const TagBlock block = ReadTagBlock(reader);
  file.Close();
  return block;
}

// Layout 1.1 marks the track with a zero (or a space) before a byte that is not one.
uint8_t LayoutOf(const Block& block) {
  const char marker = block[kTrackMarkerAt];
  const char track = block[kTrackAt];
  // Bytes 00 05 mean track 5 and 20 20 is a comment padded with spaces, so layout 1.0; 20 00
  // counts as 1.1 with track 0.
  if ((marker == 0x00 && track != 0x00) || (marker == 0x20 && track != 0x20)) return TID3v1::kVersion11;
  return TID3v1::kVersion10;
}

// The width bounds the text, since a full field has no terminator. Only trailing bytes are
// trimmed; a zero byte between other characters stays in the string.
std::string FieldText(const Block& block, size_t offset, size_t width) {
  return std::string(platform::TrimRightBytes(std::string_view(block.data() + offset, width)));
}

// Trims before cutting, so a cut that falls just after a space keeps that space. The width counts
// bytes, not characters: the year "2004-05-01" becomes "2004".
std::string Limited(std::string_view value, size_t width) {
  return std::string(platform::TrimRightBytes(value).substr(0, width));
}

// Does not check the length: the text must fit its field, which Limited and FieldText ensure for
// the held values. Shorter text leaves the zero bytes of the block behind it.
void PutField(Block& block, size_t offset, const std::string& text) {
  std::memcpy(block.data() + offset, text.data(), text.size());
}

}  // namespace

void TID3v1::Reset() {
  exists_ = false;
  versionId_ = kVersion10;
  title_.clear();
  artist_.clear();
  album_.clear();
  year_.clear();
  comment_.clear();
  track_ = 0;
  genreId_ = kNoGenre;
}

bool TID3v1::Load(const std::string& fileName) {
  // ReadTag resets too, but is not reached when the file cannot be opened; without this the fields
  // of an earlier file would remain.
  Reset();
  platform::RecoverInterruptedSave(fileName, platform::JournalUse::Reading);
  return platform::Attempt(failure_, [&] {
    File file = File::Open(fileName, Access::ReadOnly);
    platform::BufferedReader reader(file);
    ReadTag(reader);
  });
}

bool TID3v1::Load(platform::BufferedReader& reader) {
  return platform::Attempt(failure_, [&] { ReadTag(reader); });
}

void TID3v1::ReadTag(platform::BufferedReader& reader) {
  Reset();
  const TagBlock block = ReadTagBlock(reader);
  // The fields stay empty and Load still succeeds.
  if (!block.HasTag()) return;

  const Block& bytes = block.bytes;
  exists_ = true;
  versionId_ = LayoutOf(bytes);
  title_ = FieldText(bytes, kTitleAt, kTextWidth);
  artist_ = FieldText(bytes, kArtistAt, kTextWidth);
  album_ = FieldText(bytes, kAlbumAt, kTextWidth);
  year_ = FieldText(bytes, kYearAt, kYearWidth);
  if (versionId_ == kVersion11) {
    comment_ = FieldText(bytes, kCommentAt, kShortCommentWidth);
    // The cast keeps tracks above 127 positive where char is signed.
    track_ = static_cast<uint8_t>(bytes[kTrackAt]);
  } else {
    comment_ = FieldText(bytes, kCommentAt, kTextWidth);
  }
  genreId_ = static_cast<uint8_t>(bytes[kGenreAt]);
}

// The layout written follows from track_ alone; versionId_ and exists_ are neither consulted nor
// updated.
bool TID3v1::Save(const std::string& fileName) const {
  Block block{};
  std::memcpy(block.data(), "TAG", 3);
  PutField(block, kTitleAt, title_);
  PutField(block, kArtistAt, artist_);
  PutField(block, kAlbumAt, album_);
  PutField(block, kYearAt, year_);
  PutField(block, kCommentAt, comment_);
  // Must follow the comment, whose bytes 29 and 30 it overwrites: with a track, a 30-byte comment
  // keeps 28. Track 0 leaves all 30.
  if (track_ > 0) {
    block[kTrackMarkerAt] = 0x00;
    block[kTrackAt] = static_cast<char>(track_);
  }
  block[kGenreAt] = static_cast<char>(genreId_);

  return platform::Attempt(failure_, [&] {
    platform::RecoverInterruptedSave(fileName, platform::JournalUse::Changing);
    // Refuses a file shorter than a tag block before anything is changed.
    const TagBlock old = ReadTagBlock(fileName);
    platform::ClearAttributesBeforeSave(fileName, platform::UnclearedAttributes::GoOn);
    File file = File::Open(fileName, Access::ReadWrite);
    // An old tag is overwritten where it stands; a new one is appended, and an append
    // that fails is cut back, so that the file never lacks the bytes it had.
    const int64_t position = old.HasTag() ? old.fileSize - static_cast<int64_t>(kBlockSize) : old.fileSize;
    // In a file of 5000 bytes an old tag is overwritten from 4872 and the size stays; without one,
    // the block goes to 5000 and the file grows to 5128.
    file.Seek(position);
    try {
      file.Write(block.data(), block.size());
    } catch (const FileError&) {
      // Overwriting stays within the old length, so only an append has anything to cut.
      if (!old.HasTag()) {
        file.Seek(old.fileSize);
        file.Truncate();
      }
      throw;
    }
    file.Close();
  });
}

bool TID3v1::Remove(const std::string& fileName) const {
  return platform::Attempt(failure_, [&] {
    platform::RecoverInterruptedSave(fileName, platform::JournalUse::Changing);
    const TagBlock old = ReadTagBlock(fileName);
    // Leaves before the attributes are touched, so a file without a tag is not changed.
    if (!old.HasTag()) return;
    platform::ClearAttributesBeforeSave(fileName, platform::UnclearedAttributes::GoOn);
    File file = File::Open(fileName, Access::ReadWrite);
    file.Seek(old.fileSize - static_cast<int64_t>(kBlockSize));
    // Cuts at the position just sought, which drops exactly one block. The fields held in this
    // object remain.
    file.Truncate();
    file.Close();
  });
}

std::string TID3v1::Genre() const { return genreId_ < GenreCount ? GenreNames[genreId_] : std::string(); }

void TID3v1::SetTitle(std::string_view value) { title_ = Limited(value, kTextWidth); }
void TID3v1::SetArtist(std::string_view value) { artist_ = Limited(value, kTextWidth); }
void TID3v1::SetAlbum(std::string_view value) { album_ = Limited(value, kTextWidth); }
void TID3v1::SetYear(std::string_view value) { year_ = Limited(value, kYearWidth); }
void TID3v1::SetComment(std::string_view value) { comment_ = Limited(value, kTextWidth); }

}  // namespace sonivert
