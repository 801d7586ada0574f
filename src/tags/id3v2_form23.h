#pragma once

// Frames of an old tag of any version in the form a version 2.3 tag holds them, so that
// a save can keep them: version 2.3 frames as they stand, version 2.4 frames with their
// flags in the 2.3 places and their text in an encoding 2.3 has, version 2.2 frames
// under their four-character IDs.

#include <cstdint>
#include <string>
#include <string_view>

#include "tags/id3v2_frames.h"

namespace sonivert::id3v2 {

// The ID a frame of a tag of `majorVersion` has in version 2.3 form: a version 2.2 ID's
// four-character equivalent, or empty when it has none; any other ID as it stands.
std::string_view IdInForm23(std::string_view id, uint8_t majorVersion);

// True when the frame whose data starts at `dataPosition` of `bytes` can be put into
// version 2.3 form: it lies whole in the tag; a version 2.4 frame has a size that its
// walk's rule reads soundly and no compression, encryption or undefined format flag,
// and holds its group byte and data-length indicator; a version 2.2 frame has a
// four-character equivalent, and a "PIC" frame holds its image format.
bool HasForm23(const TagBytes& bytes, const FrameHeader& frame, int64_t dataPosition);

// Appends the frame in version 2.3 form; it must have one (HasForm23). A frame of an
// unsynchronised tag is taken from the undone bytes, its flags as they stand. A version
// 2.4 frame gets its status flags in their 2.3 places and no format flags, its data
// without group byte and data-length indicator and with unsynchronisation undone, and
// UTF-16 big-endian or UTF-8 text of a layout known here (text frames, "COMM", "USLT",
// and the descriptions of "WXXX" and "APIC") as UTF-16 with a byte-order mark. A
// version 2.2 frame gets a 10-byte header without flags; "PIC" becomes "APIC", its image
// format a MIME type. A failing read throws platform::FileError.
void AppendForm23(TagBytes& bytes, const FrameHeader& frame, int64_t dataPosition, std::string& out);

}  // namespace sonivert::id3v2
