// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/mdb/table_definition.h"

#include <cstring>

#include "exchange/mdb/jet_bytes.h"
#include "exchange/mdb/jet_text.h"

namespace vantrel::jet {
namespace {

// Turns a list of columns into the bytes of a table definition page. The TableLayout constructor
// assigns numbers, var slots and fixed offsets; DefinitionBytes serialises them, and
// BuildDefinitionPage copies the result into a page if it fits. Header fields are set in place by
// offset while all later parts are appended, so the total length can be stored only at the end.
constexpr uint32_t kMagic = 0x00000659;  // in every Access table header and column descriptor
constexpr size_t kHeaderSize = 63;
constexpr uint8_t kUserTable = 0x4E;    // 'N'
constexpr uint8_t kSystemTable = 0x53;  // 'S'
// Sort order of a column: LCID 0x0409 (General), version 0, as Access writes on all.
constexpr uint32_t kColumnSortOrder = 0x00000409;

}  // namespace

// A type not listed counts as variable and gets a var slot, so a new fixed-size type has to be
// added here.
bool IsFixed(ColumnType t) {
  switch (t) {
    case ColumnType::Boolean:
    case ColumnType::Byte:
    case ColumnType::Integer:
    case ColumnType::Long:
    case ColumnType::Double:
    case ColumnType::DateTime: return true;
    default: return false;
  }
}

bool IsLongValue(ColumnType t) { return t == ColumnType::Memo || t == ColumnType::Ole; }

uint16_t FixedSize(const Column& c) { return c.type == ColumnType::Boolean ? 1 : c.length; }

// Each column takes the running totals as its position, then advances one of them. Long, Text,
// Integer gives fixed offsets 0 and 4, slot 0 for the Text, fixed_size 6 and var_count 1.
TableLayout::TableLayout(std::vector<Column> cols) : columns(std::move(cols)) {
  for (size_t i = 0; i < columns.size(); ++i) {
    Column& c = columns[i];
    c.number = static_cast<uint16_t>(i);
    if (IsFixed(c.type)) {
      c.fixed_offset = fixed_size;
      c.var_slot = var_count;  // what Access and Jackcess leave there; readers ignore it
      fixed_size = static_cast<uint16_t>(fixed_size + FixedSize(c));
    } else {
      c.var_slot = var_count++;
      if (IsLongValue(c.type)) long_value_columns.push_back(c.number);
    }
  }
}

std::string DefinitionBytes(const TableDefinition& def) {
  const TableLayout& l = def.layout;
  const auto num_cols = static_cast<uint16_t>(l.columns.size());
  std::string out(kHeaderSize, '\0');
  uint8_t* h = Bytes(out);
  h[0] = 0x02;
  h[1] = 0x01;
  Put32(h + 12, kMagic);
  Put32(h + 16, def.rows);
  h[24] = 0x01;  // Access sets it; Jackcess: autonumbering relies on it
  h[40] = def.system ? kSystemTable : kUserTable;
  Put16(h + 41, num_cols);  // max_cols: no column was ever deleted
  Put16(h + 43, l.var_count);
  Put16(h + 45, num_cols);
  Put32(h + 47, 0);  // logical indexes
  Put32(h + 51, 0);  // physical indexes
  Put32(h + 55, def.maps.owned);
  Put32(h + 59, def.maps.free);

  for (const Column& c : l.columns) {
    const bool fixed = IsFixed(c.type);
    Append8(out, static_cast<uint8_t>(c.type));
    Append32(out, kMagic);
    Append16(out, c.number);
    Append16(out, c.var_slot);
    Append16(out, c.number);
    Append32(out, kColumnSortOrder);
    Append8(out, static_cast<uint8_t>(c.flags | (fixed ? kFixedLength : 0)));
    Append8(out, c.ext_flags);
    Append32(out, 0);
    Append16(out, fixed ? c.fixed_offset : 0);
    Append16(out, c.length);
  }
  for (const Column& c : l.columns) AppendName(out, c.name);
  for (size_t i = 0; i < l.long_value_columns.size(); ++i) {
    // A column without an entry in long_value_maps gets zeros for both maps.
    const MapPair maps = i < def.long_value_maps.size() ? def.long_value_maps[i] : MapPair{};
    Append16(out, l.long_value_columns[i]);
    Append32(out, maps.owned);
    Append32(out, maps.free);
  }
  Append16(out, 0xFFFF);
  // Done last so that the length counts the closing FF FF. Bytes(out) is fetched anew because the
  // appends may have moved the string's buffer.
  Put32(Bytes(out) + 8, static_cast<uint32_t>(out.size()));
  return out;
}

bool BuildDefinitionPage(uint8_t* page, const TableDefinition& def) {
  const std::string bytes = DefinitionBytes(def);
  // The largest definition that fits is 4088 bytes. On false the page is untouched; on true the
  // bytes past the definition stay as the caller had them.
  if (bytes.size() + 8 > kPageSize) return false;
  std::memcpy(page, bytes.data(), bytes.size());
  // Must follow the memcpy, which would overwrite this free-space count with the definition's
  // zeros.
  Put16(page + 2, static_cast<uint16_t>(kPageSize - bytes.size() - 8));
  return true;
}

}  // namespace vantrel::jet
