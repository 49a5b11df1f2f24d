// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fields of the item record as data: name, offset, width and kind of each,
// in record order. Every list, export and search that picks fields by a number
// of its own keeps only that number's array of ItemField and takes the rest here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storage/byte_order.h"
#include "storage/item_record.h"
#include "storage/settings.h"

namespace vantrel {

// Record order. RecordCount, FormatVersion and EditLock are the header fields,
// meaningful in record 1 only; the other seventeen are the item fields.
enum class ItemField : uint8_t {
  RecordCount,
  Title,
  Artist,
  Rated,
  Personal_Rating,
  Notes,
  Media_Type,
  On_Loan_To,
  Loaned_On,
  Last_Loaned_To,
  Catalog_Number,
  Value,
  Qty_in_Set,
  Dated,
  Location,
  FormatVersion,
  EditLock,
  Times_Borrowed,
  Date_Last_Borrowed,
  Category,
};

// Text: fixed-width single-byte text; Integer: 16-bit; Long: 32-bit; Double.
enum class FieldKind : uint8_t { Text, Integer, Long, Double };

struct ItemFieldInfo {
  ItemField field;
  const char* name;  // as the record layout names it; also the Access column name
  size_t offset;
  size_t width;  // bytes in the record
  FieldKind kind;
  bool header;  // one of the three header fields of record 1
};

inline constexpr size_t kRecordFieldCount = 20;
inline constexpr size_t kItemFieldCount = 17;

inline constexpr std::array<ItemFieldInfo, kRecordFieldCount> kRecordFields = {{
    {ItemField::RecordCount, "RecordCount", item_offset::RecordCount, sizeof(ItemRecord::RecordCount), FieldKind::Long,
     true},
    {ItemField::Title, "Title", item_offset::Title, sizeof(ItemRecord::Title), FieldKind::Text, false},
    {ItemField::Artist, "Artist", item_offset::Artist, sizeof(ItemRecord::Artist), FieldKind::Text, false},
    {ItemField::Rated, "Rated", item_offset::Rated, sizeof(ItemRecord::Rated), FieldKind::Text, false},
    {ItemField::Personal_Rating, "Personal_Rating", item_offset::Personal_Rating, sizeof(ItemRecord::Personal_Rating),
     FieldKind::Integer, false},
    {ItemField::Notes, "Notes", item_offset::Notes, sizeof(ItemRecord::Notes), FieldKind::Text, false},
    {ItemField::Media_Type, "Media_Type", item_offset::Media_Type, sizeof(ItemRecord::Media_Type), FieldKind::Text,
     false},
    {ItemField::On_Loan_To, "On_Loan_To", item_offset::On_Loan_To, sizeof(ItemRecord::On_Loan_To), FieldKind::Text,
     false},
    {ItemField::Loaned_On, "Loaned_On", item_offset::Loaned_On, sizeof(ItemRecord::Loaned_On), FieldKind::Text, false},
    {ItemField::Last_Loaned_To, "Last_Loaned_To", item_offset::Last_Loaned_To, sizeof(ItemRecord::Last_Loaned_To),
     FieldKind::Text, false},
    {ItemField::Catalog_Number, "Catalog_Number", item_offset::Catalog_Number, sizeof(ItemRecord::Catalog_Number),
     FieldKind::Text, false},
    {ItemField::Value, "Value", item_offset::Value, sizeof(ItemRecord::Value), FieldKind::Double, false},
    {ItemField::Qty_in_Set, "Qty_in_Set", item_offset::Qty_in_Set, sizeof(ItemRecord::Qty_in_Set), FieldKind::Integer,
     false},
    {ItemField::Dated, "Dated", item_offset::Dated, sizeof(ItemRecord::Dated), FieldKind::Text, false},
    {ItemField::Location, "Location", item_offset::Location, sizeof(ItemRecord::Location), FieldKind::Text, false},
    {ItemField::FormatVersion, "FormatVersion", item_offset::FormatVersion, sizeof(ItemRecord::FormatVersion),
     FieldKind::Text, true},
    {ItemField::EditLock, "EditLock", item_offset::EditLock, sizeof(ItemRecord::EditLock), FieldKind::Integer, true},
    {ItemField::Times_Borrowed, "Times_Borrowed", item_offset::Times_Borrowed, sizeof(ItemRecord::Times_Borrowed),
     FieldKind::Long, false},
    {ItemField::Date_Last_Borrowed, "Date_Last_Borrowed", item_offset::Date_Last_Borrowed,
     sizeof(ItemRecord::Date_Last_Borrowed), FieldKind::Text, false},
    {ItemField::Category, "Category", item_offset::Category, sizeof(ItemRecord::Category), FieldKind::Text, false},
}};

constexpr const ItemFieldInfo& FieldInfo(ItemField f) { return kRecordFields[static_cast<size_t>(f)]; }
constexpr size_t FieldWidth(ItemField f) { return FieldInfo(f).width; }
constexpr FieldKind KindOf(ItemField f) { return FieldInfo(f).kind; }
constexpr bool IsNumeric(ItemField f) { return KindOf(f) != FieldKind::Text; }

// The seventeen item fields in record order.
inline constexpr std::array<ItemField, kItemFieldCount> kItemFields = [] {
  std::array<ItemField, kItemFieldCount> out{};
  size_t n = 0;
  for (const ItemFieldInfo& i : kRecordFields)
    if (!i.header) out[n++] = i.field;
  return out;
}();

namespace item_fields_check {
// The table runs in enum order, field after field without gaps, to the record's end,
// and each kind has the width its encoding takes.
constexpr bool Consistent() {
  size_t at = 0;
  size_t headers = 0;
  for (size_t i = 0; i < kRecordFields.size(); ++i) {
    const ItemFieldInfo& f = kRecordFields[i];
    if (static_cast<size_t>(f.field) != i || f.offset != at) return false;
    if (f.kind == FieldKind::Integer && f.width != 2) return false;
    if (f.kind == FieldKind::Long && f.width != 4) return false;
    if (f.kind == FieldKind::Double && f.width != 8) return false;
    at += f.width;
    headers += f.header ? 1 : 0;
  }
  return at == ItemRecord::kSize && headers == kRecordFields.size() - kItemFieldCount;
}
static_assert(Consistent());
}  // namespace item_fields_check

// A text field's stored form: its full width, trailing spaces included. Empty
// for a field that is not text.
std::string_view Text(const ItemRecord& record, ItemField field);
// Stores text into a text field, cut or filled with spaces to its width; nothing
// for a field that is not text.
void SetText(ItemRecord& record, ItemField field, std::string_view text);
// An Integer or Long field's value; 0 for the others.
int64_t IntegerValue(const ItemRecord& record, ItemField field);
// Any number field's value (Integer, Long or Double); 0 for text.
double NumberValue(const ItemRecord& record, ItemField field);

// A record's fields read in place from its stored bytes (ItemRecord::kSize of
// them) or from a decoded record, with the same answers: code that works on
// both (the matcher, the list lines) takes either as a template argument.
struct StoredFields {
  const uint8_t* bytes;
  // A text field's full width; empty for a field that is not text.
  std::string_view text(ItemField f) const {
    const ItemFieldInfo& i = FieldInfo(f);
    if (i.kind != FieldKind::Text) return {};
    return {reinterpret_cast<const char*>(bytes) + i.offset, i.width};
  }
  // An Integer or Long field; 0 for the others.
  int64_t integer(ItemField f) const {
    const ItemFieldInfo& i = FieldInfo(f);
    const uint8_t* p = bytes + i.offset;
    if (i.kind == FieldKind::Long) return GetLe32(p);
    if (i.kind == FieldKind::Integer) return GetLe16(p);
    return 0;
  }
  // Any number field, the one it is asked for; 0 for text.
  double number(ItemField f) const {
    if (KindOf(f) == FieldKind::Double) return GetLeDouble(bytes + FieldInfo(f).offset);
    return static_cast<double>(integer(f));
  }
};

struct DecodedFields {
  const ItemRecord& r;
  std::string_view text(ItemField f) const { return Text(r, f); }
  int64_t integer(ItemField f) const { return IntegerValue(r, f); }
  double number(ItemField f) const { return NumberValue(r, f); }
};

// The rating fields the preferences can hide from every field choice.
bool HiddenBySettings(const Settings& settings, ItemField field);

}  // namespace vantrel
