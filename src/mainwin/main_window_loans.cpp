// SPDX-License-Identifier: GPL-3.0-or-later
// Reports > QUICK LISTS > ON LOAN longer than…: asks for the days (the last
// answer remembered in the desktop's habits) and shows the list of long loans.
#include "lists/list_window.h"
#include "lists/loans_by_age.h"
#include "mainwin/main_window.h"
#include "platform/busy_window.h"

namespace vantrel {

void MainWindow::onLoansByAge() {
  if (!listWindow()) return;
  const std::string typed = services_.prompts.input("List the items ON LOAN for longer than how many days?", "",
                                                    std::to_string(habits_.on_loan_days));
  if (typed.empty()) return;  // Cancel
  const std::optional<int> days = ParseOnLoanDays(typed);
  if (!days) {
    services_.prompts.inform("Enter a whole number of days from 0 to " + std::to_string(kMostOnLoanDays) + ".",
                             Icon::Exclamation);
    return;
  }
  habits_.on_loan_days = *days;
  saveDesktopHabits();
  bool built = false;
  {
    BusyScope busy(this);
    built = commands_.LoansByAgeList(services_.clock.today(), *days, services_.record_list);
  }
  if (!built) return;
  list_window_->listReplaced();
  showListWindow();
}

}  // namespace vantrel
