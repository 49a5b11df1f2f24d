// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/mdb/jet_text.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "common/ansi_text.h"
#include "exchange/mdb/jet_bytes.h"

namespace vantrel::jet {
namespace {

constexpr size_t kMinCompressed = 3;
constexpr size_t kMaxCompressed = 1024;

}  // namespace

const std::array<char16_t, 256>* Cp1252ToUtf16() {
  static std::array<char16_t, 256> table{};
  static std::atomic<bool> built{false};
  static std::mutex building;
  if (built.load(std::memory_order_acquire)) return &table;
  std::lock_guard<std::mutex> lock(building);
  if (built.load(std::memory_order_relaxed)) return &table;
  // Without the codec the bytes above 127 have no known character: no table,
  // rather than one that would write them wrong.
  if (!AnsiCodecStatus()) return nullptr;
  std::string every_byte(256, '\0');
  for (int b = 0; b < 256; ++b) every_byte[static_cast<size_t>(b)] = static_cast<char>(b);
  const std::u16string units = AnsiToUtf16(every_byte);
  if (units.size() != table.size()) return nullptr;
  std::copy(units.begin(), units.end(), table.begin());
  built.store(true, std::memory_order_release);
  return &table;
}

size_t AppendText(std::string& out, std::string_view ansi, bool compressible) {
  // The replacement character where the table is missing (never once a
  // writer has checked for it): U+FFFD, which nothing compresses to.
  static const std::array<char16_t, 256> unknown = [] {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = b < 0x80 ? static_cast<char16_t>(b) : u'\uFFFD';
    return t;
  }();
  const std::array<char16_t, 256>* table = Cp1252ToUtf16();
  const std::array<char16_t, 256>& u = table ? *table : unknown;
  // Bytes whose character is one byte in compressed form: those are the bytes
  // whose code point equals the byte (ASCII, Latin-1 and the five undefined
  // ones), so the compressed text is the Windows-1252 text itself.
  const size_t before = out.size();
  bool compress = compressible && ansi.size() >= kMinCompressed && ansi.size() <= kMaxCompressed;
  for (size_t i = 0; compress && i < ansi.size(); ++i) {
    const auto b = static_cast<unsigned char>(ansi[i]);
    compress = b != 0 && u[b] == b;
  }
  if (compress) {
    out += "\xFF\xFE";
    out += ansi;
  } else {
    out.resize(before + 2 * ansi.size());
    auto* to = reinterpret_cast<uint8_t*>(out.data() + before);
    for (char c : ansi) {
      const char16_t unit = u[static_cast<unsigned char>(c)];
      *to++ = static_cast<uint8_t>(unit & 0xFF);
      *to++ = static_cast<uint8_t>(unit >> 8);
    }
  }
  return out.size() - before;
}

std::string Utf16(std::string_view ascii) {
  std::string out;
  for (char c : ascii) Append16(out, static_cast<unsigned char>(c));
  return out;
}

void AppendName(std::string& out, std::string_view ascii) {
  Append16(out, static_cast<uint16_t>(2 * ascii.size()));
  out += Utf16(ascii);
}

}  // namespace vantrel::jet
