// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/mdb/long_value.h"

#include "exchange/mdb/jet_bytes.h"

namespace vantrel::jet {
namespace {

// Writes the slot of a long value: a 12-byte header, then the data itself if it stays inline or
// else only the address of its row.
void AppendHeader(std::string& out, size_t length, LongValueKind kind, uint32_t pg_row) {
  Append16(out, static_cast<uint16_t>(length & 0xFFFF));
  Append8(out, static_cast<uint8_t>((length >> 16) & 0xFF));
  Append8(out, static_cast<uint8_t>(kind));
  Append32(out, pg_row);
  Append32(out, 0);
}

}  // namespace

// Both limits are inclusive: 64 bytes stay inline, 65 take a long-value row and 4077 would need a
// chain.
LongValueKind KindFor(size_t length) {
  if (length <= kInlineLongValue) return LongValueKind::Inline;
  return length <= kSingleLongValue ? LongValueKind::Single : LongValueKind::Chain;
}

void AppendInlineLongValue(std::string& out, std::string_view data) {
  AppendHeader(out, data.size(), LongValueKind::Inline, 0);
  out += data;
}

void AppendLongValueReference(std::string& out, size_t length, uint32_t pg_row) {
  AppendHeader(out, length, LongValueKind::Single, pg_row);
}

}  // namespace vantrel::jet
