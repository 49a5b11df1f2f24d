// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Page 0, the database header of a Jet 4 (Access 2000) file: page type 0,
// "Standard Jet DB", version byte 1 (Jet 4), and the 128 bytes from 0x18 that
// are stored RC4-encrypted with the fixed key C7 DA 39 6B: code page 1252,
// database key 0 (no page is encrypted), no password, the General sort order
// (LCID 0x0409, legacy version) and the creation date.
#include <array>
#include <cstddef>
#include <cstdint>

namespace vantrel::jet {

inline constexpr size_t kHeaderMaskSize = 128;

// The keystream the fixed key gives: XORed over bytes 0x18..0x97.
const std::array<uint8_t, kHeaderMaskSize>& HeaderMask();

// Fills a zeroed 4096-byte page. `creation_date` is an OLE date (days since
// 1899-12-30, the fraction the time of day).
void BuildHeaderPage(uint8_t* page, double creation_date);

// Days since 1899-12-30 for a Unix time in seconds.
double OleDate(int64_t unix_seconds);

}  // namespace vantrel::jet
