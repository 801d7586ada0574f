#pragma once

// What the targets of Vorbis comments (Ogg Vorbis, Ogg Opus, FLAC) share: the changes
// the editor makes to the seven fields before a save, and the check that each field
// reads back whole after it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// The length that begins a comment block's bytes (its vendor string's); nothing when
// they are shorter than four bytes.
std::optional<uint32_t> VendorLength(std::string_view block);

// True when the vendor string reads back as it was read: a save keeps it as it stands.
// An empty one (`vendorLength` 0, as the old file's comment block has it; nothing
// where that is not at hand) showed the first entry without "=" in its place, which no
// save keeps, and reads back empty.
bool SameVendor(std::optional<uint32_t> vendorLength, const std::string& loaded, const std::string& reloaded);

}  // namespace sonivert::fuzz
