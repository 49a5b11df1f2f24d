// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's loan panel ("ON LOAN TO"): to whom the shown item is lent
// and since when, its borrowing history, and the two buttons that lend it out
// and take it back.
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

#include "mainwin/record_screen.h"

namespace vantrel {

class LoanPanel : public QGroupBox {
  Q_OBJECT
 public:
  explicit LoanPanel(QWidget* parent = nullptr);

  using QGroupBox::show;
  void show(const LoanDisplay& loan);
  // The two buttons are there in Edit mode and where View mode may lend.
  void setLendingShown(bool shown);

 signals:
  void loanOutClicked();
  void receiveBackClicked();

 private:
  QLabel* no_one_ = nullptr;
  QLabel* on_loan_to_ = nullptr;
  QLabel* date_loaned_caption_ = nullptr;
  QLabel* loaned_on_ = nullptr;
  QToolButton* loan_out_ = nullptr;
  QToolButton* receive_back_ = nullptr;
  QLabel* times_borrowed_ = nullptr;
  QLabel* date_last_borrowed_ = nullptr;
  QLabel* last_loaned_to_ = nullptr;
};

}  // namespace vantrel
