#pragma once

// Frames of an old version 2.2 tag, or of an unsynchronised version 2.3 tag, in the
// form a version 2.3 tag holds them, so that a save, which writes such tags as version
// 2.3, can keep them: version 2.2 frames under their four-character IDs, those of an
// unsynchronised tag undone.

#include <cstdint>
#include <string>
#include <string_view>

#include "tags/id3v2_frames.h"

namespace sonivert::id3v2 {

// The ID a frame of a tag of `majorVersion` has in version 2.3 form: a version 2.2 ID's
// four-character equivalent, or empty when it has none; any other ID as it stands.
std::string_view IdInForm23(std::string_view id, uint8_t majorVersion);

// True when the frame whose data starts at `dataPosition` of `bytes` (a version 2.2 or
// 2.3 tag's) can be put into version 2.3 form: it lies whole in the tag; a version 2.2
// frame has a four-character equivalent, and a "PIC" frame holds its image format.
bool HasForm23(const TagBytes& bytes, const FrameHeader& frame, int64_t dataPosition);

// Appends the frame in version 2.3 form; it must have one (HasForm23). A frame of an
// unsynchronised tag is taken from the undone bytes, its flags as they stand. A version
// 2.2 frame gets a 10-byte header without flags; "PIC" becomes "APIC", its image format
// a MIME type. A failing read throws platform::FileError.
void AppendForm23(TagBytes& bytes, const FrameHeader& frame, int64_t dataPosition, std::string& out);

}  // namespace sonivert::id3v2
