#pragma once

// The undo journal of a save that writes over bytes of a file in place. Beside the
// file F, "F~undo" holds the bytes that the save writes over, so that a save cut short
// by a crash or a power loss is undone the next time the file is opened, and F is again
// what it was before the save. F is the file a name leads to, after following symbolic
// links.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace sonivert::platform {

// The header at the start of a journal. Every number is little-endian, whatever the
// machine's own byte order. The old bytes of the range follow it, and end the journal.
struct JournalHeader {
  char Magic[16] = {};           // kJournalMagic
  uint8_t Version[4] = {};       // kJournalVersion
  uint8_t RangeOffset[8] = {};   // where in F the range that the save writes over begins
  uint8_t RangeLength[8] = {};
  uint8_t FileSize[8] = {};      // F's size, device and inode number as the save found them
  uint8_t Device[8] = {};
  uint8_t Inode[8] = {};
  uint8_t OldBytesCrc[4] = {};   // CRC-32 (platform/crc32.h) of the range before the save
  uint8_t NewBytesCrc[4] = {};   // and of the bytes the save writes there
  uint8_t HeaderCrc[4] = {};     // of the header's bytes before this field
};
static_assert(sizeof(JournalHeader) == 72);

inline constexpr std::string_view kJournalMagic = "Sonivert journal";
static_assert(kJournalMagic.size() == sizeof JournalHeader::Magic);
inline constexpr uint32_t kJournalVersion = 1;
inline constexpr std::string_view kJournalSuffix = "~undo";

// The numbers of a journal header.
struct JournalRecord {
  uint32_t version = kJournalVersion;
  uint64_t offset = 0;
  uint64_t length = 0;
  uint64_t fileSize = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t oldCrc = 0;
  uint32_t newCrc = 0;
  bool operator==(const JournalRecord&) const = default;
};

// The header of `record`, magic and header CRC included.
JournalHeader EncodeJournalHeader(const JournalRecord& record);
// The numbers of `header` as they stand; the magic and the CRC are not looked at.
JournalRecord DecodeJournalHeader(const JournalHeader& header);
// Whether the header CRC is that of the bytes before it.
bool HeaderCrcMatches(const JournalHeader& header);

// Writes `newBytes` over the file `fileName` leads to, from `offset` on, through its
// journal, so that a crash at any moment leaves the old bytes or the new ones:
//   1. the journal of the bytes that change is made, locked, written and flushed, and
//      the folder flushed;
//   2. the new bytes are written and the file flushed;
//   3. the journal is deleted (a failure here is left to the next recovery).
// A failure in step 1 deletes the journal and leaves the file untouched; one in step 2
// writes the old bytes back and deletes the journal only when that succeeded. Both
// raise the failure. The range must lie within the file.
void WriteThroughJournal(const std::string& fileName, int64_t offset, std::string_view newBytes);

// Bytes in parts, in order: new bytes put together from what different places hold (bytes
// made anew, parts of the old bytes) without being copied into one string.
using ByteParts = std::vector<std::string_view>;

// Writes `newBytes`, as long as `oldBytes` in all, over the bytes of `file` from `offset`
// on, which are `oldBytes` as this opening (for reading and writing) read them: only
// the part from the first byte that differs to the last. A part within one page of
// 4096 bytes of the file is written in one write, without a journal; a longer one goes
// through the journal of the file that `file`'s name leads to, in the steps of
// WriteThroughJournal, and the journal holds only that part.
void WriteChangedBytes(File& file, int64_t offset, std::string_view oldBytes, const ByteParts& newBytes);

// A range of a file and what goes over it: its old bytes as an opening of the file for
// reading and writing read them, and new bytes as long in all.
struct RangeChange {
  int64_t offset = 0;
  std::string oldBytes;
  ByteParts newBytes;
};

// Writes the changed parts of `changes` (ranges in file order that do not overlap) when
// each lies within one page of 4096 bytes: each in one write, without a journal, in
// file order. A stop between two of them leaves those before written, so the caller
// gives only changes each of which leaves the file whole without the others. A failed
// write writes the old bytes of those before it, and its own, back, and raises. False, and nothing
// written, when a changed part spans pages: the caller then writes the range from the
// first change to the last with WriteChangedBytes.
bool WriteChangedPages(File& file, const std::vector<RangeChange>& changes);

// What the recovery found beside a file.
enum class JournalFinding {
  None,            // no file of the journal's name
  NotAJournal,     // a file of that name that is not a journal (not a regular file of
                   // the file's owner, or without the magic): left alone
  Locked,          // the journal of a save of the file that is running now
  UnknownVersion,  // a journal of a format version not known here: left alone
  CutShort,        // a journal cut short, or damaged, before the file was touched (one
                   // shorter than its magic, whose bytes begin it, included): deleted
  OtherFile,       // the journal of a file that is gone or was replaced, or of another
                   // size: deleted, the file untouched
  Completed,       // the save had completed: deleted
  RolledBack,      // the old bytes written back and flushed, the journal deleted
  ReadOnly,        // the save had not completed, and the file is read-only
                   // (CheckWritable): nothing writes the old bytes back, and the journal
                   // stays for the recovery after the user makes the file writable
  Unrecovered,     // the journal could not be looked at or acted on: it stays
};

// Who asks for the recovery: a reading of the file, or a change of it (a save, a
// removal of a tag, a rename).
enum class JournalUse { Reading, Changing };

// Looks for the journal of an interrupted save beside the file `fileName` leads to and
// acts on it as JournalFinding tells. For Reading it raises no FileError: whatever it
// found, the file is then read as it stands. For Changing it raises a FileError where
// the file must not be changed now: reason SaveInProgress (Locked), UnknownJournal
// (UnknownVersion), ReadOnly (ReadOnly), RecoveryFailed (a journal that could not be
// acted on; it stays), or the reason of a failed look for the journal.
JournalFinding RecoverInterruptedSave(const std::string& fileName, JournalUse use);

// Opens for reading the file that `fileName` leads to, with an interrupted save of it
// undone (as RecoverInterruptedSave for Reading): the opening of every load. The name
// is looked up once for the file and once for its journal. Raises FileOpenError where
// the file cannot be opened, and with reason ReadOnly where the file lies as an
// interrupted save left it and is read-only, so that the save cannot be undone: such a
// file is not read as it stands.
File OpenForReading(const std::string& fileName);

}  // namespace sonivert::platform
