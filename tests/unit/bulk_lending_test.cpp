// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/bulk_lending.h"

#include <gtest/gtest.h>

#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "unit/loan_test_library.h"

namespace vantrel {
namespace {

using testing::LoanLibrary;
using testing::LoanRow;
using testing::RecordingProgress;
using testing::ScriptedPrompts;

// The date as the records store it, month first. It must name the same day as kClock below, which
// keeps the loan dates independent of the day the tests run.
constexpr const char* kToday = "03-07-1995";
const FixedClock kClock({1995, 3, 7});

std::vector<std::string> Catalogs(const BulkLendingList& list) {
  std::vector<std::string> out;
  for (const BulkEntry& e : list.entries()) out.push_back(e.catalog);
  return out;
}

// Goes through Add, so the numbers are trimmed and put in capitals as if typed in.
BulkLendingList ListOf(std::initializer_list<const char*> numbers) {
  BulkLendingList list;
  for (const char* n : numbers) list.Add(n);
  return list;
}

TEST(BulkLendingList, AddStoresTrimmedCapitalsAndIgnoresBlanks) {
  BulkLendingList list;
  EXPECT_TRUE(list.Add("  abc-1  "));
  EXPECT_FALSE(list.Add(""));
  EXPECT_FALSE(list.Add("    "));
  // The accented letters have to become capitals too, 0xE9 turning into 0xC9, which a conversion
  // of plain ASCII letters would not do.
  EXPECT_TRUE(list.Add("\xE9t\xE9"));  // "été" in Windows-1252
  EXPECT_TRUE(list.Add("ABC-1"));      // the same number may stand twice
  EXPECT_EQ(Catalogs(list), (std::vector<std::string>{"ABC-1", "\xC9T\xC9", "ABC-1"}));
  EXPECT_FALSE(list.entries()[0].marked);

  list.Remove(1);
  list.Remove(7);  // no such entry
  EXPECT_EQ(Catalogs(list), (std::vector<std::string>{"ABC-1", "ABC-1"}));
}

class BulkRunTest : public ::testing::Test {
 protected:
  // Complaints of the scripted prompts are passed on as googletest failures that do not stop the
  // test.
  ScriptedPrompts prompts{[](const std::string& m) { ADD_FAILURE() << m; }};
  RecordingProgress progress;
  LoanLibrary lib;
};

TEST_F(BulkRunTest, LoanMarksEveryMatchIgnoringLetterCaseAndCloses) {
  // A row gives the catalog number, borrower, loan date, last borrower, date last borrowed and
  // times borrowed. Records 1, 3 and 4 differ in letter case and outer blanks and still match the
  // one entry.
  ASSERT_TRUE(
      lib.Build({{"abc-1"}, {"OTHER"}, {"ABC-1   ", "Smith", "02-01-1995", "Adams", "01-02-1990", 4}, {" abc-1"}}));
  const ItemRecord other = lib.Read(2);
  BulkLendingList list = ListOf({"ABC-1"});

  BulkRunResult r = list.Lend(lib.library(), "  Jones  ", kClock, progress, prompts);
  EXPECT_TRUE(r.close_window);
  EXPECT_TRUE(r.status);
  EXPECT_TRUE(list.empty());

  for (int n : {1, 4}) {
    SCOPED_TRACE(n);
    ItemRecord rec = lib.Read(n);
    // The blanks around the typed name are dropped, and the field is then filled up to its 30
    // characters, 5 + 25.
    EXPECT_EQ(rec.On_Loan_To.stored(), "Jones" + std::string(25, ' '));
    EXPECT_EQ(rec.Loaned_On.stored(), kToday);
    EXPECT_EQ(rec.Times_Borrowed, 1);
    EXPECT_TRUE(rec.Last_Loaned_To.blank());
  }
  ItemRecord was_on_loan = lib.Read(3);
  // Lending an item that is still out takes it back first: Smith and his date move to the
  // last-loan fields, replacing Adams, and the count goes from 4 to 5.
  EXPECT_EQ(was_on_loan.On_Loan_To.trimmed_right(), "Jones");
  EXPECT_EQ(was_on_loan.Last_Loaned_To.trimmed_right(), "Smith");
  EXPECT_EQ(was_on_loan.Date_Last_Borrowed.trimmed_right(), "02-01-1995");
  EXPECT_EQ(was_on_loan.Times_Borrowed, 5);
  EXPECT_EQ(lib.Read(2), other);
  // Record 1 also carries the library's record count, so rewriting it for a loan must leave that 4
  // alone.
  EXPECT_EQ(lib.Read(1).RecordCount, 4);
  EXPECT_EQ(progress.captions, std::vector<std::string>{kMarkingRecordsCaption});
  // Four records make steps of 25, with a 0 before the first.
  EXPECT_EQ(progress.percents, (std::vector<int>{0, 25, 50, 75, 100}));
  EXPECT_EQ(progress.ends, 1);
}

TEST_F(BulkRunTest, NumberListedTwiceLendsTwice) {
  ASSERT_TRUE(lib.Build({{"SET-1", "Smith", "02-01-1995", "", "", 1}, {"SET-1"}}));
  BulkLendingList list = ListOf({"set-1", "SET-1"});

  EXPECT_TRUE(list.Lend(lib.library(), "Jones", kClock, progress, prompts).close_window);
  for (int n : {1, 2}) {
    ItemRecord rec = lib.Read(n);
    EXPECT_EQ(rec.On_Loan_To.trimmed_right(), "Jones");
    // The second entry finds the item already lent to Jones and takes it back before lending it
    // again, so Jones is also the last borrower, with today's date.
    EXPECT_EQ(rec.Last_Loaned_To.trimmed_right(), "Jones");
    EXPECT_EQ(rec.Date_Last_Borrowed.trimmed_right(), kToday);
  }
  // Two loans are added to what was there: 1 + 2 = 3 here, and 0 + 2 = 2 for the other record.
  EXPECT_EQ(lib.Read(1).Times_Borrowed, 3);
  EXPECT_EQ(lib.Read(2).Times_Borrowed, 2);
}

TEST_F(BulkRunTest, UnknownNumbersStayListedWithAWarning) {
  ASSERT_TRUE(lib.Build({{"A-1"}, {"C-3"}}));
  BulkLendingList list = ListOf({"A-1", "B-2", "C-3", "D-4"});
  prompts.expect_message(kUnmatchedCatalogNumbersMessage);

  BulkRunResult r = list.Lend(lib.library(), "Jones", kClock, progress, prompts);
  // An unknown number is not an error, so the status stays good. The window stays open for the
  // user to correct the numbers left in the list, while the matched ones are lent and gone from
  // it.
  EXPECT_FALSE(r.close_window);
  EXPECT_TRUE(r.status);
  EXPECT_EQ(Catalogs(list), (std::vector<std::string>{"B-2", "D-4"}));
  EXPECT_EQ(prompts.messages().at(0).icon, Icon::Exclamation);
  EXPECT_TRUE(lib.Read(1).OnLoan());
  EXPECT_TRUE(lib.Read(2).OnLoan());
}

TEST_F(BulkRunTest, ReceiveTakesBackTheSetAndAcceptsItemsInStock) {
  ASSERT_TRUE(lib.Build({{"SET-1", "Smith", "02-01-1995", "", "", 3},
                         {"set-1", "Brown", "02-03-1995", "Adams", "01-02-1990", 1},
                         {"IN-STOCK", "", "", "Adams", "01-02-1990", 1},
                         {"OTHER", "White", "02-05-1995"}}));
  const std::vector<ItemRecord> before = lib.ReadAll();
  BulkLendingList list = ListOf({"SET-1", "in-stock"});

  EXPECT_TRUE(list.Receive(lib.library(), progress, prompts).close_window);
  EXPECT_TRUE(list.empty());
  const std::vector<ItemRecord> after = lib.ReadAll();
  EXPECT_FALSE(after[0].OnLoan());
  EXPECT_EQ(after[0].Last_Loaned_To.trimmed_right(), "Smith");
  // Taking an item back does not count as a loan; the figure rises on lending alone.
  EXPECT_EQ(after[0].Times_Borrowed, 3);
  EXPECT_FALSE(after[1].OnLoan());
  EXPECT_EQ(after[1].Last_Loaned_To.trimmed_right(), "Brown");
  EXPECT_EQ(after[1].Date_Last_Borrowed.trimmed_right(), "02-03-1995");
  // An item in stock matches its entry without being changed. Moving its blank borrower along
  // would have wiped out Adams as the last one.
  EXPECT_EQ(after[2], before[2]);
  EXPECT_EQ(after[3], before[3]);
}

TEST_F(BulkRunTest, EmptyListOrNoBorrowerChangesNothing) {
  ASSERT_TRUE(lib.Build({{"A-1"}}));
  const std::vector<ItemRecord> before = lib.ReadAll();

  BulkLendingList empty;
  // Two messages, one for Lend and one for Receive.
  prompts.expect_message(kNeedCatalogNumbersMessage).expect_message(kNeedCatalogNumbersMessage);
  EXPECT_FALSE(empty.Lend(lib.library(), "Jones", kClock, progress, prompts).close_window);
  EXPECT_FALSE(empty.Receive(lib.library(), progress, prompts).close_window);

  BulkLendingList list = ListOf({"A-1"});
  prompts.expect_message(kNeedBorrowerMessage);
  // A name of nothing but blanks counts as no borrower. The entry stays in the list, so the user
  // can add the name and try again.
  EXPECT_FALSE(list.Lend(lib.library(), "   ", kClock, progress, prompts).close_window);
  prompts.verify();

  const auto& shown = prompts.messages();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].icon, Icon::None);
  EXPECT_EQ(shown[0].buttons, Buttons::Ok);
  EXPECT_EQ(shown[2].icon, Icon::Question);
  EXPECT_EQ(shown[2].buttons, Buttons::Ok);
  EXPECT_EQ(Catalogs(list), std::vector<std::string>{"A-1"});
  EXPECT_EQ(lib.ReadAll(), before);
  // The checks come before the work begins, so no progress display opens for a refused run.
  EXPECT_EQ(progress.begins, 0);
}

TEST_F(BulkRunTest, FailedWriteStopsTheRunAndKeepsTheUnfinishedEntries) {
  ASSERT_TRUE(lib.Build({{"A-1"}, {"B-2"}, {"C-3"}}));
  const std::vector<ItemRecord> before = lib.ReadAll();
  BulkLendingList list = ListOf({"A-1", "B-2", "C-3"});
  // The first write goes through and the second fails, which stops the run in the middle, at
  // record 2.
  lib.AllowWrites(1);

  BulkRunResult r = list.Lend(lib.library(), "Jones", kClock, progress, prompts);
  EXPECT_FALSE(r.close_window);
  EXPECT_FALSE(r.status);
  EXPECT_NE(r.status.message().find("Could not write record 2"), std::string::npos);
  // A-1 was lent and has left the list. B-2, which failed, and C-3, which was not reached, remain,
  // so a second run would not lend A-1 twice.
  EXPECT_EQ(Catalogs(list), (std::vector<std::string>{"B-2", "C-3"}));
  EXPECT_TRUE(lib.Read(1).OnLoan());
  EXPECT_EQ(lib.Read(2), before[1]);
  EXPECT_EQ(lib.Read(3), before[2]);
  // The progress display is closed after a failure as well, and just once.
  EXPECT_EQ(progress.ends, 1);
}

}  // namespace
}  // namespace vantrel
