// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Today's date as the loan fields hold it, from a clock that tests can fix.
#include <string>

namespace vantrel {

struct CalendarDate {
  int year = 1995;
  int month = 1;
  int day = 1;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual CalendarDate today() const = 0;
};

class SystemClock : public Clock {
 public:
  CalendarDate today() const override;
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(CalendarDate d) : date_(d) {}
  CalendarDate today() const override { return date_; }
  void set(CalendarDate d) { date_ = d; }

 private:
  CalendarDate date_;
};

// "mm-dd-yyyy", ten characters ("10-25-1995").
std::string LoanDateText(const CalendarDate& d);
std::string LoanDateText(const Clock& clock);

}  // namespace vantrel
