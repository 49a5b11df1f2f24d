// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A data page (type 0x01) as Jet 4 lays it out: byte 1 is 0x01, bytes 2-3 the
// free space, 4-7 the owner (the table definition's page; "LVAL" on pages of
// long values; 0 on pages of usage maps), 12-13 the row count, and from 14 the
// offset of each row. Rows are stored from the end of the page downwards, row
// 0 ending at the page end and row i ending where row i-1 begins. No flag bit
// is ever set in an offset (readers disagree on what they mean).
#include <array>
#include <cstdint>
#include <string_view>

#include "exchange/mdb/jet_bytes.h"

namespace vantrel::jet {

inline constexpr uint32_t kLongValueOwner = 0x4C41564C;  // "LVAL"
// The largest table row (Access's limit; a long-value row may be longer).
inline constexpr size_t kMaxRowSize = 4060;

class DataPage {
 public:
  static constexpr size_t kHeaderSize = 14;
  static constexpr size_t kMaxRows = 255;

  explicit DataPage(uint32_t owner) { Reset(owner); }
  void Reset(uint32_t owner);

  // Room for a row of `length` bytes and its offset entry.
  bool Fits(size_t length) const;
  // Stores the row; the caller has checked Fits. Returns its row number.
  uint8_t Add(std::string_view row);

  size_t rows() const { return rows_; }
  size_t free_space() const;
  const uint8_t* data() const { return page_.data(); }

 private:
  std::array<uint8_t, kPageSize> page_{};
  size_t rows_ = 0;
  size_t low_ = kPageSize;  // start of the lowest row
};

}  // namespace vantrel::jet
