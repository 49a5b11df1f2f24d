// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/mdb/header_page.h"

#include <cmath>
#include <cstring>

#include "exchange/mdb/jet_bytes.h"

namespace vantrel::jet {
namespace {

constexpr size_t kMaskStart = 0x18;
constexpr uint8_t kHeaderKey[4] = {0xC7, 0xDA, 0x39, 0x6B};

// Constants found in every Access-made Jet 4 header; readers ignore them, and
// Access may not.
constexpr uint8_t kAfterType[3] = {0x01, 0x00, 0x00};
constexpr uint8_t kAt18[24] = {0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
                               0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
constexpr uint8_t kAt98[8] = {0x54, 0x06, 0x00, 0x00, '4', '.', '0', 0x00};

}  // namespace

const std::array<uint8_t, kHeaderMaskSize>& HeaderMask() {
  static const std::array<uint8_t, kHeaderMaskSize> mask = [] {
    std::array<uint8_t, 256> s;
    for (int i = 0; i < 256; ++i) s[i] = static_cast<uint8_t>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
      j = (j + s[i] + kHeaderKey[i % 4]) & 0xFF;
      std::swap(s[i], s[j]);
    }
    std::array<uint8_t, kHeaderMaskSize> out{};
    for (size_t n = 0, i = 0, j = 0; n < kHeaderMaskSize; ++n) {
      i = (i + 1) & 0xFF;
      j = (j + s[i]) & 0xFF;
      std::swap(s[i], s[j]);
      out[n] = s[(s[i] + s[j]) & 0xFF];
    }
    return out;
  }();
  return mask;
}

void BuildHeaderPage(uint8_t* page, double creation_date) {
  page[0] = 0x00;
  std::memcpy(page + 1, kAfterType, 3);
  std::memcpy(page + 4, "Standard Jet DB", 16);  // with its NUL
  page[0x14] = 0x01;                             // Jet 4
  std::memcpy(page + 0x18, kAt18, sizeof kAt18);
  Put16(page + 0x3C, 1252);
  Put32(page + 0x3E, 0);  // database key: pages are not encrypted
  // The password (none) is stored XORed with a mask made of the creation
  // date's whole days, so the empty password leaves the mask itself.
  const uint32_t password_mask = static_cast<uint32_t>(static_cast<int32_t>(std::trunc(creation_date)));
  for (int i = 0; i < 10; ++i) Put32(page + 0x42 + 4 * i, password_mask);
  Put16(page + 0x6E, 0x0409);  // General sort order
  page[0x70] = 0;
  page[0x71] = 0;  // sort version 0: "General (legacy)", the order of Access 2000 to 2007
  PutDouble(page + 0x72, creation_date);
  const auto& mask = HeaderMask();
  for (size_t i = 0; i < kHeaderMaskSize; ++i) page[kMaskStart + i] ^= mask[i];
  std::memcpy(page + 0x98, kAt98, sizeof kAt98);
}

double OleDate(int64_t unix_seconds) {
  constexpr double kUnixEpochOle = 25569.0;  // 1970-01-01
  return kUnixEpochOle + static_cast<double>(unix_seconds) / 86400.0;
}

}  // namespace vantrel::jet
