// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/library_scan.h"

#include <algorithm>
#include <cstring>

namespace vantrel {
namespace {
// Serves records out of one reused buffer, so that neighbouring slots cost a single file read.
// Read decodes what Raw points at, and Raw calls Fill only when the wanted slot lies outside the
// range last fetched. That range is first_ and count_, while present_ tells how many of its slots
// the file really reached. These zero bytes stand in for a record that cannot be delivered.
const uint8_t kZeroRecord[ItemRecord::kSize] = {};
}  // namespace

LibraryScan::LibraryScan(Library& library, size_t buffer_bytes) : library_(library) {
  buffer_bytes = std::clamp(buffer_bytes, ItemRecord::kSize, kMaxBufferBytes);
  capacity_ = SlotsPerBuffer(buffer_bytes);
  buffer_.resize(static_cast<size_t>(capacity_ - 1) * kSlotSize + ItemRecord::kSize);
  library.blank_record().Encode(blank_);
}

LibraryScan::LibraryScan(Aside, Library& library, size_t buffer_bytes) : LibraryScan(library, buffer_bytes) {
  aside_ = true;
}

ReadResult LibraryScan::Fill(int32_t first, int32_t count) {
  first_ = first;
  // Cleared before the read, so a failed one leaves no range that Raw could take for buffered.
  count_ = 0;
  present_ = 0;
  const size_t want = static_cast<size_t>(count - 1) * kSlotSize + ItemRecord::kSize;
  const int64_t got = aside_ ? library_.ReadSpanAside(first, buffer_.data(), want, error_)
                             : library_.ReadSpan(first, buffer_.data(), want);
  if (got < 0) return ReadResult::Error;
  count_ = count;
  for (int32_t i = 0; i < count; ++i) {
    const int64_t at = static_cast<int64_t>(i) * kSlotSize;
    if (got <= at) break;
    // With 100 bytes of a record in the file, bytes 0 to 99 stay and the rest come from blank_.
    const size_t in_file = static_cast<size_t>(std::min<int64_t>(got - at, ItemRecord::kSize));
    // A slot cut short keeps what survives, the rest reads as the blank record.
    if (in_file < ItemRecord::kSize)
      std::memcpy(buffer_.data() + at + in_file, blank_ + in_file, ItemRecord::kSize - in_file);
    ++present_;
  }
  return ReadResult::Ok;
}

ReadResult LibraryScan::Raw(int32_t n, int32_t through, const uint8_t*& bytes) {
  bytes = kZeroRecord;
  if (!library_.is_open() || n < 1) return ReadResult::EndOfFile;
  if (count_ == 0 || n < first_ || n >= first_ + count_) {
    int32_t first = n, last = n;
    // The sum is 64-bit because n + capacity_ can pass the int32_t range. With room for 10 slots,
    // n = 5 and through = 30 fetch 5 to 14; going down, n = 25 and through = 3 fetch 16 to 25.
    if (through > n) last = static_cast<int32_t>(std::min<int64_t>(through, static_cast<int64_t>(n) + capacity_ - 1));
    else if (through < n) first = std::max({through, n - capacity_ + 1, 1});
    if (Fill(first, last - first + 1) == ReadResult::Error) return ReadResult::Error;
  }
  const int32_t i = n - first_;
  // A slot that was fetched but lies past the end of the file is answered from the buffer, without
  // another read, until Forget or a refill.
  if (i >= present_) return ReadResult::EndOfFile;
  bytes = buffer_.data() + static_cast<size_t>(i) * kSlotSize;
  return ReadResult::Ok;
}

ReadResult LibraryScan::Read(int32_t n, int32_t through, ItemRecord& out) {
  const uint8_t* bytes = nullptr;
  ReadResult r = Raw(n, through, bytes);
  // Decoded on failure too: bytes then points at zeros, so out does not keep the previous record.
  ItemRecord::DecodeInto(bytes, out);
  return r;
}

}  // namespace vantrel
