// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/mdb/row.h"

#include <algorithm>

#include "exchange/mdb/jet_bytes.h"

namespace vantrel::jet {

// Collects the column values of one row and packs them into the stored form. The setters fill
// separate buffers for fixed values, variable values and the null mask, which Build joins without
// emptying them. Clear must therefore come between rows, or values from the last one carry over.
RowBuilder::RowBuilder(const TableLayout& layout)
    : layout_(layout),
      fixed_(layout.fixed_size),
      vars_(layout.var_count),
      null_mask_((layout.columns.size() + 7) / 8) {}

void RowBuilder::Clear() {
  std::fill(fixed_.begin(), fixed_.end(), 0);
  for (std::string& v : vars_) v.clear();
  std::fill(null_mask_.begin(), null_mask_.end(), 0);
}

void RowBuilder::MarkPresent(uint16_t column) { null_mask_[column / 8] |= static_cast<uint8_t>(1u << (column % 8)); }

uint8_t* RowBuilder::Fixed(uint16_t column) {
  MarkPresent(column);
  return fixed_.data() + layout_.columns[column].fixed_offset;
}

void RowBuilder::SetInt16(uint16_t column, int16_t v) { Put16(Fixed(column), static_cast<uint16_t>(v)); }
void RowBuilder::SetInt32(uint16_t column, int32_t v) { Put32(Fixed(column), static_cast<uint32_t>(v)); }
void RowBuilder::SetDouble(uint16_t column, double v) { PutDouble(Fixed(column), v); }
void RowBuilder::SetByte(uint16_t column, uint8_t v) { *Fixed(column) = v; }

// False therefore leaves the same bit as a column that was never set.
void RowBuilder::SetBoolean(uint16_t column, bool v) {
  // The value is the null-mask bit itself.
  if (v) MarkPresent(column);
  else null_mask_[column / 8] &= static_cast<uint8_t>(~(1u << (column % 8)));
}

// Marks the column present even if the caller adds nothing, so an empty value differs from null.
std::string& RowBuilder::Var(uint16_t column) {
  MarkPresent(column);
  std::string& v = vars_[layout_.columns[column].var_slot];
  v.clear();
  return v;
}

const std::string& RowBuilder::Build() {
  row_.clear();
  Append16(row_, static_cast<uint16_t>(layout_.columns.size()));
  row_.append(reinterpret_cast<const char*>(fixed_.data()), fixed_.size());
  if (!vars_.empty()) {
    std::vector<uint16_t> starts(vars_.size());
    for (size_t s = 0; s < vars_.size(); ++s) {
      starts[s] = static_cast<uint16_t>(row_.size());
      row_ += vars_[s];
    }
    // With no fixed columns and values of 3 and 5 bytes, the values start at 2 and 5 and end at
    // 10, so the numbers written here are 10, 5, 2 and the count 2.
    Append16(row_, static_cast<uint16_t>(row_.size()));  // end of the values
    for (size_t s = vars_.size(); s-- > 0;) Append16(row_, starts[s]);
    Append16(row_, static_cast<uint16_t>(vars_.size()));
  }
  row_.append(reinterpret_cast<const char*>(null_mask_.data()), null_mask_.size());
  return row_;
}

}  // namespace vantrel::jet
