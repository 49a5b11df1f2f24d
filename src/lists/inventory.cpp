// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/inventory.h"

#include <cmath>

#include "common/ansi_text.h"
#include "common/number_text.h"
#include "lists/list_print.h"
#include "storage/item_fields.h"
#include "storage/library_scan.h"

namespace vantrel {
namespace {

// Sums the library's items for each chosen media type or category in one pass, and turns the sums
// into labels, chart rows and a printed table. CalculateInventory fills totals whose rows keep the
// positions of the drop-downs, with the overall sums in the row after them; the charts and the
// print job read them by the same index. PrintInventory sets up the page, prints the table, runs
// the optional extra printing and ends the job. A failed step returns its status and the steps
// after it are skipped, except for the call that ends the job.
const std::string kRule(80, '_');

// Used on both the chosen types and the record's field, so that blanks at the ends and letter case
// make no difference: " dvd " matches "DVD".
std::string Key(std::string_view text) { return AnsiUpper(Trim(text)); }

// Prints `text` so that it ends in 1-based column `end`.
Status PrintEndingAt(PrintSurface& surface, const std::string& text, int end) {
  // An empty cell prints nothing and leaves the position where it was. Otherwise "12" ending in
  // column 34 starts in column 33.
  if (text.empty()) return Status::Ok();
  surface.MoveToColumn(end - static_cast<int>(text.size()) + 1);
  return surface.Print(text);
}

Status PrintTable(PrintSurface& surface, const InventoryPrintJob& job) {
  if (Status s = surface.SetFont({"Arial", 20, true}); !s) return s;
  surface.MoveTo(0, 0);
  if (Status s = surface.PrintLine(job.title); !s) return s;
  // The columns below rely on a fixed-pitch font, so this has to come before the first
  // MoveToColumn.
  if (Status s = surface.SetFont({"Courier New", 10.5, true}); !s) return s;
  if (Status s = surface.PrintLine(); !s) return s;
  surface.MoveToColumn(27);
  if (Status s = surface.PrintLine("----------TITLES------------"); !s) return s;
  if (Status s = surface.Print(job.report_by_text); !s) return s;
  // Start columns, picked so that each heading ends where its cells end: "In Stock" starts at 27
  // and has 8 letters, so it ends at 34, the end column of the first cell. A change here needs the
  // matching change in cells.
  const std::pair<int, const char*> headings[] = {
      {27, "In Stock"}, {37, "On Loan"}, {50, "Total"}, {65, "Value"}, {75, "Pieces"}};
  for (const auto& [column, text] : headings) {
    surface.MoveToColumn(column);
    if (Status s = surface.Print(text); !s) return s;
  }
  if (Status s = surface.PrintLine(); !s) return s;
  if (Status s = surface.PrintLine(kRule); !s) return s;
  if (Status s = surface.PrintLine(); !s) return s;

  // Runs one past the type rows to take in the totals row. That row has no entry in job.types, so
  // it must be told apart before types[r] is read.
  for (int r = 0; r <= kInventoryTotalsRow; ++r) {
    std::string name;
    if (r == kInventoryTotalsRow) {
      if (Status s = surface.PrintLine(kRule); !s) return s;
      name = "TOTALS >";
    } else {
      if (job.types[r].empty()) continue;
      name = job.types[r];
    }
    const InventoryRow& row = job.totals[r];
    if (Status s = surface.Print(name); !s) return s;
    const std::pair<std::string, int> cells[] = {{InventoryCountText(row.in_stock), 34},
                                                 {InventoryCountText(row.on_loan), 43},
                                                 {InventoryCountText(row.titles), 54},
                                                 {InventoryValueText(row.value, job.currency), 69},
                                                 {InventoryCountText(row.pieces), 80}};
    for (const auto& [text, end] : cells)
      if (Status s = PrintEndingAt(surface, text, end); !s) return s;
    if (Status s = surface.PrintLine(); !s) return s;
  }
  if (Status s = surface.PrintLine(); !s) return s;
  if (Status s = surface.PrintLine(); !s) return s;
  if (Status s = surface.SetFont({"Arial", 10.5, true}); !s) return s;
  return surface.PrintLine("Reported: " + job.date);
}

}  // namespace

bool NothingChosen(const InventoryTypes& types) {
  // A text of blanks alone counts as not chosen, the same test CalculateInventory uses to leave a
  // row out.
  for (const std::string& t : types)
    if (!TrimRight(t).empty()) return false;
  return true;
}

std::string NothingToCalculateText(std::string_view report_by_text) {
  return "Nothing to Calculate...  Choose " + std::string(report_by_text) + ", then Calculate...";
}

Status CalculateInventory(Library& library, ReportBy by, const InventoryTypes& types, Progress& progress,
                          InventoryTotals& out) {
  out = {};
  // The rows' keys once; a blank row takes part in nothing.
  std::array<std::string, kInventoryTypeRows> keys;
  // Maps each packed key back to its drop-down row. With only drop-downs 0 and 4 filled, rows
  // begins 0, 4 and row_count is 2, so a match on keys[1] adds to row 4.
  std::array<int, kInventoryTypeRows> rows{};
  int row_count = 0;
  for (int j = 0; j < kInventoryTypeRows; ++j) {
    if (TrimRight(types[j]).empty()) continue;
    keys[row_count] = Key(types[j]);
    rows[row_count++] = j;
  }
  const ItemField field = by == ReportBy::MediaTypes ? ItemField::Media_Type : ItemField::Category;
  InventoryTotals sums{};
  ItemRecord record;
  // Read once, so the pass and its progress keep the same end throughout.
  const int32_t count = library.record_count();
  LibraryScan scan(library);
  for (int32_t r = 1; r <= count; ++r) {
    progress.step(r, count);
    const ReadResult read = scan.Read(r, count, record);
    if (read == ReadResult::Error) return library.ReadFailure();
    if (read == ReadResult::EndOfFile) break;  // another station shortened the file
    const std::string key = Key(Text(record, field));
    const bool loaned = !TrimRight(record.On_Loan_To.stored()).empty();
    // A garbled value (NaN, infinity) would spoil every sum it joins.
    const double value = std::isfinite(record.Value) ? record.Value : 0;
    // No break after a match, because two rows may hold the same type. A record that matches no
    // row is left out of the totals too.
    for (int i = 0; i < row_count; ++i) {
      if (keys[i] != key) continue;
      // The same amounts go to the matched row and the totals row, so the totals stay the sum of
      // the rows. A record of 3 pieces worth 20 adds 1 title, 3 pieces and 20 in value; the value
      // is not multiplied by the pieces.
      for (InventoryRow* row : {&sums[rows[i]], &sums[kInventoryTotalsRow]}) {
        ++row->titles;
        row->pieces += record.Qty_in_Set;
        row->value += value;
        ++(loaned ? row->on_loan : row->in_stock);
      }
    }
  }
  // Copied out only after the pass ends, so a read error returns with the zeros set at the start.
  out = sums;
  return Status::Ok();
}

std::string InventoryCountText(int64_t count) { return count > 0 ? std::to_string(count) : std::string(); }

std::string InventoryValueText(double sum, std::string_view currency) {
  // Written as a negated test so that NaN, which compares false with everything, also gives a
  // blank.
  if (!(sum > 0) || !std::isfinite(sum)) return {};
  std::string text = std::string(currency) + NumberText(sum);
  if (text.find_first_of("Ee") != std::string::npos) return text;  // too large for cents to mean anything
  // Fills up to two decimals without rounding: "$12" becomes "$12.00", and "$12.5" has its point
  // at 3 and size 5, so it gets one more zero. Longer fractions stay as they are.
  const size_t point = text.find('.');
  if (point == std::string::npos) text += ".00";
  else if (point + 2 >= text.size()) text += '0';
  return text;
}

std::vector<InventoryChartRow> InventoryChartRows(const InventoryTypes& types, const InventoryTotals& totals) {
  std::vector<InventoryChartRow> rows;
  for (int r = 0; r < kInventoryTypeRows; ++r) {
    const std::string_view type = TrimRight(types[r]);
    if (!type.empty()) rows.push_back({std::string(type), totals[r]});
  }
  return rows;
}

Status PrintInventory(PrintSurface& surface, const InventoryPrintJob& job,
                      const std::function<Status(PrintSurface&)>& then) {
  if (Status s = CheckPrintMargins(job.left_margin, job.top_margin, 20); !s) return s;
  if (Status s = surface.SetPage({kPageWidth, kPageHeight, job.left_margin, job.top_margin}); !s) return s;
  Status s = PrintTable(surface, job);
  // The extra printing runs only if the table succeeded. EndAfter receives the status in both
  // cases, so a failure while printing goes through it as well.
  if (s && then) s = then(surface);
  return EndAfter(surface, s);
}

}  // namespace vantrel
