// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/lending.h"

#include <limits>

#include "common/ansi_text.h"

namespace vantrel {
namespace {

// Applies loans and returns to item records and writes them to the library. LendRecord and
// ReceiveRecord change a record in memory only; the functions that call them do the writing. An
// item without a catalog number is handled alone, on a copy that replaces the caller's record once
// the write has worked. With a number, LoanOut leaves the work to the bulk window, while
// ReceiveBack passes over the whole library and then reads the current record again.
Status ReadError(const Library& library) { return library.ReadFailure(); }

}  // namespace

std::string LoanOutTitle() { return std::string("ZOR ") + kProgramVersion; }

std::string UnstorableTextMessage(std::string_view what, std::string_view bad) {
  std::string text = "The ";
  text += what;
  text += " contains the character \"";
  text += bad;
  text += "\", which cannot be stored in the library.  Please type it without that character.";
  return text;
}

void LendRecord(ItemRecord& record, std::string_view borrower_ansi, std::string_view today) {
  // Stays at the largest value, since counting past it would overflow.
  if (record.Times_Borrowed < std::numeric_limits<int32_t>::max()) ++record.Times_Borrowed;
  // Must come before the new name is set. Lending an item that ANN still has to BOB leaves BOB in
  // On_Loan_To and ANN, with her loan date, in the last-loan fields.
  if (record.OnLoan()) {
    record.Last_Loaned_To = record.On_Loan_To;
    record.Date_Last_Borrowed = record.Loaned_On;
  }
  record.On_Loan_To.set(borrower_ansi);
  record.Loaned_On.set(today);
}

void ReceiveRecord(ItemRecord& record) {
  // An item that is not on loan keeps the last-loan fields it has; copying here would overwrite
  // them with empty ones.
  if (record.OnLoan()) {
    record.Last_Loaned_To = record.On_Loan_To;
    record.Date_Last_Borrowed = record.Loaned_On;
  }
  record.On_Loan_To.clear();
  record.Loaned_On.clear();
}

Status ReceiveCatalogSet(Library& library, std::string_view catalog_number, Progress& progress) {
  if (library.RefreshRecordCount() == ReadResult::Error) return ReadError(library);
  const int32_t count = library.record_count();
  // Stricter than BulkLendingList::Key: only trailing blanks are ignored, so "ab1" or " AB1" does
  // not match "AB1".
  const std::string_view wanted = TrimRight(catalog_number);

  ProgressScope busy(progress, kMarkingSameCatalogCaption);
  ItemRecord record;
  for (int32_t i = 1; i <= count; ++i) {
    progress.step(i, count);
    ReadResult r = library.ReadRecord(i, record);
    if (r == ReadResult::Error) return ReadError(library);
    // A count larger than the file: nothing more is there to receive.
    if (r == ReadResult::EndOfFile) break;
    if (record.Catalog_Number.trimmed_right() != wanted) continue;
    ReceiveRecord(record);
    // Stops at the first failed write; the records received before it stay received.
    if (Status s = library.WriteRecord(i, record); !s) return s;
  }
  return Status::Ok();
}

Result<LoanOutOutcome> LoanOut(Library& library, ItemRecord& current, Prompts& prompts, const Clock& clock) {
  if (!current.Catalog_Number.blank()) return {LoanOutOutcome::OpenBulkWindow, Status::Ok()};

  const std::string typed = prompts.input(kLoanOutPrompt, LoanOutTitle(), "");
  // A name of blanks only would count a loan while leaving the item in stock.
  if (TrimRight(typed).empty()) return {LoanOutOutcome::Cancelled, Status::Ok()};

  std::string bad;
  std::optional<std::string> borrower = Utf8ToAnsi(typed, &bad);
  if (!borrower) {
    prompts.inform(UnstorableTextMessage("borrower's name", bad), Icon::Exclamation);
    return {LoanOutOutcome::Cancelled, Status::Ok()};
  }

  // Works on a copy, so a failed write leaves the caller's record as it was.
  ItemRecord lent = current;
  LendRecord(lent, *borrower, LoanDateText(clock));
  if (Status s = library.WriteRecord(library.CurrentRecord, lent); !s) return {LoanOutOutcome::Failed, s};
  current = lent;
  return {LoanOutOutcome::Done, Status::Ok()};
}

bool NotOnLoanStop(const ItemRecord& current, Prompts& prompts) {
  if (current.OnLoan()) return false;
  prompts.inform(kNotOnLoanMessage, Icon::Information);
  return true;
}

Result<ReceiveOutcome> ReceiveBack(Library& library, ItemRecord& current, Prompts& prompts, Progress& progress,
                                   const std::function<Status()>& store_pending_edits) {
  if (NotOnLoanStop(current, prompts)) return {ReceiveOutcome::NotOnLoan, Status::Ok()};
  // Comes before the return because the set pass works from the file and the reread below replaces
  // current, so unsaved edits would be lost. An empty function skips the step.
  if (store_pending_edits) {
    if (Status s = store_pending_edits(); !s) return {ReceiveOutcome::Failed, s};
  }

  // The set pass would treat a blank number as a match for every other record without one, so this
  // item is received alone.
  if (current.Catalog_Number.blank()) {
    ItemRecord received = current;
    ReceiveRecord(received);
    if (Status s = library.WriteRecord(library.CurrentRecord, received); !s) return {ReceiveOutcome::Failed, s};
    current = received;
    return {ReceiveOutcome::Done, Status::Ok()};
  }

  const std::string catalog(current.Catalog_Number.stored());
  Status s = ReceiveCatalogSet(library, catalog, progress);
  // The set pass rewrote the current record too; keep the buffer in step with the file.
  ItemRecord now;
  // Done even when the pass failed, since it may have rewritten this record before stopping. If
  // the reread fails too, current stays as it is.
  if (library.ReadRecord(library.CurrentRecord, now) == ReadResult::Ok) current = now;
  if (!s) return {ReceiveOutcome::Failed, s};
  return {ReceiveOutcome::Done, Status::Ok()};
}

}  // namespace vantrel
