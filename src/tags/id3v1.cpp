/*
 * Reads, writes and removes the 128-byte block at the end of a file, with the rows of kId3v1Fields
 * saying where each field lies in it. Reading fetches the block whole, decides its layout, then
 * fills the members row by row. Save builds the complete new block from the members before it
 * touches the file. Save and Remove both read the old block afresh, since its presence and the
 * file size decide where to write or cut.
 */
#include "tags/id3v1.h"

#include <array>
#include <cstring>
#include <stdexcept>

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

// Gives the offset of the first row with this storage, so it suits Track and Genre, which have one
// row each; 0 means that no row has it.
constexpr size_t OffsetOf(Id3v1Storage storage) {
  for (const Id3v1FieldRow& row : kId3v1Fields)
    if (row.storage == storage) return row.offset;
  return 0;
}
constexpr size_t kTrackAt = OffsetOf(Id3v1Storage::Track);
constexpr size_t kGenreAt = OffsetOf(Id3v1Storage::Genre);
// The comment of layout 1.1 ends before the track's marker and number.
constexpr size_t kTrackMarkerAt = kTrackAt - 1;
// The comment starts at 97, and 97 + 28 = 125 is the marker's offset.
constexpr size_t kShortCommentWidth = 28;

// Keeps the file size beside the bytes, because Save and Remove work out their positions from it.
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
  if (block.fileSize < static_cast<int64_t>(kBlockSize))
    platform::Refuse(reader.Name(), "is shorter than an ID3v1 tag", platform::FailureReason::NotRecognised);
  reader.Seek(block.fileSize - static_cast<int64_t>(kBlockSize));
  reader.ReadExact(block.bytes.data(), kBlockSize, platform::Reading::Once);
  return block;
}

TagBlock ReadTagBlock(const std::string& fileName) {
  File file = File::Open(fileName, Access::ReadOnly);
  platform::BufferedReader reader(file);
  const TagBlock block = ReadTagBlock(reader);
  file.Close();
  return block;
}

// Layout 1.1 marks the track with a zero (or a space) before a byte that is not one.
uint8_t LayoutOf(const Block& block) {
  // Two zeros or two spaces are just the fill of a short comment: 0x00 then 5 is layout 1.1, 0x20
  // then 0x20 is layout 1.0.
  const char marker = block[kTrackMarkerAt];
  const char track = block[kTrackAt];
  if ((marker == 0x00 && track != 0x00) || (marker == 0x20 && track != 0x20)) return TID3v1::kVersion11;
  return TID3v1::kVersion10;
}

std::string FieldText(const Block& block, size_t offset, size_t width) {
  return std::string(platform::TrimRightBytes(std::string_view(block.data() + offset, width)));
}


}  // namespace

const Id3v1FieldRow* FindId3v1Row(Field field) {
  for (const Id3v1FieldRow& row : kId3v1Fields)
    if (row.field == field) return &row;
  return nullptr;
}

// The match is exact, case included, and the lowest number wins. Numbers end at 147, so none
// collides with kNoGenre (255).
uint8_t GenreIdOfName(std::string_view name) {
  for (int number = 0; number < GenreCount; ++number)
    if (name == GenreNames[number]) return static_cast<uint8_t>(number);
  return TID3v1::kNoGenre;
}

void TID3v1::Reset() {
  exists_ = false;
  versionId_ = kVersion10;
  for (std::string& text : texts_) text.clear();
  track_ = 0;
  genreId_ = kNoGenre;
}

bool TID3v1::Load(const std::string& fileName) {
  // Clears before the opening, so that a file that fails to open leaves no values of an earlier
  // tag.
  Reset();
  return platform::Attempt(failure_, [&] {
    File file = platform::OpenForReading(fileName);
    platform::BufferedReader reader(file);
    Read(reader);
  });
}

void TID3v1::Read(platform::BufferedReader& reader) {
  Reset();
  const TagBlock block = ReadTagBlock(reader);
  if (!block.HasTag()) return;

  const Block& bytes = block.bytes;
  exists_ = true;
  // Must be set before the loop: the comment's width and the track both depend on it.
  versionId_ = LayoutOf(bytes);
  for (const Id3v1FieldRow& row : kId3v1Fields) {
    switch (row.storage) {
      case Id3v1Storage::Text: {
        const bool shortComment = row.field == Field::Comment && versionId_ == kVersion11;
        texts_[FieldIndex(row.field)] = FieldText(bytes, row.offset, shortComment ? kShortCommentWidth : row.width);
        break;
      }
      case Id3v1Storage::Track:
        // In layout 1.0 this byte is the comment's thirtieth, so track_ stays 0.
        if (versionId_ == kVersion11) track_ = static_cast<uint8_t>(bytes[kTrackAt]);
        break;
      case Id3v1Storage::Genre: genreId_ = static_cast<uint8_t>(bytes[kGenreAt]); break;
    }
  }
}

bool TID3v1::Save(const std::string& fileName) const {
  Block block{};
  std::memcpy(block.data(), "TAG", 3);
  for (const Id3v1FieldRow& row : kId3v1Fields) {
    if (row.storage != Id3v1Storage::Text) continue;
    const std::string& text = Text(row.field);
    // Copies without a length check: FieldText and SetText keep each text within its row's width.
    // Shorter texts leave the block's zero fill behind them.
    std::memcpy(block.data() + row.offset, text.data(), text.size());
  }
  // A track overwrites the last two bytes of a longer comment: layout 1.1.
  if (track_ > 0) {
    block[kTrackMarkerAt] = 0x00;
    block[kTrackAt] = static_cast<char>(track_);
  }
  block[kGenreAt] = static_cast<char>(genreId_);

  return platform::Attempt(failure_, [&] {
    // Comes before the old block is read, so that the size and tag found there are those of the
    // recovered file.
    platform::RecoverInterruptedSave(fileName, platform::JournalUse::Changing);
    // Refuses a file shorter than a tag block before anything is changed.
    const TagBlock old = ReadTagBlock(fileName);
    File file = File::Open(fileName, Access::ReadWrite);
    // An old tag is overwritten where it stands; a new one is appended, and an append
    // that fails is cut back, so that the file never lacks the bytes it had.
    const int64_t position = old.HasTag() ? old.fileSize - static_cast<int64_t>(kBlockSize) : old.fileSize;
    // With 5000 bytes, a tag is overwritten from 4872; without one the block goes to 5000 and the
    // file grows to 5128.
    file.Seek(position);
    try {
      file.Write(block.data(), block.size());
    } catch (const FileError&) {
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
    if (!old.HasTag()) return;
    File file = File::Open(fileName, Access::ReadWrite);
    file.Seek(old.fileSize - static_cast<int64_t>(kBlockSize));
    // Cuts at the position just sought: 5000 bytes become 4872.
    file.Truncate();
    file.Close();
  });
}

// Read and SetGenreID store the number unchecked, so the bound is tested here before the table is
// indexed.
std::string TID3v1::Genre() const { return genreId_ < GenreCount ? GenreNames[genreId_] : std::string(); }

// Trims first, then cuts by bytes: a year of "2004-05-01" becomes "2004". The cut is what lets
// Save copy the text unchecked. Fields without a text row, Genre and Track among them, throw.
void TID3v1::SetText(Field field, std::string_view value) {
  const Id3v1FieldRow* row = FindId3v1Row(field);
  if (!row || row->storage != Id3v1Storage::Text) throw std::logic_error("no ID3v1 text field");
  texts_[FieldIndex(field)] = platform::TrimRightBytes(value).substr(0, row->width);
}

}  // namespace sonivert
