#include "tags/id3v2_form23.h"

#include <algorithm>
#include <iterator>

#include "tags/id3v2_text.h"

namespace sonivert::id3v2 {
namespace {

// The four-character equivalents of version 2.2 frame IDs, as "ID3v2.3.0" lists the
// frames that replace them, with the sort and compilation frames that players add.
constexpr struct {
  std::string_view id22, id23;
} kIds22[] = {
    {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"COM", "COMM"}, {"CRA", "AENC"}, {"ETC", "ETCO"}, {"EQU", "EQUA"},
    {"GEO", "GEOB"}, {"IPL", "IPLS"}, {"LNK", "LINK"}, {"MCI", "MCDI"}, {"MLL", "MLLT"}, {"PIC", "APIC"},
    {"POP", "POPM"}, {"REV", "RVRB"}, {"RVA", "RVAD"}, {"SLT", "SYLT"}, {"STC", "SYTC"}, {"TAL", "TALB"},
    {"TBP", "TBPM"}, {"TCM", "TCOM"}, {"TCO", "TCON"}, {"TCR", "TCOP"}, {"TDA", "TDAT"}, {"TDY", "TDLY"},
    {"TEN", "TENC"}, {"TFT", "TFLT"}, {"TIM", "TIME"}, {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TLE", "TLEN"},
    {"TMT", "TMED"}, {"TOA", "TOPE"}, {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOR", "TORY"}, {"TOT", "TOAL"},
    {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TPA", "TPOS"}, {"TPB", "TPUB"},
    {"TRC", "TSRC"}, {"TRD", "TRDA"}, {"TRK", "TRCK"}, {"TSI", "TSIZ"}, {"TSS", "TSSE"}, {"TT1", "TIT1"},
    {"TT2", "TIT2"}, {"TT3", "TIT3"}, {"TXT", "TEXT"}, {"TXX", "TXXX"}, {"TYE", "TYER"}, {"UFI", "UFID"},
    {"ULT", "USLT"}, {"WAF", "WOAF"}, {"WAR", "WOAR"}, {"WAS", "WOAS"}, {"WCM", "WCOM"}, {"WCP", "WCOP"},
    {"WPB", "WPUB"}, {"WXX", "WXXX"}, {"TCP", "TCMP"}, {"TST", "TSOT"}, {"TSP", "TSOP"}, {"TSA", "TSOA"},
    {"TS2", "TSO2"}, {"TSC", "TSOC"},
};

// A "PIC" frame's data: encoding byte, three letters of image format, then picture type,
// description and picture as "APIC" has them.
constexpr size_t kPictureFormatEnd = 4;

// The status flags of a version 2.4 frame in their version 2.3 places.
uint8_t StatusFlags23(uint8_t flags24) {
  constexpr struct {
    uint8_t bit24, bit23;
  } kPlaces[] = {
      {kTagAlterPreservation, kTagAlterPreservation23},
      {kFileAlterPreservation, kFileAlterPreservation23},
      {kReadOnlyFrame, kReadOnlyFrame23},
  };
  uint8_t flags23 = 0;
  for (const auto& place : kPlaces)
    if (flags24 & place.bit24) flags23 |= place.bit23;
  return flags23;
}

// The encoded strings of `data` from `start` on, `count` of them, as UTF-16 text; the
// bytes before `start` and after the strings stay as they are, the encoding byte
// becomes kUtf16.
std::string WithStringsAsUtf16(const std::string& data, size_t start, size_t count) {
  const auto encoding = static_cast<unsigned char>(data[0]);
  const std::string_view strings = std::string_view(data).substr(std::min(start, data.size()));
  size_t used = 0;
  const std::string converted = StringsAsUtf16(strings, encoding, count, used);
  std::string result = static_cast<char>(kUtf16) + data.substr(1, std::min(start, data.size()) - 1);
  return result + converted + std::string(strings.substr(used));
}

// Version 2.4 data whose text is UTF-16 big-endian or UTF-8, in a layout known here,
// with that text as UTF-16; any other data as it stands.
std::string TextInUtf16(std::string_view id, const std::string& data) {
  if (data.empty() || (data[0] != kUtf16BigEndian && data[0] != kUtf8)) return data;
  if (id[0] == 'T') return WithStringsAsUtf16(data, 1, kAllStrings);
  if (id == "COMM" || id == "USLT") return WithStringsAsUtf16(data, 4, kAllStrings);  // after the language
  if (id == "WXXX") return WithStringsAsUtf16(data, 1, 1);  // the URL stays ISO-8859-1
  if (id == "APIC") {
    // MIME type, its terminator and the picture type come before the description.
    const size_t mimeEnd = data.find('\0', 1);
    if (mimeEnd == std::string::npos || mimeEnd + 2 > data.size()) return data;
    return WithStringsAsUtf16(data, mimeEnd + 2, 1);
  }
  return data;
}

// A "PIC" frame's data as "APIC" data: the image format becomes a MIME type.
std::string PictureData(const std::string& data) {
  const std::string_view format = std::string_view(data).substr(1, kPictureFormatEnd - 1);
  std::string mime = "image/";
  if (format == "JPG") {
    mime += "jpeg";
  } else if (format == "PNG") {
    mime += "png";
  } else {
    std::transform(format.begin(), format.end(), std::back_inserter(mime),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  }
  return data.substr(0, 1) + mime + '\0' + data.substr(kPictureFormatEnd);
}

}  // namespace

std::string_view IdInForm23(std::string_view id, uint8_t majorVersion) {
  if (majorVersion != 2) return id;
  const auto found = std::find_if(std::begin(kIds22), std::end(kIds22), [&](const auto& ids) { return ids.id22 == id; });
  return found == std::end(kIds22) ? std::string_view() : found->id23;
}

bool HasForm23(const TagBytes& bytes, const FrameHeader& frame, int64_t dataPosition) {
  if (dataPosition + frame.dataSize > bytes.TagEnd()) return false;
  switch (bytes.MajorVersion()) {
    case 2:
      return !IdInForm23(frame.id, 2).empty() && (frame.id != "PIC" || frame.dataSize >= kPictureFormatEnd);
    case 4: {
      const DataLayout layout = LayoutOf(4, frame.formatFlags);
      return layout.usable && frame.syncsafeSize && frame.dataSize >= layout.prefix;
    }
    default:
      return true;
  }
}

void AppendForm23(TagBytes& bytes, const FrameHeader& frame, int64_t dataPosition, std::string& out) {
  const uint8_t version = bytes.MajorVersion();
  FrameHeader header = frame;
  std::string data = bytes.ReadString(dataPosition, frame.dataSize);
  if (version == 2) {
    header.id = IdInForm23(frame.id, 2);
    if (frame.id == "PIC") data = PictureData(data);
  } else if (version == 4) {
    const DataLayout layout = LayoutOf(4, frame.formatFlags);
    data.erase(0, layout.prefix);
    if (layout.unsynchronised) Resynchronise(data);
    data = TextInUtf16(frame.id, data);
    header.statusFlags = StatusFlags23(frame.statusFlags);
    header.formatFlags = 0;
  }
  header.dataSize = static_cast<uint32_t>(data.size());
  AppendFrameHeader(out, header);
  out += data;
}

}  // namespace sonivert::id3v2
