// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Settings records built byte by byte from the layout, without Settings::Encode,
// so tests can check the settings code against a second writer.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vantrel::testing {

class SettingsBytes {
 public:
  static constexpr size_t kSize = 1145;

  // Every byte zero.
  SettingsBytes() : b_(kSize, '\0') {}

  // The record a first run writes.
  static SettingsBytes Defaults() {
    SettingsBytes b;
    b.i32(0, 1).text(4, 20, "");
    for (int k = 0; k <= 10; ++k) b.text(24 + 20 * k, 20, "");
    b.boolean(248, true).text(250, 50, "RECORDS.ZOR");
    b.boolean(314, true).boolean(316, true);
    for (int k = 0; k <= 10; ++k) b.text(324 + 30 * k, 30, "");
    b.boolean(658, true).boolean(660, true).dbl(666, 5.2).text(674, 1, "$");
    b.text(679, 15, "Title").text(694, 15, "Artist(s)");
    const int cells[][5] = {{1, 1, 1, 40, 1}, {1, 2, 3, 20, 1}, {1, 3, 4, 15, 1}, {1, 4, 10, 8, 0},  {2, 1, 1, 40, 1},
                            {2, 2, 2, 45, 0}, {3, 1, 2, 45, 1}, {3, 2, 1, 40, 0}, {4, 1, 11, 30, 1}, {4, 2, 12, 10, 1},
                            {4, 3, 1, 42, 0}, {5, 1, 5, 30, 1}, {5, 2, 1, 50, 0}, {6, 1, 3, 20, 1},  {6, 2, 1, 50, 0},
                            {7, 1, 7, 20, 1}, {7, 2, 4, 15, 1}, {7, 3, 1, 50, 0}};
    for (const auto& c : cells) b.layout(c[0], c[1], c[2], c[3], c[4]);
    return b;
  }

  SettingsBytes& i16(size_t off, int16_t v) { return le(off, 2, static_cast<uint16_t>(v)); }
  SettingsBytes& i32(size_t off, int32_t v) { return le(off, 4, static_cast<uint32_t>(v)); }
  SettingsBytes& boolean(size_t off, bool v) { return le(off, 2, v ? 0xFFFFu : 0u); }
  SettingsBytes& dbl(size_t off, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    return le(off, 8, u);
  }
  // Filled with spaces to the width.
  SettingsBytes& text(size_t off, size_t width, std::string_view v) {
    for (size_t i = 0; i < width; ++i) b_[off + i] = i < v.size() ? v[i] : ' ';
    return *this;
  }
  SettingsBytes& raw(size_t off, std::string_view bytes) {
    std::memcpy(b_.data() + off, bytes.data(), bytes.size());
    return *this;
  }
  // One cell of the three layout arrays: element (header, column) at 2 * (header + 8 * column).
  SettingsBytes& layout(int header, int column, int code, int width, int gap) {
    const size_t k = 2 * static_cast<size_t>(header + 8 * column);
    i16(713 + k, static_cast<int16_t>(code));
    i16(857 + k, static_cast<int16_t>(width));
    return i16(1001 + k, static_cast<int16_t>(gap));
  }

  const std::string& bytes() const { return b_; }

 private:
  SettingsBytes& le(size_t off, size_t width, uint64_t v) {
    for (size_t i = 0; i < width; ++i) b_[off + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return *this;
  }
  std::string b_;
};

}  // namespace vantrel::testing
