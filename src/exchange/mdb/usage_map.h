// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Usage maps: which pages belong to something (a table's data pages, a memo
// column's long-value pages) or, on page 1, which pages are free. A map is
// one row of a data page, in one of two forms:
//  - inline (type 0): byte 0 = 0, u32 start page, then a bitmap, bit i (LSB
//    first) standing for page start + i; Access writes 64 bitmap bytes (512
//    pages) and longer rows when needed;
//  - reference (type 1): byte 0 = 1, then u32 page numbers of bitmap pages
//    (type 0x05: 05 01 00 00 and 4092 bitmap bytes), pointer j covering pages
//    j * 32736 to (j + 1) * 32736 - 1, 0 for a window with no page; 17
//    pointers reach the 2 GB a Jet 4 file can hold.
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::jet {

inline constexpr size_t kInlineBitmapBytes = 64;
inline constexpr uint32_t kPagesPerBitmapPage = 4092 * 8;
inline constexpr size_t kReferenceSlots = 17;

// `pages` are sorted. Whether they all lie within one inline map of
// `bitmap_bytes` bytes starting at the first of them.
bool FitsInline(const std::vector<uint32_t>& pages, size_t bitmap_bytes = kInlineBitmapBytes);
std::string InlineMap(uint32_t start, const std::vector<uint32_t>& pages, size_t bitmap_bytes = kInlineBitmapBytes);

// The windows a reference map needs for `pages`, ascending.
std::vector<uint32_t> Windows(const std::vector<uint32_t>& pages);
// `bitmap_page[j]` is the bitmap page of window j (0 for none).
std::string ReferenceMap(const std::vector<uint32_t>& bitmap_page);
// Fills a zeroed page as the bitmap page of `window`, with the bits of those
// of `pages` that fall in it.
void BuildBitmapPage(uint8_t* page, uint32_t window, const std::vector<uint32_t>& pages);

}  // namespace vantrel::jet
