// tagprobe's "flac" section: what TFlac reads of a file.

#include "flac/flac.h"
#include "platform/file.h"
#include "probes.h"

namespace sonivert::tagprobe {

JsonObject ProbeFlac(const std::string& fileName, bool& valid) {
  TFlac flac;
  JsonObject object;
  bool loaded;
  try {
    loaded = flac.Load(fileName);
  } catch (const platform::FileError& error) {
    // Returns before `valid` is assigned, so the caller's initial value stands. Only a FileError
    // ends here; a Load that returns false still gets the full section, with "load" false.
    return object.AddUtf8("error", error.what());
  }
  valid = flac.Valid();
  object.Add("load", loaded)
      .Add("valid", valid)
      .Add("sample_rate", int64_t{flac.SampleRate})
      .Add("channels", unsigned{flac.ChannelCount})
      .Add("bits_per_sample", unsigned{flac.BitsPerSample})
      .Add("total_samples", static_cast<int64_t>(flac.SampleCount))
      // Null when STREAMINFO gives no total.
      .Add("duration", flac.Duration())
      .Add("bitrate", unsigned{flac.BitRate()})
      .Add("file_length", flac.FileSize);
  // Appends the comment fields to the same object, after the audio facts, and returns a copy of
  // it.
  return AddCommentFields(object, flac);
}

}  // namespace sonivert::tagprobe
