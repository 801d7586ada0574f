// Times Load and Save of hostile files that are made of millions of tiny pieces: an
// ID3v2 tag of 256 MB filled with small frames, and an Ogg Vorbis file whose comment
// header claims 2^31 - 1 entries and holds millions of tiny ones. Each should cost
// about one pass over its bytes. The counted file operations show how the reading goes.
//
//   hostile_files [FOLDER]     (the files, about 900 MB, are made in FOLDER, default /tmp)

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "mpeg/mpeg_audio.h"
#include "ogg/ogg_vorbis.h"
#include "platform/fault_injection.h"
#include "tags/id3v2.h"

using namespace sonivert;

namespace {

constexpr size_t kTagBody = 0x0FFFFFFF;  // the largest ID3v2 tag: 256 MB
constexpr size_t kOggEntryBytes = 100 * 1024 * 1024;

std::string BigEndian32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

std::string LittleEndian32(uint32_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

// Writes `piece` again and again until `total` bytes are written, then the tail.
void WriteRepeated(std::ofstream& out, const std::string& piece, size_t total) {
  std::string block;
  while (block.size() < (1 << 20)) block += piece;
  size_t written = 0;
  while (written + block.size() <= total) {
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    written += block.size();
  }
  while (written + piece.size() <= total) {
    out << piece;
    written += piece.size();
  }
  out << std::string(total - written, '\0');
}

// An ID3v2.3 tag of 256 MB whose body is `frame` over and over, then a little audio.
void WriteFrameFlood(const std::string& name, const std::string& frame) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << "ID3" << '\3' << '\0' << '\0';
  for (int shift : {21, 14, 7, 0}) out << static_cast<char>(kTagBody >> shift & 0x7F);
  WriteRepeated(out, frame, kTagBody);
  out << std::string(4096, '\xAA');
}

// An Ogg page header (checksum left 0; the reader does not check it) for one packet.
std::string OggPageHeader(uint8_t type, uint32_t sequence, size_t packetLength) {
  std::string header = "OggS";
  header += '\0';
  header += static_cast<char>(type);
  header += std::string(8, '\0');  // granule position
  header += LittleEndian32(1) + LittleEndian32(sequence) + LittleEndian32(0);
  std::string lacing(packetLength / 255, '\xFF');
  lacing += static_cast<char>(packetLength % 255);
  header += static_cast<char>(lacing.size());
  return header + lacing;
}

// An Ogg Vorbis file whose comment header claims 2^31 - 1 entries; after the short
// second page come 100 MB of entries of the form `entry`, read on as the header goes.
void WriteEntryFlood(const std::string& name, const std::string& entry) {
  std::string ident = "\1vorbis" + LittleEndian32(0) + '\2' + LittleEndian32(44100) + LittleEndian32(0) +
                      LittleEndian32(128000) + LittleEndian32(0) + "\xB8\1";
  const std::string comment = "\3vorbis" + LittleEndian32(3) + "Enc" + LittleEndian32(0x7FFFFFFF);
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << OggPageHeader(2, 0, ident.size()) << ident << OggPageHeader(0, 1, comment.size()) << comment;
  WriteRepeated(out, LittleEndian32(static_cast<uint32_t>(entry.size())) + entry, kOggEntryBytes);
}

void Time(const char* what, const std::string& name, const std::function<bool()>& action) {
  platform::fault_injection::FailOperation(0);
  const auto start = std::chrono::steady_clock::now();
  const bool result = action();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-28s %-22s %-5s %8.2f s %10lld operations\n", name.substr(name.rfind('/') + 1).c_str(), what,
              result ? "true" : "false", seconds,
              static_cast<long long>(platform::fault_injection::OperationCount()));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp";
  const std::string frames[][2] = {
      {"tiny-title-frames.mp3", "TIT2" + BigEndian32(1) + std::string(3, '\0')},
      {"tiny-unknown-frames.mp3", "XXXX" + BigEndian32(0) + std::string(2, '\0')},
  };
  for (const auto& [file, frame] : frames) {
    const std::string name = folder + "/" + file;
    WriteFrameFlood(name, frame);
    Time("TID3v2.Load", name, [&] { return TID3v2().Load(name); });
    Time("TMPEGaudio.Load", name, [&] { return TMPEGaudio().Load(name); });
    Time("TID3v2.Save", name, [&] {
      TID3v2 tag;
      tag.SetTitle("Title");
      return tag.Save(name);
    });
    ::unlink(name.c_str());
  }
  const std::string entries[][2] = {{"empty-entries.ogg", ""}, {"one-byte-entries.ogg", "a"}};
  for (const auto& [file, entry] : entries) {
    const std::string name = folder + "/" + file;
    WriteEntryFlood(name, entry);
    Time("TOggVorbis.Load", name, [&] { return TOggVorbis().Load(name); });
    Time("TOggVorbis.Save", name, [&] {
      TOggVorbis ogg;
      ogg.Title = "Title";
      return ogg.Save(name);
    });
    ::unlink(name.c_str());
  }
  return 0;
}
