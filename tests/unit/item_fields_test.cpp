// SPDX-License-Identifier: GPL-3.0-or-later
// The field table against the record's own encoding: every entry must name the
// bytes that Encode writes for that member, and the in-place readers agree.
#include "storage/item_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/byte_order.h"

namespace vantrel {
namespace {

// The record's full stored image. Comparing whole images shows a stray byte anywhere in the
// record, not just in the field under test.
std::string Encoded(const ItemRecord& r) {
  std::string bytes(ItemRecord::kSize, '\0');
  r.Encode(reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

// A text longer than any field, different at every position.
std::string LongText() {
  // The letters run through the alphabet, so text written or read one byte off starts with a
  // different letter.
  std::string s;
  for (int i = 0; i < 1100; ++i) s += static_cast<char>('A' + i % 26);
  return s;
}

TEST(ItemFields, SetTextWritesExactlyTheFieldsBytes) {
  const std::string blank = Encoded(ItemRecord::Blank());
  const std::string value = LongText();
  for (const ItemFieldInfo& f : kRecordFields) {
    if (f.kind != FieldKind::Text) continue;
    SCOPED_TRACE(f.name);
    ItemRecord r = ItemRecord::Blank();
    SetText(r, f.field, value);
    // Text that is too long is cut to the field's width, keeping its beginning.
    const std::string cut = value.substr(0, f.width);
    EXPECT_EQ(Text(r, f.field), cut);
    // The expected image is the blank record with just this field's bytes replaced. A wrong
    // offset, a wrong width or a spill into the next field therefore makes the comparison fail.
    std::string want = blank;
    want.replace(f.offset, f.width, cut);
    EXPECT_EQ(Encoded(r), want);

    // The short text goes over the long one, so the padding spaces must also wipe out the old
    // tail.
    SetText(r, f.field, "x");
    EXPECT_EQ(Text(r, f.field), "x" + std::string(f.width - 1, ' '));
    // Putting the blank text back must restore the blank image byte for byte.
    SetText(r, f.field, Text(ItemRecord::Blank(), f.field));
    EXPECT_EQ(Encoded(r), blank);
  }
}

TEST(ItemFields, NumbersReadTheBytesAtTheirOffset) {
  std::string bytes = Encoded(ItemRecord::Blank());
  // This pointer is also read in place further down, so bytes must not be resized while the test
  // runs.
  auto* p = reinterpret_cast<uint8_t*>(bytes.data());
  int n = 0;
  for (const ItemFieldInfo& f : kRecordFields) {
    // The counter moves on for text fields too, so the second loop arrives at the same values: the
    // third entry gets -1014 in both.
    const int v = -1000 - 7 * n++;  // different in every field, negative to catch a lost sign
    if (f.kind == FieldKind::Integer) PutLe16(p + f.offset, static_cast<int16_t>(v));
    // The factor takes the value out of 16-bit range, -100000000 for the first entry, while still
    // fitting in 32 bits. A reader that takes just two bytes is caught.
    if (f.kind == FieldKind::Long) PutLe32(p + f.offset, v * 100000);
    // The quarter is exact in binary, so the values can be compared for equality, and it would be
    // lost if the number passed through an integer.
    if (f.kind == FieldKind::Double) PutLeDouble(p + f.offset, v + 0.25);
  }
  const ItemRecord r = ItemRecord::Decode(p);
  n = 0;
  for (const ItemFieldInfo& f : kRecordFields) {
    SCOPED_TRACE(f.name);
    const int v = -1000 - 7 * n++;
    switch (f.kind) {
      case FieldKind::Text:
        // Asking a text field for a number gives 0; its contents are not parsed.
        EXPECT_EQ(IntegerValue(r, f.field), 0);
        EXPECT_EQ(NumberValue(r, f.field), 0);
        break;
      case FieldKind::Integer:
        EXPECT_EQ(IntegerValue(r, f.field), v);
        EXPECT_EQ(NumberValue(r, f.field), v);
        break;
      case FieldKind::Long:
        EXPECT_EQ(IntegerValue(r, f.field), v * 100000);
        EXPECT_EQ(NumberValue(r, f.field), v * 100000);
        break;
      case FieldKind::Double:
        // A Double is not rounded or cut to an integer: IntegerValue gives 0 for it, and
        // NumberValue is the way to read it.
        EXPECT_EQ(IntegerValue(r, f.field), 0);
        EXPECT_EQ(NumberValue(r, f.field), v + 0.25);
        break;
    }
    // Read in place from the bytes or from the decoded record, each field is
    // the one asked for, never the value next to it.
    const StoredFields stored{p};
    // One reader works on the stored bytes and the other on the decoded record. Both must give the
    // same answers as the free functions, including 0 or empty text for a field of another kind.
    const DecodedFields decoded{r};
    EXPECT_EQ(stored.integer(f.field), IntegerValue(r, f.field));
    EXPECT_EQ(decoded.integer(f.field), IntegerValue(r, f.field));
    EXPECT_EQ(stored.number(f.field), NumberValue(r, f.field));
    EXPECT_EQ(decoded.number(f.field), NumberValue(r, f.field));
    EXPECT_EQ(stored.text(f.field), Text(r, f.field));
    EXPECT_EQ(decoded.text(f.field), Text(r, f.field));
    if (f.kind == FieldKind::Text) continue;
    // Text access leaves number fields alone.
    EXPECT_EQ(Text(r, f.field), "");
    // The attempt is made on a copy, because r is still needed unchanged for the remaining fields.
    ItemRecord changed = r;
    SetText(changed, f.field, "123");
    EXPECT_EQ(changed, r);
  }
}

TEST(ItemFields, SeventeenItemFieldsByNameAndThreeHeaderFields) {
  std::vector<std::string> items, headers;
  // The comparison covers the order as well as the names, so moving an entry in kItemFields fails
  // here too.
  for (ItemField f : kItemFields) items.push_back(FieldInfo(f).name);
  for (const ItemFieldInfo& f : kRecordFields)
    if (f.header) headers.push_back(f.name);
  EXPECT_EQ(items, (std::vector<std::string>{"Title", "Artist", "Rated", "Personal_Rating", "Notes", "Media_Type",
                                             "On_Loan_To", "Loaned_On", "Last_Loaned_To", "Catalog_Number", "Value",
                                             "Qty_in_Set", "Dated", "Location", "Times_Borrowed", "Date_Last_Borrowed",
                                             "Category"}));
  EXPECT_EQ(headers, (std::vector<std::string>{"RecordCount", "FormatVersion", "EditLock"}));
}

// With both switches on, just the two rating fields are hidden; with default settings no field is.
TEST(ItemFields, OnlyTheRatingsCanBeHidden) {
  Settings s;
  s.HideRatedField = true;
  s.HidePersonalRatingField = true;
  for (const ItemFieldInfo& f : kRecordFields) {
    bool rating = f.field == ItemField::Rated || f.field == ItemField::Personal_Rating;
    EXPECT_EQ(HiddenBySettings(s, f.field), rating) << f.name;
    EXPECT_FALSE(HiddenBySettings(Settings(), f.field)) << f.name;
  }
  // Turning one switch off must not affect the other, so each rating follows its own setting.
  s.HideRatedField = false;
  EXPECT_FALSE(HiddenBySettings(s, ItemField::Rated));
  EXPECT_TRUE(HiddenBySettings(s, ItemField::Personal_Rating));
}

}  // namespace
}  // namespace vantrel
