// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/loans_by_age.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <tuple>

#include "common/ansi_text.h"
#include "storage/item_fields.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/tool_run.h"
#include "unit/list_fixture.h"

namespace vantrel {
namespace {

using testing::ListLibrary;

const CalendarDate kToday{1995, 10, 25};

ItemRecord Lent(std::string_view title, std::string_view to, std::string_view on) {
  ItemRecord r = testing::Item(title);
  r.On_Loan_To.set(to);
  r.Loaned_On.set(on);
  return r;
}

TEST(LoansByAge, LoanDatesAreReadOnlyWhenTheyAreRealDates) {
  EXPECT_EQ(DayNumber({1970, 1, 1}), 0);
  EXPECT_EQ(DayNumber({2000, 3, 1}) - DayNumber({2000, 2, 28}), 2);  // 2000 was a leap year
  EXPECT_EQ(DayNumber({1900, 3, 1}) - DayNumber({1900, 2, 28}), 1);  // 1900 was not
  struct Case {
    const char* text;
    std::optional<CalendarDate> date;
  } cases[] = {
      {"10-25-1995", CalendarDate{1995, 10, 25}},
      {"02-29-1996", CalendarDate{1996, 2, 29}},
      {" 3-7-1995 ", CalendarDate{1995, 3, 7}},
      {"12/31/1999", CalendarDate{1999, 12, 31}},
      {"02-29-1995", std::nullopt},
      {"02-29-1900", std::nullopt},
      {"13-01-1995", std::nullopt},
      {"00-10-1995", std::nullopt},
      {"04-31-1995", std::nullopt},
      {"10-25-95", std::nullopt},
      {"1995-10-25", std::nullopt},
      {"10-25/1995", std::nullopt},
      {"10-25-1995x", std::nullopt},
      {"", std::nullopt},
      {"soon", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<int64_t> day = LoanDay(c.text);
    ASSERT_EQ(day.has_value(), c.date.has_value());
    if (c.date) {
      EXPECT_EQ(*day, DayNumber(*c.date));
    }
  }
  EXPECT_EQ(ParseOnLoanDays(" 30 "), 30);
  EXPECT_EQ(ParseOnLoanDays("0"), 0);
  for (const char* bad : {"", "-1", "3.5", "30 days", "100000"}) EXPECT_FALSE(ParseOnLoanDays(bad)) << bad;
}

// Listed: on loan since before today less the days, oldest first, one day's
// loans in record order, then those whose date cannot be read; items in stock
// and loans of the last `days` days are not.
TEST(LoansByAge, OldestFirstAndUnreadableDatesLastAndCounted) {
  ListLibrary lib({
      Lent("1 in stock", "", "01-01-1990"),
      Lent("2 last month", "Ann", "09-24-1995"),   // 31 days ago
      Lent("3 thirty days", "Bob", "09-25-1995"),  // exactly 30: not longer
      Lent("4 unreadable", "Cy", "someday"),
      Lent("5 last year", "Dee", "12-01-1994"),
      Lent("6 no date", "Eve", ""),
      Lent("7 last month too", "Fay", "09-24-1995"),
      Lent("8 yesterday", "Gus", "10-24-1995"),
  });
  testing::RecordingProgress progress;
  LoansByAge found;
  ASSERT_TRUE(FindLoansByAge(lib.library, kToday, 30, progress, found));
  EXPECT_EQ(found.records, (std::vector<int32_t>{5, 2, 7, 4, 6}));
  EXPECT_EQ(found.unreadable, 2);
  ASSERT_TRUE(FindLoansByAge(lib.library, kToday, 0, progress, found));
  EXPECT_EQ(found.records, (std::vector<int32_t>{5, 2, 7, 3, 8, 4, 6}));
  EXPECT_EQ(UnreadableLoanDatesText(2), "2 items on loan have a loan date that cannot be read; they are listed last.");
  EXPECT_EQ(UnreadableLoanDatesText(1), "1 item on loan has a loan date that cannot be read; it is listed last.");
}

// The list shows the borrower and the loan date: under the current header when
// it has both columns, else under the first that has (the fourth by default).
TEST(LoansByAge, TheListGoesUnderAHeaderWithTheBorrowerAndTheDate) {
  Settings settings;
  EXPECT_EQ(LoanAgeHeader(settings, 0), 3);
  settings.ListFieldCode.set(7, 3, 11);
  settings.ListFieldCode.set(7, 5, 12);
  EXPECT_EQ(LoanAgeHeader(settings, 6), 6);
  EXPECT_EQ(LoanAgeHeader(settings, 1), 3);
  for (int h = 1; h <= 7; ++h)
    for (int c = 1; c <= kListColumns; ++c)
      if (settings.ListFieldCode.get(h, c) == 12) settings.ListFieldCode.set(h, c, 0);
  EXPECT_EQ(LoanAgeHeader(settings, 2), 2);  // none has both: the list stays as it is

  ListLibrary lib({Lent("Old", "Ann", "01-02-1995"), Lent("Older", "Bob", "01-01-1995")});
  RecordList list;
  list.set_self_sorting(true);  // the loans' order is kept all the same
  testing::RecordingProgress progress;
  testing::ScriptedPrompts prompts([](const std::string& m) { ADD_FAILURE() << m; });
  LoansByAge found;
  ASSERT_TRUE(BuildLoansByAgeList(list, lib.library, Settings(), kToday, 30, progress, prompts, found));
  EXPECT_EQ(list.current_header(), 3);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.entries()[0].record, 2);
  EXPECT_EQ(std::string(TrimRight(list.entries()[0].line)), "Bob                            01-01-1995 Older");
  EXPECT_EQ(list.entries()[1].record, 1);
}

// The SAMPLES library: the list holds every loan older than the days, in the
// order of the dates the records store (read here as year, month, day).
TEST(LoansByAge, SamplesListMatchesTheStoredLoanDatesInOrder) {
  testing::TempDir dir;
  std::filesystem::copy_file(VANTREL_SAMPLES_PATH, dir.file("SAMPLES.ZOR"));
  Library library;
  ASSERT_TRUE(library.OpenLibraryFile(dir.file("SAMPLES.ZOR")));
  ASSERT_EQ(library.RefreshRecordCount(), ReadResult::Ok);
  for (const int days : {0, 30, 60}) {
    SCOPED_TRACE(days);
    std::vector<std::tuple<int, int, int, int32_t>> expected;  // year, month, day, record
    for (int32_t r = 1; r <= library.record_count(); ++r) {
      ItemRecord rec;
      ASSERT_EQ(library.ReadRecord(r, rec), ReadResult::Ok);
      if (!rec.OnLoan()) continue;
      int m = 0, d = 0, y = 0;
      ASSERT_EQ(std::sscanf(std::string(Text(rec, ItemField::Loaned_On)).c_str(), "%d-%d-%d", &m, &d, &y), 3);
      if (DayNumber({y, m, d}) < DayNumber(kToday) - days) expected.emplace_back(y, m, d, r);
    }
    std::sort(expected.begin(), expected.end());
    std::vector<int32_t> records;
    for (const auto& e : expected) records.push_back(std::get<3>(e));
    ASSERT_GE(records.size(), 2u);

    RecordList list;
    testing::RecordingProgress progress;
    testing::ScriptedPrompts prompts([](const std::string& m) { ADD_FAILURE() << m; });
    LoansByAge found;
    ASSERT_TRUE(BuildLoansByAgeList(list, library, Settings(), kToday, days, progress, prompts, found));
    EXPECT_EQ(found.records, records);
    EXPECT_EQ(found.unreadable, 0);
    std::vector<int32_t> listed;
    for (const ListEntry& e : list.entries()) listed.push_back(e.record);
    EXPECT_EQ(listed, records);
  }
}

// The tool writes the same list (today is the real date there, so every
// sample loan is older than 30 days) and counts the unreadable dates.
TEST(LoansByAge, TheToolListsTheLoansOldestFirst) {
  ListLibrary lib({Lent("Newer", "Ann", "05-06-1999"), Lent("Lost date", "Bob", "??"),
                   Lent("Older", "Cy", "05-05-1999"), Lent("Home", "", "")});
  const std::string out = lib.dir.file("LOANS.TXT");
  const testing::ToolRun run = testing::RunTool(
      lib.dir, {"list", lib.dir.file("LISTS1.ZOR"), "--on-loan-days", "30", "--style", "single", "--out", out});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, out + ": 3 records listed\n" + UnreadableLoanDatesText(1) + "\n");
  const std::string text = testing::ReadBytes(out);
  const size_t older = text.find("Older"), newer = text.find("Newer"), lost = text.find("Lost date");
  EXPECT_LT(older, newer);
  EXPECT_LT(newer, lost);
  EXPECT_NE(lost, std::string::npos);
  EXPECT_NE(text.find("On Loan To"), std::string::npos);
  EXPECT_NE(text.find("Loaned On"), std::string::npos);

  for (const char* bad : {"-3", "thirty"}) {
    const testing::ToolRun refused = testing::RunTool(
        lib.dir, {"list", lib.dir.file("LISTS1.ZOR"), "--on-loan-days", bad, "--style", "single", "--out", out});
    EXPECT_EQ(refused.exit_code, 2) << refused.err;
  }
}

}  // namespace
}  // namespace vantrel
