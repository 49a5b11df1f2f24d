/*
 * The tests print labels from a list of record numbers onto a recording surface and compare the
 * lines, pages and fonts. In the fixture, Use writes the records and the matching list, a test
 * adjusts settings_, and Print runs the job over that shared state. The layout check and the text
 * of a single label line are also tested directly. Bad layouts and bad list entries must be
 * refused before a document is opened.
 */
#include "lists/labels.h"

#include <gtest/gtest.h>

#include "support/recording_print_surface.h"
#include "support/recording_progress.h"
#include "unit/list_fixture.h"

namespace vantrel {
namespace {

using testing::ListLibrary;
using testing::RecordingPrintSurface;
using testing::RecordingProgress;

// The number is in the title, artist and catalog number, so a printed line shows which record it
// came from. The location is the same on every label.
ItemRecord Label(int n) {
  ItemRecord r = testing::Item("Title " + std::to_string(n), "Artist " + std::to_string(n));
  r.Catalog_Number.set("C" + std::to_string(n));
  r.Location.set("Shelf");
  return r;
}

// Label lines are filled with spaces to their full width, 30 by default, so expected lines need
// the trailing spaces too.
std::string Cell(std::string s, size_t width = 30) {
  s.resize(width, ' ');
  return s;
}

class LabelsTest : public ::testing::Test {
 protected:
  // List entries hold record numbers counted from 1, so entry n prints "Title n". Calling it again
  // replaces both the records and the list.
  void Use(int count) {
    std::vector<ItemRecord> records;
    std::vector<ListEntry> entries;
    for (int n = 1; n <= count; ++n) {
      records.push_back(Label(n));
      entries.push_back({"", n});
    }
    lib_.Write(records);
    list_.assign(entries);
  }
  Status Print() { return PrintLabels(surface_, list_, lib_.library, settings_, progress_); }

  ListLibrary lib_{{Label(1)}};
  RecordList list_;
  LabelSettings settings_;
  RecordingPrintSurface surface_;
  RecordingProgress progress_;
};

TEST_F(LabelsTest, DefaultsPrintOneLabelAcrossWithTheirSpacing) {
  Use(4);
  ASSERT_TRUE(Print());
  // By default five empty lines come first, then each label has three lines indented by five
  // spaces, followed by two empty lines. Four labels make 5 + 4 * 5 = 25 lines, and the gap also
  // follows the last label.
  std::vector<std::string> expected(5, "");
  for (int n = 1; n <= 4; ++n) {
    for (std::string t : {"Title ", "Artist ", "C"}) expected.push_back("     " + Cell(t + std::to_string(n)));
    expected.insert(expected.end(), 2, "");
  }
  EXPECT_EQ(surface_.lines(), expected);
  EXPECT_EQ(surface_.documents[0][0].texts[0].font, (PrintFont{"Courier New", 8, false}));
}

TEST_F(LabelsTest, AFontSizeBelowOnePrintsAtOnePoint) {
  Use(1);
  for (int16_t font : {0, -3}) {
    SCOPED_TRACE(font);
    settings_.font = font;
    RecordingPrintSurface surface;
    ASSERT_TRUE(PrintLabels(surface, list_, lib_.library, settings_, progress_));
    EXPECT_EQ(surface.documents.at(0).at(0).texts.at(0).font, (PrintFont{"Courier New", 1, false}));
  }
}

TEST_F(LabelsTest, ALastRowMayHoldFewerLabels) {
  Use(3);
  // The setting counts from 0, so 1 means two labels across. Three labels fill one row and leave
  // the third alone in the next, with nothing printed in the empty place beside it.
  settings_.columns = 1;
  settings_.from_top = 0;
  // A line set to 0 still prints a full-width blank cell, so the line after it keeps its position.
  settings_.lines = {1, 0, 4};  // *LEAVE BLANK* on line 2
  ASSERT_TRUE(Print());
  const std::vector<std::string> expected = {"     " + Cell("Title 1") + "     " + Cell("Title 2"),
                                             "     " + Cell("") + "     " + Cell(""),
                                             "     " + Cell("Shelf") + "     " + Cell("Shelf"),
                                             "",
                                             "",
                                             "     " + Cell("Title 3"),
                                             "     " + Cell(""),
                                             "     " + Cell("Shelf"),
                                             "",
                                             ""};
  EXPECT_EQ(surface_.lines(), expected);
}

TEST_F(LabelsTest, SingleSheetsStartAPageAfterEverySheetButNotAfterTheLast) {
  settings_.sheet_type = 0;
  settings_.from_top = 1;
  settings_.between_rows = 0;
  struct Case {
    int labels;
    size_t pages;
  };
  // A sheet holds eight labels: 20 need 8 + 8 + 4, which is three pages. With 16 or 8 the last
  // sheet is exactly full, and no empty page may follow.
  for (Case c : {Case{20, 3}, Case{16, 2}, Case{8, 1}}) {
    Use(c.labels);
    RecordingPrintSurface surface;
    ASSERT_TRUE(PrintLabels(surface, list_, lib_.library, settings_, progress_));
    ASSERT_EQ(surface.documents[0].size(), c.pages) << c.labels;
    for (size_t p = 1; p <= c.pages; ++p) {
      const auto& lines = surface.lines(static_cast<int>(p));
      EXPECT_EQ(lines[0], "") << "the top feed on each sheet";
      EXPECT_EQ(lines[1], "     " + Cell("Title " + std::to_string((p - 1) * 8 + 1)));
    }
    // The last page has one top line and three lines for each label left: for 20 labels that is 1
    // + 3 * 4 = 13.
    EXPECT_EQ(surface.lines(static_cast<int>(c.pages)).size(), 1 + 3 * (c.labels - (c.pages - 1) * 8));
  }
}

TEST(LabelLinesTest, CutOrFilledToTheWidth) {
  ItemRecord r = testing::Item(std::string(50, 't'));
  // Line choice 1 is the title, 50 characters here, so a width of 60 adds ten spaces and a width
  // of 5 cuts it. Choice 0 gives only spaces.
  EXPECT_EQ(LabelLineText(r, 1, 60), std::string(50, 't') + std::string(10, ' '));
  EXPECT_EQ(LabelLineText(r, 1, 5), "ttttt");
  EXPECT_EQ(LabelLineText(r, 0, 4), "    ");
}

TEST_F(LabelsTest, LayoutsThatCannotFitAndBadEntriesAreToldBeforePrinting) {
  LabelSettings wide;
  // Three labels of 60 characters come to 180 characters across, before any spacing.
  wide.columns = 2;
  wide.max_chars = 60;
  EXPECT_FALSE(CheckLabelLayout(wide, NominalMeasure(8), 8.5, 11));
  LabelSettings tall;
  tall.sheet_type = 0;
  tall.rows_index = 19;
  tall.between_rows = 10;
  const Status s = CheckLabelLayout(tall, NominalMeasure(8), 8.5, 11);
  EXPECT_FALSE(s);
  EXPECT_NE(s.message().find("do not fit down"), std::string::npos);
  EXPECT_TRUE(CheckLabelLayout(LabelSettings{}, NominalMeasure(8), 8.5, 11));

  Use(2);
  // Entry 3 points past the two records on file. The first entry is good, yet nothing may be
  // drawn, so the whole list has to be checked before the job begins.
  list_.assign({{"", 1}, {"", 3}});
  EXPECT_FALSE(Print());
  EXPECT_TRUE(surface_.documents.empty() && !surface_.open);
  // A value out of range (a columns value of 7) cannot run the loop wild.
  list_.assign({{"", 1}, {"", 2}});
  settings_.columns = 7;
  settings_.from_left = -4;
  ASSERT_TRUE(Print());
  // The unusable columns and left margin give way to the defaults: one label across, indented by
  // five spaces, after the five empty top lines.
  EXPECT_EQ(surface_.lines()[5], "     " + Cell("Title 1"));
}

}  // namespace
}  // namespace vantrel
