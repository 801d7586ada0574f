/*
 * Builds three FLAC images that share stream info, comments and audio and differ only in the
 * blocks after the comments.
 */
#include "robustness/robustness_support.h"

#include "flac/flac_fixtures.h"

namespace sonivert::test {
namespace {

const std::string kComments = FlacCommentContent("Enc", {"TITLE=Old", "X-KEPT=" + std::string(300, 'k')});
const std::string kAudio = std::string(20000, '\xF8');

}  // namespace

std::string FlacInPlace() {
  return FlacFile({{kStreamInfoBlock, StreamInfoContent()}, {kCommentBlock, kComments},
                   {kPaddingBlock, std::string(1000, '\0')}}, kAudio);
}

std::string FlacJournaled() {
  // The 6000 picture bytes push the padding past the file's first 4096 bytes.
  return FlacFile({{kStreamInfoBlock, StreamInfoContent()}, {kCommentBlock, kComments},
                   {kPictureBlock, std::string(6000, 'p')}, {kPaddingBlock, std::string(1000, '\0')}}, kAudio);
}

std::string FlacRebuilt() {
  // Without a padding block, longer comments have no spare room to grow into.
  return FlacFile({{kStreamInfoBlock, StreamInfoContent()}, {kCommentBlock, kComments},
                   {kSeekTableBlock, std::string(18, 's')}}, kAudio);
}

}  // namespace sonivert::test
