// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Little-endian stores into the byte buffers the Jet 4 pages are built in.
// Every multi-byte number in the file is little-endian; a page is 4096 bytes
// and page n starts at byte n * 4096.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace vantrel::jet {

inline constexpr size_t kPageSize = 4096;

inline void Put16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutDouble(uint8_t* at, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(u >> (8 * i));
}
inline uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

// Appending forms, for rows and definitions built front to back.
inline void Append8(std::string& out, uint8_t v) { out += static_cast<char>(v); }
inline void Append16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
inline void Append32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void AppendDouble(std::string& out, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

// A row's address: page number in the upper three bytes, row number in the low one.
inline uint32_t PageRow(uint32_t page, uint8_t row) { return (page << 8) | row; }

inline uint8_t* Bytes(std::string& s) { return reinterpret_cast<uint8_t*>(s.data()); }

}  // namespace vantrel::jet
