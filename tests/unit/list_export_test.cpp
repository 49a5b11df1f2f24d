// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/list_export.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "unit/list_fixture.h"

namespace vantrel {
namespace {

using testing::Item;
using testing::ListLibrary;
using testing::ReadBytes;
using testing::RecordingProgress;
using testing::ScriptedPrompts;
using testing::WriteBytes;

// Exports record lists to LIST.TXT and compares the file byte for byte, line ends and padding
// included. Each test builds a list from a small library, cuts it to the wanted length, sets the
// options and then either calls WriteListFile for the contents alone or ExportListFile for the
// whole exchange with the user: confirm, write, report. The prompts are scripted in advance, so
// the order of the messages is checked along with the file.
constexpr const char* kConfirm =
    "ZOR will create a file called LIST.TXT in the current directory.  Are you READY TO PROCEED?";
constexpr const char* kSuccess =
    "The file LIST.TXT has been created successfully.  The file is located in the current directory.";

const std::string kRule(80, '_');
const std::string kPageRule(80, '=');

// Mirrors the fixed-width fields of a record: short text is filled with blanks, and text longer
// than n would be cut.
std::string Pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// prompts_ starts with no expected messages and turns a mismatch into a test failure, so a test
// that scripts nothing also shows that nothing was asked.
class ListExportTest : public ::testing::Test {
 protected:
  ListExportTest()
      : lib_({Item("One"), Item("Two"), Item("Three"), Item("Four"), Item("Five")}),
        prompts_([](const std::string& m) { ADD_FAILURE() << m; }) {}

  // n must not exceed the number of records in the library, five unless a test has rewritten it.
  // The build has its own prompts and progress, so progress_ and prompts_ record the export alone.
  void BuildList(size_t n) {
    ScriptedPrompts quiet([](const std::string& m) { ADD_FAILURE() << m; });
    RecordingProgress building;
    ASSERT_TRUE(list_.BuildNew(lib_.library, settings_, {}, building, quiet));
    // A copy is taken first, because assign replaces the very entries this range points into.
    std::vector<ListEntry> e(list_.entries().begin(), list_.entries().begin() + n);
    list_.assign(e);
  }
  std::string Path() const { return out_.file("LIST.TXT"); }
  Status Write() {
    return WriteListFile(out_.path().string(), list_, lib_.library, settings_, options_, progress_, prompts_);
  }
  std::string Written() { return ReadBytes(Path()); }
  static std::string TitleLine(const char* title) { return "TITLE          :  " + Pad(title, 50) + "\r\n"; }

  ListLibrary lib_;
  testing::TempDir out_;
  Settings settings_;
  RecordList list_;
  ListExportOptions options_;
  RecordingProgress progress_;
  ScriptedPrompts prompts_;
};

TEST_F(ListExportTest, SingleLineIsHeaderRuleAndTheLines) {
  BuildList(3);
  ASSERT_TRUE(Write());
  // The expected lines come from the list's own entries and the shared header function, so this
  // test fixes how the file is put together, not how a line is laid out.
  std::string expected = HeaderTitleLine(settings_, 0) + "\r\n" + kRule + "\r\n";
  for (const ListEntry& e : list_.entries()) expected += std::string(e.line) + "\r\n";
  EXPECT_EQ(Written(), expected);
  EXPECT_EQ(progress_.captions.back(), "Creating LIST.TXT...");
  EXPECT_EQ(progress_.percents, (std::vector<int>{0, 33, 66, 100}));
}

TEST_F(ListExportTest, MultiLineWithTheTitleOnly) {
  BuildList(2);
  options_.style = ListFileStyle::MultiLine;
  ASSERT_TRUE(Write());
  // No field is ticked here: the title alone is what a fresh ListExportOptions selects.
  EXPECT_EQ(Written(), TitleLine("One") + kRule + "\r\n" + TitleLine("Two") + kRule + "\r\n");
}

TEST_F(ListExportTest, PageMarkersAfterEveryKRecordsButNotAtTheEnd) {
  BuildList(5);
  options_.style = ListFileStyle::MultiLine;
  options_.page_breaks = true;
  options_.records_per_page = 2;
  ASSERT_TRUE(Write());
  auto marker = [](const char* n) { return std::string("Page  ") + n + "\r\n" + kPageRule + "\r\n"; };
  auto block = [](const char* t) { return TitleLine(t) + kRule + "\r\n"; };
  // Five records at two a page give pages of 2, 2 and 1. The marker stands at the head of its
  // page, so page 1 has one and nothing follows the last block.
  EXPECT_EQ(Written(), marker("1") + block("One") + block("Two") + marker("2") + block("Three") + block("Four") +
                           marker("3") + block("Five"));
}

TEST_F(ListExportTest, EveryFieldOfOneRecord) {
  ItemRecord r = Item("The Wall", "Pink Floyd");
  r.Catalog_Number.set("CAT-7");
  r.Media_Type.set("CD");
  r.Rated.set("PG");
  r.Personal_Rating = 9;
  r.On_Loan_To.set("Annie");
  r.Loaned_On.set("10-25-1995");
  r.Last_Loaned_To.set("Bob");
  r.Qty_in_Set = 2;
  r.Dated.set("1979");
  r.Location.set("Shelf");
  r.Value = 12.5;
  r.Times_Borrowed = 3;
  r.Date_Last_Borrowed.set("01-02-1995");
  r.Category.set("Rock");
  r.Notes.set("Two discs");
  // Replaces the five records of the fixture, so it has to come before the list is built.
  lib_.Write({r});
  BuildList(1);
  options_.style = ListFileStyle::MultiLine;
  options_.fields.fill(true);
  ASSERT_TRUE(Write());
  // Text fields are written at full width, blanks included, while numbers have one more blank in
  // front: two after the colon, then " 9". The notes are the exception: a lone CR follows their
  // caption, and they are not padded.
  std::string expected = TitleLine("The Wall") + "ARTIST(S)      :  " + Pad("Pink Floyd", 100) + "\r\n" +
                         "CATALOG NUMBER:  " + Pad("CAT-7", 15) + "\r\n" + "MEDIA TYPE:  " + Pad("CD", 20) + "\r\n" +
                         "RATED:  PG   \r\n"
                         "PERSONAL RATING:   9\r\n"
                         "ON LOAN TO:  " +
                         Pad("Annie", 30) + "\r\n" +
                         "DATE LOANED:  10-25-1995\r\n"
                         "LAST BORROWED BY:  " +
                         Pad("Bob", 30) + "\r\n" +
                         "QUANTITY IN SET:   2\r\n"
                         "DATED:  1979      \r\n"
                         "LOCATION:  " +
                         Pad("Shelf", 20) + "\r\n" +
                         "VALUE $:   12.5\r\n"
                         "TIMES BORROWED:   3\r\n"
                         "DATE LAST LOANED:  01-02-1995\r\n"
                         "CATEGORY:  " +
                         Pad("Rock", 30) + "\r\n" + "NOTES: \rTwo discs\r\n" + kRule + "\r\n";
  EXPECT_EQ(Written(), expected);
}

TEST_F(ListExportTest, NotesBreakEvery80CharactersOfALine) {
  std::string a(80, 'a'), b(80, 'b'), c(10, 'c');
  ItemRecord r = Item("N");
  // 170 characters break after 80 and 160, leaving lines of 80, 80 and 10.
  r.Notes.set(a + b + c);
  ItemRecord r2 = Item("M");
  // The notes' own line break restarts the count: 70 + CR LF + 80 = break after the 80.
  r2.Notes.set(std::string(70, 'x') + "\r\n" + std::string(81, 'y'));
  lib_.Write({r, r2});
  BuildList(2);
  options_.style = ListFileStyle::MultiLine;
  options_.fields = {};
  options_.fields[kExportNotesField] = true;
  ASSERT_TRUE(Write());
  // The inserted breaks are a lone CR, unlike the CR LF that ends a field. In the second record
  // the first break comes after 79 of the 81 y's: the notes' own line break takes up one of the 80
  // places, and the last two y's follow.
  EXPECT_EQ(Written(), "NOTES: \r" + a + "\r" + b + "\r" + c + "\r\n" + kRule + "\r\n" + "NOTES: \r" +
                           std::string(70, 'x') + "\r\n" + std::string(79, 'y') + "\r" + "yy" + "\r\n" + kRule +
                           "\r\n");
}

TEST_F(ListExportTest, CaptionsFollowTheSettings) {
  settings_.TitleCaption.set("Book");
  settings_.CurrencySymbol.set("\x80");  // the euro sign
  // Field numbers follow the order of the export: 0 is the title, 4 and 5 the two ratings, 12 the
  // value and 16 the notes. The title caption is filled to 15, the value caption is not.
  EXPECT_EQ(ExportFieldCaption(settings_, 0), Pad("Book", 15));
  EXPECT_EQ(ExportFieldCaption(settings_, 12), "Value \x80");
  EXPECT_TRUE(ExportFieldShown(settings_, 4));
  settings_.HideRatedField = true;
  settings_.HidePersonalRatingField = true;
  EXPECT_FALSE(ExportFieldShown(settings_, 4));
  EXPECT_FALSE(ExportFieldShown(settings_, 5));
  EXPECT_TRUE(ExportFieldShown(settings_, 16));

  BuildList(1);
  options_.style = ListFileStyle::MultiLine;
  options_.fields = {};
  options_.fields[0] = options_.fields[12] = true;
  ASSERT_TRUE(Write());
  // The file shows captions in capitals, though ExportFieldCaption returns them as set; the
  // currency byte passes through unchanged. A value of zero is written as 0, not left out.
  EXPECT_EQ(Written(), "BOOK           :  " + Pad("One", 50) + "\r\n" + "VALUE \x80:   0\r\n" + kRule + "\r\n");
}

TEST_F(ListExportTest, ConfirmWriteAndReport) {
  BuildList(2);
  WriteBytes(Path(), "older contents");
  // Answering No must end the export before the file is touched, which the older contents show.
  prompts_.expect_message(kConfirm, Answer::No);
  EXPECT_EQ(ExportListFile(out_.path().string(), list_, lib_.library, settings_, options_, progress_, prompts_),
            ExportOutcome::Declined);
  EXPECT_EQ(Written(), "older contents");

  prompts_.expect_message(kConfirm, Answer::Yes).expect_message(kSuccess);
  EXPECT_EQ(ExportListFile(out_.path().string(), list_, lib_.library, settings_, options_, progress_, prompts_),
            ExportOutcome::Written);
  EXPECT_EQ(Written().substr(0, 5), "Title");
  // The messages of both exports are kept in one list: the first is the declined confirmation, the
  // last the success report.
  EXPECT_EQ(prompts_.messages()[0].title, "ZOR Confirm");
  EXPECT_EQ(prompts_.messages().back().icon, Icon::Information);
}

TEST_F(ListExportTest, NoFieldTickedLeavesAnEmptyFileAndStillSucceeds) {
  BuildList(2);
  WriteBytes(Path(), "older contents");
  options_.style = ListFileStyle::MultiLine;
  options_.fields = {};
  // The empty export is announced, yet the file is still replaced and success reported, so three
  // messages are expected in this order.
  prompts_.expect_message(kConfirm, Answer::Yes).expect_message("Nothing to export...").expect_message(kSuccess);
  EXPECT_EQ(ExportListFile(out_.path().string(), list_, lib_.library, settings_, options_, progress_, prompts_),
            ExportOutcome::Written);
  ASSERT_TRUE(std::filesystem::exists(Path()));
  EXPECT_EQ(Written(), "");
}

TEST_F(ListExportTest, FailedWriteIsReportedWithoutSuccessAndLeavesNoTemporary) {
  BuildList(5);
  // A directory already has the target's name, so the finished file cannot take its place.
  std::filesystem::create_directory(Path());  // LIST.TXT cannot be replaced
  prompts_.expect_message(kConfirm, Answer::Yes).expect_message_starting("Could not write the file ");
  EXPECT_EQ(ExportListFile(out_.path().string(), list_, lib_.library, settings_, options_, progress_, prompts_),
            ExportOutcome::Failed);
  EXPECT_EQ(prompts_.messages().back().icon, Icon::Stop);
  EXPECT_NE(prompts_.messages().back().text.find("LIST.TXT"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(Path()));
  size_t files = 0;
  for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(out_.path())) ++files;
  // The one entry left is that directory; a leftover temporary would make it two.
  EXPECT_EQ(files, 1u);
  // Progress must be closed on the failing path as well.
  EXPECT_EQ(progress_.begins, progress_.ends);
}

TEST_F(ListExportTest, MissingDirectoryIsReported) {
  BuildList(1);
  // Called directly, the writer reports through its status and shows no message; telling the user
  // is left to ExportListFile.
  Status s = WriteListFile(out_.file("no/such/dir"), list_, lib_.library, settings_, options_, progress_, prompts_);
  EXPECT_FALSE(s);
  EXPECT_NE(s.message().find("LIST.TXT"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
