/*
 * Runs the MPEG audio analysis on one file and reports it as a JSON object with nested "frame" and
 * "vbr" objects, filled in whether or not Load succeeds.
 */
#include <cstring>

#include "mpeg/mpeg_audio.h"
#include "probes.h"

namespace sonivert::tagprobe {

JsonObject ProbeMpeg(const std::string& fileName, bool& valid) {
  TMPEGaudio mpeg;
  const bool loaded = mpeg.Load(fileName);
  // Both references are taken after Load and used while mpeg is still in scope.
  const FrameInfo& frame = mpeg.Frame();
  const VBRData& vbr = mpeg.VBR();

  JsonObject frameObject;
  frameObject.Add("detected", frame.Detected).Add("offset", frame.Offset).Add("length", unsigned{frame.Length});

  // strnlen stops at the array's size, so a signature that fills it without a terminating zero is
  // not read past its end.
  JsonObject vbrObject;
  // The signature is four zero bytes when there is no VBR header; it then reads "".
  vbrObject.Add("present", vbr.Present)
      .AddText("signature", std::string(vbr.Signature, strnlen(vbr.Signature, sizeof vbr.Signature)))
      .Add("frame_count", vbr.FrameCount)
      .Add("byte_count", vbr.ByteCount)
      .Add("quality", unsigned{vbr.Quality})
      .AddText("encoder_tag", vbr.EncoderTag);

  // Validity is separate from the Load result; the caller and the report get the same value.
  valid = mpeg.Valid();
  JsonObject object;
  object.Add("load", loaded)
      .Add("valid", valid)
      .AddText("version", mpeg.Version())
      .AddText("layer", mpeg.Layer())
      .AddText("channel_mode", mpeg.ChannelMode())
      .Add("bitrate", unsigned{mpeg.BitRate()})
      .Add("sample_rate", unsigned{mpeg.SampleRate()})
      .Add("duration", mpeg.Duration())
      .Add("file_length", mpeg.FileLength())
      .AddText("encoder", mpeg.Encoder())
      .Add("frame", frameObject)
      .Add("vbr", vbrObject);
  return object;
}

}  // namespace sonivert::tagprobe
