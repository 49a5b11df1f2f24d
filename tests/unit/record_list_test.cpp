// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/record_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "common/ansi_text.h"
#include "lists/list_sort.h"
#include "storage/library_scan.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "unit/list_fixture.h"

namespace vantrel {
namespace {

using testing::Item;
using testing::ListLibrary;
using testing::RecordingProgress;
using testing::ScriptedPrompts;

// Text handed to the callback becomes a non-fatal failure, so the test is marked failed but runs
// on to its other checks.
ScriptedPrompts Prompts() {
  return ScriptedPrompts([](const std::string& m) { ADD_FAILURE() << m; });
}

// Cuts as well as pads: a string longer than n loses its end, because resize sets the exact
// length.
std::string Pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// Header 1 reduced to one column of the given code, width and trailing spaces.
Settings OneColumn(int code, int width, int gap) {
  // A new Settings already has columns filled in, so the loop clears the whole of header 1 first;
  // otherwise the default columns would follow the one under test.
  Settings s;
  for (int j = 1; j <= kListColumns; ++j) {
    s.ListFieldCode.set(1, j, 0);
    s.ListColumnWidth.set(1, j, 0);
    s.ListColumnGap.set(1, j, 0);
  }
  s.ListFieldCode.set(1, 1, static_cast<int16_t>(code));
  s.ListColumnWidth.set(1, 1, static_cast<int16_t>(width));
  s.ListColumnGap.set(1, 1, static_cast<int16_t>(gap));
  return s;
}

// Cents are cut downwards, not towards zero: 2.999 gives 2.99 but -2.999 gives -3.00. A whole part
// of zero is not written, and negative zero shows no sign. 0.29 and 19.99 guard against a bare
// floor of v * 100, since 0.29 * 100 is slightly below 29 in binary and would come out as .28.
TEST(MoneyText, CutToCentsWithTwoDecimals) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {0, ".00"},        {12, "12.00"},    {12.5, "12.50"},  {0.5, ".50"},
      {7.5, "7.50"},     {0.999, ".99"},   {2.999, "2.99"},  {1234.567, "1234.56"},
      {0.05, ".05"},     {0.29, ".29"},    {19.99, "19.99"}, {-0.5, "-.50"},
      {-2.999, "-3.00"}, {-0.001, "-.01"}, {-0.0, ".00"},    {1e10, "10000000000.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(MoneyText(c.v), c.text) << c.v;
}

// Text columns (codes 1 to 7, 11 and 12) follow the stored width. Codes 8, 9, 10, 13, 14 and 15
// ignore it and take the length of their heading: code 8 is given width 3 yet fills 10 characters,
// as long as "Qty in Set".
TEST(FormatListLine, EveryFieldCode) {
  ItemRecord r = Item("The Wall", "Pink Floyd");
  r.Media_Type.set("CD");
  r.Catalog_Number.set("CAT-7");
  r.Category.set("Rock");
  r.Dated.set("1979");
  r.Location.set("Shelf 2");
  r.Qty_in_Set = 2;
  r.Value = 7.5;
  r.On_Loan_To.set("Annie");
  r.Loaned_On.set("10-25-1995");
  r.Times_Borrowed = -4;
  r.Personal_Rating = 9;
  r.Rated.set("PG");
  struct Case {
    int code, width;
    std::string text;  // before the two trailing spaces
  } cases[] = {
      {1, 12, "The Wall    "},
      {1, 4, "The "},
      {2, 15, Pad("Pink Floyd", 15)},
      {3, 10, Pad("CD", 10)},
      {4, 15, Pad("CAT-7", 15)},
      {5, 10, Pad("Rock", 10)},
      {6, 10, Pad("1979", 10)},
      {7, 10, Pad("Shelf 2", 10)},
      {8, 3, "         2"},
      {9, 3, "      7.50"},
      {10, 3, "  YES   "},
      {11, 10, "Annie     "},
      {12, 10, "10-25-1995"},
      {13, 3, "          -4"},
      {14, 3, "              9"},
      {15, 1, "PG   "},
      // A stored width beyond the field (a garbled settings file) stops at the field.
      {6, 12, Pad("1979", 10)},
      {2, 32767, Pad("Pink Floyd", 100)},
      {1, -5, ""},
      {0, 20, ""},
      {16, 20, ""},
  };
  for (const Case& c : cases) {
    // A known code with a negative width loses its text but keeps its gap, so {1, -5} gives two
    // spaces. Codes 0 and 16 give nothing, not even the gap.
    bool used = c.code >= 1 && c.code <= 15;
    std::string expected = used ? c.text + "  " : "";
    EXPECT_EQ(FormatListLine(r, OneColumn(c.code, c.width, 2), 0), expected) << "code " << c.code;
  }
  // A borrower made up of blanks counts as not on loan, which turns YES into NO.
  r.On_Loan_To.set("   ");
  r.Value = 0;
  EXPECT_EQ(FormatListLine(r, OneColumn(10, 8, 0), 0), "   NO   ");
  // The gap is capped at kMaxListColumnGap, so a huge stored value cannot produce a huge line.
  EXPECT_EQ(FormatListLine(r, OneColumn(1, 4, 32767), 0), "The " + std::string(kMaxListColumnGap, ' '));
  EXPECT_EQ(FormatListLine(r, OneColumn(1, 4, -3), 0), "The ");
  EXPECT_EQ(FormatListLine(r, OneColumn(9, 10, 0), 0), "       .00");
  r.Value = 0.999;
  EXPECT_EQ(FormatListLine(r, OneColumn(9, 10, 0), 0), "       .99");
  // A negative gap adds nothing.
  EXPECT_EQ(FormatListLine(r, OneColumn(15, 5, -3), 0), "PG   ");
}

// 40 + 1 + 20 + 1 + 15 + 1 + 8 = 86, where the last 8 is the fixed width of the on-loan column.
TEST(FormatListLine, DefaultHeaderOneIs86Characters) {
  Settings s;
  ItemRecord r = Item("Abbey Road");
  r.Media_Type.set("CD");
  r.Catalog_Number.set("A-1");
  std::string line = FormatListLine(r, s, 0);
  EXPECT_EQ(line, Pad("Abbey Road", 40) + " " + Pad("CD", 20) + " " + Pad("A-1", 15) + " " + "   NO   ");
  EXPECT_EQ(line.size(), 86u);
  // Header 2: title 40 + 1, artist 45.
  EXPECT_EQ(FormatListLine(r, s, 1).size(), 86u);
}

// A heading is padded to its column's width plus gap, so the default title column of 40 + 1 gives
// 41. If the two were computed differently, headings would drift away from the entries below them.
TEST(HeaderTitleLine, LinesUpWithTheEntries) {
  Settings s;
  std::vector<std::string> t = HeaderTitleLines(s);
  ASSERT_EQ(t.size(), 7u);
  EXPECT_EQ(t[0], Pad("Title", 41) + Pad("Media Type", 21) + Pad("Catalog #", 16) + "On Loan?");
  EXPECT_EQ(t[1], Pad("Title", 41) + Pad("Artist(s)", 45));
  EXPECT_EQ(t[3], Pad("On Loan To", 31) + Pad("Loaned On", 11) + Pad("Title", 42));

  // The caption's leading blank does not reach the heading: the third column starts with "Book".
  s.TitleCaption.set(" Book");
  // One byte in the ANSI code page. It replaces the dollar sign without changing the heading's
  // length of 10, so the value column stays aligned.
  s.CurrencySymbol.set("\xA3");
  s.ListFieldCode.set(5, 2, 9);
  s.ListColumnWidth.set(5, 2, 10);
  s.ListColumnGap.set(5, 2, 1);
  s.ListFieldCode.set(5, 3, 1);
  s.ListColumnWidth.set(5, 3, 20);
  EXPECT_EQ(HeaderTitleLine(s, 4), Pad("Category", 31) + "   \xA3 Value " + Pad("Book", 20));

  // A header with no used column yields an empty heading.
  for (int j = 1; j <= kListColumns; ++j) s.ListFieldCode.set(7, j, 0);
  EXPECT_EQ(HeaderTitleLine(s, 6), "");
}

// The array index is the field code. Codes outside 1 to 15, here 0, 16 and -1, have an empty
// title.
TEST(ListFieldTitle, EveryCode) {
  const char* titles[] = {"",          "Title",        "Artist(s)",       "Media Type", "Catalog #", "Category",
                          "Dated",     "Location",     "Qty in Set",      "   $ Value", "On Loan?",  "On Loan To",
                          "Loaned On", "Times Loaned", "Personal Rating", "Rated",      ""};
  for (int c = 0; c <= 16; ++c) EXPECT_EQ(ListFieldTitle(Settings(), c), titles[c]) << c;
  EXPECT_EQ(ListFieldTitle(Settings(), -1), "");
}

// The blank before each number comes on top of the blanks around "of", hence the double spaces.
TEST(CaptionText, CountsWithLeadingBlanks) {
  EXPECT_EQ(CaptionText(12, 250), " 12  of  250  Records Listed");
  EXPECT_EQ(CaptionText(0, 3), " 0  of  3  Records Listed");
  EXPECT_STREQ(kInitialListCaption, "XX of XXXX Records Listed");
}

class RecordListTest : public ::testing::Test {
 protected:
  // The position here is the record number the tests expect: Zebra 1, apple 2, Mango 3, APPLE 4,
  // banana 5. Changing the order or the titles changes most expected results below.
  RecordListTest() : lib_({Item("Zebra"), Item("apple"), Item("Mango"), Item("APPLE"), Item("banana")}) {}
  std::vector<int32_t> Records() const {
    std::vector<int32_t> r;
    for (const ListEntry& e : list_.entries()) r.push_back(e.record);
    return r;
  }
  // Uses the list's current header and self-sorting flag, so set those first. A failed ASSERT
  // leaves this helper but not the calling test.
  void Build(const SearchCriteria& c = {}) {
    auto prompts = Prompts();
    ASSERT_TRUE(list_.BuildNew(lib_.library, settings_, c, progress_, prompts));
  }
  ListLibrary lib_;
  Settings settings_;
  RecordList list_;
  // Gathers captions and percentages over successive calls, which is why later checks look at
  // back() for the latest operation.
  RecordingProgress progress_;
};

TEST_F(RecordListTest, BuildsEveryRecordInOrder) {
  Build();
  EXPECT_EQ(Records(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(list_.entries()[2].line, FormatListLine(Item("Mango"), settings_, 0));
  EXPECT_EQ(list_.CaptionText(), " 5  of  5  Records Listed");
  EXPECT_EQ(progress_.captions, std::vector<std::string>{"Searching & Building List..."});
  // 0 at the start, then 100 / 5 = 20 more for each record read.
  EXPECT_EQ(progress_.percents, (std::vector<int>{0, 20, 40, 60, 80, 100}));
  EXPECT_EQ(progress_.ends, 1);
}

TEST_F(RecordListTest, ThreeRecordLibrary) {
  lib_.Write({Item("a"), Item("b"), Item("c")});
  Build();
  EXPECT_EQ(list_.size(), 3u);
  EXPECT_EQ(list_.CaptionText(), " 3  of  3  Records Listed");
}

TEST_F(RecordListTest, BuildsMatchesOnlyAndReplacesTheOldList) {
  Build();
  // The search ignores neither Mango nor banana, and the total in the caption stays the library's
  // 5. Entries left from the first build would make seven.
  Build({SearchBy::Title, LockType::TextAnywhere, "an"});
  EXPECT_EQ(Records(), (std::vector<int32_t>{3, 5}));
  EXPECT_EQ(list_.CaptionText(), " 2  of  5  Records Listed");
}

TEST_F(RecordListTest, SelfSortingIsCaseInsensitiveAndStable) {
  list_.set_self_sorting(true);
  Build();
  // "apple" (2) and "APPLE" (4) compare equal and keep their arrival order.
  EXPECT_EQ(Records(), (std::vector<int32_t>{2, 4, 5, 3, 1}));
}

TEST_F(RecordListTest, StopsAtTheListLimit) {
  auto prompts = Prompts();
  // The expected message is registered before the build that shows it.
  prompts.expect_message("You've reached the list limit of  3.  Try narrowing your search.");
  // Reaching the limit is not a failure: the build returns true and keeps the three entries found
  // so far.
  ASSERT_TRUE(list_.BuildNew(lib_.library, settings_, {}, progress_, prompts, 3));
  EXPECT_EQ(Records(), (std::vector<int32_t>{1, 2, 3}));
  ASSERT_EQ(prompts.messages().size(), 1u);
  EXPECT_EQ(prompts.messages()[0].icon, Icon::Information);
  EXPECT_EQ(kListLimit, 32000);

  // With self-sorting the first matches are kept, then sorted.
  list_.set_self_sorting(true);
  prompts.expect_message_starting("You've reached the list limit of ");
  ASSERT_TRUE(list_.BuildNew(lib_.library, settings_, {}, progress_, prompts, 3));
  // Zebra, apple and Mango are kept and then sorted. Sorting the whole library before cutting
  // would have given 2, 4, 5.
  EXPECT_EQ(Records(), (std::vector<int32_t>{2, 3, 1}));
}

TEST_F(RecordListTest, CountBeyondTheFileCountsTheSlotsPresent) {
  ItemRecord first = Item("Zebra");
  // The header claims nine records while the file holds five. The four absent ones appear neither
  // in the list nor in the caption's total.
  first.RecordCount = 9;
  ASSERT_TRUE(lib_.library.WriteHeaderRecord(first));
  Build();
  EXPECT_EQ(list_.size(), 5u);
  EXPECT_EQ(list_.CaptionText(), " 5  of  5  Records Listed");
}

// The artist decides between titles that differ only in case: 2 and 4 (Abe, abe) tie and keep
// their arrival order, and 1 (Zed) follows them.
TEST_F(RecordListTest, SortOrdersByWholeLineAndKeepsTies) {
  lib_.Write({Item("Same", "Zed"), Item("same", "Abe"), Item("Other"), Item("SAME", "abe")});
  settings_ = Settings();
  list_.set_current_header(1);  // title, then artist
  Build();
  list_.Sort(progress_);
  EXPECT_EQ(Records(), (std::vector<int32_t>{3, 2, 4, 1}));
  EXPECT_EQ(progress_.captions.back(), "Sorting List...");
  // The 3 is the last of four entries counted from zero, and 37.5 is cut to 37, so the sort's last
  // report stays below 100.
  EXPECT_EQ(progress_.percents.back(), 87);  // the last entry of the second half: 50 + Int(3/4*50)

  // Fewer than two entries: nothing happens at all.
  RecordingProgress quiet;
  RecordList one;
  one.assign({{"x", 7}});
  one.Sort(quiet);
  EXPECT_EQ(quiet.begins, 0);
}

// Flags go by position in the list, not by record number. A missing flag means not lit, so it
// spares the entry when removing and drops it when keeping.
TEST_F(RecordListTest, RemoveAndKeepHighlighted) {
  Build();
  list_.RemoveHighlighted({false, true, false, true}, progress_);  // shorter than the list: rest not lit
  EXPECT_EQ(Records(), (std::vector<int32_t>{1, 3, 5}));
  EXPECT_EQ(progress_.captions.back(), "Removing...");
  EXPECT_EQ(progress_.percents.back(), 100);

  // Positions now refer to the shortened list 1, 3, 5, so the middle flag drops record 3.
  list_.KeepOnlyHighlighted({true, false, true}, progress_);
  EXPECT_EQ(Records(), (std::vector<int32_t>{1, 5}));
  EXPECT_EQ(progress_.captions.back(), "Removing Others...");

  list_.KeepOnlyHighlighted({}, progress_);
  EXPECT_TRUE(list_.empty());
  EXPECT_EQ(list_.CaptionText().substr(0, 6), " 0  of");
}

TEST_F(RecordListTest, NarrowKeepsOrderAndLines) {
  Build();
  // A copy of the text, because the entries are replaced by the narrowing that follows.
  const std::string old_line(list_.entries()[1].line);
  // The record changes after the list was built: the search reads it afresh,
  // the line stays as it was formatted.
  ItemRecord changed = Item("apple pie");
  ASSERT_TRUE(lib_.library.WriteRecord(2, changed));
  ASSERT_TRUE(list_.NarrowBySearch(lib_.library, {SearchBy::Title, LockType::TextAnywhere, "A"}, progress_));
  EXPECT_EQ(Records(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  ASSERT_TRUE(list_.NarrowBySearch(lib_.library, {SearchBy::Title, LockType::TextStartsWith, "apple"}, progress_));
  EXPECT_EQ(Records(), (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(list_.entries()[0].line, old_line);
  EXPECT_EQ(progress_.captions.back(), "Searching List...");

  // "pie" is in the stored record 2 but not in its line, so a match proves that the search reads
  // the library and not the displayed text.
  ASSERT_TRUE(list_.NarrowBySearch(lib_.library, {SearchBy::Title, LockType::TextAnywhere, "PIE"}, progress_));
  EXPECT_EQ(Records(), (std::vector<int32_t>{2}));
  ASSERT_TRUE(list_.NarrowBySearch(lib_.library, {SearchBy::Title, LockType::TextAnywhere, "PIE"}, progress_));
  EXPECT_EQ(Records(), (std::vector<int32_t>{2}));
  ASSERT_TRUE(list_.NarrowBySearch(lib_.library, {SearchBy::Title, LockType::TextAnywhere, "none"}, progress_));
  EXPECT_TRUE(list_.empty());
  // Narrowing a list that is already empty succeeds, and the caption still gives the library's
  // total.
  ASSERT_TRUE(list_.NarrowBySearch(lib_.library, {SearchBy::Title, LockType::TextAnywhere, ""}, progress_));
  EXPECT_EQ(list_.CaptionText(), " 0  of  5  Records Listed");
}

TEST_F(RecordListTest, ReformatUnderAnotherHeaderAndSortWhenAsked) {
  Build();
  list_.set_current_header(5);  // Media Type 20 + 1, Title 50
  // Setting the header is followed by Reformat, which rebuilds the lines from the library and
  // leaves the order alone while automatic sorting is off.
  ASSERT_TRUE(list_.Reformat(lib_.library, settings_, progress_));
  EXPECT_EQ(list_.entries()[0].line, Pad("", 21) + Pad("Zebra", 50));
  EXPECT_EQ(Records(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(progress_.captions.back(), "Adjusting List...");

  // With this on, the sort runs after the lines are rebuilt, so it orders by the new header's
  // text.
  settings_.AutoSortOnHeaderChange = true;
  list_.set_current_header(0);
  ASSERT_TRUE(list_.Reformat(lib_.library, settings_, progress_));
  EXPECT_EQ(Records(), (std::vector<int32_t>{2, 4, 5, 3, 1}));
  EXPECT_EQ(progress_.captions.back(), "Sorting List...");
  // Both the adjusting and the sorting pass must close the progress display they opened.
  EXPECT_EQ(progress_.begins, progress_.ends);
}

// Each list draws its lines' blocks from a pool of its own: a list built again
// takes back the blocks it gave up, whatever other lists gave up meanwhile, and
// a copy or a moved list keeps its lines while the other is rebuilt.
TEST_F(RecordListTest, EachListReusesItsOwnBlocks) {
  Build();
  RecordList other = list_;
  // Kept as addresses to compare; the text is not read through them after the lists are cleared.
  const char* mine = list_.entries()[0].line.data();
  const char* theirs = other.entries()[0].line.data();
  EXPECT_NE(mine, theirs);
  // Both lists give up their blocks before the rebuild. With one pool between them, list_ could be
  // handed a block that came from other.
  list_.clear();
  other.clear();
  list_.set_current_header(1);
  Build();
  EXPECT_EQ(list_.entries()[0].line.data(), mine);
  EXPECT_EQ(list_.entries()[0].line, FormatListLine(Item("Zebra"), settings_, 1));

  other = list_;
  RecordList moved = std::move(list_);
  // A move hands over the blocks themselves, so the address is unchanged.
  EXPECT_EQ(moved.entries()[0].line.data(), mine);
  // Gives the moved-from list a fresh state before it is used again.
  list_ = RecordList();
  list_.set_current_header(0);
  Build();
  // Both still hold lines of header index 1, although list_ has since been rebuilt under index 0.
  for (const RecordList* l : {&other, &moved}) {
    ASSERT_EQ(l->size(), 5u);
    EXPECT_EQ(l->entries()[4].line, FormatListLine(Item("banana"), settings_, 1));
  }
  EXPECT_EQ(list_.entries()[4].line, FormatListLine(Item("banana"), settings_, 0));
}

TEST(ListBlockPool, KeepsAtMostAFullListsWorth) {
  ListBlockPool pool;
  std::vector<std::unique_ptr<char[]>> blocks;
  // The <= takes one block more than the pool keeps, so the last one given back finds it full.
  for (size_t i = 0; i <= ListBlockPool::kMostKept; ++i) blocks.push_back(pool.Take());
  const char* last = blocks.back().get();
  for (auto& b : blocks) pool.Give(std::move(b));
  EXPECT_EQ(pool.kept(), ListBlockPool::kMostKept);
  EXPECT_NE(pool.Take().get(), last);  // the one beyond the limit was freed
}

// The sort's keys (eight-byte heads, then the rest) give the order of a stable
// sort by AnsiCompareNoCase, on lines sharing long heads, shorter than a head,
// holding NUL bytes and bytes 128-255.
TEST(SortEntries, EqualsAStableSortByCaseBlindComparison) {
  // The fixed seed repeats the same lists on each run, so a failing round can be reproduced.
  std::mt19937 rng(32000);
  // Heads sharing eight bytes and more (and ending inside them), so that long
  // lists go past the first eight bytes of the key, some of them many times.
  const std::string heads[] = {"",
                               "Blue Riv",
                               "BLUE RIVER ",
                               "blue river x",
                               "\xE9t\xE9",
                               "\xC9T\xC9",
                               "a",
                               "blue river blue river blue",
                               "BLUE RIVER BLUE RIVER BLUE RIVER",
                               "Blue Rive"};
  // Short lists, and lists long enough to be sorted by the heads of their keys.
  for (const int most : {60, 3000}) {
    // Fewer rounds for the long lists keep the running time down; lengths run from 0 to most - 1,
    // so empty lists can occur too.
    for (int round = 0; round < (most > 100 ? 40 : 200); ++round) {
      std::vector<std::string> lines;
      for (int i = static_cast<int>(rng() % most); i > 0; --i) {
        std::string line = heads[rng() % std::size(heads)];
        // Tails of zero to three characters drawn from few letters make equal lines frequent,
        // which is what tests stability.
        for (int k = static_cast<int>(rng() % 4); k > 0; --k) {
          const unsigned pick = rng() % 4;
          // The branches are of type char, so a NUL is appended as a character of the line and
          // does not end it.
          line += pick == 0   ? '\0'
                  : pick == 1 ? static_cast<char>(128 + rng() % 128)
                              : static_cast<char>('a' + rng() % 3);
        }
        lines.push_back(line);
      }
      std::vector<ListEntry> entries;
      // The record number is the input position, so comparing record numbers afterwards reveals
      // two equal lines that changed places.
      for (size_t i = 0; i < lines.size(); ++i) entries.push_back({lines[i], static_cast<int32_t>(i + 1)});
      std::vector<ListEntry> want = entries;
      std::stable_sort(want.begin(), want.end(),
                       [](const ListEntry& a, const ListEntry& b) { return AnsiCompareNoCase(a.line, b.line) < 0; });
      SortEntries(entries);
      ASSERT_EQ(entries.size(), want.size());
      for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(entries[i].record, want[i].record) << "list of up to " << most << ", round " << round;
    }
  }
}

// Lines built from the stored bytes (columns copied sixteen bytes a step) equal
// FormatListLine of the decoded record, for every field code at widths around
// the step and gaps of any size, on records whose fields are filled to the
// last byte (so that a copy running past its column would show).
TEST_F(RecordListTest, LinesFromStoredBytesEqualTheFormattedRecord) {
  std::mt19937 rng(1500);
  std::vector<ItemRecord> records;
  for (int i = 0; i < 6; ++i) {
    ItemRecord r = ItemRecord::Blank();
    for (const ItemFieldInfo& f : kRecordFields) {
      if (f.kind != FieldKind::Text) continue;
      std::string t(f.width, ' ');
      for (char& c : t) c = static_cast<char>('A' + rng() % 26);
      // Odd records end their text fields in a blank, even ones in a letter, so both endings pass
      // through the copy.
      if (i % 2) t.back() = ' ';
      SetText(r, f.field, t);
    }
    // Narrowing random bits reaches negative and large numbers as well as small ones.
    r.Qty_in_Set = static_cast<int16_t>(rng());
    r.Value = static_cast<double>(rng() % 100000) / 100;
    r.Times_Borrowed = static_cast<int32_t>(rng());
    records.push_back(r);
  }
  lib_.Write(records);
  for (int code = 1; code <= kLastListFieldCode; ++code)
    for (int width : {1, 15, 16, 17, 31, 33, 50, 100}) {
      // Gaps of 0 to 19 fall on both sides of the sixteen-byte step.
      Settings s = OneColumn(code, width, static_cast<int>(rng() % 20));
      // A second column after the first, to show what the first leaves behind it.
      s.ListFieldCode.set(1, 2, static_cast<int16_t>(1 + rng() % kLastListFieldCode));
      s.ListColumnWidth.set(1, 2, static_cast<int16_t>(1 + rng() % 40));
      s.ListColumnGap.set(1, 2, static_cast<int16_t>(rng() % 3));
      // Build() formats with settings_, so it must hold the same columns that FormatListLine is
      // given below.
      settings_ = s;
      Build();
      ASSERT_EQ(list_.size(), records.size());
      for (size_t i = 0; i < records.size(); ++i)
        ASSERT_EQ(list_.entries()[i].line, FormatListLine(records[i], s, 0)) << "code " << code << ", width " << width;
    }
}

// Answers every message with Ok and keeps its text.
class KeptPrompts : public Prompts {
 public:
  Answer message(const std::string& text, Icon, Buttons, const std::string&) override {
    shown.push_back(text);
    return Answer::Ok;
  }
  std::string input(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::string file_dialog(const FileDialogRequest&) override { return {}; }
  std::vector<std::string> shown;
};

// The library file with a bad sector: a read covering byte `bad` fails (EIO).
// It takes reads from two threads at once and notes which threads read.
class BadSectorFile : public BlockFile {
 public:
  BadSectorFile(std::unique_ptr<BlockFile> inner, const int64_t* bad) : inner_(std::move(inner)), bad_(bad) {}
  ssize_t read_at(void* buf, size_t n, int64_t offset) override {
    {
      std::lock_guard hold(lock_);
      readers_.insert(std::this_thread::get_id());
    }
    if (*bad_ >= offset && *bad_ < offset + static_cast<int64_t>(n)) {
      errno = EIO;
      return -1;
    }
    return inner_->read_at(buf, n, offset);
  }
  ssize_t write_at(const void* buf, size_t n, int64_t offset) override { return inner_->write_at(buf, n, offset); }
  int64_t size() override { return inner_->size(); }
  bool sync() override { return inner_->sync(); }
  bool concurrent_reads() const override { return true; }
  size_t readers() {
    std::lock_guard hold(lock_);
    const size_t n = readers_.size();
    readers_.clear();
    return n;
  }

 private:
  std::unique_ptr<BlockFile> inner_;
  const int64_t* bad_;
  std::mutex lock_;
  std::set<std::thread::id> readers_;
};

// A build in two halves on two threads gives what one thread gives: the same
// lines, record numbers and order (self-sorted or not), the list limit where
// it falls (in either half) with its message, every step of the gauge, and a
// read error at the same record with the same list before it.
TEST(RecordListTwoThreads, SameListAsOneThread) {
  std::mt19937 rng(36);
  const std::string titles[] = {"Blue River", "blue river", "BLUE RIVER", "Banana", "apple",
                                "\xC9t\xE9",  "\xE9T\xC9",  "Mango",      "zebra",  ""};
  const SearchCriteria searches[] = {
      {}, {SearchBy::Title, LockType::TextAnywhere, "an"}, {SearchBy::AllFields, LockType::TextAnywhere, "er"}};
  int threaded = 0;
  for (int round = 0; round < 40; ++round) {
    const int n = 2 * LibraryScan::SlotsPerBuffer() + static_cast<int>(rng() % 500);
    std::vector<ItemRecord> records;
    for (int i = 0; i < n; ++i)
      records.push_back(
          Item(titles[rng() % std::size(titles)] + std::string(rng() % 3, 'x'), titles[rng() % std::size(titles)]));
    // Now and then a library already in order.
    if (round % 5 == 4)
      std::stable_sort(records.begin(), records.end(), [](const ItemRecord& a, const ItemRecord& b) {
        return AnsiCompareNoCase(a.Title.stored(), b.Title.stored()) < 0;
      });
    ListLibrary lib(records);
    int64_t bad = -1;
    BadSectorFile* file = nullptr;
    Library library([&](const std::string& path, bool create) -> OpenedFile {
      OpenedFile opened = PosixFileOpener()(path, create);
      if (!opened.outcome) return opened;
      auto wrapped = std::make_unique<BadSectorFile>(std::move(opened.outcome), &bad);
      file = wrapped.get();
      return {std::move(wrapped), opened.status};
    });
    ASSERT_TRUE(library.OpenLibraryFile(lib.library.LibraryPath()));
    if (round % 4 == 1) bad = SlotOffset(2 + static_cast<int32_t>(rng() % static_cast<unsigned>(n - 1))) + 700;
    const SearchCriteria& criteria = searches[rng() % std::size(searches)];
    const int32_t limit = rng() % 3 == 0 ? 1 + static_cast<int32_t>(rng() % static_cast<unsigned>(n)) : kListLimit;
    const bool self_sorting = rng() % 2 == 0;
    const Settings settings;

    RecordList one, two;
    two.force_two_threads_from(1);
    RecordingProgress one_gauge, two_gauge;
    KeptPrompts one_said, two_said;
    one.set_self_sorting(self_sorting);
    two.set_self_sorting(self_sorting);
    const Status one_status = one.BuildNew(library, settings, criteria, one_gauge, one_said, limit);
    ASSERT_EQ(file->readers(), 1u);
    const Status two_status = two.BuildNew(library, settings, criteria, two_gauge, two_said, limit);
    if (file->readers() == 2) ++threaded;

    const std::string what = "round " + std::to_string(round) + ", " + std::to_string(n) + " records, limit " +
                             std::to_string(limit) + ", bad byte " + std::to_string(bad);
    EXPECT_EQ(one_status.ok(), two_status.ok()) << what;
    EXPECT_EQ(one_status.message(), two_status.message()) << what;
    EXPECT_EQ(one_said.shown, two_said.shown) << what;
    EXPECT_EQ(one_gauge.percents, two_gauge.percents) << what;
    EXPECT_EQ(one.CaptionText(), two.CaptionText()) << what;
    ASSERT_EQ(one.size(), two.size()) << what;
    for (size_t i = 0; i < one.size(); ++i) {
      ASSERT_EQ(one.entries()[i].record, two.entries()[i].record) << what << ", entry " << i;
      ASSERT_EQ(one.entries()[i].line, two.entries()[i].line) << what << ", entry " << i;
    }
  }
  // Most rounds ran the second half on the other thread.
  EXPECT_GE(threaded, 20);
}

// Merging two sorted runs on their keys gives the order of sorting the whole:
// equal lines from the first run before those of the second.
TEST(ListSortSpace, MergeOfSortedHalvesEqualsTheWholeSorted) {
  std::mt19937 rng(2);
  for (int round = 0; round < 50; ++round) {
    std::vector<std::string> lines;
    for (int i = static_cast<int>(rng() % 300); i > 0; --i) {
      std::string line = (rng() % 2 ? "Same Title " : "same title ") + std::string(rng() % 3, 'q');
      if (rng() % 3 == 0) line = std::string(1, static_cast<char>('a' + rng() % 26)) + line;
      lines.push_back(line);
    }
    std::vector<ListEntry> whole;
    for (size_t i = 0; i < lines.size(); ++i) whole.push_back({lines[i], static_cast<int32_t>(i + 1)});
    const size_t cut = whole.empty() ? 0 : rng() % whole.size();
    std::vector<ListEntry> a(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut));
    std::vector<ListEntry> b(whole.begin() + static_cast<ptrdiff_t>(cut), whole.end());
    if (round % 3 == 0) {  // one half already in order: it is left as it is, unkeyed
      std::stable_sort(a.begin(), a.end(),
                       [](const ListEntry& x, const ListEntry& y) { return AnsiCompareNoCase(x.line, y.line) < 0; });
    }
    ListSortSpace ka, kb;
    ka.Sort(a);
    kb.Sort(b);
    std::vector<ListEntry> merged;
    ListSortSpace::Merge(a, ka, b, kb, merged);
    SortEntries(whole);
    ASSERT_EQ(merged.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(merged[i].record, whole[i].record) << "round " << round;
  }
}

}  // namespace
// A screen reader reads a line column by column after the captions of the
// header shown, blank columns left out, a number wider than the last column whole.
TEST(ReadListLine, EachColumnAfterItsCaption) {
  Settings s;
  ItemRecord r = Item("Abbey Road");
  r.Media_Type.set("CD");
  EXPECT_EQ(ReadListLine(s, 0, FormatListLine(r, s, 0)), "Title: Abbey Road, Media Type: CD, On Loan?: NO");
  r.Catalog_Number.set("A-1");
  r.On_Loan_To.set("Ann");
  EXPECT_EQ(ReadListLine(s, 0, FormatListLine(r, s, 0)),
            "Title: Abbey Road, Media Type: CD, Catalog #: A-1, On Loan?: YES");
  // The value column last, right-aligned, with a number wider than its column.
  s.ListFieldCode.set(5, 1, 1);
  s.ListColumnWidth.set(5, 1, 12);
  s.ListColumnGap.set(5, 1, 1);
  s.ListFieldCode.set(5, 2, 9);
  s.ListColumnWidth.set(5, 2, 6);
  for (int j = 3; j <= kListColumns; ++j) s.ListFieldCode.set(5, j, 0);
  r.Value = 1234567.5;
  const std::string line = FormatListLine(r, s, 4);
  EXPECT_EQ(ReadListLine(s, 4, line), "Title: Abbey Road, $ Value: 1234567.50") << line;
  for (int j = 1; j <= kListColumns; ++j) s.ListFieldCode.set(7, j, 0);
  EXPECT_EQ(ReadListLine(s, 6, "as it is"), "as it is");
}

}  // namespace vantrel
