// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list of catalog numbers of the bulk loan window, and the LOAN and RECEIVE
// runs that mark every record of the library whose number is listed.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/loan_date.h"
#include "common/progress.h"
#include "common/prompts.h"
#include "common/status.h"
#include "storage/library_file.h"

namespace vantrel {

inline constexpr const char* kNeedCatalogNumbersMessage = "Need Catalog Number(s)";
inline constexpr const char* kNeedBorrowerMessage = "WHO'S BORROWING?  ZOR requires a name when lending...";
inline constexpr const char* kUnmatchedCatalogNumbersMessage =
    "One or more of the CATALOG NUMBERs you entered does not exist in the library.  ZOR has left "
    "them in the list for your review.";
inline constexpr const char* kMarkingRecordsCaption = "Marking Records...";

struct BulkEntry {
  std::string catalog;  // Windows-1252, in capitals, no blanks at either end
  bool marked = false;  // matched a record in the last run
};

struct BulkRunResult {
  // The run went through and every entry matched: the window closes.
  bool close_window = false;
  // Error when a read or write failed; the run stopped there. Entries that had
  // matched a record written before the failure are removed like after a full run.
  Status status;
};

class BulkLendingList {
 public:
  // Adds the typed number in capitals without blanks at either end; a blank
  // text adds nothing. The same number may stand twice. True when added.
  bool Add(std::string_view typed_ansi);
  void Remove(size_t index);

  const std::vector<BulkEntry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }

  // LOAN: every record matching an entry goes on loan to the borrower (blanks at
  // either end removed) with today's date, once for each entry it matches.
  BulkRunResult Lend(Library& library, std::string_view borrower_ansi, const Clock& clock, Progress& progress,
                     Prompts& prompts);
  // RECEIVE: every record matching an entry is back in stock.
  BulkRunResult Receive(Library& library, Progress& progress, Prompts& prompts);

  // The list's key for a record's catalog number: blanks at both ends removed,
  // in capitals. Leading blanks go too, so a record whose number was typed with
  // a leading blank is still found under the number the list holds for it.
  static std::string Key(std::string_view catalog_ansi);

  // Called whenever entries come or go (a window keeps its list box in step,
  // also before the warning about unmatched numbers is shown).
  void set_on_change(std::function<void()> on_change) { on_change_ = std::move(on_change); }

 private:
  enum class Mode { Lend, Receive };
  BulkRunResult Run(Library& library, Mode mode, std::string_view borrower, std::string_view today, Progress& progress,
                    Prompts& prompts);
  BulkRunResult FinishBulkRun(Status status, Prompts& prompts);

  void changed() const {
    if (on_change_) on_change_();
  }

  std::vector<BulkEntry> entries_;
  std::function<void()> on_change_;
};

}  // namespace vantrel
