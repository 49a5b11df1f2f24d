// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A row of a Jet 4 table, front to back: the column count (u16), the fixed
// area (each fixed column at its offset, zeros when NULL), the values of the
// variable columns in var-slot order with nothing between them, the offset of
// the end of those values, each value's start offset with the last slot first,
// the number of var slots, and the null mask: bit n for column n, LSB first,
// 1 = has a value. A NULL variable column has an empty slot. A table with no
// variable column has neither offsets nor count.
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/mdb/table_definition.h"

namespace vantrel::jet {

class RowBuilder {
 public:
  explicit RowBuilder(const TableLayout& layout);

  // Every column NULL again.
  void Clear();
  void SetInt16(uint16_t column, int16_t v);
  void SetInt32(uint16_t column, int32_t v);
  void SetDouble(uint16_t column, double v);
  void SetByte(uint16_t column, uint8_t v);
  void SetBoolean(uint16_t column, bool v);
  // The stored bytes of a variable column, emptied and marked as having a
  // value, for the caller to append to.
  std::string& Var(uint16_t column);

  // The row as stored; valid until the next change.
  const std::string& Build();

 private:
  void MarkPresent(uint16_t column);
  uint8_t* Fixed(uint16_t column);

  const TableLayout& layout_;
  std::vector<uint8_t> fixed_;
  std::vector<std::string> vars_;  // by var slot
  std::vector<uint8_t> null_mask_;
  std::string row_;
};

}  // namespace vantrel::jet
