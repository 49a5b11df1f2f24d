// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/item_record.h"

#include <cstring>

#include "storage/byte_order.h"

namespace vantrel {

namespace o = item_offset;

// Turns a record into its stored bytes and back, field by field at the item_offset positions,
// since the struct in memory may hold padding and follows the machine's byte order. Encode and
// DecodeInto mirror each other: a field handled in only one of them would be lost on a round trip.
// Text is copied raw, so NUL bytes survive, and the format update relies on them to spot fields
// never written. Encode leaves no gaps, so the buffer need not be cleared first.
void ItemRecord::Encode(uint8_t* out) const {
  PutLe32(out + o::RecordCount, RecordCount);
  std::memcpy(out + o::Title, Title.data(), Title.kWidth);
  std::memcpy(out + o::Artist, Artist.data(), Artist.kWidth);
  std::memcpy(out + o::Rated, Rated.data(), Rated.kWidth);
  PutLe16(out + o::Personal_Rating, Personal_Rating);
  std::memcpy(out + o::Notes, Notes.data(), Notes.kWidth);
  std::memcpy(out + o::Media_Type, Media_Type.data(), Media_Type.kWidth);
  std::memcpy(out + o::On_Loan_To, On_Loan_To.data(), On_Loan_To.kWidth);
  std::memcpy(out + o::Loaned_On, Loaned_On.data(), Loaned_On.kWidth);
  std::memcpy(out + o::Last_Loaned_To, Last_Loaned_To.data(), Last_Loaned_To.kWidth);
  std::memcpy(out + o::Catalog_Number, Catalog_Number.data(), Catalog_Number.kWidth);
  PutLeDouble(out + o::Value, Value);
  PutLe16(out + o::Qty_in_Set, Qty_in_Set);
  std::memcpy(out + o::Dated, Dated.data(), Dated.kWidth);
  std::memcpy(out + o::Location, Location.data(), Location.kWidth);
  std::memcpy(out + o::FormatVersion, FormatVersion.data(), FormatVersion.kWidth);
  PutLe16(out + o::EditLock, EditLock);
  PutLe32(out + o::Times_Borrowed, Times_Borrowed);
  std::memcpy(out + o::Date_Last_Borrowed, Date_Last_Borrowed.data(), Date_Last_Borrowed.kWidth);
  // The last field closes the record: 1327 + 30 = 1357, which is kSize.
  std::memcpy(out + o::Category, Category.data(), Category.kWidth);
}

ItemRecord ItemRecord::Decode(const uint8_t* in) {
  ItemRecord r;
  DecodeInto(in, r);
  return r;
}

// r may still hold another record, as when a loop reuses one variable, so a field left out here
// would keep that record's value.
void ItemRecord::DecodeInto(const uint8_t* in, ItemRecord& r) {
  r.RecordCount = GetLe32(in + o::RecordCount);
  std::memcpy(r.Title.data(), in + o::Title, r.Title.kWidth);
  std::memcpy(r.Artist.data(), in + o::Artist, r.Artist.kWidth);
  std::memcpy(r.Rated.data(), in + o::Rated, r.Rated.kWidth);
  r.Personal_Rating = GetLe16(in + o::Personal_Rating);
  std::memcpy(r.Notes.data(), in + o::Notes, r.Notes.kWidth);
  std::memcpy(r.Media_Type.data(), in + o::Media_Type, r.Media_Type.kWidth);
  std::memcpy(r.On_Loan_To.data(), in + o::On_Loan_To, r.On_Loan_To.kWidth);
  std::memcpy(r.Loaned_On.data(), in + o::Loaned_On, r.Loaned_On.kWidth);
  std::memcpy(r.Last_Loaned_To.data(), in + o::Last_Loaned_To, r.Last_Loaned_To.kWidth);
  std::memcpy(r.Catalog_Number.data(), in + o::Catalog_Number, r.Catalog_Number.kWidth);
  r.Value = GetLeDouble(in + o::Value);
  r.Qty_in_Set = GetLe16(in + o::Qty_in_Set);
  std::memcpy(r.Dated.data(), in + o::Dated, r.Dated.kWidth);
  std::memcpy(r.Location.data(), in + o::Location, r.Location.kWidth);
  std::memcpy(r.FormatVersion.data(), in + o::FormatVersion, r.FormatVersion.kWidth);
  r.EditLock = GetLe16(in + o::EditLock);
  r.Times_Borrowed = GetLe32(in + o::Times_Borrowed);
  std::memcpy(r.Date_Last_Borrowed.data(), in + o::Date_Last_Borrowed, r.Date_Last_Borrowed.kWidth);
  std::memcpy(r.Category.data(), in + o::Category, r.Category.kWidth);
}

// Default construction has already filled the texts with spaces and set the other numbers to 0.
// The version is stored as "5.2" and two spaces, which NeedsFormatUpdate trims, so a blank record
// counts as current.
ItemRecord ItemRecord::Blank() {
  ItemRecord r;
  r.Personal_Rating = 10;
  r.Qty_in_Set = 1;
  r.FormatVersion.set(kProgramVersion);
  return r;
}

// Decodes zero bytes because default construction would give texts of spaces, not NULs; the result
// therefore equals neither Blank() nor a default record.
ItemRecord ItemRecord::Zero() {
  uint8_t zeros[kSize] = {};
  return Decode(zeros);
}

}  // namespace vantrel
