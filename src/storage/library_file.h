// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The library file, and the rules every part of the program keeps when it
// reads or writes one. Several stations (and the command-line tool) may have
// the same file open at once, on a shared folder; these rules are what keeps
// them from spoiling each other's records. The parts are spread over
// block_file.h (positioned reads and writes, byte-range locks), this file
// (slots, records, the edit lock), station_lock.h (the tool's hold),
// library_rewrite.h and file_commit.h (replacing the whole file).
//
// Slot layout. The file is a row of 1500-byte slots; record k lies in the
// first 1357 bytes of slot k (offset (k-1) * 1500), the rest of the slot is
// padding. Record 1 is an item like any other and also carries the header:
// RecordCount, FormatVersion and the EditLock flag (item_record.h). The count
// is believed only as far as the file holds slots; a count below 1 is
// recovered from the file's length.
//
// Who may write, and when. Only a station in Edit mode writes; View mode and
// a station that has not chosen its mode yet write nothing, not even the
// header. A record write touches one slot, and only a slot in the file or the
// one right after the last, so the file grows only by appending and never
// gets a hole. Writing an item into slot 1 keeps the header fields on disk;
// only the header writes (SaveHeader, the lock, the format stamp) change
// them. A pass that changes one field writes only that field's bytes, and a
// pass that reads and writes back reads each record just before its write,
// so a field another station has just written (a loan) is not undone.
// Deleting shifts the records behind down one slot at a time, so an
// interruption leaves at worst one record twice.
//
// The edit lock. One station at a time edits. The EditLock flag in record 1
// says so to every station; beside it, where the file system has byte-range
// locks, two locks far past any record make it true: each station holds a
// shared presence lock while the library is open, and the editing station an
// exclusive edit lock, taken without waiting before it sets the flag. A lock
// goes with its process, so a station that dies leaves no lock behind; a flag
// it left set without a holder does not keep the others out. Where the share
// offers no byte-range locks, the edit lock falls back on a step that needs
// none (TakeEditLockIfFree), and there the flag alone counts: a flag left by
// a station that stopped keeps Edit mode closed until it is cleared. The
// command-line tool takes the same locks for the length of a command
// (MaintenanceHold); a command that replaces the whole file also holds the
// presence lock exclusively, so that no other station has the file open
// meanwhile (ExclusiveUse).
//
// A reader at the end of the file. Another station may append or delete at
// any moment, so no station goes by what it read before: each record is read
// afresh when it is shown, and the count is read from record 1 again before
// each command (RefreshRecordCount), limited to the slots present. A slot with no byte in
// the file reads as end of file (the all-zero record); a slot cut short by
// the end of the file reads the bytes present and the rest as the blank
// record's. Only a read error is an error.
//
// A rewrite, and how other stations notice. A command that replaces every
// record (sort, restore, the imports) never writes into the library: it
// stages the new records in a temporary file beside it (created exclusively,
// never through a link), writes the header last, flushes, renames it over the
// library and flushes the folder (LibraryRewrite, StagedFile). Until the
// rename, and after any failure or kill, the old file is whole; after it, the
// new one is. Other stations keep their open old file until they next read
// the count: RefreshRecordCount sees that the path names another file now and
// opens the new one, taking its presence lock (and the edit lock, if it was
// editing) anew.
#include <cstdint>
#include <memory>
#include <string>

#include "common/progress.h"
#include "common/status.h"
#include "storage/block_file.h"
#include "storage/edit_claim.h"
#include "storage/item_record.h"

namespace vantrel {

inline constexpr int64_t kSlotSize = 1500;

enum class [[nodiscard]] ReadResult{Ok, EndOfFile, Error};

// Offset of slot n (1-based).
inline int64_t SlotOffset(int32_t n) { return (static_cast<int64_t>(n) - 1) * kSlotSize; }

// The open library and the program-wide library state.
class Library {
 public:
  explicit Library(FileOpener opener = PosixFileOpener());
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // --- state ---------------------------------------------------------------
  const std::string& LibraryPath() const { return path_; }
  bool is_open() const { return file_ != nullptr; }
  int32_t record_count() const { return count_; }
  void set_record_count(int32_t n) { count_ = n; }
  int32_t CurrentRecord = 1;
  // Until a mode is chosen nothing writes the header (SaveHeader is a no-op).
  bool EditMode = false;
  const ItemRecord& blank_record() const { return blank_; }

  // --- record operations -----------------------------------------------------
  // Opens (creating it when missing) for shared reading and writing, or for
  // reading only when the user may not write the file; reads record 1 for the
  // count, with the recovery rule for a count below 1 and a count above the
  // slots in the file taken as those slots (open_warning() then says so).
  Status OpenLibraryFile(const std::string& path);
  void Close();
  // False for a library opened read-only: nothing may be written to it.
  bool writable() const { return file_ && file_->writable(); }
  // Record 1 names a version other than "5.2" (as last read or written): the
  // format update has not run, and SaveHeader must not claim that it has.
  bool format_is_old() const { return format_is_old_; }
  // Told to the user once after OpenLibraryFile, empty when all was well.
  const std::string& open_warning() const { return open_warning_; }

  // End of file when no byte of the slot is in the file (`out` is then the
  // all-zero record). A slot cut short by the end of the file reads the bytes
  // present and the rest as the blank record's.
  ReadResult ReadRecord(int32_t n, ItemRecord& out);
  // Writes the item fields of record n. In slot 1 the header fields on disk are
  // kept: they are the library's, not the item's, and another station may read
  // them at any moment. Only slots in the file and the one after the last may be
  // written, so nothing but an append ever makes the file longer.
  Status WriteRecord(int32_t n, const ItemRecord& record);
  // Record 1 with its header fields as given (a new library, SaveHeader, the
  // edit lock, the format stamp).
  Status WriteHeaderRecord(const ItemRecord& record);
  // Only the bytes of one item field of record n, taken from `record`: a pass
  // that changes one field leaves every other field as another station may
  // just have written it (a loan). The record must be in the file already.
  Status WriteItemField(int32_t n, size_t offset, size_t width, const ItemRecord& record);
  // The 1357 bytes of a slot as stored, for passes that need no decoding; the
  // same rules as ReadRecord and WriteRecord.
  ReadResult ReadRaw(int32_t n, uint8_t* buf);
  // Up to `size` bytes of the file from the start of slot `first` in one read,
  // for LibraryScan: the bytes read (fewer at the end of the file), or -1 with
  // last_error() set.
  int64_t ReadSpan(int32_t first, uint8_t* buf, size_t size);
  // ReadSpan from a second thread while the first reads too, when
  // reads_side_by_side(): nothing of the library changes; a failure gives -1
  // and its errno in `error`.
  int64_t ReadSpanAside(int32_t first, uint8_t* buf, size_t size, int& error) const;
  bool reads_side_by_side() const { return file_ && file_->concurrent_reads(); }
  Status WriteRaw(int32_t n, const uint8_t* buf);
  // WriteRaw for a pass that writes many slots while it holds the edit lock (no
  // other station lengthens or cuts the file meanwhile): `slots` is what
  // SlotsPresent said before the pass and is kept up to date here, so a write
  // is one call and still none lands past the end of the file.
  Status WriteRawTracked(int32_t n, const uint8_t* buf, int64_t& slots);

  // Edit mode only: record 1 gets the count, version "5.2" and the lock. A
  // library the format update has not converted keeps its old version.
  Status SaveHeader();
  Status AppendBlankRecord();
  // Removes CurrentRecord, shifting the records behind it down one slot. Slot 1
  // keeps the library's header fields at every step, so an interruption leaves
  // at worst one record twice.
  Status DeleteRecord(Progress& progress);
  // Closes the open library and makes `path` a new one; refuses a file holding
  // more than 2 bytes, which may be a library.
  Status CreateLibraryFile(const std::string& path);
  Status TakeEditLock();
  Status ReleaseEditLock();
  // Where there are no station locks the flag alone keeps a second editor out:
  // record 1 is read and, unless the flag is set, written back with it set at
  // once, nothing done in between. True when this call set it; false (nothing
  // written) when a station had set it already.
  Result<bool> TakeEditLockIfFree();

  // --- station locks ---------------------------------------------------------
  // Beside the EditLock flag, byte-range locks far past any record (no data
  // byte is locked) make the flag true: every station holds a shared presence
  // lock while the library is open, and the station in Edit mode an exclusive
  // edit lock, taken without waiting before it sets the flag. Where the file
  // system refuses them, the edit lock is the file EditClaim makes beside the
  // library instead (the presence lock is then not to be had).
  using LockResult = BlockFile::LockResult;
  static constexpr int64_t kPresenceLockOffset = int64_t(1) << 40;
  static constexpr int64_t kEditLockOffset = kPresenceLockOffset + 1;
  // Ok: this station holds the edit lock now; Busy: another one does; Error:
  // it cannot be told (edit_lock_failure()). Where the file system has no
  // byte-range locks the edit lock is the file beside the library that
  // EditClaim makes, with the same answers.
  LockResult TakeStationEditLock();
  void ReleaseStationEditLock();
  bool holds_station_edit_lock() const { return station_edit_lock_; }
  // Busy when another station holds the edit lock now, Ok when none does.
  LockResult EditLockHeldElsewhere();
  // Why the edit lock could not be taken or told (Error above).
  Status edit_lock_failure() const;
  // For the refusal: which station holds the lock when it is the file beside
  // the library held from another machine (that station may have stopped
  // without this one being able to tell); empty otherwise.
  std::string EditLockHolderNote() const;
  // For commands that replace the whole library: Ok only when no other station
  // has it open; released by ReleaseExclusiveUse (back to shared presence).
  // Taken again while held, it is Ok and is given back only with the outer hold.
  LockResult TakeExclusiveUse();
  void ReleaseExclusiveUse();
  // False where the lock calls are not supported.
  bool station_locks_supported() const { return locks_supported_; }

  // Reads record 1 and takes the count from it (other stations may have added),
  // never more than the slots the file holds. When another station has
  // replaced the file (a sort, a restore, an import), the new one is opened.
  ReadResult RefreshRecordCount();
  // How the library opens files, for a rewrite that stages a new one beside it.
  const FileOpener& file_opener() const { return opener_; }
  int64_t FileLength();
  // Slots holding at least one byte of the file.
  int64_t SlotsPresent();
  // Message of the last read that failed with an error (not end of file).
  const std::string& last_error() const { return last_error_; }
  // "Cannot read the library file PATH: reason" for the last failed read.
  Status ReadFailure() const;

  // Recovery rule: Int(length / 1500) + 1.
  static int32_t CountFromLength(int64_t length);

 private:
  Status SetEditLock(bool on);
  Status WriteError(int32_t n, int err) const;
  Status WriteSlot(int32_t n, const uint8_t* buf);
  // WriteSlot with the slots the file holds already known.
  Status WriteSlotWithin(int32_t n, const uint8_t* buf, int64_t slots);
  // Slots n..count (those the file holds) each take the slot behind them.
  Status ShiftDown(int32_t n, Progress& progress);
  // The count limited to the slots present; true when it had to be limited.
  bool LimitToFile(int32_t& count);

  FileOpener opener_;
  std::unique_ptr<BlockFile> file_;
  std::string path_;
  int32_t count_ = 0;
  ItemRecord blank_ = ItemRecord::Blank();
  std::string last_error_;
  std::string open_warning_;
  bool format_is_old_ = false;
  bool station_edit_lock_ = false;
  bool locks_supported_ = true;
  EditClaim claim_;          // the edit lock where there are no byte-range locks
  int exclusive_depth_ = 0;  // holds of the exclusive presence lock on file_
  void TakePresence();
};

// A command that replaces the whole library (sort, restore, the imports) holds
// this for its length: `busy()` when another station has the library open,
// and the presence lock goes back to shared at the end, whatever path is taken.
class ExclusiveUse {
 public:
  explicit ExclusiveUse(Library& library) : library_(library), result_(library.TakeExclusiveUse()) {}
  ~ExclusiveUse() {
    if (result_ == Library::LockResult::Ok) library_.ReleaseExclusiveUse();
  }
  ExclusiveUse(const ExclusiveUse&) = delete;
  ExclusiveUse& operator=(const ExclusiveUse&) = delete;
  bool busy() const { return result_ == Library::LockResult::Busy; }

 private:
  Library& library_;
  Library::LockResult result_;
};

}  // namespace vantrel
