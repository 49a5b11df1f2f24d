// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lending an item out and taking it back: the loan-field rules for one record,
// the receive of every record of a set, and the two commands behind the main
// window's LOAN OUT and RECEIVE BACK buttons.
#include <functional>
#include <string>
#include <string_view>

#include "common/loan_date.h"
#include "common/progress.h"
#include "common/prompts.h"
#include "common/status.h"
#include "storage/item_record.h"
#include "storage/library_file.h"

namespace vantrel {

inline constexpr const char* kLoanOutPrompt =
    "There's no CATALOG NUMBER associated with this record.  ZOR will only mark THIS record as "
    "being 'ON LOAN'.  Enter the name of who's borrowing below or click CANCEL to abort.";
inline constexpr const char* kNotOnLoanMessage = "This item is NOT marked as ON LOAN and should be IN STOCK.";
inline constexpr const char* kMarkingSameCatalogCaption = "Marking same catalog #'s...";

// "ZOR 5.2": the title of the borrower's input box.
std::string LoanOutTitle();

// The message for a typed text that Windows-1252 cannot hold. `what` names the
// text ("borrower's name", "catalog number"); `bad` is the offending character
// in UTF-8.
std::string UnstorableTextMessage(std::string_view what, std::string_view bad);

// One more loan: the count goes up (stopping at the largest Long rather than
// wrapping), a current loan moves to the last-borrowed fields, and the borrower
// (cut to 30 characters) and `today` become the current loan.
void LendRecord(ItemRecord& record, std::string_view borrower_ansi, std::string_view today);

// Back in stock: a current loan moves to the last-borrowed fields and the loan
// fields are blanked. The count stays.
void ReceiveRecord(ItemRecord& record);

// Receives every live record whose catalog number equals `catalog_number`
// (trailing blanks removed, letter case significant), on loan or not. The count
// is read from record 1 first. Stops at the first failed read or write.
Status ReceiveCatalogSet(Library& library, std::string_view catalog_number, Progress& progress);

enum class LoanOutOutcome { Done, Cancelled, OpenBulkWindow, Failed };

// LOAN OUT on the current-record buffer. The caller stores pending edits
// (StoreScreenToRecord) before and shows the record (ShowCurrentRecord) after.
// - OpenBulkWindow: the record has a catalog number; the caller opens the bulk
//   loan window with `current.Catalog_Number` as stored. Nothing was written.
// - Cancelled: no name given, or one that cannot be stored (already told).
// - Failed: the write failed; the status says why and `current` is unchanged.
// - Done: `current` holds the record as written.
Result<LoanOutOutcome> LoanOut(Library& library, ItemRecord& current, Prompts& prompts, const Clock& clock);

enum class ReceiveOutcome { Done, NotOnLoan, Failed };

// RECEIVE BACK on the current-record buffer. An item not on loan is refused
// with a message before anything else happens, pending edits included; so the
// caller passes its StoreScreenToRecord as `store_pending_edits` rather than
// running it first. That callback must leave `current` holding the record as
// stored; an empty callback means there is nothing to store. Afterwards
// `current` holds the current record as it now stands in the file; the caller
// shows it (ShowCurrentRecord).
// - Failed: storing, a read or a write failed; the status says why (or is
//   told() when the user has been told already). Records of a set received
//   before the failure stay received.
Result<ReceiveOutcome> ReceiveBack(Library& library, ItemRecord& current, Prompts& prompts, Progress& progress,
                                   const std::function<Status()>& store_pending_edits = {});

// True (after telling the user) when the item is not on loan and receiving
// should stop; for callers that need the check on its own.
bool NotOnLoanStop(const ItemRecord& current, Prompts& prompts);

}  // namespace vantrel
