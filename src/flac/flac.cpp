/*
 * Loads a FLAC file's stream facts and comments into a TFlac and writes edited comments back.
 * Loading by path opens the file and passes a reader to the other Load, which copies the results
 * out of a StreamRecord only once ReadFlacStream has accepted the file. Save does not rely on an
 * earlier Load: it reads the file afresh, refuses one whose blocks or comments are not whole, then
 * gives the new packet and the old block's tail to WriteComments.
 */
#include "flac/flac.h"

#include <memory>
#include <optional>
#include <vector>

#include "flac/flac_reader.h"
#include "flac/flac_writer.h"
#include "platform/bit_rate.h"
#include "platform/buffered_reader.h"
#include "platform/byte_source.h"
#include "platform/file.h"
#include "platform/outcome.h"
#include "tags/vorbis_comment.h"

namespace sonivert {
namespace {

using namespace flac;

// A save reads the metadata blocks it keeps, a cover picture among them, to write them
// again, so it reads in larger blocks than a load.
constexpr size_t kSaveReadBlock = 64 * 1024;

[[noreturn]] void RefuseRewrite(const std::string& fileName, std::string_view why) {
  platform::Refuse(fileName, "cannot take new comments: " + std::string(why), platform::FailureReason::Unrewritable);
}

// The old comment block's bytes after its last entry.
std::string CommentTail(platform::BufferedReader& reader, const StreamRecord& record) {
  if (!record.Comments) return {};
  const Block& block = *record.Comments;
  // A block of 200 bytes whose last entry ends at byte 180 leaves a tail of 20. CommentEnd must
  // not exceed the length, as the cast would turn a negative difference into a huge size.
  std::string tail(static_cast<size_t>(block.header.length - record.CommentEnd), '\0');
  reader.Seek(block.ContentOffset() + record.CommentEnd);
  reader.ReadExact(tail.data(), tail.size());
  return tail;
}

}  // namespace

void TFlac::Reset() {
  FileSize = 0;
  SampleRate = 0;
  ChannelCount = 0;
  BitsPerSample = 0;
  SampleCount = 0;
  AudioSize = 0;
  LeadingTagSize = 0;
  static_cast<VorbisCommentFields&>(*this) = {};
  VendorString.clear();
  valid_ = false;
}

bool TFlac::Load(const std::string& fileName) {
  // Cleared before the opening, which can throw, so the previous file's facts do not outlive a
  // failed Load.
  Reset();
  platform::File file = platform::OpenedForLoad(fileName, failure_);
  platform::BufferedReader reader(file);
  return Load(reader);
}

bool TFlac::Load(platform::BufferedReader& reader) {
  Reset();
  return platform::Attempt(failure_, [&]() -> platform::NotOfKind {
    StreamRecord record;
    if (platform::NotOfKind refusal = ReadFlacStream(reader, record)) return refusal;

    FileSize = record.FileSize;
    LeadingTagSize = record.LeadingTagSize;
    SampleRate = record.Info.SampleRate;
    ChannelCount = record.Info.Channels;
    BitsPerSample = record.Info.BitsPerSample;
    SampleCount = record.Info.TotalSamples;
    // Load does not refuse a file over record.Problem. AudioOffset is then where the walk stopped,
    // so this size also counts the blocks that did not parse.
    AudioSize = record.FileSize - record.AudioOffset;
    vorbis::FieldsFromComments(record.CommentTag, *this);
    VendorString = record.CommentTag.Values[kVendor];
    valid_ = true;
    return std::nullopt;
  });
}

bool TFlac::Save(const std::string& fileName) const {
  // One opening serves the reading of the blocks, the old comments kept and a rebuild.
  std::optional<platform::File> opened = platform::OpenedForSave(fileName, failure_);
  if (!opened) return false;
  platform::File& source = *opened;
  return platform::Attempt(failure_, [&] {
    platform::BufferedReader reader(source, kSaveReadBlock);
    StreamRecord record;
    std::vector<vorbis::CommentString> oldComments;
    platform::Raise(ReadFlacStream(reader, record, &oldComments));
    // Load accepts such a file, but past a broken block neither the remaining blocks nor the start
    // of the audio is known, so nothing could be rewritten around them.
    if (record.Problem != BlockProblem::None) RefuseRewrite(fileName, ProblemText(record.Problem));
    if (record.Comments &&
        (record.CommentReading != vorbis::CommentReading::Whole || record.CommentTag.EntryCount < 0))
      RefuseRewrite(fileName, "its comment block does not hold whole comments");

    const std::optional<Block> comments = record.Comments;
    // The packet's callback holds the reader by reference, so the reader must outlive the packet.
    // Without an old comment block the callback gives an empty source.
    vorbis::CommentPacketBytes packet(
        vorbis::ChooseCommentContent(*this, record.CommentTag, oldComments),
        [&reader, comments]() -> std::unique_ptr<platform::ByteSource> {
          if (!comments) return std::make_unique<platform::SpanSource>(std::span<const uint8_t>());
          return std::make_unique<platform::FileRangeSource>(reader, comments->ContentOffset(), comments->header.length);
        },
        fileName);
    // The tail is read into memory now because WriteComments closes the source.
    NewComments written{packet, CommentTail(reader, record)};
    WriteComments(fileName, source, reader, record, written);
  });
}

std::optional<double> TFlac::Duration() const {
  // A sample count of 0 means unknown, and a rate of 0 cannot divide. 441000 samples at 44100 Hz
  // give 10 seconds.
  if (SampleCount == 0 || SampleRate == 0) return std::nullopt;
  return static_cast<double>(SampleCount) / SampleRate;
}

uint32_t TFlac::BitRate() const { return platform::AverageBitRate(AudioSize, Duration().value_or(0)); }

}  // namespace sonivert
