#include "platform/undo_journal.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>

#include "platform/crc32.h"
#include "platform/file.h"
#include "platform/little_endian.h"

namespace sonivert::platform {
namespace {

// Only the user who saves can read what the journal holds of the file.
constexpr unsigned kJournalMode = 0600;
// How often a save clears the journal's name of what holds it before it gives up.
constexpr int kNamingAttempts = 3;
// Bytes that change within one page of the file are written without the journal: the
// system writes a page to the disk whole.
constexpr uint64_t kPageSize = 4096;
constexpr size_t kGatheredWrite = 64 * 1024;
constexpr size_t kVersionEnd = offsetof(JournalHeader, Version) + sizeof JournalHeader::Version;

std::string_view BytesOf(const JournalHeader& header) {
  return {reinterpret_cast<const char*>(&header), sizeof header};
}

uint32_t HeaderCrcOf(const JournalHeader& header) {
  return Crc32(BytesOf(header).substr(0, offsetof(JournalHeader, HeaderCrc)));
}

std::string JournalNameOf(const std::string& target) { return target + std::string(kJournalSuffix); }

// The part of the range where the new bytes differ from the old ones.
struct ChangedPart {
  size_t first = 0;
  size_t count = 0;
};

// Where `after` (as long as `before`) first differs from `before`, and how far to the
// last byte that differs.
ChangedPart ChangedPartOf(std::string_view before, const ByteParts& after) {
  size_t length = 0;
  for (std::string_view part : after) length += part.size();
  if (length != before.size()) throw std::logic_error("New bytes of another length than the old ones");
  size_t first = 0;
  auto part = after.begin();
  for (; part != after.end(); ++part) {
    const size_t same = static_cast<size_t>(
        std::mismatch(part->begin(), part->end(), before.begin() + static_cast<ptrdiff_t>(first)).first - part->begin());
    first += same;
    if (same < part->size()) break;
  }
  if (part == after.end()) return {};
  size_t end = before.size();
  for (auto back = after.rbegin();; ++back) {
    const auto beforeEnd = std::make_reverse_iterator(before.begin() + static_cast<ptrdiff_t>(end));
    const size_t same = static_cast<size_t>(std::mismatch(back->rbegin(), back->rend(), beforeEnd).first - back->rbegin());
    end -= same;
    if (same < back->size()) break;
  }
  return {first, end - first};
}

// The `count` bytes of `parts` from `first` on.
ByteParts Slice(const ByteParts& parts, size_t first, size_t count) {
  ByteParts slice;
  for (std::string_view part : parts) {
    if (count == 0) break;
    if (first >= part.size()) {
      first -= part.size();
      continue;
    }
    const std::string_view piece = part.substr(first, count);
    slice.push_back(piece);
    count -= piece.size();
    first = 0;
  }
  return slice;
}

// Reads `count` bytes of `file` from `offset` on.
std::string ReadRange(File& file, uint64_t offset, uint64_t count) {
  std::string bytes(count, '\0');
  file.Seek(static_cast<int64_t>(offset));
  file.ReadExact(bytes.data(), bytes.size());
  return bytes;
}

// Writes the parts one after the other from `offset` on, small ones gathered into
// writes of up to kGatheredWrite bytes, and flushes.
void WriteRange(File& file, uint64_t offset, const ByteParts& bytes) {
  file.Seek(static_cast<int64_t>(offset));
  std::string gathered;
  const auto writeGathered = [&] {
    if (!gathered.empty()) file.Write(gathered.data(), gathered.size());
    gathered.clear();
  };
  for (std::string_view part : bytes) {
    if (gathered.size() + part.size() > kGatheredWrite) writeGathered();
    if (part.size() >= kGatheredWrite)
      file.Write(part.data(), part.size());
    else
      gathered += part;
  }
  writeGathered();
  file.FlushData();
}

// A journal that a save made and holds locked until it is closed.
class SaveJournal {
 public:
  // Step 1 of a save of `target`: on return the journal is whole on the disk under its
  // name. A failure leaves no journal.
  SaveJournal(const std::string& target, const JournalRecord& record, std::string_view oldBytes)
      : name_(JournalNameOf(target)), file_(Make(target, record, oldBytes)) {}

  // Deletes the journal; it stays when that fails.
  void Delete() { RemoveFile(name_); }

 private:
  // Made without a name where the file system allows it, the journal appears under its
  // name only once it is whole: a crash before leaves nothing behind.
  File Make(const std::string& target, const JournalRecord& record, std::string_view oldBytes) {
    const JournalHeader header = EncodeJournalHeader(record);
    std::string content(BytesOf(header));
    content += oldBytes;
    if (std::optional<File> unnamed = File::CreateUnnamed(name_, kJournalMode)) {
      Fill(*unnamed, content);
      bool named = false;
      NameClearedOf(target, [&] { named = unnamed->Link(); });
      if (named) return Flushed(std::move(*unnamed));
    }
    std::optional<File> file;
    NameClearedOf(target, [&] { file = File::CreateExclusive(name_, kJournalMode); });
    try {
      Fill(*file, content);
    } catch (const FileError&) {
      RemoveAfterFailure();
      throw;
    }
    // Until the lock a recovery may take the empty journal for one cut short by a crash
    // and delete it; the name is then no longer this journal's, and left alone.
    const std::optional<FileStatus> named = LookUp(name_);
    const FileStatus made = file->Status();
    if (!named || named->device != made.device || named->inode != made.inode)
      throw FileError("\"" + name_ + "\" was taken by another program", FailureReason::SaveInProgress);
    return Flushed(std::move(*file));
  }

  static void Fill(File& file, const std::string& content) {
    if (!file.TryLock())
      throw FileError("\"" + file.Name() + "\" is held by another program", FailureReason::SaveInProgress);
    file.Write(content.data(), content.size());
    file.FlushData();
  }

  // Makes the journal's name last; the journal goes again when that fails.
  File Flushed(File file) {
    try {
      FlushFolder(ExtractFilePath(name_));
    } catch (const FileError&) {
      RemoveAfterFailure();
      throw;
    }
    return file;
  }

  void RemoveAfterFailure() {
    try {
      RemoveFile(name_);
    } catch (const FileError&) {
      // The journal stays; the file is untouched, and the next recovery writes the
      // same old bytes once more and deletes it.
    }
  }

  // Runs `naming`, which gives a file the journal's name, until the name is free. A
  // journal of an earlier save is never replaced: the recovery acts on it first (and
  // refuses the save where it must); anything else of that name is replaced.
  template <typename Naming>
  void NameClearedOf(const std::string& target, Naming naming) {
    for (int attempt = 1;; ++attempt) {
      try {
        naming();
        return;
      } catch (const FileError& error) {
        if (error.Reason() != FailureReason::NameTaken || attempt == kNamingAttempts) throw;
      }
      switch (RecoverInterruptedSave(target, JournalUse::Changing)) {
        case JournalFinding::NotAJournal:
          RemoveFile(name_);
          break;
        case JournalFinding::Completed:
        case JournalFinding::RolledBack:
          // Another save changed the file after this one read it.
          throw FileError("\"" + target + "\" was saved by another program meanwhile", FailureReason::SaveInProgress);
        default:
          break;
      }
    }
  }

  std::string name_;
  // Open until the save is done: its lock tells other programs that the save runs.
  File file_;
};

// Whether a journal owned by `owner` is taken as one for the file owned by
// `fileOwner`: a journal that another user could have put there is not acted on. The
// file's owner made it, or the user who runs this (who could have changed the file
// directly), or the system's administrator.
bool TrustedOwner(uint32_t owner, uint32_t fileOwner) {
  return owner == fileOwner || owner == ::geteuid() || owner == 0;
}

// The recovery of the journal `journalName`, which exists as `found`, of the file
// `target`. A failed file operation raises.
JournalFinding Recover(const std::string& target, const std::string& journalName, const FileStatus& found) {
  if (!found.regular) return JournalFinding::NotAJournal;
  const std::optional<FileStatus> fileFound = LookUp(target);
  const bool fileThere = fileFound && fileFound->regular;
  if (!TrustedOwner(found.owner, fileThere ? fileFound->owner : ::geteuid())) return JournalFinding::NotAJournal;

  File journal = File::OpenNotFollowing(journalName);
  const FileStatus opened = journal.Status();
  if (!journal.TryLock()) return JournalFinding::Locked;
  // The name may have changed hands between the look and the lock: the save that held
  // the journal deleted it, or another one made a new journal.
  const std::optional<FileStatus> named = LookUp(journalName);
  if (!named) return JournalFinding::None;
  if (named->device != opened.device || named->inode != opened.inode) return JournalFinding::Locked;

  JournalHeader header;
  const auto headerBytes = reinterpret_cast<char*>(&header);
  const size_t got = journal.ReadUpTo(headerBytes, sizeof header);
  const auto remove = [&](JournalFinding finding) {
    RemoveFile(journalName);
    return finding;
  };
  // A save that cannot make its journal without a name creates the name first: a crash
  // right after leaves a journal cut short within its magic, empty at the least.
  if (got < kJournalMagic.size())
    return kJournalMagic.starts_with(std::string_view(headerBytes, got)) ? remove(JournalFinding::CutShort)
                                                                        : JournalFinding::NotAJournal;
  if (std::string_view(header.Magic, sizeof header.Magic) != kJournalMagic) return JournalFinding::NotAJournal;
  if (got < kVersionEnd) return remove(JournalFinding::CutShort);
  const JournalRecord record = DecodeJournalHeader(header);
  if (record.version != kJournalVersion) return JournalFinding::UnknownVersion;
  if (got < sizeof header || !HeaderCrcMatches(header) ||
      record.length != static_cast<uint64_t>(opened.size) - sizeof header)
    return remove(JournalFinding::CutShort);
  const std::string oldBytes = ReadRange(journal, sizeof header, record.length);
  if (Crc32(oldBytes) != record.oldCrc) return remove(JournalFinding::CutShort);

  if (!fileThere || fileFound->device != record.device || fileFound->inode != record.inode ||
      static_cast<uint64_t>(fileFound->size) != record.fileSize || record.offset > record.fileSize ||
      record.length > record.fileSize - record.offset)
    return remove(JournalFinding::OtherFile);

  {
    File file = File::Open(target, Access::ReadOnly);
    if (Crc32(ReadRange(file, record.offset, record.length)) == record.newCrc) {
      // The new bytes may still wait in the system's cache: they reach the disk before
      // the journal that could undo them goes.
      file.FlushData();
      return remove(JournalFinding::Completed);
    }
  }
  std::optional<File> file;
  try {
    file.emplace(File::Open(target, Access::ReadWrite));
  } catch (const FileError& error) {
    if (error.Reason() == FailureReason::ReadOnly) return JournalFinding::ReadOnly;
    throw;
  }
  WriteRange(*file, record.offset, {oldBytes});
  return remove(JournalFinding::RolledBack);
}

}  // namespace

JournalHeader EncodeJournalHeader(const JournalRecord& record) {
  JournalHeader header;
  std::memcpy(header.Magic, kJournalMagic.data(), sizeof header.Magic);
  PutLittleEndian(header.Version, record.version);
  PutLittleEndian(header.RangeOffset, record.offset);
  PutLittleEndian(header.RangeLength, record.length);
  PutLittleEndian(header.FileSize, record.fileSize);
  PutLittleEndian(header.Device, record.device);
  PutLittleEndian(header.Inode, record.inode);
  PutLittleEndian(header.OldBytesCrc, record.oldCrc);
  PutLittleEndian(header.NewBytesCrc, record.newCrc);
  PutLittleEndian(header.HeaderCrc, HeaderCrcOf(header));
  return header;
}

JournalRecord DecodeJournalHeader(const JournalHeader& header) {
  JournalRecord record;
  record.version = static_cast<uint32_t>(GetLittleEndian(header.Version));
  record.offset = GetLittleEndian(header.RangeOffset);
  record.length = GetLittleEndian(header.RangeLength);
  record.fileSize = GetLittleEndian(header.FileSize);
  record.device = GetLittleEndian(header.Device);
  record.inode = GetLittleEndian(header.Inode);
  record.oldCrc = static_cast<uint32_t>(GetLittleEndian(header.OldBytesCrc));
  record.newCrc = static_cast<uint32_t>(GetLittleEndian(header.NewBytesCrc));
  return record;
}

bool HeaderCrcMatches(const JournalHeader& header) { return GetLittleEndian(header.HeaderCrc) == HeaderCrcOf(header); }

namespace {

// Writes `after` over the bytes `before` of `file` at `at`, through the journal of
// `target`, the file that `file` is open on.
void WriteJournaled(File& file, const std::string& target, uint64_t at, std::string_view before,
                    const ByteParts& after) {
  uint32_t newCrc = 0;
  for (std::string_view part : after) newCrc = Crc32(newCrc, part);
  const FileStatus status = file.Status();
  const JournalRecord record{kJournalVersion, at,           before.size(), static_cast<uint64_t>(status.size),
                             status.device,   status.inode, Crc32(before), newCrc};
  SaveJournal journal(target, record, before);
  try {
    WriteRange(file, at, after);
  } catch (const FileError&) {
    try {
      WriteRange(file, at, {before});
      journal.Delete();
    } catch (const FileError&) {
      // The journal stays, and the next recovery writes the old bytes back.
    }
    throw;
  }
  try {
    journal.Delete();
  } catch (const FileError&) {
    // The save is done; the next recovery finds the new bytes in place and deletes it.
  }
}

}  // namespace

void WriteThroughJournal(const std::string& fileName, int64_t offset, std::string_view newBytes) {
  const std::string target = FileBehind(fileName);
  File file = File::Open(target, Access::ReadWrite);
  const std::string range = ReadRange(file, static_cast<uint64_t>(offset), newBytes.size());
  // Only the bytes that change are journaled and written.
  const ChangedPart changed = ChangedPartOf(range, {newBytes});
  if (changed.count == 0) return;
  WriteJournaled(file, target, static_cast<uint64_t>(offset) + changed.first,
                 std::string_view(range).substr(changed.first, changed.count),
                 {newBytes.substr(changed.first, changed.count)});
}

namespace {

// The changed part of a range's new bytes: where it begins in the file, its old and its
// new bytes.
struct ChangedRun {
  uint64_t at = 0;
  std::string_view before;
  ByteParts after;
  bool WithinOnePage() const { return at / kPageSize == (at + before.size() - 1) / kPageSize; }
};

// The part of `newBytes` from the first byte that differs from `oldBytes` (at `offset`
// of the file) to the last; none when they are alike.
std::optional<ChangedRun> ChangedRunOf(int64_t offset, std::string_view oldBytes, const ByteParts& newBytes) {
  const ChangedPart changed = ChangedPartOf(oldBytes, newBytes);
  if (changed.count == 0) return std::nullopt;
  return ChangedRun{static_cast<uint64_t>(offset) + changed.first, oldBytes.substr(changed.first, changed.count),
                    Slice(newBytes, changed.first, changed.count)};
}

// Writes bytes within one page in one write.
void WriteInOne(File& file, uint64_t at, const ByteParts& bytes) {
  std::string joined;
  for (std::string_view part : bytes) joined += part;
  file.Seek(static_cast<int64_t>(at));
  file.Write(joined.data(), joined.size());
}

}  // namespace

void WriteChangedBytes(File& file, int64_t offset, std::string_view oldBytes, const ByteParts& newBytes) {
  const std::optional<ChangedRun> run = ChangedRunOf(offset, oldBytes, newBytes);
  if (!run) return;
  if (run->WithinOnePage()) {
    WriteInOne(file, run->at, run->after);
    return;
  }
  WriteJournaled(file, FileBehind(file.Name()), run->at, run->before, run->after);
}

bool WriteChangedPages(File& file, const std::vector<RangeChange>& changes) {
  std::vector<ChangedRun> runs;
  for (const RangeChange& change : changes) {
    const std::optional<ChangedRun> run = ChangedRunOf(change.offset, change.oldBytes, change.newBytes);
    if (!run) continue;
    if (!run->WithinOnePage()) return false;
    runs.push_back(*run);
  }
  for (size_t written = 0; written < runs.size(); ++written) {
    try {
      WriteInOne(file, runs[written].at, runs[written].after);
    } catch (const FileError&) {
      try {
        // The failed write may have put some of its bytes: its own go back too.
        for (size_t back = written + 1; back-- > 0;) WriteInOne(file, runs[back].at, {runs[back].before});
      } catch (const FileError&) {
        // What was written stays: each change leaves the file whole by itself.
      }
      throw;
    }
  }
  return true;
}

namespace {

// RecoverInterruptedSave for `target`, a name that is not a symbolic link.
JournalFinding RecoverInterruptedSaveOf(const std::string& target, JournalUse use) {
  const std::string journalName = JournalNameOf(target);
  std::optional<FileStatus> found;
  try {
    found = LookUp(journalName);
  } catch (const FileError&) {
    if (use == JournalUse::Changing) throw;
    return JournalFinding::Unrecovered;
  }
  if (!found) return JournalFinding::None;

  JournalFinding finding;
  try {
    finding = Recover(target, journalName, *found);
  } catch (const FileError& error) {
    if (use == JournalUse::Changing) throw FileError(error.what(), FailureReason::RecoveryFailed);
    return JournalFinding::Unrecovered;
  } catch (const std::bad_alloc&) {
    // The old bytes of a journal as large as memory.
    if (use == JournalUse::Changing) throw FileError("Out of memory", FailureReason::RecoveryFailed);
    return JournalFinding::Unrecovered;
  }
  if (use == JournalUse::Changing) {
    if (finding == JournalFinding::Locked)
      throw FileError("\"" + target + "\" is being saved by another program", FailureReason::SaveInProgress);
    if (finding == JournalFinding::UnknownVersion)
      throw FileError("\"" + journalName + "\" is an undo journal of an unknown version", FailureReason::UnknownJournal);
    if (finding == JournalFinding::ReadOnly)
      throw FileError("\"" + target + "\" is read-only, and an interrupted save of it is not undone",
                      FailureReason::ReadOnly);
  }
  return finding;
}

}  // namespace

JournalFinding RecoverInterruptedSave(const std::string& fileName, JournalUse use) {
  std::string target;
  try {
    target = FileBehind(fileName);
  } catch (const FileError&) {
    if (use == JournalUse::Changing) throw;
    return JournalFinding::Unrecovered;
  }
  return RecoverInterruptedSaveOf(target, use);
}

File OpenForReading(const std::string& fileName) {
  std::optional<File> file;
  try {
    file = File::OpenForReadingUnlessLink(fileName);
  } catch (const FileOpenError&) {
    // The journal of a file that is gone is cleared all the same.
    RecoverInterruptedSave(fileName, JournalUse::Reading);
    throw;
  }
  std::string target = fileName;
  if (!file) {
    target = FileBehind(fileName);
    file.emplace(File::Open(target, Access::ReadOnly));
  }
  // Undoing an interrupted save writes the old bytes back in place, over the file that
  // is open here, so the opening reads the file as it was before that save.
  if (RecoverInterruptedSaveOf(target, JournalUse::Reading) == JournalFinding::ReadOnly)
    throw FileOpenError(fileName, "It is read-only, and an interrupted save of it is not undone.",
                        FailureReason::ReadOnly);
  return std::move(*file);
}

}  // namespace sonivert::platform
