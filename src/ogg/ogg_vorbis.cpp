#include "ogg/ogg_vorbis.h"

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ogg/little_endian.h"
#include "ogg/ogg_comment_writer.h"
#include "ogg/ogg_header_pages.h"
#include "ogg/ogg_reader.h"
#include "tags/vorbis_comment.h"
#include "platform/buffered_reader.h"
#include "platform/file.h"
#include "platform/outcome.h"

namespace sonivert {
namespace {

using namespace ogg;

// A save reads the whole comment header, checking its pages as it goes, and where it
// lays the header out anew the entries it keeps once more, so it reads in larger blocks
// than a load.
constexpr size_t kSaveReadBlock = 64 * 1024;

// Indexed by the channel count.
constexpr std::array<std::string_view, 3> kChannelModeTexts = {"Unknown", "Mono", "Stereo"};

// Rounds to the nearest whole number, halves to the even neighbour (the default
// rounding mode), and keeps the low 16 bits.
uint16_t RoundToUint16(double value) {
  if (!(std::fabs(value) < 1e18)) return 0;
  return static_cast<uint16_t>(static_cast<int64_t>(std::nearbyint(value)));
}

}  // namespace

void TOggVorbis::Reset() {
  FileSize = 0;
  ChannelCount = 0;
  SampleRate = 0;
  BitRateNominal = 0;
  SampleCount = 0;
  LeadingTagSize = 0;
  static_cast<VorbisCommentFields&>(*this) = {};
  VendorString.clear();
}

bool TOggVorbis::Load(const std::string& fileName) {
  Reset();
  platform::File file = platform::OpenedForLoad(fileName, failure_);
  platform::BufferedReader reader(file);
  return Load(reader);
}

bool TOggVorbis::Load(platform::BufferedReader& reader) {
  Reset();
  return platform::Attempt(failure_, [&]() -> platform::NotOfKind {
    FileInfo info;
    if (platform::NotOfKind refusal = ReadStreamHeaders(reader, info)) return refusal;

    FileSize = info.FileSize;
    SampleCount = info.SampleCount;
    LeadingTagSize = info.LeadingTagSize;
    const VorbisIdentHeader& ident = info.IdentHeader;
    ChannelCount = ident.Channels;
    SampleRate = GetLittleEndian32(ident.SampleRate);
    const auto nominal = static_cast<int32_t>(GetLittleEndian32(ident.BitRateNominal));
    BitRateNominal = RoundToUint16(nominal / 1000.0);

    vorbis::FieldsFromComments(info.CommentHeader, *this);
    VendorString = info.CommentHeader.Values[kVendor];
    return std::nullopt;
  });
}

bool TOggVorbis::Save(const std::string& fileName) const {
  // One opening serves the header reading, the old comments kept and the copy.
  std::optional<platform::File> opened = platform::OpenedForSave(fileName, failure_);
  if (!opened) return false;
  platform::File& source = *opened;
  return platform::Attempt(failure_, [&] {
    platform::BufferedReader reader(source, kSaveReadBlock);
    FileInfo info;
    std::vector<vorbis::CommentString> oldComments;
    HeaderPageWalk headerPages(reader, info.FirstPage.SerialNumber, kVorbisHeaderPackets);
    platform::Raise(ReadStreamHeaders(reader, info, &oldComments, &headerPages));
    if (!CommentHeaderRewritable(info)) RefuseRewrite(fileName, "its comment header is not whole after its first page");

    const OggPageHeader secondPage = info.SecondPage;  // as read: a save rebuilds its table in `info`
    vorbis::CommentPacketBytes packet(
        vorbis::ChooseCommentContent(*this, info.CommentHeader, oldComments),
        [&reader, offset = info.SecondPageOffset, secondPage] {
          return std::make_unique<PacketReader>(reader, offset, secondPage);
        },
        fileName);
    if (RebuildSegmentTable(info, packet.Length()))
      RewriteWithComments(fileName, source, packet, info);
    else
      RewriteWithHeaderPages(fileName, source, packet, info.SecondPageOffset, info.FirstPage.SerialNumber,
                             headerPages.Finish(info.CommentEndInPacket), DamagedPages::Kept);
  });
}

std::string TOggVorbis::ChannelMode() const {
  return std::string(kChannelModeTexts[ChannelCount < kChannelModeTexts.size() ? ChannelCount : 0]);
}

double TOggVorbis::Duration() const {
  if (SampleCount > 0) return SampleRate > 0 ? static_cast<double>(SampleCount) / SampleRate : 0;
  // Without a last page: the stream's bytes over the nominal bit rate, taken as the rate
  // of two channels.
  if (BitRateNominal > 0 && ChannelCount > 0)
    return static_cast<double>(FileSize - LeadingTagSize) / BitRateNominal / ChannelCount / 125 * 2;
  return 0;
}

uint16_t TOggVorbis::BitRate() const {
  const double duration = Duration();
  if (duration <= 0) return 0;
  return RoundToUint16(static_cast<double>(FileSize - LeadingTagSize) / duration / 125);
}

bool TOggVorbis::Valid() const {
  return (ChannelCount == 1 || ChannelCount == 2) && SampleRate != 0 && Duration() > 0.1 && BitRate() != 0;
}

}  // namespace sonivert
