// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A table definition page (TDEF, type 0x02) of Jet 4 with no index: a 63-byte
// header (row count, column counts, the pages of the table's two usage maps),
// one 25-byte descriptor per column, the column names, for every Memo or OLE
// column the usage maps of its long-value pages, and FF FF. Columns are
// numbered in the order given; variable columns take the var slots in that
// order too; fixed columns lie one after another in the row's fixed area.
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::jet {

enum class ColumnType : uint8_t {
  Boolean = 0x01,
  Byte = 0x02,
  Integer = 0x03,
  Long = 0x04,
  Double = 0x07,
  DateTime = 0x08,
  Binary = 0x09,
  Text = 0x0A,
  Ole = 0x0B,
  Memo = 0x0C,
};

// Descriptor flags.
inline constexpr uint8_t kFixedLength = 0x01;
inline constexpr uint8_t kUpdatable = 0x02;  // set on every column Access or Jet makes
inline constexpr uint8_t kSystemColumn = 0x10;
inline constexpr uint8_t kSystemBinary = 0x20;
// Extended flag: Unicode compression allowed (Access's default for text).
inline constexpr uint8_t kCompressible = 0x01;

struct Column {
  std::string name;
  ColumnType type;
  uint16_t length;  // bytes: 2 per character for Text, the value's size when fixed, 0 for Memo/OLE
  uint8_t flags;
  uint8_t ext_flags = 0;
  // Set by the layout.
  uint16_t number = 0;
  uint16_t var_slot = 0;
  uint16_t fixed_offset = 0;
};

bool IsFixed(ColumnType t);
bool IsLongValue(ColumnType t);
// Bytes a fixed column takes in the row (a Boolean keeps its value in the
// null mask but is given one byte so every reader finds it inside the row).
uint16_t FixedSize(const Column& c);

struct TableLayout {
  explicit TableLayout(std::vector<Column> columns);
  std::vector<Column> columns;
  uint16_t fixed_size = 0;
  uint16_t var_count = 0;
  // Column numbers of the Memo and OLE columns, in column order.
  std::vector<uint16_t> long_value_columns;
};

// pg_row of a usage map's row, for the table and for each long-value column.
struct MapPair {
  uint32_t owned = 0;
  uint32_t free = 0;
};

struct TableDefinition {
  const TableLayout& layout;
  bool system = false;
  uint32_t rows = 0;
  MapPair maps;
  std::vector<MapPair> long_value_maps;  // one per long-value column
};

// The definition's bytes; it must fit in one page (4096 bytes).
std::string DefinitionBytes(const TableDefinition& def);
// The whole page; false when the definition would need a second page.
bool BuildDefinitionPage(uint8_t* page, const TableDefinition& def);

}  // namespace vantrel::jet
