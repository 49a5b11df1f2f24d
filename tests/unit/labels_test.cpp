// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/labels.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "lists/barcode.h"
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

// The bars drawn on one page grouped by label: a label's bars share their top.
struct DrawnCode {
  double left = 0, top = 0, right = 0, height = 0;
  std::vector<BarRun> bars;  // in modules from the first bar
};
std::vector<DrawnCode> CodesOn(const RecordingPrintSurface::Page& page) {
  std::vector<DrawnCode> codes;
  double module = 0;
  for (const auto& bar : page.bars) {
    // No space inside a code is wider than four modules.
    const bool same = !codes.empty() && std::abs(codes.back().top - bar.y) < 1e-9 &&
                      bar.x > codes.back().right - 1e-9 && bar.x - codes.back().right < 5 * module;
    if (!same) {
      codes.push_back({bar.x, bar.y, bar.x, bar.height, {}});
      module = 0;
    }
    DrawnCode& c = codes.back();
    // Every code starts with a bar two modules wide (its start character).
    if (module == 0) module = bar.width / 2;
    c.bars.push_back(
        {static_cast<int>(std::lround((bar.x - c.left) / module)), static_cast<int>(std::lround(bar.width / module))});
    c.right = bar.x + bar.width;
  }
  return codes;
}

std::vector<BarRun> Bars(std::string_view text) {
  Barcode code;
  EXPECT_TRUE(EncodeCode128(text, code));
  return code.bars;
}

// Three labels across: the first and third carry the bars of their numbers
// (blanks at the ends dropped) under their text, inside their own column; the
// second, without a number, has none. The row takes three lines more.
TEST_F(LabelsTest, BarcodesStandUnderTheTextOfLabelsThatHaveANumber) {
  std::vector<ItemRecord> records = {Label(1), Label(2), Label(3)};
  records[1].Catalog_Number.set("");
  records[2].Catalog_Number.set("  AB 12 cd ");
  lib_.Write(records);
  list_.assign({{"", 1}, {"", 2}, {"", 3}});
  settings_.columns = 2;
  settings_.max_chars = 20;
  ASSERT_TRUE(PrintLabels(surface_, list_, lib_.library, settings_, progress_, LabelExtras{true}));
  const auto& page = surface_.documents.at(0).at(0);
  const double line = 8.0 / 72, chr = 0.6 * 8 / 72;
  const std::vector<DrawnCode> codes = CodesOn(page);
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0].bars, Bars("C1"));
  EXPECT_EQ(codes[1].bars, Bars("AB 12 cd"));
  for (const DrawnCode& c : codes) {
    EXPECT_NEAR(c.top, (5 + 3) * line, 1e-9) << "under the top feed and the three text lines";
    EXPECT_NEAR(c.height, 2.5 * line, 1e-9);
  }
  // Each inside its label's column, its quiet zones included.
  const double first = 5 * chr, third = (5 + 2 * 25) * chr, width = 20 * chr;
  EXPECT_GT(codes[0].left, first);
  EXPECT_LT(codes[0].right, first + width);
  EXPECT_GT(codes[1].left, third);
  EXPECT_LT(codes[1].right, third + width);
  // The bars fill the label less their quiet zones, up to the widest module.
  Barcode ab;
  ASSERT_TRUE(EncodeCode128("AB 12 cd", ab));
  EXPECT_NEAR((codes[1].right - codes[1].left) / ab.modules,
              std::min(kWidestBarcodeModule, width / (ab.modules + 2 * kBarcodeQuietModules)), 1e-9);
  // The next row's text starts after the barcode's three lines and the two line feeds.
  EXPECT_EQ(surface_.lines().size(), 5u + 3 + 3 + 2);
}

// On tractor feed a label is never split between two pages: its text and its
// barcode go on the same page, within the bottom margin.
TEST_F(LabelsTest, ALabelWithItsBarcodeIsNotSplitBetweenPages) {
  Use(30);
  settings_.between_rows = 1;
  ASSERT_TRUE(PrintLabels(surface_, list_, lib_.library, settings_, progress_, LabelExtras{true}));
  const auto& pages = surface_.documents.at(0);
  ASSERT_GT(pages.size(), 1u);
  size_t codes = 0;
  for (const auto& page : pages) {
    for (const DrawnCode& c : CodesOn(page)) {
      ++codes;
      EXPECT_LE(c.top + c.height, 11.0 + 1e-9);
      // The label's last text line stands right above its bars on this page.
      const auto above = std::find_if(page.texts.begin(), page.texts.end(),
                                      [&](const auto& t) { return std::abs(t.y + 8.0 / 72 - c.top) < 1e-9; });
      EXPECT_NE(above, page.texts.end());
    }
  }
  EXPECT_EQ(codes, 30u);
}

TEST_F(LabelsTest, TheLayoutCheckCountsTheBarcodeLines) {
  LabelSettings sheet;
  sheet.sheet_type = 0;
  sheet.rows_index = 9;  // 10 rows
  sheet.from_top = 2;
  sheet.between_rows = 3;
  sheet.font = 12;  // 66 lines of 12 points on 11 inches
  // 2 + 10 * 3 + 9 * 3 = 59 lines fit; with the barcode's 3 more a row, 89 do not.
  EXPECT_TRUE(CheckLabelLayout(sheet, NominalMeasure(12), 8.5, 11));
  const Status s = CheckLabelLayout(sheet, NominalMeasure(12), 8.5, 11, LabelExtras{true});
  EXPECT_FALSE(s);
  EXPECT_NE(s.message().find("need 89 lines"), std::string::npos) << s.message();
}

}  // namespace
}  // namespace vantrel
