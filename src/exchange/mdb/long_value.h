// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Memo and OLE values. The row's slot holds a 12-byte header: the data length
// (3 bytes), the kind (0x80 = the data follows inline, 0x40 = the data is one
// row on a long-value page, 0x00 = a chain of such rows), the pg_row of that
// row (0 inline) and 4 zero bytes. Long-value pages are data pages owned by
// "LVAL", listed in the column's own usage map, never in the table's.
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel::jet {

inline constexpr size_t kLongValueHeaderSize = 12;
// Up to this many bytes stay in the row (Access's rule).
inline constexpr size_t kInlineLongValue = 64;
// The most one long-value row holds; longer data would need a chain, which
// nothing this program writes needs (a 1000-character note is at most 2000 bytes).
inline constexpr size_t kSingleLongValue = 4076;

enum class LongValueKind : uint8_t { Chain = 0x00, Single = 0x40, Inline = 0x80 };

// Where a value of `length` bytes goes.
LongValueKind KindFor(size_t length);

// The header and the data, for a value that stays in the row. An empty value
// gets the header too: an empty slot would read as NULL (and trips readers).
void AppendInlineLongValue(std::string& out, std::string_view data);
// The header of a value stored whole in the long-value row `pg_row`.
void AppendLongValueReference(std::string& out, size_t length, uint32_t pg_row);

}  // namespace vantrel::jet
