// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/loan_date.h"

#include <cstdio>
#include <ctime>

namespace vantrel {

// Reads the date in local time and formats it, or the date of another Clock, as fixed-order text.
CalendarDate SystemClock::today() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0: 95 and 9 become 1995 and 10.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string LoanDateText(const CalendarDate& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.month, d.day, d.year);
  return buf;
}

std::string LoanDateText(const Clock& clock) { return LoanDateText(clock.today()); }

}  // namespace vantrel
