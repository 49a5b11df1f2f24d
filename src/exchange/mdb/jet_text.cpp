#include "exchange/mdb/jet_text.h"

#include <atomic>
#include <mutex>

#include "common/ansi_text.h"
#include "exchange/mdb/jet_bytes.h"

namespace vantrel::jet {
namespace {

// The one code point of a short UTF-8 text (what the codec gives for one byte).
char16_t FirstCodePoint(const std::string& utf8, unsigned char fallback) {
  if (utf8.empty()) return fallback;
  const auto b0 = static_cast<unsigned char>(utf8[0]);
  if (b0 < 0x80) return b0;
  if ((b0 & 0xE0) == 0xC0 && utf8.size() >= 2)
    return static_cast<char16_t>(((b0 & 0x1F) << 6) | (static_cast<unsigned char>(utf8[1]) & 0x3F));
  if ((b0 & 0xF0) == 0xE0 && utf8.size() >= 3)
    return static_cast<char16_t>(((b0 & 0x0F) << 12) | ((static_cast<unsigned char>(utf8[1]) & 0x3F) << 6) |
                                 (static_cast<unsigned char>(utf8[2]) & 0x3F));
  return fallback;
}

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
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    table[b] = FirstCodePoint(AnsiToUtf8(std::string_view(&c, 1)), static_cast<unsigned char>(b));
  }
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
