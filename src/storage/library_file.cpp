// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/library_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

namespace vantrel {

Library::Library(FileOpener opener) : opener_(std::move(opener)) {}
Library::~Library() = default;

int32_t Library::CountFromLength(int64_t length) {
  if (length < 0) length = 0;
  int64_t n = length / kSlotSize + 1;
  return n > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(n);
}

namespace {
bool IsOldFormat(const ItemRecord& first) { return first.FormatVersion.trimmed_right() != kProgramVersion; }
std::string Records(int64_t n) { return std::to_string(n) + (n == 1 ? " record" : " records"); }
}  // namespace

bool Library::LimitToFile(int32_t& count) {
  int64_t slots = SlotsPresent();
  if (slots < 1 || count <= slots) return false;
  count = static_cast<int32_t>(slots);
  return true;
}

Status Library::OpenLibraryFile(const std::string& path) {
  open_warning_.clear();
  OpenedFile opened = opener_(path, true);
  if (!opened.outcome) return Status::Error("Cannot open the library file " + path + ": " + opened.status.message());
  file_ = std::move(opened.outcome);
  path_ = path;
  CurrentRecord = 1;
  station_edit_lock_ = false;  // locks belong to the file just closed
  claim_.Release();
  TakePresence();
  ItemRecord first;
  ReadResult r = ReadRecord(1, first);
  if (r == ReadResult::Error) {
    Status failure = ReadFailure();
    Close();
    return failure;
  }
  if (r == ReadResult::EndOfFile) {
    // An empty (new) file: the caller decides whether to write a first record.
    count_ = 1;
    format_is_old_ = false;
    return Status::Ok();
  }
  format_is_old_ = IsOldFormat(first);
  count_ = first.RecordCount;
  if (count_ < 1) {
    count_ = CountFromLength(FileLength());
    LimitToFile(count_);
    return SaveHeader();
  }
  // A count beyond the file would have browsing and adding write far past its end.
  const int32_t stored = count_;
  if (LimitToFile(count_)) {
    open_warning_ = "The library file " + path + " gives its record count as " + std::to_string(stored) +
                    ", but the file holds only " + Records(count_) + ".  Vantrel uses the " + Records(count_) +
                    " in the file.";
  }
  return Status::Ok();
}

void Library::Close() {
  file_.reset();  // closing the file gives back every lock it held
  claim_.Release();
  station_edit_lock_ = false;
  exclusive_depth_ = 0;
  path_.clear();
  count_ = 0;
  CurrentRecord = 1;
  open_warning_.clear();
}

ReadResult Library::ReadRaw(int32_t n, uint8_t* buf) {
  if (!file_ || n < 1) {
    std::memset(buf, 0, ItemRecord::kSize);
    return ReadResult::EndOfFile;
  }
  ssize_t got = ReadFully(*file_, buf, ItemRecord::kSize, SlotOffset(n));
  if (got < 0) {
    last_error_ = std::strerror(errno);
    std::memset(buf, 0, ItemRecord::kSize);
    return ReadResult::Error;
  }
  if (got == 0) {
    std::memset(buf, 0, ItemRecord::kSize);
    return ReadResult::EndOfFile;
  }
  if (static_cast<size_t>(got) < ItemRecord::kSize) {
    // A slot cut short keeps what survives; storing it then writes those bytes
    // back rather than blanks over them.
    uint8_t blank[ItemRecord::kSize];
    blank_.Encode(blank);
    std::memcpy(buf + got, blank + got, ItemRecord::kSize - static_cast<size_t>(got));
  }
  return ReadResult::Ok;
}

int64_t Library::ReadSpan(int32_t first, uint8_t* buf, size_t size) {
  if (!file_ || first < 1) return 0;
  ssize_t got = ReadFully(*file_, buf, size, SlotOffset(first));
  if (got < 0) {
    last_error_ = std::strerror(errno);
    return -1;
  }
  return got;
}

int64_t Library::ReadSpanAside(int32_t first, uint8_t* buf, size_t size, int& error) const {
  if (!file_ || first < 1) return 0;
  const ssize_t got = ReadFully(*file_, buf, size, SlotOffset(first));
  if (got < 0) error = errno;
  return got;
}

ReadResult Library::ReadRecord(int32_t n, ItemRecord& out) {
  uint8_t buf[ItemRecord::kSize];
  ReadResult r = ReadRaw(n, buf);
  ItemRecord::DecodeInto(buf, out);
  return r;
}

Status Library::WriteError(int32_t n, int err) const {
  return Status::Error("Could not write record " + std::to_string(n) + " of the library file " + path_ + ": " +
                       std::strerror(err));
}

Status Library::WriteSlot(int32_t n, const uint8_t* buf) { return WriteSlotWithin(n, buf, SlotsPresent()); }

Status Library::WriteSlotWithin(int32_t n, const uint8_t* buf, int64_t slots) {
  if (!file_) return Status::Error("No library file is open.");
  if (!file_->writable())
    return Status::Error("The library file " + path_ + " is read-only: nothing can be written to it.");
  if (n < 1) return Status::Error("Record number " + std::to_string(n) + " is not in the library.");
  if (slots < 0) return Status::Error("Cannot read the length of the library file " + path_ + ".");
  if (n > slots + 1)
    return Status::Error("Record " + std::to_string(n) + " lies beyond the end of the library file " + path_ +
                         " and cannot be written.");
  if (!WriteFully(*file_, buf, ItemRecord::kSize, SlotOffset(n))) return WriteError(n, errno);
  return Status::Ok();
}

Status Library::WriteRaw(int32_t n, const uint8_t* buf) {
  if (n != 1 || !file_) return WriteSlot(n, buf);
  uint8_t on_disk[ItemRecord::kSize];
  ReadResult r = ReadRaw(1, on_disk);
  if (r == ReadResult::Error) return ReadFailure();
  if (r == ReadResult::EndOfFile || FileLength() < static_cast<int64_t>(item_offset::EditLock + 2))
    return WriteSlot(1, buf);
  uint8_t out[ItemRecord::kSize];
  std::memcpy(out, buf, ItemRecord::kSize);
  std::memcpy(out + item_offset::RecordCount, on_disk + item_offset::RecordCount, 4);
  // The version and the lock lie side by side.
  static_assert(item_offset::EditLock == item_offset::FormatVersion + sizeof(ItemRecord::FormatVersion));
  std::memcpy(out + item_offset::FormatVersion, on_disk + item_offset::FormatVersion,
              sizeof(ItemRecord::FormatVersion) + sizeof(ItemRecord::EditLock));
  return WriteSlot(1, out);
}

Status Library::WriteRawTracked(int32_t n, const uint8_t* buf, int64_t& slots) {
  Status s = n == 1 ? WriteRaw(1, buf) : WriteSlotWithin(n, buf, slots);
  // The slot written is in the file now, however short it was before.
  if (s && n > slots) slots = n;
  return s;
}

Status Library::WriteRecord(int32_t n, const ItemRecord& record) {
  uint8_t buf[ItemRecord::kSize];
  record.Encode(buf);
  return WriteRaw(n, buf);
}

Status Library::WriteItemField(int32_t n, size_t offset, size_t width, const ItemRecord& record) {
  if (!file_) return Status::Error("No library file is open.");
  if (!file_->writable())
    return Status::Error("The library file " + path_ + " is read-only: nothing can be written to it.");
  const bool header = offset < item_offset::Title ||
                      (offset < item_offset::Times_Borrowed && offset + width > item_offset::FormatVersion);
  if (header || offset + width > ItemRecord::kSize) return Status::Error("That is not an item field.");
  if (n < 1 || n > SlotsPresent())
    return Status::Error("Record " + std::to_string(n) + " is not in the library file " + path_ + ".");
  uint8_t buf[ItemRecord::kSize];
  record.Encode(buf);
  if (!WriteFully(*file_, buf + offset, width, SlotOffset(n) + static_cast<int64_t>(offset)))
    return WriteError(n, errno);
  return Status::Ok();
}

Status Library::WriteHeaderRecord(const ItemRecord& record) {
  uint8_t buf[ItemRecord::kSize];
  record.Encode(buf);
  Status s = WriteSlot(1, buf);
  if (s) format_is_old_ = IsOldFormat(record);
  return s;
}

Status Library::SaveHeader() {
  if (!EditMode || !file_) return Status::Ok();
  ItemRecord first;
  if (ReadRecord(1, first) == ReadResult::Error) return ReadFailure();
  first.RecordCount = count_;
  // Stamping an unconverted library would have the update never run on it.
  if (!IsOldFormat(first)) first.FormatVersion.set(kProgramVersion);
  first.EditLock = kTrue;
  return WriteHeaderRecord(first);
}

Status Library::AppendBlankRecord() {
  if (count_ == std::numeric_limits<int32_t>::max()) return Status::Error("The library cannot hold any more records.");
  // The new slot is written before the header counts it, so a failure at either
  // step leaves the file's count and the live records as they were.
  const int32_t n = count_ + 1;
  if (Status s = WriteRecord(n, blank_); !s) return s;
  count_ = n;
  if (Status s = SaveHeader(); !s) {
    --count_;
    return s;
  }
  CurrentRecord = count_;
  return Status::Ok();
}

Status Library::DeleteRecord(Progress& progress) {
  if (count_ < 2) {
    ItemRecord on_disk;
    if (ReadRecord(1, on_disk) == ReadResult::Error) return ReadFailure();
    // The blank record with the count of one; version and lock stay the library's.
    ItemRecord r = blank_;
    r.RecordCount = 1;
    r.FormatVersion = on_disk.FormatVersion;
    r.EditLock = on_disk.EditLock;
    count_ = 1;
    CurrentRecord = 1;
    if (Status s = WriteHeaderRecord(r); !s) return s;
    return SaveHeader();
  }
  const int32_t n = CurrentRecord;
  if (n < 1 || n > count_) return Status::Error("Record number " + std::to_string(n) + " is not in the library.");
  if (n < count_) {
    ProgressScope scope(progress, "Deleting and Re-Indexing...");
    if (Status s = ShiftDown(n, progress); !s) return s;
  } else {
    CurrentRecord = n - 1;
  }
  if (count_ > 1) --count_;
  if (CurrentRecord > count_) CurrentRecord = count_;
  return SaveHeader();
}

namespace {
// Destination slots moved per write: they and the source slot behind them fit
// in 128 KB, so the shift is one read and one write per span, not per record.
constexpr int64_t kShiftSpanSlots = 128 * 1024 / kSlotSize - 1;
}  // namespace

Status Library::ShiftDown(int32_t n, Progress& progress) {
  if (!file_) return Status::Error("No library file is open.");
  if (!file_->writable())
    return Status::Error("The library file " + path_ + " is read-only: nothing can be written to it.");
  // The length once: in Edit mode no other station adds records meanwhile.
  const int64_t length = FileLength();
  if (length < 0) return Status::Error("Cannot read the length of the library file " + path_ + ".");
  const int64_t slots = (length + kSlotSize - 1) / kSlotSize;
  // Slot i takes slot i+1. Behind the end of the file there is nothing to copy:
  // the slot keeps its old data (a count larger than the file ends the shift there).
  int64_t last = std::min<int64_t>(count_, slots - 1);
  int64_t i = n;
  if (i == 1 && i <= last) {
    // Alone, so slot 1 takes the header fields as they are on disk just before its write.
    progress.step(1, count_);
    uint8_t rec[ItemRecord::kSize];
    ReadResult r = ReadRaw(2, rec);
    if (r == ReadResult::Error) return ReadFailure();
    if (r == ReadResult::EndOfFile) return Status::Ok();
    if (Status s = WriteRaw(1, rec); !s) return s;
    ++i;
  }
  if (i > last) return Status::Ok();
  uint8_t blank[ItemRecord::kSize];
  blank_.Encode(blank);
  std::vector<uint8_t> buf(static_cast<size_t>((kShiftSpanSlots + 1) * kSlotSize));
  // Ascending, each span written in one call from its lowest slot: wherever the
  // shift stops, the records before that point have moved down and the rest
  // are where they were, so one record at most is there twice.
  while (i <= last) {
    int64_t k = std::min(kShiftSpanSlots, last - i + 1);
    // Slots i..i+k whole, so the bytes between records stay as they are.
    const int64_t want = std::min((k + 1) * kSlotSize, length - SlotOffset(static_cast<int32_t>(i)));
    const ssize_t got = ReadFully(*file_, buf.data(), static_cast<size_t>(want), SlotOffset(static_cast<int32_t>(i)));
    if (got < 0) {
      last_error_ = std::strerror(errno);
      return ReadFailure();
    }
    // Source slots present in what was read (fewer if the file was cut meanwhile).
    const int64_t sources = got > 0 ? std::min<int64_t>(k, (got - 1) / kSlotSize) : 0;
    if (sources < k) {
      k = sources;
      last = i + k - 1;
      if (k == 0) break;
    }
    // A last slot cut short reads the rest as the blank record's, as ReadRaw does.
    const int64_t need = k * kSlotSize + static_cast<int64_t>(ItemRecord::kSize);
    if (got < need) std::memcpy(buf.data() + got, blank + (got - k * kSlotSize), static_cast<size_t>(need - got));
    for (int64_t j = 0; j < k; ++j) {
      progress.step(i + j, count_);
      std::memcpy(buf.data() + j * kSlotSize, buf.data() + (j + 1) * kSlotSize, ItemRecord::kSize);
    }
    const size_t out = static_cast<size_t>((k - 1) * kSlotSize) + ItemRecord::kSize;
    if (!WriteFully(*file_, buf.data(), out, SlotOffset(static_cast<int32_t>(i))))
      return WriteError(static_cast<int32_t>(i), errno);
    i += k;
  }
  progress.step(count_, count_);
  return Status::Ok();
}

Status Library::CreateLibraryFile(const std::string& path) {
  Close();
  OpenedFile opened = opener_(path, true);
  if (!opened.outcome) return Status::Error("Cannot create the library file " + path + ": " + opened.status.message());
  std::unique_ptr<BlockFile> file = std::move(opened.outcome);
  // Up to 2 bytes count as no file at all; anything longer may be someone's library.
  if (file->size() > 2) return Status::Error("Cannot create the library file " + path + ": the file already exists.");
  if (!file->writable()) return Status::Error("Cannot create the library file " + path + ": the file is read-only.");
  file_ = std::move(file);
  path_ = path;
  count_ = 1;
  CurrentRecord = 1;
  ItemRecord first = blank_;
  if (Status s = WriteHeaderRecord(first); !s) return s;
  first.EditLock = kFalse;
  first.RecordCount = 1;
  first.FormatVersion.set(kProgramVersion);
  return WriteHeaderRecord(first);
}

Status Library::SetEditLock(bool on) {
  ItemRecord first;
  if (ReadRecord(1, first) == ReadResult::Error) return ReadFailure();
  first.EditLock = on ? kTrue : kFalse;
  return WriteHeaderRecord(first);
}

Status Library::TakeEditLock() { return SetEditLock(true); }
Status Library::ReleaseEditLock() { return SetEditLock(false); }

Result<bool> Library::TakeEditLockIfFree() {
  ItemRecord first;
  if (ReadRecord(1, first) == ReadResult::Error) return {false, ReadFailure()};
  if (first.EditLock != kFalse) return {false, Status::Ok()};
  first.EditLock = kTrue;
  return {true, WriteHeaderRecord(first)};
}

ReadResult Library::RefreshRecordCount() {
  if (file_ && !file_->same_file_as(path_)) {
    // If the new file cannot be opened (yet), the old one is still readable.
    if (OpenedFile renewed = opener_(path_, false); renewed.outcome) {
      file_ = std::move(renewed.outcome);
      const bool was_editing = station_edit_lock_;
      station_edit_lock_ = false;
      TakePresence();
      if (was_editing) (void)TakeStationEditLock();
    }
  }
  ItemRecord first;
  ReadResult r = ReadRecord(1, first);
  if (r == ReadResult::Ok) format_is_old_ = IsOldFormat(first);
  if (r == ReadResult::Ok && first.RecordCount >= 1) {
    int32_t count = first.RecordCount;
    LimitToFile(count);
    count_ = count;
  }
  return r;
}

void Library::TakePresence() {
  exclusive_depth_ = 0;  // a file just opened holds nothing yet
  if (!file_) return;
  locks_supported_ = file_->lock(kPresenceLockOffset, BlockFile::LockKind::Shared) != LockResult::Unsupported;
}

Library::LockResult Library::TakeStationEditLock() {
  if (!file_) return LockResult::Error;
  if (station_edit_lock_) return LockResult::Ok;
  LockResult r = file_->lock(kEditLockOffset, BlockFile::LockKind::Exclusive);
  if (r == LockResult::Unsupported) {
    locks_supported_ = false;
    r = claim_.Take(path_);
  }
  if (r == LockResult::Ok) station_edit_lock_ = true;
  return r;
}

void Library::ReleaseStationEditLock() {
  if (!file_ || !station_edit_lock_) return;
  if (claim_.held()) claim_.Release();
  else (void)file_->lock(kEditLockOffset, BlockFile::LockKind::Unlock);
  station_edit_lock_ = false;
}

Library::LockResult Library::EditLockHeldElsewhere() {
  if (!file_) return LockResult::Error;
  if (station_edit_lock_) return LockResult::Ok;
  const LockResult r = file_->locked_elsewhere(kEditLockOffset);
  return r == LockResult::Unsupported ? claim_.HeldElsewhere(path_) : r;
}

Status Library::edit_lock_failure() const {
  if (!claim_.status().ok()) return claim_.status();
  return Status::Error("Cannot lock the library file " + path_ + " for Edit mode.");
}

std::string Library::EditLockHolderNote() const {
  if (locks_supported_ || claim_.holder_on_this_machine()) return {};
  const EditClaimHolder& h = claim_.holder();
  const std::string name = EditClaim::PathFor(path_);
  if (h.host.empty())
    return "The edit lock " + name + " names no station.  Should no station be editing, delete that file.";
  return "The station in Edit mode is process " + std::to_string(h.pid) + " on " + h.host +
         "; its edit lock is the file " + name + ".  Should that station have stopped, delete that file.";
}

Library::LockResult Library::TakeExclusiveUse() {
  if (!file_) return LockResult::Error;
  if (exclusive_depth_ > 0) {
    ++exclusive_depth_;
    return LockResult::Ok;
  }
  LockResult r = file_->lock(kPresenceLockOffset, BlockFile::LockKind::Exclusive);
  if (r == LockResult::Ok) exclusive_depth_ = 1;
  return r;
}

void Library::ReleaseExclusiveUse() {
  if (!file_ || exclusive_depth_ == 0) return;
  if (--exclusive_depth_ == 0) (void)file_->lock(kPresenceLockOffset, BlockFile::LockKind::Shared);
}

Status Library::ReadFailure() const {
  return Status::Error("Cannot read the library file " + path_ + ": " + last_error_);
}

int64_t Library::FileLength() { return file_ ? file_->size() : 0; }

int64_t Library::SlotsPresent() {
  int64_t length = FileLength();
  if (length < 0) return -1;
  return (length + kSlotSize - 1) / kSlotSize;
}

}  // namespace vantrel
