// SPDX-License-Identifier: GPL-3.0-or-later
// Where printed text lands: columns of a fixed-pitch font, line breaks in the
// text, pages that fill, margins moving the origin, page numbers, and failures
// of the printer reaching the caller. Measured with the recording surface's
// fixed-pitch metrics: at 12 points 10 characters and 6 lines to the inch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_print_surface.h"

namespace vantrel {
namespace {

using testing::RecordingPrintSurface;
using Lines = std::vector<std::string>;

class PrintSurfaceTest : public ::testing::Test {
 protected:
  RecordingPrintSurface printer;

  void Line(const std::string& text) { ASSERT_TRUE(printer.PrintLine(text)); }
  void Text(const std::string& text) { ASSERT_TRUE(printer.Print(text)); }
  void End() { ASSERT_TRUE(printer.EndDocument()); }
};

TEST_F(PrintSurfaceTest, ColumnsOfAFixedPitchFont) {
  struct {
    const char* before;
    int column;
    Lines lines;
  } cases[] = {
      {"", 27, {std::string(26, ' ') + "x"}},
      {"TYPE", 27, {"TYPE" + std::string(22, ' ') + "x"}},
      // Already at the column: the text follows on.
      {"12345678901234567890123456", 27, {"12345678901234567890123456x"}},
      // Past the column: it is reached on the next line.
      {"123456789012345678901234567", 27, {"123456789012345678901234567", std::string(26, ' ') + "x"}},
      {"abc", 1, {"abc", "x"}},
      {"", 0, {"x"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " then column " + std::to_string(c.column));
    Text(c.before);
    printer.MoveToColumn(c.column);
    Line("x");
    End();
    EXPECT_EQ(printer.lines(), c.lines);
  }
}

// Text printed on after a piece starts where that piece ended, measured in the
// font it was printed in, whatever font follows; x() says the same.
TEST_F(PrintSurfaceTest, TextGoesOnWhereTheLastPieceEndedInItsOwnFont) {
  ASSERT_TRUE(printer.SetFont({"Courier New", 12, false}));
  Text("abcd");  // 4 characters at 12 points: 0.4 inch
  ASSERT_TRUE(printer.SetFont({"Courier New", 24, false}));
  EXPECT_DOUBLE_EQ(printer.x(), 0.4);
  Text("ef");  // at 24 points: 0.4 inch more
  EXPECT_DOUBLE_EQ(printer.x(), 0.8);
  Line("g");
  EXPECT_DOUBLE_EQ(printer.x(), 0);
  End();
  const auto& texts = printer.documents.back()[0].texts;
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_DOUBLE_EQ(texts[1].x, 0.4);
  EXPECT_DOUBLE_EQ(texts[2].x, 0.8);
}

// Every length around the sixteen-byte steps, a CR, an LF or none at every place,
// every start, among bytes above 127: the same answer as find_first_of.
TEST(FindLineBreakTest, FindsTheFirstBreakAtOrAfterTheStart) {
  for (size_t length = 0; length <= 40; ++length)
    for (size_t at = 0; at <= length; ++at)
      for (char brk : {'\r', '\n', 'x'}) {
        std::string text(length, '\xe9');
        for (size_t i = 0; i < length; i += 3) text[i] = ' ';
        if (at < length) text[at] = brk;
        if (at + 5 < length) text[at + 5] = '\n';  // a later break is not the answer
        for (size_t from = 0; from <= length + 1; ++from)
          ASSERT_EQ(FindLineBreak(text, from), std::string_view(text).find_first_of("\r\n", from))
              << "length " << length << " at " << at << " from " << from;
      }
}

TEST_F(PrintSurfaceTest, LineBreaksInTheTextStartNewLines) {
  Text("NOTES: \rfirst\r\nsecond\nthird");
  Text(" and more");
  printer.MoveToColumn(1);  // past column 1: ends the line
  Line("");
  Line("last");
  End();
  EXPECT_EQ(printer.lines(), (Lines{"NOTES: ", "first", "second", "third and more", "", "last"}));
}

TEST_F(PrintSurfaceTest, PagesFillToABottomMarginAsDeepAsTheTop) {
  struct {
    double top;
    double paper_height;  // 0: the page's
    int lines;
    int on_first_page;
    int pages;
  } cases[] = {
      // 11 in less two margins of 0.5 in: 60 lines of 1/6 in.
      {0.5, 0, 60, 60, 1},
      {0.5, 0, 61, 60, 2},
      {0.5, 0, 121, 60, 3},
      {0, 0, 66, 66, 1},
      {0, 0, 67, 66, 2},
      // Paper shorter than the page ends the page first (A5, 8.27 in: 49 lines).
      {0, 8.27, 50, 49, 2},
      // Margins leaving no room: one line a page all the same.
      {6, 0, 3, 1, 3},
  };
  for (auto& c : cases) {
    SCOPED_TRACE("top " + std::to_string(c.top) + ", " + std::to_string(c.lines) + " lines");
    printer.paper_height = c.paper_height;
    ASSERT_TRUE(printer.SetPage({8.5, 11, 0.5, c.top}));
    for (int i = 1; i <= c.lines; ++i) Line("line " + std::to_string(i));
    EXPECT_EQ(printer.page(), c.pages);
    End();
    ASSERT_EQ(printer.documents.back().size(), size_t(c.pages));
    EXPECT_EQ(printer.lines(1).size(), size_t(c.on_first_page));
    if (c.pages > 1) {
      // The next page goes on with the next line, at its top.
      EXPECT_EQ(printer.lines(2).front(), "line " + std::to_string(c.on_first_page + 1));
      EXPECT_DOUBLE_EQ(printer.documents.back()[1].texts.front().y, c.top);
    }
    // The next job counts from 1 again.
    EXPECT_EQ(printer.page(), 1);
  }
}

TEST_F(PrintSurfaceTest, MarginsMoveTheOriginAndFontsSizeTheLines) {
  ASSERT_TRUE(printer.SetPage({8.5, 11, 0.5, 0.75}));
  ASSERT_TRUE(printer.SetFont({"Arial", 20, true}));
  Line("Inventory Totals Report");
  ASSERT_TRUE(printer.SetFont({"Courier New", 10.5, true}));
  printer.MoveToColumn(27);
  Line("TITLES");
  printer.SetBold(false);
  printer.MoveTo(2, 3);
  Text("here");
  EXPECT_DOUBLE_EQ(printer.x(), 2 + 4 * 0.6 * 10.5 / 72);
  End();
  const auto& texts = printer.documents.back()[0].texts;
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_DOUBLE_EQ(texts[0].x, 0.5);
  EXPECT_DOUBLE_EQ(texts[0].y, 0.75);
  EXPECT_EQ(texts[0].font, (PrintFont{"Arial", 20, true}));
  // The title's line is 20 points high; column 27 of 10.5-point characters.
  EXPECT_DOUBLE_EQ(texts[1].x, 0.5 + 26 * 0.6 * 10.5 / 72);
  EXPECT_DOUBLE_EQ(texts[1].y, 0.75 + 20.0 / 72);
  EXPECT_EQ(texts[1].font, (PrintFont{"Courier New", 10.5, true}));
  EXPECT_DOUBLE_EQ(texts[2].x, 2.5);
  EXPECT_DOUBLE_EQ(texts[2].y, 3.75);
  EXPECT_FALSE(texts[2].font.bold);
}

TEST_F(PrintSurfaceTest, RefusedSettingsLeaveTheOldOnes) {
  const PrintFont font = printer.font();
  EXPECT_EQ(printer.SetFont({"Arial", 0, false}).message(), "A printer font size must be above 0.");
  EXPECT_EQ(printer.font(), font);
  EXPECT_FALSE(printer.SetPage({0, 11, 0, 0}));
  EXPECT_FALSE(printer.SetPage({8.5, -1, 0, 0}));
  EXPECT_DOUBLE_EQ(printer.page_setup().width, 8.5);
  EXPECT_DOUBLE_EQ(printer.page_setup().height, 11);
}

TEST_F(PrintSurfaceTest, PageNumbersAndJobs) {
  // Nothing printed, nothing sent.
  End();
  EXPECT_TRUE(printer.documents.empty());
  Line("Page " + std::to_string(printer.page()));
  ASSERT_TRUE(printer.NewPage());
  Line("Page " + std::to_string(printer.page()));
  ASSERT_TRUE(printer.NewPage());
  End();
  ASSERT_EQ(printer.documents.size(), 1u);
  ASSERT_EQ(printer.documents[0].size(), 3u);
  EXPECT_EQ(printer.lines(1), Lines{"Page 1"});
  EXPECT_EQ(printer.lines(2), Lines{"Page 2"});
  EXPECT_EQ(printer.lines(3), Lines{});
  // An empty line starts a job: the labels' feed from the top is printed.
  Line("");
  Line("");
  Line("label");
  End();
  EXPECT_EQ(printer.lines(), (Lines{"", "", "label"}));
}

TEST_F(PrintSurfaceTest, APrinterFailureIsReportedUntilTheJobEnds) {
  printer.fail_begin = "No printer is set up.";
  EXPECT_EQ(printer.PrintLine("title").message(), "No printer is set up.");
  EXPECT_EQ(printer.NewPage().message(), "No printer is set up.");
  EXPECT_EQ(printer.EndDocument().message(), "No printer is set up.");
  EXPECT_TRUE(printer.documents.empty());

  printer.fail_begin.clear();
  printer.fail_at_draw = 2;
  Line("one");
  EXPECT_EQ(printer.PrintLine("two").message(), "The printer is out of paper.");
  EXPECT_FALSE(printer.PrintLine("three"));
  EXPECT_EQ(printer.EndDocument().message(), "The printer is out of paper.");
  EXPECT_EQ(printer.lines(), Lines{"one"});

  // The next job starts afresh.
  printer.fail_at_draw = 0;
  printer.fail_finish = "The print job was not accepted.";
  Line("again");
  EXPECT_EQ(printer.EndDocument().message(), "The print job was not accepted.");
  EXPECT_EQ(printer.lines(), Lines{"again"});
}

}  // namespace
}  // namespace vantrel
