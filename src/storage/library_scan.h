// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Read-only passes over many records (lists, NEXT/PREV LOCK, totals, exports,
// printing): consecutive slots come in with one read into a reused buffer and
// each record is taken from it in place. A record is read when its turn comes
// or at most one buffer ahead of it, and nothing is kept beyond the buffer.
// Passes that read a record and write it back must not use this: they read
// each record just before writing it, so they never write back a stale copy.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/item_record.h"
#include "storage/library_file.h"

namespace vantrel {

class LibraryScan {
 public:
  static constexpr size_t kMaxBufferBytes = 128 * 1024;

  // `buffer_bytes` is at least one record; tests use small buffers to cross
  // their boundaries often.
  explicit LibraryScan(Library& library, size_t buffer_bytes = kMaxBufferBytes);
  // A scan for a second thread, reading while another thread reads the same
  // library (Library::reads_side_by_side): it changes nothing of the library,
  // and a failed read leaves its errno in error() instead.
  struct Aside {};
  LibraryScan(Aside, Library& library, size_t buffer_bytes = kMaxBufferBytes);
  LibraryScan(const LibraryScan&) = delete;
  LibraryScan& operator=(const LibraryScan&) = delete;

  // The 1357 bytes of record n, by the rules of Library::ReadRaw (end of file
  // and errors give zero bytes; a slot cut short by the end of the file has the
  // rest of the blank record). When n is not in the buffer, the buffer is
  // refilled with n and the slots after it up to `through` (or, when `through`
  // is below n, the slots before it down to `through`), as many as fit.
  // `bytes` stays valid until the next call.
  ReadResult Raw(int32_t n, int32_t through, const uint8_t*& bytes);
  // The same, decoded into `out`.
  ReadResult Read(int32_t n, int32_t through, ItemRecord& out);

  int32_t slots_per_buffer() const { return capacity_; }
  // The slots a buffer of `buffer_bytes` holds (the last slot of a fill needs
  // only its record, not its filler).
  static constexpr int32_t SlotsPerBuffer(size_t buffer_bytes = kMaxBufferBytes) {
    return static_cast<int32_t>((buffer_bytes - ItemRecord::kSize) / kSlotSize + 1);
  }
  // Drops what the buffer holds, so the next read goes to the file.
  void Forget() { count_ = 0; }
  int error() const { return error_; }

 private:
  ReadResult Fill(int32_t first, int32_t count);

  Library& library_;
  bool aside_ = false;
  int error_ = 0;
  std::vector<uint8_t> buffer_;
  uint8_t blank_[ItemRecord::kSize];
  int32_t capacity_;
  int32_t first_ = 0;    // slot number at the start of the buffer
  int32_t count_ = 0;    // slots the buffer was filled for
  int32_t present_ = 0;  // of those, slots holding at least one byte of the file
};

// For passes in list order: the last record number worth fetching together
// with the record of entry `at`, the entries being visited at, at + step, ...
// (`step` +1 or -1). The run follows record numbers that keep moving one way
// with gaps of at most `max_gap` slots, within one buffer; a list in another
// order (sorted by its lines) gets one slot per read, as before.
template <typename RecordAt>
int32_t ScanRunEnd(RecordAt&& record_at, int64_t size, int64_t at, int step, int32_t slots_per_buffer,
                   int32_t max_gap = 4) {
  const int32_t start = record_at(at);
  int32_t end = start;
  int dir = 0;
  for (int64_t q = at + step; q >= 0 && q < size; q += step) {
    const int32_t r = record_at(q);
    const int32_t d = r - end;
    if (d == 0) break;
    const int here = d > 0 ? 1 : -1;
    if (dir != 0 && here != dir) break;
    if ((d > 0 ? d : -d) > max_gap) break;
    const int64_t span = static_cast<int64_t>(r) - start;
    if ((span > 0 ? span : -span) >= slots_per_buffer) break;
    dir = here;
    end = r;
  }
  return end;
}

// ScanRunEnd for entries visited in turn (at, at + step, ...): a run found at
// one entry serves every entry up to its last one, whose records the buffer
// filled for the run holds, rather than being looked for again at each.
template <typename RecordAt>
class ScanRuns {
 public:
  ScanRuns(RecordAt& record_at, int64_t size, int step, int32_t slots_per_buffer)
      : record_at_(record_at), size_(size), step_(step), slots_(slots_per_buffer) {}
  int32_t At(int64_t at) {
    if (last_ < 0 || (step_ > 0 ? at > last_ : at < last_)) {
      through_ = ScanRunEnd(record_at_, size_, at, step_, slots_);
      last_ = at;
      while (record_at_(last_) != through_) last_ += step_;  // the run's records move one way
    }
    return through_;
  }

 private:
  RecordAt& record_at_;
  int64_t size_;
  int step_;
  int32_t slots_;
  int64_t last_ = -1;  // the entry of the run's last record
  int32_t through_ = 0;
};

}  // namespace vantrel
