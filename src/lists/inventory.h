// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The inventory totals report: for up to ten media types or categories, how many
// items the library holds of each, on loan and in stock, the pieces they make up
// and their worth, with a totals row; and the printed table.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <functional>
#include <vector>

#include "common/print_surface.h"
#include "common/progress.h"
#include "common/status.h"
#include "storage/library_file.h"

namespace vantrel {

inline constexpr int kInventoryTypeRows = 10;
inline constexpr int kInventoryTotalsRow = 10;

enum class ReportBy { MediaTypes = 0, Categories = 1 };

// One row's sums. 64-bit: 32,000 records of 32,767 pieces overflow 32 bits.
struct InventoryRow {
  int64_t titles = 0;
  int64_t on_loan = 0;
  int64_t in_stock = 0;
  int64_t pieces = 0;
  double value = 0;
  bool operator==(const InventoryRow&) const = default;
};

// Rows 0..9 follow the ten drop-downs; row 10 is the totals row.
using InventoryTotals = std::array<InventoryRow, kInventoryTypeRows + 1>;
// The ten drop-down texts (Windows-1252); a blank one leaves its row out.
using InventoryTypes = std::array<std::string, kInventoryTypeRows>;

bool NothingChosen(const InventoryTypes& types);
// "Nothing to Calculate...  Choose MEDIA TYPES, then Calculate..."
std::string NothingToCalculateText(std::string_view report_by_text);

// One pass over the library. A record counts in every row whose type it has (so
// twice in the totals when two rows hold one type). A read error stops the pass
// and leaves `out` zeroed: no partial totals are ever shown.
Status CalculateInventory(Library& library, ReportBy by, const InventoryTypes& types, Progress& progress,
                          InventoryTotals& out);

// A count's label: its digits, blank for 0 or less.
std::string InventoryCountText(int64_t count);
// A value sum's label: «$ 12.50», blank for 0 or less.
std::string InventoryValueText(double sum, std::string_view currency);

// What the charts of the totals show: the chosen rows in drop-down order (a
// blank drop-down is left out, the totals row too).
struct InventoryChartRow {
  std::string type;  // Windows-1252, blanks at the end dropped
  InventoryRow totals;
};
std::vector<InventoryChartRow> InventoryChartRows(const InventoryTypes& types, const InventoryTotals& totals);

struct InventoryPrintJob {
  std::string title = "Inventory Totals Report";
  double left_margin = 0.5;
  double top_margin = 0.5;
  std::string report_by_text = "MEDIA TYPES";
  InventoryTypes types;
  InventoryTotals totals;
  std::string currency = "$";
  std::string date;  // mm-dd-yyyy
};

// The margins are checked before anything reaches the printer; a failure to start,
// to go on or to finish the job comes back with the printer's reason.
// `then`, when given, prints more after the table (on the same job) before it ends.
Status PrintInventory(PrintSurface& surface, const InventoryPrintJob& job,
                      const std::function<Status(PrintSurface&)>& then = {});

}  // namespace vantrel
