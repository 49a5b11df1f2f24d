// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fixed-width single-byte text field as the files store it: left-aligned,
// filled with spaces to its width, cut to the width when longer.
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "common/ansi_text.h"

namespace vantrel {

template <size_t N>
class FixedText {
 public:
  static constexpr size_t kWidth = N;

  FixedText() { bytes_.fill(' '); }
  explicit FixedText(std::string_view v) { set(v); }

  // Stores v, cut or filled with spaces to the width.
  void set(std::string_view v) {
    size_t n = v.size() < N ? v.size() : N;
    if (n > 0) std::memcpy(bytes_.data(), v.data(), n);  // an empty view may have no data
    std::memset(bytes_.data() + n, ' ', N - n);
  }
  void clear() { bytes_.fill(' '); }

  // The full stored width, trailing spaces and any NUL bytes included.
  std::string_view stored() const { return std::string_view(bytes_.data(), N); }
  // Without trailing spaces.
  std::string_view trimmed_right() const { return TrimRight(stored()); }
  // Without leading and trailing spaces.
  std::string_view trimmed() const { return Trim(stored()); }
  bool blank() const { return trimmed_right().empty(); }

  const char* data() const { return bytes_.data(); }
  char* data() { return bytes_.data(); }

  bool operator==(const FixedText&) const = default;

 private:
  std::array<char, N> bytes_;
};

}  // namespace vantrel
