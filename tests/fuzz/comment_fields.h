#pragma once

// What the targets of Vorbis comments (Ogg Vorbis, Ogg Opus, FLAC) share: the changes
// the editor makes to the seven fields before a save, and the check that each field
// reads back whole after it.

#include <cstddef>
#include <cstdint>

#include "tags/vorbis_fields.h"

namespace sonivert::fuzz {

// What the editor changes before saving, picked by the input's last byte (its rest
// after division by 4 picks the code page, kCodePages): nothing, every text field
// `longer` bytes long and the largest track, every text field `muchLonger` bytes long,
// or no field at all.
enum class Change { kNone, kLonger, kMuchLonger, kCleared };

void ChangeComments(VorbisCommentFields& fields, uint8_t choice, size_t longer, size_t muchLonger);

// True when every field of `reloaded` is that of `saved` as the writer strips it; an
// empty Artist or Comment may read back as the PERFORMER or DESCRIPTION entry that the
// save kept.
bool SameComments(const VorbisCommentFields& saved, const VorbisCommentFields& reloaded);

}  // namespace sonivert::fuzz
