// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/mdb/data_page.h"

#include <cstring>

namespace vantrel::jet {

// Fills a page in memory from both ends: row offsets grow up behind the header while row bytes
// grow down from the page end.
void DataPage::Reset(uint32_t owner) {
  page_.fill(0);
  page_[0] = 0x01;
  page_[1] = 0x01;
  Put32(page_.data() + 4, owner);
  rows_ = 0;
  low_ = kPageSize;
  Put16(page_.data() + 2, static_cast<uint16_t>(free_space()));
}

size_t DataPage::free_space() const { return low_ - (kHeaderSize + 2 * rows_); }

// The extra 2 bytes are the row's offset entry, so a 100-byte row needs 102 free; Add relies on
// this check.
bool DataPage::Fits(size_t length) const { return rows_ < kMaxRows && length + 2 <= free_space(); }

uint8_t DataPage::Add(std::string_view row) {
  low_ -= row.size();
  std::memcpy(page_.data() + low_, row.data(), row.size());
  Put16(page_.data() + kHeaderSize + 2 * rows_, static_cast<uint16_t>(low_));
  ++rows_;
  Put16(page_.data() + 12, static_cast<uint16_t>(rows_));
  Put16(page_.data() + 2, static_cast<uint16_t>(free_space()));
  return static_cast<uint8_t>(rows_ - 1);
}

}  // namespace vantrel::jet
