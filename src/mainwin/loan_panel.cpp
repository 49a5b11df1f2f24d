// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwin/loan_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <initializer_list>

#include "platform/accessible_names.h"
#include "platform/form_controls.h"
#include "platform/picture_button.h"

namespace vantrel {

// Builds one grid: the borrower in row 0, the loan date in row 1, the buttons in row 2 and the
// borrowing history in rows 3 to 5. The widgets are children of the panel or of the holder inside
// it, so Qt deletes them with the panel.
LoanPanel::LoanPanel(QWidget* parent) : QGroupBox("ON LOAN TO", parent) {
  setObjectName("Panel3D1");
  auto* grid = new QGridLayout(this);

  // "NO ONE" shows wherever the borrower's name is hidden.
  auto* holder = new QWidget(this);
  auto* stack = new QStackedLayout(holder);
  // A stacked layout normally shows one page at a time. StackAll leaves both labels visible in the
  // same place with the current one on top, so show() can switch between them by visibility alone.
  stack->setStackingMode(QStackedLayout::StackAll);
  no_one_ = new QLabel("NO ONE", holder);
  no_one_->setObjectName("Panel3D2");
  no_one_->setAlignment(Qt::AlignCenter);
  no_one_->setFrameShape(QFrame::Panel);
  no_one_->setFrameShadow(QFrame::Sunken);
  on_loan_to_ = new QLabel(holder);
  on_loan_to_->setObjectName("OnLoanToBox");
  on_loan_to_->setToolTip("Shows to whom this item is ON LOAN");
  on_loan_to_->setAlignment(Qt::AlignCenter);
  // The name lies over "NO ONE" and needs a filled background to cover it.
  on_loan_to_->setAutoFillBackground(true);
  on_loan_to_->setFrameShape(QFrame::Panel);
  on_loan_to_->setFrameShadow(QFrame::Sunken);
  QFont big = on_loan_to_->font();
  big.setBold(true);
  // Both labels get the enlarged font, so a default of 9 points becomes 11 in either state.
  big.setPointSize(big.pointSize() + 2);
  on_loan_to_->setFont(big);
  no_one_->setFont(big);
  stack->addWidget(no_one_);
  stack->addWidget(on_loan_to_);
  stack->setCurrentWidget(on_loan_to_);
  holder->setMinimumHeight(30);
  grid->addWidget(holder, 0, 0, 1, 3);

  date_loaned_caption_ = Caption("Date Loaned:", this, "DLLabel");
  loaned_on_ = ValueLabel("LoanedOnBox", this);
  loaned_on_->setToolTip("Shows that this item has been on loan since this date");
  grid->addWidget(date_loaned_caption_, 1, 0);
  grid->addWidget(loaned_on_, 1, 1, 1, 2);

  loan_out_ = new QToolButton(this);
  loan_out_->setObjectName("LoanOutButton");
  loan_out_->setToolTip("LOAN OUT current record");
  loan_out_->setIcon(ThemeIcon("mail-forward", QStyle::SP_ArrowUp, this));
  receive_back_ = new QToolButton(this);
  receive_back_->setObjectName("ReceiveBackButton");
  receive_back_->setToolTip("Return Current Record");
  receive_back_->setIcon(ThemeIcon("mail-reply-sender", QStyle::SP_ArrowDown, this));
  for (QToolButton* b : {loan_out_, receive_back_}) {
    b->setIconSize(QSize(24, 24));
    b->setMinimumSize(44, 36);
  }
  auto* buttons = new QHBoxLayout();
  // Equal stretches on both sides keep the pair of buttons centred.
  buttons->addStretch(1);
  buttons->addWidget(loan_out_);
  buttons->addWidget(receive_back_);
  buttons->addStretch(1);
  grid->addLayout(buttons, 2, 0, 1, 3);
  // Shown only for an item on loan, or in Edit mode: their space stays, so nothing
  // below them moves from one record or mode to the next.
  for (QWidget* w :
       std::initializer_list<QWidget*>{on_loan_to_, date_loaned_caption_, loaned_on_, loan_out_, receive_back_}) {
    // sizePolicy() returns a copy, so the change takes effect only when it is set back on the
    // widget.
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
  }

  auto* times_caption = Caption("Total Times Borrowed:", this, "Label15");
  times_borrowed_ = ValueLabel("TimesBorrowedBox", this);
  times_borrowed_->setToolTip("How many times this item has been borrowed");
  auto* last_caption = Caption("Last borrowed:", this, "Label8");
  date_last_borrowed_ = ValueLabel("DateLastBorrowedBox", this);
  date_last_borrowed_->setToolTip("Date that the item was last borrowed");
  auto* by_caption = Caption("By:", this, "Label14");
  last_loaned_to_ = ValueLabel("LastLoanedToBox", this);
  last_loaned_to_->setToolTip("The person(s) who last borrowed this item");
  grid->addWidget(times_caption, 3, 0);
  grid->addWidget(times_borrowed_, 3, 1, 1, 2);
  grid->addWidget(last_caption, 4, 0);
  grid->addWidget(date_last_borrowed_, 4, 1, 1, 2);
  // Each value is read by what it shows, its caption tied to it (the borrower's
  // is the panel's own title); Tab stops at each on the way through the panel.
  NameValue(date_loaned_caption_, loaned_on_);
  NameValue(times_caption, times_borrowed_);
  NameValue(last_caption, date_last_borrowed_);
  NameValue(by_caption, last_loaned_to_);
  grid->addWidget(by_caption, 5, 0);
  grid->addWidget(last_loaned_to_, 5, 1, 1, 2);
  // Column 1 takes the spare width, so the captions stay narrow and the values grow with the
  // panel.
  grid->setColumnStretch(1, 1);
  for (QLabel* value : {no_one_, on_loan_to_, loaned_on_, times_borrowed_, date_last_borrowed_, last_loaned_to_})
    TabToValue(value);

  // The clicks are passed on as the panel's own signals; the lending itself is done by whoever is
  // connected, who then calls show() with the new state.
  connect(loan_out_, &QToolButton::clicked, this, &LoanPanel::loanOutClicked);
  connect(receive_back_, &QToolButton::clicked, this, &LoanPanel::receiveBackClicked);
}

// This overload would hide QWidget::show(), which the using declaration in the class keeps
// reachable. The borrower and the date are shown only for an item on loan, while the three history
// values are filled in either case, since they also describe past loans.
void LoanPanel::show(const LoanDisplay& loan) {
  auto q = [](const std::string& s) { return QString::fromStdString(s); };
  on_loan_to_->setVisible(loan.on_loan);
  // Under the borrower's name "NO ONE" would still be read: it goes while the name shows.
  no_one_->setVisible(!loan.on_loan);
  // The text is emptied as well as hidden, so it has to be written again for the next item that is
  // not on loan.
  no_one_->setText(loan.on_loan ? QString() : QString("NO ONE"));
  loaned_on_->setVisible(loan.on_loan);
  date_loaned_caption_->setVisible(loan.on_loan);
  on_loan_to_->setText(q(loan.on_loan_to));
  loaned_on_->setText(q(loan.loaned_on));
  last_loaned_to_->setText(q(loan.last_loaned_to));
  date_last_borrowed_->setText(q(loan.date_last_borrowed));
  times_borrowed_->setText(q(loan.times_borrowed));
}

// Separate from show(): whether the buttons appear depends on what the caller decides for the
// mode, not on the loan shown. Hidden buttons keep their space through the size policies set in
// the constructor.
void LoanPanel::setLendingShown(bool shown) {
  loan_out_->setVisible(shown);
  receive_back_->setVisible(shown);
}

}  // namespace vantrel
