#include "opus/opus.h"

#include <memory>
#include <optional>
#include <vector>

#include "ogg/little_endian.h"
#include "ogg/ogg_comment_writer.h"
#include "ogg/ogg_header_pages.h"
#include "ogg/ogg_page_layout.h"
#include "opus/opus_reader.h"
#include "platform/bit_rate.h"
#include "platform/buffered_reader.h"
#include "platform/file.h"
#include "platform/outcome.h"
#include "tags/vorbis_comment.h"

namespace sonivert {
namespace {

using namespace opus;
using ogg::OggPageHeader;

// An Opus stream has one header packet after the first: the comment header, which
// ends its page and may end with its last entry (RFC 7845, sections 3 and 5.2).
constexpr ogg::HeaderPackets kOpusHeaderPackets{1, 0, "comment header"};

// A save reads the whole comment header, checking its pages as it goes, and the entries
// it keeps once more, so it reads in larger blocks than a load.
constexpr size_t kSaveReadBlock = 64 * 1024;

// Refuses the file unless its first page, which a save copies as it stands, lies whole
// in the file with a matching checksum.
void CheckFirstPage(platform::BufferedReader& reader, const StreamRecord& record) {
  const OggPageHeader& page = record.FirstPage;
  std::vector<uint8_t> data(static_cast<size_t>(ogg::PageDataLength(page)));
  reader.Seek(ogg::PageDataOffset(record.LeadingTagSize, page));
  if (reader.ReadUpTo(data.data(), data.size()) != data.size() ||
      ogg::PageChecksum(page, data) != ogg::GetLittleEndian32(page.Checksum))
    ogg::RefuseRewrite(reader.Name(), "its first page is damaged");
}

}  // namespace

void TOpus::Reset() {
  FileSize = 0;
  ChannelCount = 0;
  InputSampleRate = 0;
  PreSkip = 0;
  SampleCount = 0;
  AudioSize = 0;
  LeadingTagSize = 0;
  static_cast<VorbisCommentFields&>(*this) = {};
  VendorString.clear();
  valid_ = false;
}

bool TOpus::Load(const std::string& fileName) {
  Reset();
  platform::File file = platform::OpenedForLoad(fileName, failure_);
  platform::BufferedReader reader(file);
  return Load(reader);
}

bool TOpus::Load(platform::BufferedReader& reader) {
  Reset();
  return platform::Attempt(failure_, [&]() -> platform::NotOfKind {
    StreamRecord record;
    if (platform::NotOfKind refusal = ReadOpusStream(reader, record)) return refusal;

    FileSize = record.FileSize;
    LeadingTagSize = record.LeadingTagSize;
    const OpusHeadBytes& head = record.Head;
    ChannelCount = head.Channels;
    InputSampleRate = ogg::GetLittleEndian32(head.InputSampleRate);
    PreSkip = static_cast<uint16_t>(platform::GetLittleEndian(head.PreSkip));
    SampleCount = record.LastGranule;
    AudioSize = record.FileSize - record.AudioOffset;
    vorbis::FieldsFromComments(record.Comments, *this);
    VendorString = record.Comments.Values[kVendor];
    valid_ = true;
    return std::nullopt;
  });
}

bool TOpus::Save(const std::string& fileName) const {
  // One opening serves the header reading, the old comments kept and the copy.
  std::optional<platform::File> opened = platform::OpenedForSave(fileName, failure_);
  if (!opened) return false;
  platform::File& source = *opened;
  return platform::Attempt(failure_, [&] {
    platform::BufferedReader reader(source, kSaveReadBlock);
    StreamRecord record;
    std::vector<vorbis::CommentString> oldComments;
    ogg::HeaderPageWalk headerPages(reader, record.FirstPage.SerialNumber, kOpusHeaderPackets);
    platform::Raise(ReadOpusStream(reader, record, &oldComments, &headerPages));
    if (!record.HeadAlone) ogg::RefuseRewrite(fileName, "its identification header does not end its first page");
    CheckFirstPage(reader, record);
    if (record.CommentEndInPacket == 0) ogg::RefuseRewrite(fileName, "its comment header is not whole");
    const ogg::OldHeaderPages old = headerPages.Finish(record.CommentEndInPacket);

    vorbis::CommentPacketBytes packet(
        vorbis::ChooseCommentContent(*this, record.Comments, oldComments),
        [&reader, offset = record.SecondPageOffset, secondPage = record.SecondPage] {
          return std::make_unique<ogg::PacketReader>(reader, offset, secondPage);
        },
        fileName);
    ogg::RewriteWithHeaderPages(fileName, source, packet, record.SecondPageOffset, record.FirstPage.SerialNumber, old,
                                ogg::DamagedPages::Refused);
  });
}

double TOpus::Duration() const {
  // A damaged last page may give any granule position, the most negative one too.
  return SampleCount > PreSkip ? static_cast<double>(SampleCount - PreSkip) / kPlaybackRate : 0;
}

uint32_t TOpus::BitRate() const { return platform::AverageBitRate(AudioSize, Duration()); }

}  // namespace sonivert
