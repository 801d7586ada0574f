#pragma once

namespace sonivert::platform {

// Characters of the bytes 0x80-0xFF, indexed by byte - 0x80.
extern const char16_t kCodePage1250High[128];
extern const char16_t kCodePage1251High[128];
extern const char16_t kCodePage1252High[128];

}  // namespace sonivert::platform
