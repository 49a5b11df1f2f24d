// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/inventory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/failing_file.h"
#include "support/recording_print_surface.h"
#include "support/recording_progress.h"
#include "unit/list_fixture.h"

namespace vantrel {
namespace {

using testing::ListLibrary;
using testing::RecordingPrintSurface;
using testing::RecordingProgress;

// Builds an item with a fixed title and the fields the inventory works from. A name in loaned puts
// the item on loan; the default leaves it in stock.
ItemRecord Typed(std::string_view media, int16_t qty, double value, std::string_view loaned = "",
                 std::string_view category = "") {
  ItemRecord r = testing::Item("T");
  r.Media_Type.set(media);
  r.Category.set(category);
  r.Qty_in_Set = qty;
  r.Value = value;
  r.On_Loan_To.set(loaned);
  return r;
}

// Fills the rows from the first one and leaves the rest empty. The index is not checked, so the
// list must not be longer than InventoryTypes.
InventoryTypes Types(std::initializer_list<std::string> given) {
  InventoryTypes t;
  size_t i = 0;
  for (const std::string& s : given) t[i++] = s;
  return t;
}

// Runs the calculation and records a failure without stopping, so the caller still gets the totals
// to compare.
InventoryTotals Calculate(ListLibrary& lib, ReportBy by, const InventoryTypes& types) {
  RecordingProgress progress;
  InventoryTotals totals;
  Status s = CalculateInventory(lib.library, by, types, progress, totals);
  EXPECT_TRUE(s) << s.message();
  return totals;
}

TEST(InventoryTest, ThreeCdsOneOnLoanGiveTheRowAndTheTotals) {
  ListLibrary lib({Typed("CD", 1, 10, "Ann"), Typed("CD", 2, 5.5), Typed("CD", 1, 0), Typed("LP", 4, 99)});
  const InventoryTotals t = Calculate(lib, ReportBy::MediaTypes, Types({"CD"}));
  // The row holds titles, on loan, in stock, pieces and value. Pieces are 1 + 2 + 1 = 4 and the
  // value is 10 + 5.5 + 0 = 15.5: a value counts once per record, not times its quantity. The LP
  // was not asked for and adds nothing, even to the totals row.
  const InventoryRow expected{3, 1, 2, 4, 15.5};
  EXPECT_EQ(t[0], expected);
  EXPECT_EQ(t[kInventoryTotalsRow], expected);
  EXPECT_EQ(t[1], InventoryRow{});
  EXPECT_EQ(InventoryValueText(t[0].value, "$"), "$ 15.50");
}

TEST(InventoryTest, MatchingIgnoresCaseAndSpacesAndCountsEveryRow) {
  ListLibrary lib({Typed("CD", 1, 1), Typed("cd", 1, 1), Typed("DVD", 2, 0, "", "Jazz")});
  // «cd » and « CD» both match; the same type twice doubles the totals row.
  const InventoryTotals t = Calculate(lib, ReportBy::MediaTypes, Types({"cd ", "", " CD"}));
  // Both "CD" and "cd" records match each of the two filled rows, giving 2 titles per row and 4 in
  // the totals. The empty row between them stays at zero and does not shift the rows behind it.
  EXPECT_EQ(t[0].titles, 2);
  EXPECT_EQ(t[2].titles, 2);
  EXPECT_EQ(t[1].titles, 0);
  EXPECT_EQ(t[kInventoryTotalsRow].titles, 4);
  EXPECT_EQ(t[kInventoryTotalsRow].pieces, 4);

  // The same library counted by category finds just the DVD record, whose two pieces show that the
  // quantity is summed and not the records.
  const InventoryTotals by_category = Calculate(lib, ReportBy::Categories, Types({"JAZZ"}));
  EXPECT_EQ(by_category[0].titles, 1);
  EXPECT_EQ(by_category[0].pieces, 2);
}

TEST(InventoryTest, SumsAreSixtyFourBitAndIgnoreValuesThatAreNotNumbers) {
  // All three records have the largest 16-bit quantity. Two then get a value that would spoil any
  // sum it is added to.
  std::vector<ItemRecord> records(3, Typed("CD", 32767, 1));
  records[1].Value = std::numeric_limits<double>::quiet_NaN();
  records[2].Value = std::numeric_limits<double>::infinity();
  ListLibrary lib(records);
  InventoryTypes many;
  many.fill("CD");  // ten rows of one type: the totals row sums ten times every record
  const InventoryTotals t = Calculate(lib, ReportBy::MediaTypes, many);
  // 32767 * 3 * 10 = 983010, far beyond 16 bits. The records with unusable values still count
  // their pieces; only their values are left out, so ten rows of 1 give 10.
  EXPECT_EQ(t[kInventoryTotalsRow].pieces, int64_t{32767} * 3 * 10);
  EXPECT_EQ(t[kInventoryTotalsRow].value, 10);
  EXPECT_TRUE(std::isfinite(t[0].value));
}

TEST(InventoryTest, AReadErrorPartWayLeavesNoPartialTotals) {
  // Records come in many at a read: enough of them for the failure to fall
  // after the first read.
  ListLibrary lib(std::vector<ItemRecord>(200, Typed("CD", 1, 1)));
  // The path is taken while the library is still open. It is then closed so that the failing
  // library is the one using the file.
  const std::string path = lib.library.LibraryPath();
  lib.library.Close();
  auto budget = std::make_shared<testing::WriteBudget>();
  Library failing(testing::FailingOpener(budget));
  ASSERT_TRUE(failing.OpenLibraryFile(path));
  // Set after the opening, so the reads made there do not use up the one that is allowed.
  budget->reads_left = 1;  // the first records come in, the next read fails
  InventoryTotals t;
  // A stale figure put in beforehand shows that a failed run clears the caller's totals instead of
  // leaving them as they were.
  t[0].titles = 99;
  RecordingProgress progress;
  Status s = CalculateInventory(failing, ReportBy::MediaTypes, Types({"CD"}), progress, t);
  EXPECT_FALSE(s);
  EXPECT_FALSE(s.message().empty());
  EXPECT_EQ(t, InventoryTotals{});
}

TEST(InventoryTest, ResultTexts) {
  EXPECT_EQ(InventoryCountText(0), "");
  EXPECT_EQ(InventoryCountText(-1), "");
  // This count does not fit in 32 bits, so a narrowing on the way to text would show.
  EXPECT_EQ(InventoryCountText(12345678901), "12345678901");
  // At least two decimals are printed and further ones are kept, as in 1.125. An amount below one
  // has no leading zero, and zero or less gives an empty cell.
  const std::pair<double, const char*> values[] = {{12.5, "$ 12.50"},  {12, "$ 12.00"}, {0.5, "$ .50"},
                                                   {1.125, "$ 1.125"}, {0, ""},         {-3, ""}};
  for (const auto& [sum, text] : values) EXPECT_EQ(InventoryValueText(sum, "$"), text) << sum;
  // A type made of spaces counts as not chosen, while one filled row anywhere is enough.
  EXPECT_TRUE(NothingChosen(Types({"  ", ""})));
  EXPECT_FALSE(NothingChosen(Types({"", "x"})));
  EXPECT_EQ(NothingToCalculateText("MEDIA TYPES"), "Nothing to Calculate...  Choose MEDIA TYPES, then Calculate...");
}

// A job with a gap at row 1 and a 40-character name at row 2. The totals row is the sum of the two
// filled rows, for example 3 + 1 = 4 titles.
InventoryPrintJob Job() {
  InventoryPrintJob job;
  job.types = Types({"CD", "", "A VERY LONG MEDIA TYPE NAME THAT RUNS ON"});
  job.totals[0] = {3, 1, 2, 4, 15.5};
  job.totals[2] = {1, 0, 1, 1, 0};
  job.totals[kInventoryTotalsRow] = {4, 1, 3, 5, 15.5};
  job.date = "10-25-1995";
  return job;
}

TEST(InventoryTest, PrintedTableHasItsColumns) {
  RecordingPrintSurface surface;
  ASSERT_TRUE(PrintInventory(surface, Job()));
  ASSERT_EQ(surface.documents.size(), 1u);
  const auto& lines = surface.lines();
  const std::string rule(80, '_');
  // Right-aligned cells end in columns 34, 43, 54, 69 and 80.
  auto row = [](std::string name, std::string in_stock, std::string on_loan, std::string total, std::string value,
                std::string pieces) {
    std::string l = name;
    // Pads the line so that the cell's last character lands in column end: "2" ending at 34 is
    // preceded by 33 characters. An empty cell adds no padding, which is also why the long name
    // can be passed without being cut by resize.
    auto put = [&l](const std::string& t, size_t end) {
      if (t.empty()) return;
      l.resize(end - t.size(), ' ');
      l += t;
    };
    put(in_stock, 34), put(on_loan, 43), put(total, 54), put(value, 69), put(pieces, 80);
    return l;
  };
  const std::vector<std::string> expected = {
      "Inventory Totals Report",
      "",
      std::string(26, ' ') + "----------TITLES------------",
      "MEDIA TYPES" + std::string(15, ' ') + "In Stock  On Loan      Total          Value     Pieces",
      rule,
      "",
      row("CD", "2", "1", "3", "$ 15.50", "4"),
      row("A VERY LONG MEDIA TYPE NAME THAT RUNS ON", "", "", "", "", ""),  // pushed down: past column 34
      row("", "1", "", "1", "", "1"),
      rule,
      row("TOTALS >", "3", "1", "4", "$ 15.50", "5"),
      "",
      "",
      "Reported: 10-25-1995",
  };
  // The empty type prints no line at all. Zero figures print as blanks, so the row under the long
  // name shows neither a loan count nor a value.
  EXPECT_EQ(lines, expected);
  const auto& texts = surface.documents[0][0].texts;
  EXPECT_EQ(texts.front().font, (PrintFont{"Arial", 20, true}));
  EXPECT_EQ(texts[1].font, (PrintFont{"Courier New", 10.5, true}));
  EXPECT_DOUBLE_EQ(texts.front().x, 0.5);
  EXPECT_DOUBLE_EQ(texts.front().y, 0.5);
  EXPECT_EQ(texts.back().font.name, "Arial");
}

TEST(InventoryTest, BadMarginsAndPrinterFailuresAreTold) {
  // The pairs are a negative margin, a left and a top margin that are too large, and one that is
  // not a number. NAN compares false with everything, so a test for "too small or too large" alone
  // would let it through.
  for (auto [left, top] : {std::pair{-1.0, 0.5}, {8.5, 0.5}, {0.5, 5.5}, {NAN, 0.5}}) {
    RecordingPrintSurface surface;
    InventoryPrintJob job = Job();
    job.left_margin = left;
    job.top_margin = top;
    Status s = PrintInventory(surface, job);
    EXPECT_FALSE(s) << left << " " << top;
    EXPECT_NE(s.message().find("margins"), std::string::npos);
    EXPECT_TRUE(surface.documents.empty());  // no job opened
  }
  RecordingPrintSurface cannot_start;
  // The printer's own message must reach the caller unchanged, whether starting, drawing or
  // finishing fails.
  cannot_start.fail_begin = "No printer is set up.";
  EXPECT_EQ(PrintInventory(cannot_start, Job()).message(), "No printer is set up.");
  RecordingPrintSurface fails_mid;
  // Drawing fails at the third call, after the job was opened, so this path also has to close it.
  fails_mid.fail_at_draw = 3;
  EXPECT_EQ(PrintInventory(fails_mid, Job()).message(), fails_mid.fail_draw);
  EXPECT_EQ(fails_mid.documents.size(), 1u);  // the job was ended, not left open
  RecordingPrintSurface fails_end;
  fails_end.fail_finish = "The PDF file cannot be written.";
  EXPECT_EQ(PrintInventory(fails_end, Job()).message(), "The PDF file cannot be written.");
}

}  // namespace
}  // namespace vantrel
