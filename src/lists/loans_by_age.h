// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The items on loan longer than a number of days, oldest loan first: the list
// behind Reports > QUICK LISTS > "ON LOAN longer than…" and the tool's
// `list --on-loan-days N`.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/loan_date.h"
#include "common/progress.h"
#include "common/prompts.h"
#include "common/status.h"
#include "lists/record_list.h"
#include "storage/library_file.h"
#include "storage/settings.h"

namespace vantrel {

inline constexpr int kDefaultOnLoanDays = 30;
inline constexpr int kMostOnLoanDays = 99999;

// Days since 1 January 1970 of a calendar date (proleptic Gregorian).
int64_t DayNumber(const CalendarDate& date);
// A stored loan date, "mm-dd-yyyy" as loans write it (one-digit months and
// days and "/" between the parts are read too, blanks at the ends ignored),
// as a day number; nothing when it is not a real date.
std::optional<int64_t> LoanDay(std::string_view stored);

// The typed number of days: a whole number from 0 to kMostOnLoanDays, blanks
// at the ends ignored.
std::optional<int> ParseOnLoanDays(std::string_view typed);

struct LoansByAge {
  std::vector<int32_t> records;  // listed in this order
  int32_t unreadable = 0;        // of them, the last ones, whose loan date cannot be read
};

// The records on loan since before `today` less `days`, the oldest loan first
// (one day's loans in record order), then those whose loan date cannot be
// read, in record order.
Status FindLoansByAge(Library& library, const CalendarDate& today, int days, Progress& progress, LoansByAge& out);

// The list header that shows the borrower and the loan date: `current` when
// its columns hold both, else the first that does, else `current`.
int LoanAgeHeader(const Settings& settings, int current);

// "3 items on loan have a loan date that cannot be read; they are listed last."
std::string UnreadableLoanDatesText(int32_t count);

// Finds the loans, puts the list under LoanAgeHeader and lists them in that order.
Status BuildLoansByAgeList(RecordList& list, Library& library, const Settings& settings, const CalendarDate& today,
                           int days, Progress& progress, Prompts& prompts, LoansByAge& found);

}  // namespace vantrel
