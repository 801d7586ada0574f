// TFlac load, and save of the loaded comments as they are or changed, on any file
// content, under each code page.

#include <algorithm>
#include <optional>
#include <vector>

#include "comment_fields.h"
#include "flac/flac.h"
#include "fuzz_support.h"
#include "platform/codepage.h"

using namespace sonivert;
using namespace sonivert::fuzz;

namespace {

// The changes before the save: comments that fit the padding of small files, and
// comments that outgrow it.
constexpr size_t kLonger = 20, kMuchLonger = 1000;

// A metadata block as an independent walk finds it.
struct WalkedBlock {
  int type;
  std::string_view content;
};

// The blocks after "fLaC" at `start`, up to the one marked last (exactly that one
// marked so), and where they end; nothing when they do not parse.
std::optional<std::vector<WalkedBlock>> Blocks(std::string_view data, size_t start, size_t& end) {
  if (data.substr(start, 4) != "fLaC") return std::nullopt;
  std::vector<WalkedBlock> blocks;
  for (size_t at = start + 4;;) {
    if (data.size() - at < 4) return std::nullopt;
    const auto first = static_cast<unsigned char>(data[at]);
    const size_t length = static_cast<size_t>(static_cast<unsigned char>(data[at + 1])) << 16 |
                          static_cast<size_t>(static_cast<unsigned char>(data[at + 2])) << 8 |
                          static_cast<unsigned char>(data[at + 3]);
    if (data.size() - at - 4 < length) return std::nullopt;
    blocks.push_back({first & 0x7F, data.substr(at + 4, length)});
    at += 4 + length;
    if (first & 0x80) {
      end = at;
      return blocks;
    }
  }
}

// The blocks that a save keeps as they stand: all but the first comment block and the
// padding blocks.
std::vector<WalkedBlock> Kept(const std::vector<WalkedBlock>& blocks) {
  std::vector<WalkedBlock> kept;
  bool comments = false;
  for (const WalkedBlock& block : blocks) {
    if (block.type == 1 || (block.type == 4 && !comments)) {
      comments = comments || block.type == 4;
      continue;
    }
    kept.push_back(block);
  }
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder;
  const std::string_view input = AsText(data, size);
  const std::string name = folder.Write("input.flac", input);
  const uint8_t choice = size > 0 ? data[size - 1] : 0;
  platform::SetAnsiCodePage(kCodePages[choice / 4 % std::size(kCodePages)]);

  TFlac flac;
  const bool loaded = flac.Load(name);
  FUZZ_REQUIRE(loaded == flac.Valid());
  flac.Duration();
  flac.BitRate();

  ChangeComments(flac, choice, kLonger, kMuchLonger);
  const bool saved = flac.Save(name);
  FUZZ_REQUIRE(!Exists(name + "~"));
  FUZZ_REQUIRE(!Exists(name + "~undo"));
  const std::string after = ReadAll(name);
  if (!saved) {
    FUZZ_REQUIRE(after == input);
    return 0;
  }
  FUZZ_REQUIRE(loaded);
  // The leading tag and the audio stay; the blocks parse, STREAMINFO first, and those
  // that are no comment or padding block are kept in their order.
  const size_t start = static_cast<size_t>(flac.LeadingTagSize);
  FUZZ_REQUIRE(after.compare(0, start, input, 0, start) == 0);
  size_t oldEnd = 0, newEnd = 0;
  const auto oldBlocks = Blocks(input, start, oldEnd);
  const auto newBlocks = Blocks(after, start, newEnd);
  FUZZ_REQUIRE(oldBlocks && newBlocks);
  FUZZ_REQUIRE(newBlocks->front().type == 0 && newBlocks->front().content == oldBlocks->front().content);
  const auto oldKept = Kept(*oldBlocks), newKept = Kept(*newBlocks);
  FUZZ_REQUIRE(oldKept.size() == newKept.size());
  for (size_t i = 0; i < oldKept.size(); ++i)
    FUZZ_REQUIRE(oldKept[i].type == newKept[i].type && oldKept[i].content == newKept[i].content);
  FUZZ_REQUIRE(after.compare(newEnd, std::string::npos, input, oldEnd, std::string::npos) == 0);

  TFlac reloaded;
  FUZZ_REQUIRE(reloaded.Load(name));
  FUZZ_REQUIRE(SameComments(flac, reloaded));
  const auto oldComments = std::find_if(oldBlocks->begin(), oldBlocks->end(), [](const WalkedBlock& block) {
    return block.type == 4;
  });
  const std::optional<uint32_t> vendorLength =
      oldComments == oldBlocks->end() ? std::optional<uint32_t>(0) : VendorLength(oldComments->content);
  FUZZ_REQUIRE(SameVendor(vendorLength, flac.VendorString, reloaded.VendorString));
  return 0;
}
