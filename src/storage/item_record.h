// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The item record: 1357 bytes, one per catalogued item. Record 1 doubles as the
// file header through RecordCount, FormatVersion and EditLock.
#include <cstddef>
#include <cstdint>

#include "storage/fixed_text.h"

namespace vantrel {

inline constexpr const char* kProgramVersion = "5.2";
inline constexpr double kProgramVersionNumber = 5.2;
inline constexpr const char* kReleaseDate = "10-25-1995";
// The largest library the sort accepts, and the most entries a new list takes.
inline constexpr int32_t kSortLimit = 32000;

// Byte offsets of the fields within the record.
namespace item_offset {
inline constexpr size_t RecordCount = 0;
inline constexpr size_t Title = 4;
inline constexpr size_t Artist = 54;
inline constexpr size_t Rated = 154;
inline constexpr size_t Personal_Rating = 159;
inline constexpr size_t Notes = 161;
inline constexpr size_t Media_Type = 1161;
inline constexpr size_t On_Loan_To = 1181;
inline constexpr size_t Loaned_On = 1211;
inline constexpr size_t Last_Loaned_To = 1221;
inline constexpr size_t Catalog_Number = 1251;
inline constexpr size_t Value = 1266;
inline constexpr size_t Qty_in_Set = 1274;
inline constexpr size_t Dated = 1276;
inline constexpr size_t Location = 1286;
inline constexpr size_t FormatVersion = 1306;
inline constexpr size_t EditLock = 1311;
inline constexpr size_t Times_Borrowed = 1313;
inline constexpr size_t Date_Last_Borrowed = 1317;
inline constexpr size_t Category = 1327;
}  // namespace item_offset

inline constexpr int16_t kTrue = -1;
inline constexpr int16_t kFalse = 0;

struct ItemRecord {
  static constexpr size_t kSize = 1357;

  int32_t RecordCount = 0;
  FixedText<50> Title;
  FixedText<100> Artist;
  FixedText<5> Rated;
  int16_t Personal_Rating = 0;
  FixedText<1000> Notes;
  FixedText<20> Media_Type;
  FixedText<30> On_Loan_To;
  FixedText<10> Loaned_On;
  FixedText<30> Last_Loaned_To;
  FixedText<15> Catalog_Number;
  double Value = 0;
  int16_t Qty_in_Set = 0;
  FixedText<10> Dated;
  FixedText<20> Location;
  FixedText<5> FormatVersion;
  int16_t EditLock = kFalse;
  int32_t Times_Borrowed = 0;
  FixedText<10> Date_Last_Borrowed;
  FixedText<30> Category;

  // Exactly kSize bytes, little-endian.
  void Encode(uint8_t* out) const;
  static ItemRecord Decode(const uint8_t* in);
  // Decode into an existing record (no temporary; every field is overwritten).
  static void DecodeInto(const uint8_t* in, ItemRecord& r);

  // Every text blank, rating 10, quantity 1, version "5.2", no lock.
  static ItemRecord Blank();
  // All bytes zero: what a read beyond the end of the file yields.
  static ItemRecord Zero();

  bool OnLoan() const { return !On_Loan_To.blank(); }

  bool operator==(const ItemRecord&) const = default;
};

}  // namespace vantrel
