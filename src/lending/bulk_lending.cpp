// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/bulk_lending.h"

#include <cstdint>

#include "common/ansi_text.h"
#include "lending/lending.h"
#include "storage/item_fields.h"
#include "storage/item_record.h"

namespace vantrel {

// Holds typed catalog numbers as normalised keys and makes one pass over the library, lending or
// receiving the records whose key is listed. Add and Run both put numbers through Key, so the two
// sides compare equal whatever their case or outer blanks. Lend and Receive check their input and
// share Run, which flags the entries it found. FinishBulkRun then drops the flagged entries and
// decides whether the window may close.
std::string BulkLendingList::Key(std::string_view catalog_ansi) { return AnsiUpper(Trim(catalog_ansi)); }

bool BulkLendingList::Add(std::string_view typed_ansi) {
  // A blank entry would become an empty key, which equals the key of a record with a blank catalog
  // number, so a run would mark those records.
  if (TrimRight(typed_ansi).empty()) return false;
  entries_.push_back({Key(typed_ansi), false});
  changed();
  return true;
}

void BulkLendingList::Remove(size_t index) {
  if (index >= entries_.size()) return;
  entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(index));
  changed();
}

BulkRunResult BulkLendingList::Lend(Library& library, std::string_view borrower_ansi, const Clock& clock,
                                    Progress& progress, Prompts& prompts) {
  // Checked before the name, so when both are missing only the numbers are asked for.
  if (entries_.empty()) {
    prompts.inform(kNeedCatalogNumbersMessage, Icon::None);
    return {};
  }
  if (TrimRight(borrower_ansi).empty()) {
    prompts.inform(kNeedBorrowerMessage, Icon::Question);
    return {};
  }
  return Run(library, Mode::Lend, Trim(borrower_ansi), LoanDateText(clock), progress, prompts);
}

BulkRunResult BulkLendingList::Receive(Library& library, Progress& progress, Prompts& prompts) {
  if (entries_.empty()) {
    prompts.inform(kNeedCatalogNumbersMessage, Icon::None);
    return {};
  }
  return Run(library, Mode::Receive, {}, {}, progress, prompts);
}

BulkRunResult BulkLendingList::Run(Library& library, Mode mode, std::string_view borrower, std::string_view today,
                                   Progress& progress, Prompts& prompts) {
  for (BulkEntry& e : entries_) e.marked = false;

  Status status;
  // Nothing is marked yet, so finishing here leaves the whole list in place.
  if (library.RefreshRecordCount() == ReadResult::Error) {
    status = library.ReadFailure();
    return FinishBulkRun(std::move(status), prompts);
  }
  const int32_t count = library.record_count();

  {
    ProgressScope busy(progress, kMarkingRecordsCaption);
    uint8_t raw[ItemRecord::kSize];
    std::vector<size_t> matched;
    for (int32_t r = 1; r <= count; ++r) {
      progress.step(r, count);
      ReadResult read = library.ReadRaw(r, raw);
      if (read == ReadResult::Error) {
        status = library.ReadFailure();
        break;
      }
      // A count larger than the file: no more records to mark.
      if (read == ReadResult::EndOfFile) break;

      // Only the catalog number is needed to decide; most records do not match.
      const std::string key = Key(std::string_view(reinterpret_cast<const char*>(raw) + item_offset::Catalog_Number,
                                                   FieldWidth(ItemField::Catalog_Number)));
      matched.clear();
      for (size_t e = 0; e < entries_.size(); ++e)
        if (entries_[e].catalog == key) matched.push_back(e);
      if (matched.empty()) continue;

      // Every matching entry applies in list order; the record is written once
      // with the result, which is what writing after each one would leave.
      ItemRecord record = ItemRecord::Decode(raw);
      // A number listed twice is applied twice: a record in stock with Times_Borrowed 3, lent to
      // ANN, ends at 5 with ANN as On_Loan_To and also as Last_Loaned_To.
      for (size_t i = 0; i < matched.size(); ++i) {
        if (mode == Mode::Lend) LendRecord(record, borrower, today);
        else ReceiveRecord(record);
      }
      if (Status s = library.WriteRecord(r, record); !s) {
        status = std::move(s);
        break;
      }
      // Set only after the write worked, so a failed write leaves its entries listed unless they
      // matched an earlier record. Records written before the failure stay written.
      for (size_t e : matched) entries_[e].marked = true;
    }
  }
  return FinishBulkRun(std::move(status), prompts);
}

BulkRunResult BulkLendingList::FinishBulkRun(Status status, Prompts& prompts) {
  // Runs from the end because erase shifts the later entries down, and those have been checked
  // already.
  for (size_t i = entries_.size(); i-- > 0;)
    if (entries_[i].marked) entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(i));
  changed();

  BulkRunResult result;
  if (!status) {
    // The run did not get through the library, so what is left is not known to be unmatched.
    result.status = std::move(status);
    return result;
  }
  if (!entries_.empty()) {
    prompts.inform(kUnmatchedCatalogNumbersMessage, Icon::Exclamation);
    return result;
  }
  result.close_window = true;
  return result;
}

}  // namespace vantrel
