// tagprobe's "opus" section: what TOpus reads of a file.

#include "opus/opus.h"
#include "platform/file.h"
#include "probes.h"

namespace sonivert::tagprobe {

JsonObject ProbeOpus(const std::string& fileName, bool& valid) {
  TOpus opus;
  JsonObject object;
  bool loaded;
  try {
    loaded = opus.Load(fileName);
  } catch (const platform::FileError& error) {
    // The section is then this one member, and `valid` keeps what the caller put in it, which is
    // why the caller initializes it.
    return object.AddUtf8("error", error.what());
  }
  // Read after Load and passed out separately from "load", because the caller picks the file's
  // kind by it.
  valid = opus.Valid();
  object.Add("load", loaded)
      .Add("valid", valid)
      .Add("channels", unsigned{opus.ChannelCount})
      .Add("input_sample_rate", int64_t{opus.InputSampleRate})
      .Add("pre_skip", unsigned{opus.PreSkip})
      .Add("duration", opus.Duration())
      .Add("bitrate", unsigned{opus.BitRate()})
      .Add("file_length", opus.FileSize);
  return AddCommentFields(object, opus);
}

}  // namespace sonivert::tagprobe
