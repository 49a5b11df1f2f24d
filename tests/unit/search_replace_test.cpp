// SPDX-License-Identifier: GPL-3.0-or-later
// Search and replace over a library built in code: what matches, what is
// written (the one field only), and what the user is told.
#include "search/search_replace.h"

#include <gtest/gtest.h>

#include "support/failing_file.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "unit/loan_test_library.h"

namespace vantrel {
namespace {

using testing::RecordingProgress;
using testing::ScriptedPrompts;

// Runs search and replace over a library of five records and checks three things together: the
// stored fields, the message shown and the returned flag. The field is chosen by index, where 0 is
// the media type, 1 the category and 2 the location. Each test first tells the scripted prompts
// which message to expect, then starts the run, then reads the records back from the library.
ScriptedPrompts Gtest() {
  return ScriptedPrompts([](const std::string& m) { ADD_FAILURE() << m; });
}

class SearchReplaceTest : public ::testing::Test {
 protected:
  // Media types, categories and locations of five records.
  void SetUp() override {
    ASSERT_TRUE(lib.Build({{}, {}, {}, {}, {}}));
    // For a search for "cd", the first three are equal once case and trailing blanks are ignored;
    // the other two are near misses.
    const char* media[] = {"CD", "cd", "Cd  ", "CD-ROM", " CD"};
    for (int i = 1; i <= 5; ++i) {
      ItemRecord r = lib.Read(i);
      r.Media_Type.set(media[i - 1]);
      r.Category.set("MUSIC - Jazz");
      r.Location.set(i % 2 ? "Shelf 1" : "Attic");
      ASSERT_TRUE(lib.library().WriteRecord(i, r));
    }
  }
  // Strips trailing blanks only, so the leading blank of record 5 stays visible to the tests.
  std::string Media(int i) { return std::string(lib.Read(i).Media_Type.trimmed_right()); }
  testing::LoanLibrary lib;
  RecordingProgress progress;
};

TEST_F(SearchReplaceTest, WholeValueMatchesInAnyLetterCaseLeadingBlanksCount) {
  auto prompts = Gtest();
  prompts.expect_message(" 3 Records have been changed.");
  EXPECT_TRUE(RunSearchAndReplace(lib.library(), 0, "cd", "Compact Disc", progress, prompts));
  EXPECT_EQ(prompts.messages().back().icon, Icon::Information);
  EXPECT_EQ(Media(1), "Compact Disc");
  EXPECT_EQ(Media(2), "Compact Disc");
  EXPECT_EQ(Media(3), "Compact Disc");
  EXPECT_EQ(Media(4), "CD-ROM");  // a longer value is not the same value
  EXPECT_EQ(Media(5), " CD");     // a leading blank makes another value
  EXPECT_EQ(progress.captions, std::vector<std::string>{kReplaceCaption});
  EXPECT_EQ(progress.percents.back(), 100);
}

TEST_F(SearchReplaceTest, MessagesAndRefusals) {
  struct Case {
    int field;
    const char* search;
    const char* replacement;
    const char* message;
    bool changed;
  } cases[] = {
      {0, "", "X", kIncompleteMessage, false},
      {0, "CD", "   ", kIncompleteMessage, false},
      {0, "DVD", "X", kNoMatchesMessage, false},
      {0, " cd", "Disc", " 1 Records have been changed.", true},
      {0, "Cd-Rom", "Disc \xC5\x81", "The replacement contains the character", false},  // Ł
      {2, "attic", "Basement", " 2 Records have been changed.", true},
  };
  // The cases run in order on the same library, so each one sees the changes made before it.
  // Record 5 turns into "Disc" in the fourth case; the refused fifth case matches record 4 but
  // must leave it as it was.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    auto prompts = Gtest();
    prompts.expect_message_starting(c.message);
    EXPECT_EQ(RunSearchAndReplace(lib.library(), c.field, c.search, c.replacement, progress, prompts), c.changed);
    prompts.verify();
  }
  EXPECT_EQ(Media(4), "CD-ROM");
  EXPECT_EQ(std::string(lib.Read(2).Location.trimmed_right()), "Basement");
}

TEST_F(SearchReplaceTest, ReplacementIsCutToTheFieldAndOnlyThatFieldIsWritten) {
  // Another station lends record 2 while this one replaces: the loan stays.
  auto prompts = Gtest();
  prompts.expect_message(" 5 Records have been changed.");
  // Ten characters longer than the field keeps, so 30 of the 40 remain.
  const std::string forty(40, 'C');
  EXPECT_TRUE(RunSearchAndReplace(lib.library(), 1, "music - JAZZ", forty, progress, prompts));
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(lib.Read(i).Category.stored(), std::string(30, 'C'));

  ItemRecord before = lib.Read(3);
  ItemRecord lent = before;
  lent.On_Loan_To.set("ANN");
  Library other;
  ASSERT_TRUE(other.OpenLibraryFile(lib.library().LibraryPath()));
  // This copy still has no borrower. Writing it as a whole would wipe out the loan that the other
  // library object stores next; writing just the 20 bytes of the location leaves ANN in place.
  ItemRecord stale = before;  // what this station read before the other one lent
  stale.Location.set("Cellar");
  ASSERT_TRUE(other.WriteRecord(3, lent));
  ASSERT_TRUE(lib.library().WriteItemField(3, item_offset::Location, 20, stale));
  ItemRecord after = lib.Read(3);
  EXPECT_EQ(after.On_Loan_To.trimmed_right(), "ANN");
  EXPECT_EQ(after.Location.trimmed_right(), "Cellar");
}

TEST_F(SearchReplaceTest, AFailedWriteStopsAndTellsHowManyChanged) {
  // Records 1 to 3 match, and the budget covers the first two writes. The third one fails, yet the
  // run returns true because records were changed, and the progress display must be closed on this
  // path as well.
  lib.AllowWrites(2);
  auto prompts = Gtest();
  prompts.expect_message_starting("Could not write record 3");
  EXPECT_TRUE(RunSearchAndReplace(lib.library(), 0, "CD", "Disc", progress, prompts));
  EXPECT_NE(prompts.messages().back().text.find(" 2 Records had been changed before it stopped."), std::string::npos);
  EXPECT_EQ(Media(1), "Disc");
  EXPECT_EQ(Media(2), "Disc");
  EXPECT_EQ(Media(3), "Cd");
  EXPECT_EQ(progress.ends, progress.begins);
}

}  // namespace
}  // namespace vantrel
