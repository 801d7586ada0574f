#include "tags/id3v2_form23.h"

#include <algorithm>
#include <iterator>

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
  if (bytes.MajorVersion() != 2) return true;
  return !IdInForm23(frame.id, 2).empty() && (frame.id != "PIC" || frame.dataSize >= kPictureFormatEnd);
}

void AppendForm23(TagBytes& bytes, const FrameHeader& frame, int64_t dataPosition, std::string& out) {
  FrameHeader header = frame;
  std::string data = bytes.ReadString(dataPosition, frame.dataSize);
  if (bytes.MajorVersion() == 2) {
    header.id = IdInForm23(frame.id, 2);
    if (frame.id == "PIC") data = PictureData(data);
  }
  header.dataSize = static_cast<uint32_t>(data.size());
  AppendFrameHeader(out, header, 3);
  out += data;
}

}  // namespace sonivert::id3v2
