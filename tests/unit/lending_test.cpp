// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/lending.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "unit/loan_test_library.h"

namespace vantrel {
namespace {

using testing::LoanLibrary;
using testing::LoanRow;
using testing::MakeLoanRecord;
using testing::RecordingProgress;
using testing::ScriptedPrompts;

// Tests lending and receiving back at three levels: the rules on one record's loan fields, the
// pass that receives every record sharing a catalog number, and the two user commands built on
// these. The command tests script the prompts, and the library can be told to refuse writes after
// a given number. Most checks compare both the records on file and the caller's buffer, because
// the two must agree after success and both stay unchanged when a single-record write fails.
constexpr const char* kToday = "03-07-1995";
// The same day as kToday, so a loan made through the clock can be compared with that text.
const FixedClock kClock({1995, 3, 7});

ScriptedPrompts GtestPrompts() {
  // ADD_FAILURE marks the test as failed but lets it run on, so an unexpected prompt does not hide
  // later checks.
  return ScriptedPrompts([](const std::string& m) { ADD_FAILURE() << m; });
}

// Text is compared without the blanks that pad the stored fields. The row's catalog number is not
// compared, so expected rows may leave it empty.
void ExpectLoan(const ItemRecord& r, const LoanRow& want) {
  EXPECT_EQ(r.On_Loan_To.trimmed_right(), want.on_loan_to);
  EXPECT_EQ(r.Loaned_On.trimmed_right(), want.loaned_on);
  EXPECT_EQ(r.Last_Loaned_To.trimmed_right(), want.last_loaned_to);
  EXPECT_EQ(r.Date_Last_Borrowed.trimmed_right(), want.date_last);
  EXPECT_EQ(r.Times_Borrowed, want.times);
}

// --- the loan-field rules -----------------------------------------------------

struct LendCase {
  const char* name;
  LoanRow before;
  std::string borrower;
  LoanRow after;
};

// Lending counts one more loan and writes the new name and date. A loan still open moves to the
// last-borrowed fields first; without one, those fields keep what they had, so the earlier
// borrower is not replaced by blanks.
TEST(LendRecord, AppliesTheLoanRules) {
  // Longer than the name field: a leading blank plus 40 letters is 41 characters, and the stored
  // 30 are the blank and 29 letters.
  const std::string long_name(40, 'N');
  const LendCase cases[] = {
      {"first loan keeps the last-borrowed fields",
       {"", "", "", "Adams", "01-02-1990", 4},
       "Jones",
       {"", "Jones", kToday, "Adams", "01-02-1990", 5}},
      {"loan while on loan moves the current loan",
       {"", "Smith", "02-01-1995", "Adams", "01-02-1990", 1},
       "Jones",
       {"", "Jones", kToday, "Smith", "02-01-1995", 2}},
      {"name kept as typed, cut to 30",
       {"", "", "", "", "", 0},
       " " + long_name,
       {"", " " + long_name.substr(0, 29), kToday, "", "", 1}},
      {"count stops at the largest Long",
       {"", "", "", "", "", std::numeric_limits<int32_t>::max()},
       "Jones",
       {"", "Jones", kToday, "", "", std::numeric_limits<int32_t>::max()}},
  };
  for (const LendCase& c : cases) {
    SCOPED_TRACE(c.name);
    ItemRecord r = MakeLoanRecord(c.before, "kept");
    LendRecord(r, c.borrower, kToday);
    ExpectLoan(r, c.after);
    EXPECT_EQ(r.Title.trimmed_right(), "kept");
  }
}

// The count stays at 3, since only lending raises it. For a record in stock nothing may move, or
// the blank loan fields would wipe out Adams as the last borrower.
TEST(ReceiveRecord, MovesACurrentLoanAndBlanksTheLoanFields) {
  ItemRecord on_loan = MakeLoanRecord({"", "Smith", "02-01-1995", "Adams", "01-02-1990", 3}, "t");
  ReceiveRecord(on_loan);
  ExpectLoan(on_loan, {"", "", "", "Smith", "02-01-1995", 3});
  // Compares the stored form, because a trimmed comparison would not show whether the full widths
  // of 30 and 10 are filled with blanks.
  EXPECT_EQ(on_loan.On_Loan_To.stored(), std::string(30, ' '));
  EXPECT_EQ(on_loan.Loaned_On.stored(), std::string(10, ' '));

  ItemRecord in_stock = MakeLoanRecord({"", "", "", "Adams", "01-02-1990", 3}, "t");
  ReceiveRecord(in_stock);
  ExpectLoan(in_stock, {"", "", "", "Adams", "01-02-1990", 3});
}

// --- receiving a set ------------------------------------------------------------

// Three records share SET-1 (two on loan to different people, one in stock); one
// differs only in letter case and one has another number.
const std::vector<LoanRow> kSetLibrary = {
    {"SET-1", "Smith", "02-01-1995", "Adams", "01-02-1990", 3},
    {"SET-1", "Brown", "02-03-1995", "", "", 1},
    {"SET-1", "", "", "Old", "01-01-1994", 2},
    {"set-1", "Green", "02-04-1995", "", "", 1},
    {"OTHER", "White", "02-05-1995", "", "", 1},
};

TEST(ReceiveCatalogSet, ReceivesEveryRecordWithTheNumberAndNothingElse) {
  LoanLibrary lib;
  ASSERT_TRUE(lib.Build(kSetLibrary));
  const std::vector<ItemRecord> before = lib.ReadAll();
  RecordingProgress progress;

  // The blanks at the end must not stop the match with SET-1.
  ASSERT_TRUE(ReceiveCatalogSet(lib.library(), "SET-1   ", progress));

  const std::vector<ItemRecord> after = lib.ReadAll();
  ExpectLoan(after[0], {"", "", "", "Smith", "02-01-1995", 3});
  ExpectLoan(after[1], {"", "", "", "Brown", "02-03-1995", 1});
  EXPECT_EQ(after[2], before[2]);
  EXPECT_EQ(after[3], before[3]) << "letter case is significant";
  EXPECT_EQ(after[4], before[4]);
  // Record 1 also carries the record count for the library, so writing it back as an ordinary loan
  // record must not lose that count.
  EXPECT_EQ(after[0].RecordCount, 5) << "the header fields of record 1 survive";
  EXPECT_EQ(progress.captions, std::vector<std::string>{kMarkingSameCatalogCaption});
  // One step for each of the five records after the opening 0, whether or not the record matched.
  EXPECT_EQ(progress.percents, (std::vector<int>{0, 20, 40, 60, 80, 100}));
  EXPECT_EQ(progress.ends, 1);
}

// The pass must end at the last real record even when the header promises more, and it must not
// lengthen the file by writing past that record.
TEST(ReceiveCatalogSet, CountLargerThanTheFileStopsAtItsEnd) {
  LoanLibrary lib;
  std::vector<LoanRow> rows = {{"A", "Smith", "02-01-1995"}, {"A", "Brown", "02-03-1995"}};
  ASSERT_TRUE(lib.Build(rows));
  ItemRecord first = lib.Read(1);
  // Only two records exist, so the count claims 48 that are not there.
  first.RecordCount = 50;
  ASSERT_TRUE(lib.library().WriteHeaderRecord(first));
  const int64_t length = lib.library().FileLength();
  RecordingProgress progress;

  ASSERT_TRUE(ReceiveCatalogSet(lib.library(), "A", progress));
  EXPECT_FALSE(lib.Read(2).OnLoan());
  EXPECT_EQ(lib.library().FileLength(), length);
  EXPECT_EQ(progress.ends, 1);
}

TEST(ReceiveCatalogSet, FailedWriteIsReportedAndStopsThePass) {
  LoanLibrary lib;
  ASSERT_TRUE(lib.Build(kSetLibrary));
  // The write of record 1 succeeds and that of record 2 fails. Record 1 stays received afterwards:
  // the pass does not take back what it has already written.
  lib.AllowWrites(1);
  RecordingProgress progress;

  Status s = ReceiveCatalogSet(lib.library(), "SET-1", progress);
  EXPECT_FALSE(s);
  EXPECT_NE(s.message().find("Could not write record 2"), std::string::npos) << s.message();
  EXPECT_FALSE(lib.Read(1).OnLoan());
  EXPECT_TRUE(lib.Read(2).OnLoan());
  EXPECT_EQ(progress.ends, 1) << "the busy window closes on failure too";
}

// --- LOAN OUT -------------------------------------------------------------------

class LoanOutTest : public ::testing::Test {
 protected:
  // Record 2 has no catalog number, so LoanOut asks for a name there; records 1 and 3 have one and
  // take the other path. CurrentRecord and the buffer are set together because LoanOut is given no
  // record number of its own.
  void SetUp() override {
    ASSERT_TRUE(lib.Build({{"CAT-1"}, {"", "Smith", "02-01-1995", "", "", 1}, {"CAT-1"}}));
    lib.library().CurrentRecord = 2;
    current = lib.Read(2);
  }
  LoanLibrary lib;
  ItemRecord current;
};

TEST_F(LoanOutTest, LendsTheCurrentRecordToTheTypedName) {
  auto prompts = GtestPrompts();
  // Typed as UTF-8, where the ö takes two bytes; the record holds it as the single byte F6.
  prompts.expect_input(kLoanOutPrompt, "Jöns");
  EXPECT_EQ(LoanOut(lib.library(), current, prompts, kClock).outcome, LoanOutOutcome::Done);
  EXPECT_EQ(prompts.input_titles(), std::vector<std::string>{"ZOR 5.2"});

  ItemRecord stored = lib.Read(2);
  ExpectLoan(stored, {"", "J\xF6ns", kToday, "Smith", "02-01-1995", 2});
  // The caller's buffer must carry the new loan too, or a later store from it would bring the old
  // one back.
  EXPECT_EQ(stored, current);
  EXPECT_EQ(stored.Title.trimmed_right(), "item 2");
}

// An empty or blank name cancels silently, while a character the library cannot hold cancels with
// a message. Neither may touch the file or the buffer.
TEST_F(LoanOutTest, NoNameOrAnUnstorableNameChangesNothing) {
  const std::vector<ItemRecord> before = lib.ReadAll();
  struct Case {
    const char* typed;
    const char* message;  // nullptr: none
  } cases[] = {
      {"", nullptr},
      {"   ", nullptr},
      {"Łukasz", "The borrower's name contains the character \"Ł\", which cannot be stored in the library.  "
                 "Please type it without that character."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    auto prompts = GtestPrompts();
    prompts.expect_input(kLoanOutPrompt, c.typed);
    if (c.message) prompts.expect_message(c.message);
    EXPECT_EQ(LoanOut(lib.library(), current, prompts, kClock).outcome, LoanOutOutcome::Cancelled);
    // Checked inside the loop so that a prompt that was expected but not asked is reported under
    // its own case.
    prompts.verify();
    if (c.message) {
      EXPECT_EQ(prompts.messages().back().icon, Icon::Exclamation);
    }
    EXPECT_EQ(lib.ReadAll(), before);
    EXPECT_EQ(current, before[1]);
  }
}

TEST_F(LoanOutTest, ARecordWithACatalogNumberGoesToTheBulkWindow) {
  const std::vector<ItemRecord> before = lib.ReadAll();
  // Both are moved to record 3, which has a catalog number; the prompts expect nothing, so any
  // question would fail the test.
  lib.library().CurrentRecord = 3;
  current = lib.Read(3);
  auto prompts = GtestPrompts();  // asks nothing
  EXPECT_EQ(LoanOut(lib.library(), current, prompts, kClock).outcome, LoanOutOutcome::OpenBulkWindow);
  EXPECT_EQ(lib.ReadAll(), before);
}

TEST_F(LoanOutTest, FailedWriteIsReportedAndLeavesTheBuffer) {
  const ItemRecord before = current;
  lib.AllowWrites(0);
  auto prompts = GtestPrompts();
  prompts.expect_input(kLoanOutPrompt, "Jones");
  Result<LoanOutOutcome> r = LoanOut(lib.library(), current, prompts, kClock);
  EXPECT_EQ(r.outcome, LoanOutOutcome::Failed);
  EXPECT_FALSE(r.status);
  EXPECT_NE(r.status.message().find("Could not write record 2"), std::string::npos);
  // The buffer may take the new loan only once the write has succeeded, otherwise the screen would
  // show a loan that is not on file.
  EXPECT_EQ(current, before);
  EXPECT_EQ(lib.Read(2), before);
}

// --- RECEIVE BACK -----------------------------------------------------------------

TEST(ReceiveBack, NotOnLoanStopsBeforeStoringEdits) {
  LoanLibrary lib;
  ASSERT_TRUE(lib.Build({{"", "", "", "Adams", "01-02-1990", 1}}));
  ItemRecord current = lib.Read(1);
  auto prompts = GtestPrompts();
  prompts.expect_message(kNotOnLoanMessage);
  RecordingProgress progress;
  bool stored = false;
  EXPECT_EQ(ReceiveBack(lib.library(), current, prompts, progress,
                        [&] {
                          stored = true;
                          return Status::Ok();
                        })
                .outcome,
            ReceiveOutcome::NotOnLoan);
  EXPECT_FALSE(stored);
  EXPECT_EQ(prompts.messages().at(0).icon, Icon::Information);
  EXPECT_EQ(prompts.messages().at(0).title, kProgramTitle);
}

// Edits are stored first and the loan is received on top of them, so the record ends up with both
// the new title and the cleared loan.
TEST(ReceiveBack, WithoutCatalogNumberReceivesTheStoredRecordOnly) {
  LoanLibrary lib;
  ASSERT_TRUE(lib.Build({{"", "Smith", "02-01-1995", "", "", 1}, {"", "Brown", "02-03-1995"}}));
  Library& library = lib.library();
  ItemRecord current = lib.Read(1);
  auto prompts = GtestPrompts();
  RecordingProgress progress;
  // Storing the edits changes the title on file and in the buffer, as StoreScreenToRecord does.
  auto store = [&] {
    current.Title.set("edited");
    return library.WriteRecord(1, current);
  };
  EXPECT_EQ(ReceiveBack(library, current, prompts, progress, store).outcome, ReceiveOutcome::Done);

  ItemRecord first = lib.Read(1);
  ExpectLoan(first, {"", "", "", "Smith", "02-01-1995", 1});
  EXPECT_EQ(first.Title.trimmed_right(), "edited");
  EXPECT_EQ(first, current);
  EXPECT_TRUE(lib.Read(2).OnLoan());
  // A single record is received without opening the busy window.
  EXPECT_EQ(progress.begins, 0);
}

// Started from record 2, the command also receives record 1 of the same set, but not "set-1",
// which differs in letter case.
TEST(ReceiveBack, WithCatalogNumberReceivesTheWholeSet) {
  LoanLibrary lib;
  ASSERT_TRUE(lib.Build(kSetLibrary));
  const std::vector<ItemRecord> before = lib.ReadAll();
  lib.library().CurrentRecord = 2;
  ItemRecord current = lib.Read(2);
  auto prompts = GtestPrompts();
  RecordingProgress progress;
  EXPECT_EQ(ReceiveBack(lib.library(), current, prompts, progress).outcome, ReceiveOutcome::Done);

  const std::vector<ItemRecord> after = lib.ReadAll();
  EXPECT_FALSE(after[0].OnLoan());
  EXPECT_FALSE(after[1].OnLoan());
  EXPECT_EQ(after[3], before[3]);
  EXPECT_EQ(after[4], before[4]);
  // The set pass works on the file, so the buffer has to be brought up to date with the record it
  // shows.
  EXPECT_EQ(current, after[1]);
  EXPECT_EQ(lib.library().CurrentRecord, 2);
  EXPECT_EQ(progress.captions, std::vector<std::string>{kMarkingSameCatalogCaption});
}

// Two ways to fail with the same record on loan: first the store callback, whose message is passed
// on as it is, then the write itself. The comparisons at the end cover both attempts, so neither
// may leave a trace in the buffer or the file.
TEST(ReceiveBack, FailedWriteOrStoreIsReported) {
  LoanLibrary lib;
  ASSERT_TRUE(lib.Build({{"", "Smith", "02-01-1995", "", "", 1}}));
  ItemRecord current = lib.Read(1);
  const ItemRecord before = current;
  auto prompts = GtestPrompts();
  RecordingProgress progress;

  Result<ReceiveOutcome> r =
      ReceiveBack(lib.library(), current, prompts, progress, [] { return Status::Error("store failed"); });
  EXPECT_EQ(r.outcome, ReceiveOutcome::Failed);
  EXPECT_EQ(r.status.message(), "store failed");

  lib.AllowWrites(0);
  r = ReceiveBack(lib.library(), current, prompts, progress);
  EXPECT_EQ(r.outcome, ReceiveOutcome::Failed);
  EXPECT_FALSE(r.status);
  EXPECT_EQ(current, before);
  EXPECT_EQ(lib.Read(1), before);
}

}  // namespace
}  // namespace vantrel
