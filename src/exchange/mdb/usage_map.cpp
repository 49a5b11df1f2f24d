// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/mdb/usage_map.h"

#include "exchange/mdb/jet_bytes.h"

namespace vantrel::jet {
namespace {
// Encodes sets of page numbers as the two usage map forms. FitsInline decides whether InlineMap
// can be used; otherwise Windows lists the bitmap pages needed, BuildBitmapPage fills each, and
// ReferenceMap points to them.
constexpr size_t kBitmapPageHeader = 4;
}  // namespace

bool FitsInline(const std::vector<uint32_t>& pages, size_t bitmap_bytes) {
  return pages.empty() || pages.back() - pages.front() < bitmap_bytes * 8;
}

// Each page must lie in start to start + bitmap_bytes * 8 - 1, as no range is checked. With start
// 100, page 109 is bit 9: byte 6 of the row, mask 0x02.
std::string InlineMap(uint32_t start, const std::vector<uint32_t>& pages, size_t bitmap_bytes) {
  std::string row(5 + bitmap_bytes, '\0');
  uint8_t* r = Bytes(row);
  r[0] = 0x00;
  Put32(r + 1, start);
  for (uint32_t p : pages) {
    const uint32_t bit = p - start;
    r[5 + bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
  }
  return row;
}

std::vector<uint32_t> Windows(const std::vector<uint32_t>& pages) {
  std::vector<uint32_t> out;
  // Comparing with the last window alone suffices because pages are sorted: 5, 32735, 32736 give 0
  // and 1.
  for (uint32_t p : pages)
    if (out.empty() || out.back() != p / kPagesPerBitmapPage) out.push_back(p / kPagesPerBitmapPage);
  return out;
}

std::string ReferenceMap(const std::vector<uint32_t>& bitmap_page) {
  std::string row;
  Append8(row, 0x01);
  for (size_t j = 0; j < kReferenceSlots; ++j) Append32(row, j < bitmap_page.size() ? bitmap_page[j] : 0);
  return row;
}

void BuildBitmapPage(uint8_t* page, uint32_t window, const std::vector<uint32_t>& pages) {
  page[0] = 0x05;
  page[1] = 0x01;
  for (uint32_t p : pages) {
    if (p / kPagesPerBitmapPage != window) continue;
    const uint32_t bit = p % kPagesPerBitmapPage;
    page[kBitmapPageHeader + bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
  }
}

}  // namespace vantrel::jet
