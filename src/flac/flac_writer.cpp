#include "flac/flac_writer.h"

#include <algorithm>
#include <optional>
#include <span>

#include "platform/outcome.h"
#include "platform/replacement_file.h"
#include "platform/undo_journal.h"

namespace sonivert::flac {
namespace {

// A range written in place that ends within the file's first 4096 bytes (one page of
// the disk) is written directly; any other goes through the undo journal, so that a
// crash in the middle of its writing leaves the old blocks or the new ones.
constexpr int64_t kUnjournaledEnd = 4096;
// The data bytes of the padding block that a rebuilt file gets, so that later saves
// find room in place.
constexpr uint32_t kRebuiltPadding = 4096;
// Small pieces of a rebuilt file are gathered up to this many bytes before a write.
constexpr size_t kGatheredBytes = 64 * 1024;

void AppendHeader(std::string& bytes, const BlockHeader& header) {
  const auto encoded = EncodeBlockHeader(header);
  bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
}

// Appends the new comment block, its header marked last when `last`.
void AppendComments(std::string& bytes, NewComments& comments, bool last) {
  const auto length = static_cast<size_t>(comments.Length());
  AppendHeader(bytes, {kVorbisComment, last, static_cast<uint32_t>(length)});
  const size_t start = bytes.size();
  bytes.resize(start + comments.packet.Length());
  comments.packet.Read(bytes.data() + start, static_cast<size_t>(comments.packet.Length()));
  bytes += comments.tail;
}

std::string ReadRange(platform::BufferedReader& reader, int64_t offset, int64_t length) {
  std::string bytes(static_cast<size_t>(length), '\0');
  reader.Seek(offset);
  reader.ReadExact(bytes.data(), bytes.size());
  return bytes;
}

// The range that a save writes in place and its new bytes.
struct InPlace {
  int64_t offset = 0;
  std::string bytes;
};

// The new bytes from the comment block (where it is, or is to be) to the end of the
// first padding block after it, when they fit that range; nothing otherwise. The
// blocks between keep their bytes; the block that ends the range keeps the old last
// one's flag.
std::optional<InPlace> PlanInPlace(platform::BufferedReader& reader, const StreamRecord& record,
                                   NewComments& comments) {
  const int64_t start = record.Comments ? record.Comments->offset : record.StreamInfoBlock.End();
  const int64_t commentsEnd = record.Comments ? record.Comments->End() : start;
  const std::optional<Block>& padding = record.Padding;
  const int64_t end = padding ? padding->End() : commentsEnd;
  const int64_t between = padding ? padding->offset - commentsEnd : 0;
  const int64_t needed = kBlockHeaderSize + static_cast<int64_t>(comments.Length()) + between;
  const int64_t room = end - start;
  const bool exact = needed == room;
  if (!exact && !(padding && needed + kBlockHeaderSize <= room)) return std::nullopt;

  const bool endsLast = padding ? padding->header.last : record.Comments->header.last;
  InPlace write{start, {}};
  write.bytes.reserve(static_cast<size_t>(room));
  AppendComments(write.bytes, comments, endsLast && exact && between == 0);
  if (between > 0) {
    std::string blocks = ReadRange(reader, commentsEnd, between);
    if (exact && endsLast) blocks[static_cast<size_t>(record.BeforePadding - commentsEnd)] |= static_cast<char>(kLastBlockFlag);
    write.bytes += blocks;
  }
  if (!exact) {
    const auto data = static_cast<uint32_t>(room - needed - kBlockHeaderSize);
    AppendHeader(write.bytes, {kPadding, endsLast, data});
    write.bytes.append(data, '\0');
  }
  return write;
}

void WriteInPlace(const std::string& fileName, const InPlace& write) {
  if (write.offset + static_cast<int64_t>(write.bytes.size()) > kUnjournaledEnd) {
    platform::WriteThroughJournal(fileName, write.offset, write.bytes);
    return;
  }
  platform::File file = platform::File::Open(fileName, platform::Access::ReadWrite);
  file.Seek(write.offset);
  file.Write(write.bytes.data(), write.bytes.size());
  file.Close();
}

// The output of a rebuild: small pieces gathered, the contents of blocks and the audio
// copied from the source.
class RebuiltOutput {
 public:
  RebuiltOutput(platform::File& source, platform::File& output) : source_(source), output_(output) {}

  std::string& Gathered() { return gathered_; }
  void Gather() {
    if (gathered_.size() >= kGatheredBytes) Write();
  }
  // Copies `count` bytes of the source from `offset` on; to its end for a negative count.
  void Copy(int64_t offset, int64_t count) {
    Write();
    source_.Seek(offset);
    if (count < 0)
      platform::CopyToEnd(source_, output_);
    else
      platform::CopyBytes(source_, output_, count);
  }
  void Write() {
    output_.Write(gathered_.data(), gathered_.size());
    gathered_.clear();
  }

 private:
  platform::File& source_;
  platform::File& output_;
  std::string gathered_;
};

void Rebuild(const std::string& fileName, platform::File& source, platform::BufferedReader& reader,
             const StreamRecord& record, NewComments& comments) {
  platform::ReplacementFile replacement(fileName);
  RebuiltOutput output(source, replacement.Output());
  // Any leading tag and the marker.
  output.Copy(0, record.StreamInfoBlock.offset);
  const BlockProblem problem = WalkBlocks(reader, record.StreamInfoBlock.offset, [&](const Block& block) {
    if (record.Comments && block.offset == record.Comments->offset) {
      AppendComments(output.Gathered(), comments, false);
    } else if (block.header.type != kPadding) {
      AppendHeader(output.Gathered(), {block.header.type, false, block.header.length});
      if (block.header.length > kGatheredBytes) {
        output.Copy(block.ContentOffset(), block.header.length);
      } else {
        output.Gathered() += ReadRange(reader, block.ContentOffset(), block.header.length);
      }
    }
    if (!record.Comments && block.offset == record.StreamInfoBlock.offset)
      AppendComments(output.Gathered(), comments, false);
    output.Gather();
  });
  if (problem != BlockProblem::None)
    throw platform::FileError("The blocks of \"" + fileName + "\" changed while they were being saved");
  AppendHeader(output.Gathered(), {kPadding, true, kRebuiltPadding});
  output.Gathered().append(kRebuiltPadding, '\0');
  output.Copy(record.AudioOffset, -1);
  source.Close();
  replacement.Commit();
}

}  // namespace

void WriteComments(const std::string& fileName, platform::File& source, platform::BufferedReader& reader,
                   const StreamRecord& record, NewComments& comments) {
  if (comments.Length() > kLargestBlockLength)
    platform::Refuse(fileName, "cannot take new comments: its comment block would exceed 2^24 - 1 bytes",
                     platform::FailureReason::Unrewritable);
  if (std::optional<InPlace> write = PlanInPlace(reader, record, comments)) {
    source.Close();
    WriteInPlace(fileName, *write);
  } else {
    Rebuild(fileName, source, reader, record, comments);
  }
}

}  // namespace sonivert::flac
