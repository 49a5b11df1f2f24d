// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Little-endian field access, independent of the machine's byte order.
#include <cstdint>
#include <cstring>

namespace vantrel {

// Stores and loads 16-bit and 32-bit integers and doubles one byte at a time, lowest byte first,
// so the pointer needs no alignment. The caller provides 2, 4 or 8 bytes, as nothing here checks a
// length. PutLe16 of 0x1234 stores 34 12, and GetLe16 joins them again.
inline void PutLe16(uint8_t* p, int16_t v) {
  auto u = static_cast<uint16_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
}
inline void PutLe32(uint8_t* p, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
inline void PutLeDouble(uint8_t* p, double v) {
  uint64_t u;
  // Copying the bits avoids a pointer cast, which the aliasing rules forbid.
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
inline int16_t GetLe16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }
inline int32_t GetLe32(const uint8_t* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
  return static_cast<int32_t>(u);
}
inline double GetLeDouble(const uint8_t* p) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(p[i]) << (8 * i);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

}  // namespace vantrel
