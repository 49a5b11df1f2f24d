// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Item records and library files built byte by byte from the layout, without
// ItemRecord::Encode, so tests can check the storage code against a second
// writer.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::testing {

class RecordBytes {
 public:
  static constexpr size_t kSize = 1357;

  // Every byte zero, as a slot behind the end of the file reads.
  RecordBytes() : b_(kSize, '\0') {}

  // The blank record: texts all spaces, rating 10, quantity 1, version "5.2".
  static RecordBytes Blank() {
    RecordBytes r;
    for (auto [off, width] : kTexts) r.put_text(off, width, "");
    r.personal_rating(10).qty_in_set(1).format_version("5.2");
    return r;
  }

  RecordBytes& record_count(int32_t v) { return put_le(0, 4, static_cast<uint32_t>(v)); }
  RecordBytes& title(std::string_view v) { return put_text(4, 50, v); }
  RecordBytes& artist(std::string_view v) { return put_text(54, 100, v); }
  RecordBytes& rated(std::string_view v) { return put_text(154, 5, v); }
  RecordBytes& personal_rating(int16_t v) { return put_le(159, 2, static_cast<uint16_t>(v)); }
  RecordBytes& notes(std::string_view v) { return put_text(161, 1000, v); }
  RecordBytes& media_type(std::string_view v) { return put_text(1161, 20, v); }
  RecordBytes& on_loan_to(std::string_view v) { return put_text(1181, 30, v); }
  RecordBytes& loaned_on(std::string_view v) { return put_text(1211, 10, v); }
  RecordBytes& last_loaned_to(std::string_view v) { return put_text(1221, 30, v); }
  RecordBytes& catalog_number(std::string_view v) { return put_text(1251, 15, v); }
  RecordBytes& value(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    return put_le(1266, 8, u);
  }
  RecordBytes& qty_in_set(int16_t v) { return put_le(1274, 2, static_cast<uint16_t>(v)); }
  RecordBytes& dated(std::string_view v) { return put_text(1276, 10, v); }
  RecordBytes& location(std::string_view v) { return put_text(1286, 20, v); }
  RecordBytes& format_version(std::string_view v) { return put_text(1306, 5, v); }
  RecordBytes& edit_lock(bool on) { return put_le(1311, 2, on ? 0xFFFFu : 0u); }
  RecordBytes& times_borrowed(int32_t v) { return put_le(1313, 4, static_cast<uint32_t>(v)); }
  RecordBytes& date_last_borrowed(std::string_view v) { return put_text(1317, 10, v); }
  RecordBytes& category(std::string_view v) { return put_text(1327, 30, v); }

  // Raw bytes at an offset, for garbage and NUL-filled fields.
  RecordBytes& raw(size_t off, std::string_view bytes) {
    std::memcpy(b_.data() + off, bytes.data(), bytes.size());
    return *this;
  }

  const std::string& bytes() const { return b_; }
  operator const std::string&() const { return b_; }

 private:
  static constexpr std::pair<size_t, size_t> kTexts[] = {{4, 50},    {54, 100},  {154, 5},   {161, 1000}, {1161, 20},
                                                         {1181, 30}, {1211, 10}, {1221, 30}, {1251, 15},  {1276, 10},
                                                         {1286, 20}, {1306, 5},  {1317, 10}, {1327, 30}};

  RecordBytes& put_text(size_t off, size_t width, std::string_view v) {
    for (size_t i = 0; i < width; ++i) b_[off + i] = i < v.size() ? v[i] : ' ';
    return *this;
  }
  RecordBytes& put_le(size_t off, size_t width, uint64_t v) {
    for (size_t i = 0; i < width; ++i) b_[off + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return *this;
  }

  std::string b_;
};

// A library file: each record at the start of its 1500-byte slot, zero filler
// between them and nothing after the last record.
inline std::string LibraryBytes(const std::vector<std::string>& records) {
  std::string out;
  for (size_t i = 0; i < records.size(); ++i) {
    if (i > 0) out.resize(i * 1500, '\0');
    out += records[i];
  }
  return out;
}

}  // namespace vantrel::testing
