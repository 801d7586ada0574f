// TMPEGaudio load on any file content.

#include "fuzz_support.h"
#include "mpeg/mpeg_audio.h"

using namespace sonivert;
using namespace sonivert::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder;
  const std::string name = folder.Write("input.mp3", AsText(data, size));

  static TMPEGaudio analyser;  // reused for file after file, as the editor does
  analyser.Load(name);
  analyser.Version();
  analyser.Layer();
  analyser.ChannelMode();
  analyser.BitRate();
  analyser.SampleRate();
  const double duration = analyser.Duration();
  const bool valid = analyser.Valid();
  if (!analyser.Frame().Detected) {
    FUZZ_REQUIRE(!valid && duration == 0 && analyser.FileLength() == 0);
    FUZZ_REQUIRE(!analyser.ID3v1().Exists() && !analyser.ID3v2().Exists());
  }
  return 0;
}
