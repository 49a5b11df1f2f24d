// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/search_criteria.h"

#include <gtest/gtest.h>

#include "unit/list_fixture.h"

namespace vantrel {
namespace {

using testing::Item;
using testing::ListLibrary;
using sb = SearchBy;
using lt = LockType;

// Tests how a search decides whether a record matches, from the parts up to the whole. A record's
// field is first turned into upper-case text, the user's Lock On text is turned into a key, and
// the two are compared as text or as numbers according to the lock type. The early tests check
// these steps one at a time; the later ones check whole criteria, the matcher object against the
// separate steps, the choices offered for each field, the menu presets, and the walk from record
// to record. The record built here gives each searchable field a distinct value, so a mixed-up
// field shows.
ItemRecord Full() {
  ItemRecord r = Item("  The Wall ", "Pink Floyd");
  r.Dated.set("12-25-1994");
  r.Personal_Rating = 9;
  r.Notes.set("double album");
  r.Media_Type.set("CD");
  r.On_Loan_To.set("Annie");
  r.Catalog_Number.set("CAT-7");
  r.Rated.set("PG-13");
  r.Location.set("Shelf 2");
  r.Times_Borrowed = 12;
  r.Category.set("Rock");
  r.Value = 0.5;
  return r;
}

TEST(SearchByEntries, FollowCaptionsAndHiddenRatings) {
  Settings s;
  auto texts = [](const std::vector<SearchByEntry>& entries) {
    std::vector<std::string> out;
    for (const SearchByEntry& e : entries) out.push_back(e.text);
    return out;
  };
  std::vector<SearchByEntry> entries = SearchByEntries(s);
  ASSERT_EQ(entries.size(), 15u);
  for (size_t i = 0; i < entries.size(); ++i) {
    // The index of a choice is also its place in the list, so the order of the entries and the
    // numbering of SearchBy must change together.
    EXPECT_EQ(EntryIndex(entries[i].search_by), static_cast<int>(i));
    EXPECT_TRUE(entries[i].available) << i;
  }
  std::vector<std::string> e = texts(entries);
  EXPECT_EQ(e[0], " NO CRITERIA (ALL Records)");
  EXPECT_EQ(e[1], " ****** ALL FIELDS ******");
  EXPECT_EQ(e[2], " Title");
  EXPECT_EQ(e[3], " Artist(s)");
  EXPECT_EQ(e[7], " Items on Loan");
  EXPECT_EQ(e[13], " Personal Rating");
  EXPECT_EQ(e[14], " Rated");
  EXPECT_EQ(std::vector<std::string>(e.begin() + 4, e.begin() + 13),
            (std::vector<std::string>{" Dated", " Notes", " Media Type", " Items on Loan", " Catalog Number",
                                      " Location", " Times Borrowed", " Category", " Value"}));

  s.TitleCaption.set("  Book");
  s.HidePersonalRatingField = true;
  s.HideRatedField = true;
  entries = SearchByEntries(s);
  e = texts(entries);
  // The caption was set with two leading blanks, yet the entry shows one: the caption's own blanks
  // are dropped and a single one is put in front.
  EXPECT_EQ(e[2], " Book");
  EXPECT_EQ(e[13], "-- N/A --");
  EXPECT_EQ(e[14], "-- N/A --");
  // The hidden fields keep their places and choices, but are not offered.
  EXPECT_EQ(entries[13].search_by, SearchBy::PersonalRating);
  EXPECT_FALSE(entries[13].available);
  EXPECT_FALSE(entries[14].available);
  EXPECT_TRUE(entries[12].available);

  std::vector<std::string> t = LockTypeEntries();
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0], "TEXT (anywhere within)");
  EXPECT_EQ(t[4], "Numeric values Equal to");
}

TEST(CriteriaFieldText, EverySearchByField) {
  // The all-fields text joins the fields in an order of its own, with the rating after the date
  // and the rated field after the catalog number, and leaves out Value: the .5 is missing from the
  // end. Numbers carry a leading blank there, as in " 9" and " 12", but not when their field is
  // searched alone. The title loses the blanks on both sides.
  const ItemRecord r = Full();
  struct Case {
    SearchBy s;
    const char* expected;
  } cases[] = {
      {sb::AllFields, "THE WALLPINK FLOYD12-25-1994 9DOUBLE ALBUMCDANNIECAT-7PG-13SHELF 2 12ROCK"},
      {sb::Title, "THE WALL"},
      {sb::Artist, "PINK FLOYD"},
      {sb::Dated, "12-25-1994"},
      {sb::Notes, "DOUBLE ALBUM"},
      {sb::MediaType, "CD"},
      {sb::ItemsOnLoan, "ANNIE"},
      {sb::CatalogNumber, "CAT-7"},
      {sb::Location, "SHELF 2"},
      {sb::TimesBorrowed, "12"},
      {sb::Category, "ROCK"},
      {sb::Value, ".5"},
      {sb::PersonalRating, "9"},
      {sb::Rated, "PG-13"},
  };
  for (const Case& c : cases) EXPECT_EQ(CriteriaFieldText(r, c.s), c.expected) << "s=" << EntryIndex(c.s);

  // Negative numbers keep their sign; an empty record joins only the numbers.
  ItemRecord neg = Item("");
  neg.Personal_Rating = -3;
  neg.Times_Borrowed = 0;
  neg.Value = -2.25;
  // The blank before 0 stands where a minus sign would, so -3 and 0 join as "-3 0".
  EXPECT_EQ(CriteriaFieldText(neg, sb::AllFields), "-3 0");
  EXPECT_EQ(CriteriaFieldText(neg, sb::Value), "-2.25");
}

// Leading blanks stay in the key and take part in the comparison; trailing ones go, so a key of
// blanks becomes empty. Upper-casing also covers accented letters held as single bytes.
TEST(LockOnKey, UpperCaseWithoutTrailingBlanks) {
  EXPECT_EQ(LockOnKey("pink  "), "PINK");
  EXPECT_EQ(LockOnKey("  pink"), "  PINK");
  EXPECT_EQ(LockOnKey("caf\xE9"), "CAF\xC9");
  EXPECT_EQ(LockOnKey("   "), "");
}

// Feeds the comparison directly, so the texts and keys stand here in the upper case that the
// earlier steps produce. In the numeric rows reading stops where the number ends: "12-25-1994"
// counts as 12 and equals "12". Text without a number counts as 0, so "ABC" equals "X", and "1E3"
// is read as 1000, which is greater than 999.
TEST(MatchesCriteria, Table) {
  struct Case {
    const char* F;
    const char* K;
    LockType t;
    SearchBy s;
    bool match;
  } cases[] = {
      // ANYONE on Items on Loan: anybody, whatever the lock type.
      {"ANNIE", "ANYONE", lt::TextAnywhere, sb::ItemsOnLoan, true},
      {"ANNIE", "ANYONE", lt::TextStartsWith, sb::ItemsOnLoan, true},
      {"ANNIE", "ANYONE", lt::GreaterThan, sb::ItemsOnLoan, true},
      {"ANNIE", "ANYONE", lt::EqualTo, sb::ItemsOnLoan, true},
      {"", "ANYONE", lt::TextAnywhere, sb::ItemsOnLoan, false},
      // ...but only there.
      {"ANNIE", "ANYONE", lt::TextAnywhere, sb::Title, false},
      {"ANYONE ELSE", "ANYONE", lt::TextAnywhere, sb::Title, true},
      // Text anywhere within.
      {"TIFFANY", "ANY", lt::TextAnywhere, sb::ItemsOnLoan, true},
      {"ANNIE", "ANY", lt::TextAnywhere, sb::ItemsOnLoan, false},
      {"ABC", "ABC", lt::TextAnywhere, sb::Title, true},
      {"ABC", "ABCD", lt::TextAnywhere, sb::Title, false},
      {"ABC", "ABD", lt::TextAnywhere, sb::Title, false},
      {"ABC", "C", lt::TextAnywhere, sb::Title, true},
      {"ABC", "", lt::TextAnywhere, sb::Title, true},
      {"", "", lt::TextAnywhere, sb::Title, true},
      {"", "A", lt::TextAnywhere, sb::Title, false},
      // Must start with.
      {"PG-13", "PG", lt::TextStartsWith, sb::Rated, true},
      {"G", "PG", lt::TextStartsWith, sb::Rated, false},
      {"NPG", "PG", lt::TextStartsWith, sb::Rated, false},
      {"PG", "PG", lt::TextStartsWith, sb::Rated, true},
      {"ABC", "", lt::TextStartsWith, sb::Title, true},
      // Numbers: the number at the start of each text, 0 when none.
      {"12-25-1994", "12", lt::EqualTo, sb::Dated, true},
      {"9", "8", lt::GreaterThan, sb::PersonalRating, true},
      {"8", "8", lt::GreaterThan, sb::PersonalRating, false},
      {"9.99", "10", lt::LessThan, sb::Value, true},
      {"10", "10", lt::LessThan, sb::Value, false},
      {"ABC", "", lt::EqualTo, sb::Title, true},
      {"ABC", "X", lt::EqualTo, sb::Title, true},
      {"5", "", lt::GreaterThan, sb::Title, true},
      {"-1", "", lt::LessThan, sb::Title, true},
      {"1E3", "999", lt::GreaterThan, sb::Title, true},
      // An unknown lock type matches nothing.
      {"ABC", "A", LockTypeAt(7), sb::Title, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesCriteria(c.F, c.K, c.t, c.s), c.match)
        << "F=[" << c.F << "] K=[" << c.K << "] t=" << EntryIndex(c.t) << " s=" << EntryIndex(c.s);
}

TEST(RecordMatches, WorkedExamples) {
  auto rating = [](int v) {
    ItemRecord r = Item("x");
    r.Personal_Rating = static_cast<int16_t>(v);
    return r;
  };
  // "1" anywhere within a rating finds 1 and 10, nothing else.
  for (int v = 0; v <= 10; ++v)
    EXPECT_EQ(RecordMatches(rating(v), {sb::PersonalRating, lt::TextAnywhere, "1"}), v == 1 || v == 10) << v;
  // Here the key is compared as a number, so 10 passes as greater than 8; compared as text, "10"
  // would sort before "8".
  for (int v = 0; v <= 10; ++v)
    EXPECT_EQ(RecordMatches(rating(v), {sb::PersonalRating, lt::GreaterThan, "8"}), v >= 9) << v;

  // ALL FIELDS is joined without separators: a text may run from title into artist.
  ItemRecord wall = Item("The Wall", "Pink Floyd");
  // The key becomes "WALLPINK", which lies across the join in "THE WALLPINK FLOYD". The title
  // alone ends at WALL.
  EXPECT_TRUE(RecordMatches(wall, {sb::AllFields, lt::TextAnywhere, "wallpink"}));
  EXPECT_FALSE(RecordMatches(wall, {sb::AllFields, lt::TextAnywhere, "wall pink"}));
  EXPECT_FALSE(RecordMatches(wall, {sb::Title, lt::TextAnywhere, "wallpink"}));

  // Accented letters ignore case as well.
  ItemRecord cafe = Item("Caf\xE9 Society");
  EXPECT_TRUE(RecordMatches(cafe, {sb::Title, lt::TextStartsWith, "CAF\xC9"}));
  EXPECT_TRUE(RecordMatches(cafe, {sb::Title, lt::TextAnywhere, "caf\xE9 s"}));
  // Only the case is evened out, not the accent: a plain E and an accented one remain different
  // bytes.
  EXPECT_FALSE(RecordMatches(cafe, {sb::Title, lt::TextAnywhere, "cafe"}));

  ItemRecord dated = Item("x");
  dated.Dated.set("12-25-1994");
  EXPECT_TRUE(RecordMatches(dated, {sb::Dated, lt::EqualTo, "12"}));
  EXPECT_FALSE(RecordMatches(dated, {sb::Dated, lt::EqualTo, "1994"}));

  ItemRecord lent = Item("x");
  lent.On_Loan_To.set("Tiffany");
  ItemRecord annie = Item("x");
  annie.On_Loan_To.set("Annie");
  ItemRecord home = Item("x");
  // The key is normalised before it is compared with the word ANYONE, so small letters and
  // trailing blanks work too. A record with no borrower must fail under each lock type, even the
  // numeric ones, where two texts without numbers would otherwise be equal as 0.
  for (int t = 0; t < kLockTypeCount; ++t) {
    EXPECT_TRUE(RecordMatches(lent, {sb::ItemsOnLoan, LockTypeAt(t), "anyone"})) << t;
    EXPECT_TRUE(RecordMatches(annie, {sb::ItemsOnLoan, LockTypeAt(t), "ANYONE  "})) << t;
    EXPECT_FALSE(RecordMatches(home, {sb::ItemsOnLoan, LockTypeAt(t), "ANYONE"})) << t;
  }
  EXPECT_TRUE(RecordMatches(lent, {sb::ItemsOnLoan, lt::TextAnywhere, "ANY"}));
  EXPECT_FALSE(RecordMatches(annie, {sb::ItemsOnLoan, lt::TextAnywhere, "ANY"}));

  // An empty Lock On matches everything under the text lock types.
  EXPECT_TRUE(RecordMatches(home, {sb::ItemsOnLoan, lt::TextAnywhere, ""}));
  // The three blanks are trimmed to an empty key, and each text starts with that.
  EXPECT_TRUE(RecordMatches(home, {sb::Notes, lt::TextStartsWith, "   "}));
  // NO CRITERIA matches every record.
  EXPECT_TRUE(RecordMatches(ItemRecord::Zero(), {sb::NoCriteria, lt::EqualTo, "junk"}));
}

// The matcher's shortcuts must decide exactly as the plain definitions do.
TEST(CriteriaMatcher, AgreesWithTheDefinitions) {
  // Picks records where a shortcut could part from the definitions: a negative rating, the largest
  // 32-bit count, a value in the range of exponents, and 0.1 + 0.2, which in binary is not exactly
  // 0.3 although "0.3" is among the keys. A borrower with leading blanks tests the trimming.
  std::vector<ItemRecord> records = {Full(), Item(""), ItemRecord::Zero(), Item("Caf\xE9", "10")};
  records[1].Personal_Rating = -7;
  records[1].Times_Borrowed = 2147483647;
  records[1].Value = 1e20;
  records[3].Value = 0.1 + 0.2;
  records[3].On_Loan_To.set("  x");
  const char* keys[] = {"",    "ANYONE", "anyone", "1",       "9",    "12", "-7", " 12",
                        "0.3", ".5",     "1E20",   "CAF\xC9", "wall", "PG", "X",  "2147483647"};
  for (const ItemRecord& r : records)
    for (int s = 0; s < kSearchByCount; ++s)
      for (int t = 0; t < kLockTypeCount; ++t)
        for (const char* k : keys) {
          // The expected answer is put together from the separate steps, while the matcher gets
          // the raw key and must prepare it by itself. Choice 0 sets no criteria and is expected
          // to match without any comparison.
          SearchCriteria c{SearchByAt(s), LockTypeAt(t), k};
          bool expected =
              s == 0 || MatchesCriteria(CriteriaFieldText(r, c.search_by), LockOnKey(k), c.lock_type, c.search_by);
          CriteriaMatcher m(c);
          EXPECT_EQ(m.matches(r), expected) << "s=" << s << " t=" << t << " K=" << k;
        }
}

TEST(LockOnChoices, PerField) {
  PickLists lists{{"CD", "DVD"}, {"Rock", "Jazz"}, {"N/A", "G", "PG"}};
  LockOnChoices dated = LockOnChoicesFor(sb::Dated, 1995, lists);
  // Both ends are included: 1995 down to 1945 makes 51 years.
  ASSERT_EQ(dated.items.size(), 51u);
  EXPECT_EQ(dated.items.front(), "1995");
  EXPECT_EQ(dated.items.back(), "1945");
  EXPECT_FALSE(dated.set_text);

  EXPECT_EQ(LockOnChoicesFor(sb::MediaType, 1995, lists).items, lists.media_types);
  EXPECT_EQ(LockOnChoicesFor(sb::Category, 1995, lists).items, lists.categories);
  EXPECT_EQ(LockOnChoicesFor(sb::Rated, 1995, lists).items, lists.rated);

  LockOnChoices loan = LockOnChoicesFor(sb::ItemsOnLoan, 1995, lists);
  EXPECT_TRUE(loan.items.empty());
  // A choice can bring a text without a list, as here, a list without a text, as for the dates, or
  // both, as for the rating below.
  EXPECT_TRUE(loan.set_text);
  EXPECT_EQ(loan.text, "ANYONE");

  LockOnChoices rating = LockOnChoicesFor(sb::PersonalRating, 1995, lists);
  EXPECT_EQ(rating.items, (std::vector<std::string>{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}));
  EXPECT_TRUE(rating.set_text);
  EXPECT_EQ(rating.text, "10");

  for (SearchBy s : {sb::NoCriteria, sb::AllFields, sb::Title, sb::Notes, sb::Value}) {
    LockOnChoices c = LockOnChoicesFor(s, 1995, lists);
    EXPECT_TRUE(c.items.empty()) << EntryIndex(s);
    EXPECT_FALSE(c.set_text) << EntryIndex(s);
  }
}

TEST(QuickListPresets, SelectTheRecordsTheirMenuNames) {
  auto rated = [](const char* r) {
    ItemRecord i = Item(r);
    i.Rated.set(r);
    return i;
  };
  auto worth = [](double v) {
    ItemRecord i = Item("v");
    i.Value = v;
    return i;
  };
  // Looks a preset up by its menu name. An unknown name fails the test but still returns default
  // criteria, so the remaining checks run.
  auto find = [](const std::string& name) {
    for (const QuickListPreset& p : QuickListPresets())
      if (name == p.menu_name) return SearchCriteria{p.s, p.t, p.lock_on};
    ADD_FAILURE() << "no preset " << name;
    return SearchCriteria{};
  };
  EXPECT_EQ(QuickListPresets().size(), 18u);

  const char* ratings[] = {"N/A", "G", "PG", "PG-13", "R", "NC-17", "X", "XXX"};
  auto listed = [&](const std::string& preset) {
    std::string out;
    for (const char* r : ratings)
      if (RecordMatches(rated(r), find(preset))) out += std::string(r) + ",";
    return out;
  };
  // PG and PG-13 also contain a G, so this preset would list them too if it searched for the
  // letter anywhere within the text.
  EXPECT_EQ(listed("rqigbar"), "G,");
  EXPECT_EQ(listed("rqipgbar"), "PG,PG-13,");
  EXPECT_EQ(listed("rqilightbar"), "G,PG,PG-13,");
  EXPECT_EQ(listed("rqirbar"), "R,");
  EXPECT_EQ(listed("rqinbar"), "NC-17,");
  EXPECT_EQ(listed("rqixbar"), "X,XXX,");

  // Both limits are strict: an item worth exactly 10 belongs neither to the "less" nor to the
  // "more" preset.
  EXPECT_FALSE(RecordMatches(worth(10), find("rqwl10bar")));
  EXPECT_TRUE(RecordMatches(worth(9.99), find("rqwl10bar")));
  EXPECT_FALSE(RecordMatches(worth(10), find("rqwm10bar")));
  EXPECT_TRUE(RecordMatches(worth(10.01), find("rqwm10bar")));
  for (const char* p : {"rqwl10bar", "rqwl20bar", "rqwl50bar", "rqwl100bar"})
    EXPECT_TRUE(RecordMatches(worth(0), find(p))) << p;

  ItemRecord fav = Item("f");
  // The ratings sit around the three limits: 7 passes none of the presets, 8 passes one, 9 passes
  // two and 10 passes all three.
  for (int v : {7, 8, 9, 10}) {
    fav.Personal_Rating = static_cast<int16_t>(v);
    EXPECT_EQ(RecordMatches(fav, find("rqp1bar")), v == 10);
    EXPECT_EQ(RecordMatches(fav, find("rqp9bar")), v >= 9);
    EXPECT_EQ(RecordMatches(fav, find("rqp8bar")), v >= 8);
  }
  ItemRecord lent = Item("l");
  lent.On_Loan_To.set("Bob");
  EXPECT_TRUE(RecordMatches(lent, find("rqlbar")));
  EXPECT_FALSE(RecordMatches(Item("home"), find("rqlbar")));
}

// Loans alternate with items at home, so a step in either direction has to skip a record, and both
// ends of the library lie beyond the last match.
class FindNextMatchTest : public ::testing::Test {
 protected:
  // Records 2 and 4 are on loan.
  FindNextMatchTest() : lib_({Item("a"), Loaned("b"), Item("c"), Loaned("d"), Item("e")}) {}
  static ItemRecord Loaned(const char* t) {
    ItemRecord r = Item(t);
    r.On_Loan_To.set("Someone");
    return r;
  }
  ListLibrary lib_;
  SearchCriteria on_loan_{sb::ItemsOnLoan, lt::TextAnywhere, "ANYONE"};
};

// The outcome is the number of the record found, or 0 for none. The starting record itself is not
// tested: from record 2, which matches, the search goes on to 4.
TEST_F(FindNextMatchTest, StepsBothWaysWithoutWrapping) {
  Library& l = lib_.library;
  EXPECT_EQ(FindNextMatch(l, 1, +1, on_loan_).outcome, 2);
  EXPECT_EQ(FindNextMatch(l, 2, +1, on_loan_).outcome, 4);
  EXPECT_EQ(FindNextMatch(l, 4, +1, on_loan_).outcome, 0);
  EXPECT_EQ(FindNextMatch(l, 5, +1, on_loan_).outcome, 0);
  EXPECT_EQ(FindNextMatch(l, 5, -1, on_loan_).outcome, 4);
  EXPECT_EQ(FindNextMatch(l, 4, -1, on_loan_).outcome, 2);
  EXPECT_EQ(FindNextMatch(l, 2, -1, on_loan_).outcome, 0);
  EXPECT_EQ(FindNextMatch(l, 1, -1, on_loan_).outcome, 0);
  // An empty TEXT Lock On stops at the very next record.
  SearchCriteria any{sb::Title, lt::TextAnywhere, ""};
  EXPECT_EQ(FindNextMatch(l, 3, +1, any).outcome, 4);
  EXPECT_EQ(FindNextMatch(l, 3, -1, any).outcome, 2);
}

TEST_F(FindNextMatchTest, CountBeyondTheFileEndsTheSearch) {
  lib_.library.set_record_count(50);
  // The library claims 50 records but holds five. Going forward from 4, the search passes record 5
  // and must end at the missing ones instead of failing; going back from 50, it must get past the
  // missing records and still reach 4.
  EXPECT_EQ(FindNextMatch(lib_.library, 4, +1, on_loan_).outcome, 0);
  EXPECT_EQ(FindNextMatch(lib_.library, 50, -1, on_loan_).outcome, 4);
}

}  // namespace
}  // namespace vantrel
