// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/item_fields.h"

namespace vantrel {
namespace {

// Reaches an item record's members by an ItemField chosen at run time. Text reads and writes share
// one switch that hands the matching FixedText to a callback, while numbers are picked by a switch
// of their own. A field of the wrong kind is no error: reads give an empty text or 0, and a write
// does nothing. The static_assert stops the build when a member's width differs from the field
// table.
template <ItemField F, typename Fixed, typename Fn>
void Call(Fixed& text, Fn&& fn) {
  static_assert(KindOf(F) == FieldKind::Text && FieldWidth(F) == Fixed::kWidth, "member and table disagree");
  fn(text);
}

// Calls fn with the record's FixedText member behind a text field; nothing for
// the other fields.
template <typename Record, typename Fn>
void WithText(Record& r, ItemField field, Fn&& fn) {
  // Members of different widths are different types, so a generic callback takes them where one
  // returned reference could not. Record deduces as const for Text and as mutable for SetText.
  switch (field) {
    case ItemField::Title: return Call<ItemField::Title>(r.Title, fn);
    case ItemField::Artist: return Call<ItemField::Artist>(r.Artist, fn);
    case ItemField::Rated: return Call<ItemField::Rated>(r.Rated, fn);
    case ItemField::Notes: return Call<ItemField::Notes>(r.Notes, fn);
    case ItemField::Media_Type: return Call<ItemField::Media_Type>(r.Media_Type, fn);
    case ItemField::On_Loan_To: return Call<ItemField::On_Loan_To>(r.On_Loan_To, fn);
    case ItemField::Loaned_On: return Call<ItemField::Loaned_On>(r.Loaned_On, fn);
    case ItemField::Last_Loaned_To: return Call<ItemField::Last_Loaned_To>(r.Last_Loaned_To, fn);
    case ItemField::Catalog_Number: return Call<ItemField::Catalog_Number>(r.Catalog_Number, fn);
    case ItemField::Dated: return Call<ItemField::Dated>(r.Dated, fn);
    case ItemField::Location: return Call<ItemField::Location>(r.Location, fn);
    case ItemField::FormatVersion: return Call<ItemField::FormatVersion>(r.FormatVersion, fn);
    case ItemField::Date_Last_Borrowed: return Call<ItemField::Date_Last_Borrowed>(r.Date_Last_Borrowed, fn);
    case ItemField::Category: return Call<ItemField::Category>(r.Category, fn);
    default: return;
  }
}

}  // namespace

// The view points into record itself, so it must not outlive the record, and it shows later
// changes to the field.
std::string_view Text(const ItemRecord& record, ItemField field) {
  std::string_view out;
  WithText(record, field, [&out](const auto& text) { out = text.stored(); });
  return out;
}

// A shorter text leaves nothing of the old one: "R" in Rated is stored as "R" and four spaces.
void SetText(ItemRecord& record, ItemField field, std::string_view text) {
  WithText(record, field, [text](auto& fixed) { fixed.set(text); });
}

int64_t IntegerValue(const ItemRecord& r, ItemField field) {
  switch (field) {
    case ItemField::RecordCount: return r.RecordCount;
    case ItemField::Personal_Rating: return r.Personal_Rating;
    case ItemField::Qty_in_Set: return r.Qty_in_Set;
    // A set lock reads as -1 (kTrue), not 1.
    case ItemField::EditLock: return r.EditLock;
    case ItemField::Times_Borrowed: return r.Times_Borrowed;
    default: return 0;
  }
}

double NumberValue(const ItemRecord& r, ItemField field) {
  // Handled first because IntegerValue answers 0 for Value.
  if (field == ItemField::Value) return r.Value;
  return static_cast<double>(IntegerValue(r, field));
}

bool HiddenBySettings(const Settings& settings, ItemField field) {
  if (field == ItemField::Rated) return settings.HideRatedField;
  if (field == ItemField::Personal_Rating) return settings.HidePersonalRatingField;
  return false;
}

}  // namespace vantrel
