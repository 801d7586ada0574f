#include "platform/buffered_reader.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/fault_injection.h"
#include "support/test_support.h"

namespace sonivert::platform {
namespace {

using test::TempDir;
using test::WriteFileBytes;

constexpr size_t kBlock = BufferedReader::kBlockSize;

class BufferedReaderTest : public ::testing::Test {
 protected:
  // The low byte of i * 131 repeats every 256 positions, and i / 251 shifts it so that bytes 256
  // apart differ: positions 0 and 256 hold 0 and 1. A read from the wrong place therefore does not
  // pass by accident.
  void SetUp() override {
    content_.resize(3 * kBlock + 777);
    for (size_t i = 0; i < content_.size(); ++i) content_[i] = static_cast<char>(i * 131 + i / 251);
    WriteFileBytes(name_, content_);
  }
  void TearDown() override { fault_injection::FailOperation(0); }

  // Reads `count` bytes at `position` and checks them against the content.
  void ExpectRead(BufferedReader& reader, int64_t position, size_t count, Reading reading = Reading::Ahead) {
    std::string got(count, '\0');
    reader.Seek(position);
    const size_t expected = position >= static_cast<int64_t>(content_.size())
                                ? 0
                                : std::min(count, content_.size() - static_cast<size_t>(position));
    ASSERT_EQ(reader.ReadUpTo(got.data(), count, reading), expected) << position << "+" << count;
    if (expected > 0) {
      EXPECT_EQ(got.substr(0, expected), content_.substr(position, expected)) << position;
    }
    EXPECT_EQ(reader.Position(), position + static_cast<int64_t>(expected));
  }

  // The folder must be declared before the name, because members are initialised in order and
  // name_ is built from dir_.
  TempDir dir_;
  std::string name_ = dir_.File("data.bin");
  std::string content_;
};

TEST_F(BufferedReaderTest, GivesTheFileBytesWhereverTheReadsFall) {
  File file = File::Open(name_, Access::ReadOnly);
  BufferedReader reader(file);
  EXPECT_EQ(reader.Size(), static_cast<int64_t>(content_.size()));
  const struct {
    int64_t position;
    size_t count;
  } reads[] = {
      {0, 10},          {10, 100},        {kBlock - 3, 10},      {5, 2 * kBlock},  {kBlock, kBlock},
      {3 * kBlock, 777}, {3 * kBlock + 700, 500}, {4 * kBlock, 1}, {1, 0},          {2 * kBlock + 5, 3},
  };
  for (const auto& read : reads) ExpectRead(reader, read.position, read.count);
  std::mt19937 random(11);
  for (int i = 0; i < 2000; ++i) {
    const int64_t at = random() % (content_.size() + 10);
    ExpectRead(reader, at, random() % (i % 7 == 0 ? 3 * kBlock : 600), i % 3 == 0 ? Reading::Once : Reading::Ahead);
  }
}

TEST_F(BufferedReaderTest, SmallPiecesCostOneReadPerBlock) {
  File file = File::Open(name_, Access::ReadOnly);
  BufferedReader reader(file);
  fault_injection::FailOperation(0);
  char piece[7];
  // Pieces of 7 bytes every 9 leave gaps and sometimes cross a block boundary, yet the four blocks
  // must still cost four reads.
  for (size_t at = 0; at + sizeof piece <= content_.size(); at += 9) {
    reader.Seek(static_cast<int64_t>(at));
    reader.ReadExact(piece, sizeof piece);
  }
  EXPECT_EQ(fault_injection::OperationCount(), 4);
}

// An analysis takes turns between a file's start (tag header, frames, first window)
// and its end (trailing tag, tail window): two blocks, each read once.
TEST_F(BufferedReaderTest, StartAndEndTakeTurnsWithoutReadingAgain) {
  File file = File::Open(name_, Access::ReadOnly);
  BufferedReader reader(file);
  fault_injection::FailOperation(0);
  const auto size = static_cast<int64_t>(content_.size());
  for (int turn = 0; turn < 3; ++turn) {
    ExpectRead(reader, 10 * turn, 100);
    ExpectRead(reader, size - 128, 128);
    // This starts 777 bytes into the third block, so a total of two reads is possible only if the
    // read near the end fetched the last kBlock bytes of the file.
    ExpectRead(reader, size - static_cast<int64_t>(kBlock), 3000);
    ExpectRead(reader, size - 50, 100);  // past the end: nothing more is read
  }
  EXPECT_EQ(fault_injection::OperationCount(), 2);
}

// A search backwards from the end in overlapping windows, as for the last Ogg page:
// each block of the file is read once.
TEST_F(BufferedReaderTest, SearchBackwardsReadsEachBlockOnce) {
  File file = File::Open(name_, Access::ReadOnly);
  BufferedReader reader(file);
  fault_injection::FailOperation(0);
  // Steps of 241 with windows of 251 overlap by 10 bytes. The expected count is the file size
  // divided by the block size, rounded up.
  for (auto at = static_cast<int64_t>(content_.size()) - 251; at >= 0; at -= 241) ExpectRead(reader, at, 251);
  EXPECT_EQ(fault_injection::OperationCount(), static_cast<int64_t>((content_.size() + kBlock - 1) / kBlock));
}

TEST_F(BufferedReaderTest, SkippedBytesAndLargeReadsAreNotBuffered) {
  File file = File::Open(name_, Access::ReadOnly);
  BufferedReader reader(file);
  fault_injection::FailOperation(0);
  std::string large(2 * kBlock, '\0');
  reader.ReadExact(large.data(), large.size());  // straight into the caller's buffer
  reader.Seek(3 * kBlock + 770);                  // a seek reads nothing
  EXPECT_EQ(fault_injection::OperationCount(), 1);
  char piece[10];
  EXPECT_THROW(reader.ReadExact(piece, sizeof piece), FileError);  // 7 bytes left
  EXPECT_THROW(reader.Seek(-1), FileError);
}

// What a large read finds in a held block comes from the block: the file's bytes,
// changed after the block was read, show only where the read went to the file.
TEST_F(BufferedReaderTest, ALargeReadTakesWhatAHeldBlockHas) {
  File file = File::Open(name_, Access::ReadOnly);
  BufferedReader reader(file);
  fault_injection::FailOperation(0);
  const auto size = static_cast<int64_t>(content_.size());
  ExpectRead(reader, size - 128, 128);  // the file's last block
  std::string changed = content_;
  for (char& byte : changed) byte = static_cast<char>(~byte);
  WriteFileBytes(name_, changed);

  std::string got(2 * kBlock + 100, '\0');
  reader.Seek(size - static_cast<int64_t>(got.size()));
  ASSERT_EQ(reader.ReadUpTo(got.data(), got.size()), got.size());
  const size_t before = got.size() - kBlock;
  EXPECT_EQ(got.substr(0, before), changed.substr(content_.size() - got.size(), before));
  EXPECT_EQ(got.substr(before), content_.substr(content_.size() - kBlock));
  EXPECT_EQ(fault_injection::OperationCount(), 2);
}

// Bytes read once go straight into the caller's buffer, however few, and the blocks
// held stay.
TEST_F(BufferedReaderTest, BytesReadOnceLeaveTheBlocksHeld) {
  File file = File::Open(name_, Access::ReadOnly);
  BufferedReader reader(file);
  fault_injection::FailOperation(0);
  const auto size = static_cast<int64_t>(content_.size());
  ExpectRead(reader, 0, 100);
  for (const int64_t at : {size - 128, size / 2, size - 128}) {
    std::string got(128, '\0');
    reader.Seek(at);
    ASSERT_EQ(reader.ReadUpTo(got.data(), got.size(), Reading::Once), got.size());
    EXPECT_EQ(got, content_.substr(static_cast<size_t>(at), got.size()));
  }
  ExpectRead(reader, 50, 200);
  EXPECT_EQ(fault_injection::OperationCount(), 4);
}

TEST_F(BufferedReaderTest, AFailingReadFailsAndTheNextOneReadsAgain) {
  File file = File::Open(name_, Access::ReadOnly);
  BufferedReader reader(file);
  char piece[4];
  // The count starts again here, after the opening, so the first operation is the reader's own
  // read. The failed block must not be taken for loaded data afterwards.
  fault_injection::FailOperation(1);
  EXPECT_THROW(reader.ReadExact(piece, sizeof piece), FileError);
  fault_injection::FailOperation(0);
  ExpectRead(reader, 0, 4);
}

}  // namespace
}  // namespace sonivert::platform
