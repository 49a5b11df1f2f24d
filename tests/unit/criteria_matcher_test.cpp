// SPDX-License-Identifier: GPL-3.0-or-later
// The field text and match test built on the record's bytes, sixteen bytes a
// step, against the byte-at-a-time implementation they replaced (kept here as
// the reference), on random records full of blanks and of bytes 128-255.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "common/ansi_text.h"
#include "common/number_text.h"
#include "search/search_criteria.h"
#include "storage/item_fields.h"

namespace vantrel {
namespace {

// ---- the reference: the matcher as it was, one byte at a time ---------------

std::string_view RefTrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  return s.substr(0, e);
}
std::string_view RefTrimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

void RefAppendUpper(std::string& out, std::string_view text) {
  for (char c : text) out += AnsiUpperChar(c);
}

constexpr ItemField kRefSingle[] = {
    ItemField::Title,          ItemField::Artist,     ItemField::Dated,          ItemField::Notes,
    ItemField::Media_Type,     ItemField::On_Loan_To, ItemField::Catalog_Number, ItemField::Location,
    ItemField::Times_Borrowed, ItemField::Category,   ItemField::Value,          ItemField::Personal_Rating,
    ItemField::Rated,
};
constexpr ItemField kRefJoin[] = {
    ItemField::Title, ItemField::Artist,     ItemField::Dated,          ItemField::Personal_Rating,
    ItemField::Notes, ItemField::Media_Type, ItemField::On_Loan_To,     ItemField::Catalog_Number,
    ItemField::Rated, ItemField::Location,   ItemField::Times_Borrowed, ItemField::Category,
};

void RefAppendField(std::string& out, const ItemRecord& r, ItemField field, bool trim_left) {
  switch (KindOf(field)) {
    case FieldKind::Text: {
      std::string_view text = RefTrimRight(Text(r, field));
      RefAppendUpper(out, trim_left ? RefTrimLeft(text) : text);
      break;
    }
    case FieldKind::Integer:
    case FieldKind::Long: out += NumberText(IntegerValue(r, field)); break;
    case FieldKind::Double: RefAppendUpper(out, NumberText(NumberValue(r, field))); break;
  }
}

std::string RefFieldText(const ItemRecord& r, int s) {
  std::string out;
  if (s == EntryIndex(SearchBy::AllFields)) {
    for (ItemField f : kRefJoin) RefAppendField(out, r, f, false);
  } else if (s >= 2 && s <= 14) {
    RefAppendField(out, r, kRefSingle[s - 2], true);
  }
  return std::string(RefTrimLeft(RefTrimRight(out)));
}

bool RefMatches(const ItemRecord& r, const SearchCriteria& c) {
  if (c.search_by == SearchBy::NoCriteria) return true;
  std::string key;
  RefAppendUpper(key, RefTrimRight(c.lock_on));
  const std::string F = RefFieldText(r, EntryIndex(c.search_by));
  if (c.search_by == SearchBy::ItemsOnLoan && key == kAnyoneKey) return !RefTrimRight(r.On_Loan_To.stored()).empty();
  switch (c.lock_type) {
    case LockType::TextAnywhere: return F.find(key) != std::string::npos;
    case LockType::TextStartsWith: return F.compare(0, key.size(), key) == 0 && F.size() >= key.size();
    case LockType::GreaterThan: return NumericValue(F) > NumericValue(key);
    case LockType::LessThan: return NumericValue(F) < NumericValue(key);
    case LockType::EqualTo: return NumericValue(F) == NumericValue(key);
    default: return false;
  }
}

// ---- random records ---------------------------------------------------------

// A text of the field's width: some words of any byte (half of them 128-255),
// leading blanks now and then, trailing blanks to the width; sometimes all
// blank, sometimes no blank at all.
std::string RandomText(std::mt19937& rng, size_t width) {
  std::string t;
  const int shape = static_cast<int>(rng() % 6);
  if (shape == 0) return std::string(width, ' ');
  if (shape == 1) t.append(rng() % 4, ' ');
  const size_t len = shape == 2 ? width : rng() % (width + 1);
  while (t.size() < len) {
    const unsigned pick = rng() % 8;
    char c;
    if (pick < 3) c = static_cast<char>(128 + rng() % 128);
    else if (pick < 5) c = static_cast<char>('a' + rng() % 26);
    else if (pick == 5) c = ' ';
    else c = static_cast<char>(rng() % 128);
    t += c;
  }
  t.resize(width, ' ');
  return t;
}

ItemRecord RandomRecord(std::mt19937& rng) {
  uint8_t bytes[ItemRecord::kSize];
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  ItemRecord r = ItemRecord::Decode(bytes);
  for (const ItemFieldInfo& f : kRecordFields) {
    if (f.kind == FieldKind::Text) SetText(r, f.field, RandomText(rng, f.width));
  }
  const int16_t small[] = {0, 1, 9, 10, -1, -32768, 32767};
  if (rng() % 2) r.Personal_Rating = small[rng() % 7];
  if (rng() % 2) r.Times_Borrowed = static_cast<int32_t>(rng() % 20) - 2;
  const double values[] = {0, 12.5, 0.5, -3.25, 1e300, 1e-300, 99.99};
  if (rng() % 2) r.Value = values[rng() % 7];
  return r;
}

std::string Encoded(const ItemRecord& r) {
  std::string s(ItemRecord::kSize, '\0');
  r.Encode(reinterpret_cast<uint8_t*>(s.data()));
  return s;
}

// A key the record's own text holds (so that matches happen), or another.
std::string RandomKey(std::mt19937& rng, const std::string& F) {
  switch (rng() % 6) {
    case 0: return "";
    case 1: return "anyone";
    case 2: return std::to_string(static_cast<int>(rng() % 20) - 5);
    case 3: return RandomText(rng, 1 + rng() % 6);
    default: {
      if (F.empty()) return "x";
      const size_t at = rng() % F.size();
      std::string key = F.substr(at, 1 + rng() % 12);
      // Lower case it back where it can be, to test the key's upper-casing.
      for (char& c : key)
        if (c >= 'A' && c <= 'Z' && rng() % 2) c = static_cast<char>(c + 32);
      return key;
    }
  }
}

TEST(CriteriaMatcherTest, EqualsTheByteAtATimeMatcherOnRandomRecords) {
  std::mt19937 rng(20261222);
  int matched = 0, tested = 0;
  for (int i = 0; i < 3000; ++i) {
    const ItemRecord record = RandomRecord(rng);
    const std::string bytes = Encoded(record);
    const auto* stored = reinterpret_cast<const uint8_t*>(bytes.data());
    for (int s = 1; s < kSearchByCount; ++s) {
      const std::string want = RefFieldText(record, s);
      ASSERT_EQ(CriteriaFieldText(record, SearchByAt(s)), want) << "record " << i << ", Search By " << s;
      for (int t = 0; t < kLockTypeCount; ++t) {
        const SearchCriteria c{SearchByAt(s), LockTypeAt(t), RandomKey(rng, want)};
        CriteriaMatcher m(c);
        const bool ref = RefMatches(record, c);
        ASSERT_EQ(m.matches(record), ref) << "record " << i << ", s " << s << ", t " << t << ", key " << c.lock_on;
        ASSERT_EQ(m.matches_stored(stored), ref) << "record " << i << ", s " << s << ", t " << t;
        matched += ref;
        ++tested;
      }
    }
  }
  // Both outcomes are met often enough for the comparison to mean something.
  EXPECT_GT(matched, tested / 10);
  EXPECT_LT(matched, tested * 9 / 10);
}

TEST(CriteriaMatcherTest, WideUpperCaseAndTrimEqualTheirByteRules) {
  std::mt19937 rng(7);
  std::array<char, 96> src{}, dst{};
  for (int round = 0; round < 20000; ++round) {
    const size_t n = rng() % 80;
    const size_t at = rng() % 16;  // any alignment
    for (size_t i = 0; i < n; ++i) src[at + i] = static_cast<char>(rng() % 3 == 0 ? ' ' : rng());
    if (rng() % 3 == 0)
      for (size_t i = rng() % (n + 1); i < n; ++i) src[at + i] = ' ';  // a blank tail
    char* end = AnsiUpperCopy(dst.data(), src.data() + at, n);
    ASSERT_EQ(end, dst.data() + n);
    for (size_t i = 0; i < n; ++i)
      ASSERT_EQ(dst[i], AnsiUpperChar(src[at + i])) << "byte " << int(static_cast<unsigned char>(src[at + i]));
    const std::string_view v(src.data() + at, n);
    ASSERT_EQ(BlankTrimmedLength(v.data(), n), RefTrimRight(v).size());
    ASSERT_EQ(TrimRight(v), RefTrimRight(v));
  }
  // Every byte value in every lane of a sixteen-byte step.
  for (int lane = 0; lane < 16; ++lane)
    for (int b = 0; b < 256; ++b) {
      std::string text(32, 'q');
      text[static_cast<size_t>(lane)] = static_cast<char>(b);
      const std::string up = AnsiUpper(text);
      ASSERT_EQ(up[static_cast<size_t>(lane)], AnsiUpperChar(static_cast<char>(b))) << b;
      ASSERT_EQ(up[20], 'Q');
    }
}

// The search on stored bytes against upper-casing both and searching, with
// keys taken from the text (so that they are found) and keys of twin bytes
// (a letter and its upper case) that must be found or not the same way; and
// the blank trimming over notes-wide runs of blanks.
TEST(CriteriaMatcherTest, CaseBlindSearchAndLongTrimEqualTheirByteRules) {
  std::mt19937 rng(18);
  const char alphabet[] = {'a',    'A',    'q',    'Q',    ' ',    '\xE0', '\xC0',
                           '\xFF', '\x9F', '\x9A', '\x8A', '\xF7', '\xD7', '\xDF'};
  for (int round = 0; round < 20000; ++round) {
    const size_t n = rng() % 70;
    std::string text;
    for (size_t i = 0; i < n; ++i) text += alphabet[rng() % sizeof alphabet];
    std::string key;
    if (n > 0 && rng() % 2) key = AnsiUpper(text.substr(rng() % n, 1 + rng() % 5));
    else
      for (size_t i = rng() % 4; i > 0; --i) key += AnsiUpperChar(alphabet[rng() % sizeof alphabet]);
    const std::string up = AnsiUpper(text);
    ASSERT_EQ(AnsiContainsNoCase(text, key), up.find(key) != std::string::npos) << text << " / " << key;
    ASSERT_EQ(AnsiStartsWithNoCase(text, key), up.compare(0, key.size(), key) == 0 && up.size() >= key.size());
  }
  for (size_t width : {1000u, 999u, 100u, 65u, 64u, 63u}) {
    for (size_t keep = 0; keep <= width; keep += 1 + rng() % 37) {
      std::string t(width, ' ');
      for (size_t i = 0; i < keep; ++i) t[i] = rng() % 4 == 0 ? ' ' : static_cast<char>('a' + rng() % 26);
      if (keep > 0) t[keep - 1] = 'z';
      ASSERT_EQ(BlankTrimmedLength(t.data(), t.size()), keep) << width;
    }
  }
}

}  // namespace
}  // namespace vantrel
