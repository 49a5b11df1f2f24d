// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwin/navigation_bar.h"

#include <QHBoxLayout>

#include "mainwin/index_bar.h"

namespace vantrel {

// Lays out four buttons around the index bar and passes their signals on as its own. It keeps no
// record position and moves to no record: the window connects the signals to its commands, and the
// counter, percentage and captions are pushed back in through the setters.
NavigationBar::NavigationBar(QWidget* parent) : QFrame(parent) {
  setObjectName("Panel3D4");
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Raised);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 4, 4, 4);
  auto button = [this](const QString& name, const QString& caption, const QString& tip) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setToolTip(tip);
    // A click leaves the keyboard in the field being typed in.
    b->setFocusPolicy(Qt::NoFocus);
    // Two widths, chosen by the first caption: "<<" has 2 characters and gets at least 44 pixels,
    // "PREVIOUS" has 8 and gets 110. Later caption changes do not alter this minimum.
    b->setMinimumWidth(caption.size() > 2 ? 110 : 44);
    return b;
  };
  first_ = button("BeginningOfRecordsButton", "<<", "FIRST Record");
  previous_ = button("PreviousRecordButton", "PREVIOUS", "PREVIOUS Record (that meets search criteria)");
  index_ = new IndexBar(this);
  index_->setToolTip("INDEX BAR  (Click for relative position)");
  index_->setAccessibleName("INDEX BAR");
  next_ = button("NextRecordButton", "NEXT", "NEXT Record (that meets search criteria)");
  last_ = button("EndOfRecordsButton", ">>", "LAST Record");
  row->addWidget(first_);
  row->addWidget(previous_);
  // The only stretch factor in the row, so extra width goes to the index bar.
  row->addWidget(index_, 1);
  row->addWidget(next_);
  row->addWidget(last_);

  connect(first_, &QPushButton::clicked, this, &NavigationBar::firstClicked);
  connect(previous_, &QPushButton::clicked, this, &NavigationBar::previousClicked);
  connect(next_, &QPushButton::clicked, this, &NavigationBar::nextClicked);
  connect(last_, &QPushButton::clicked, this, &NavigationBar::lastClicked);
  connect(index_, &IndexBar::pressedAt, this, &NavigationBar::indexPressed);
}

void NavigationBar::showPosition(const QString& counter, int percent) {
  index_->setText(counter);
  index_->setPercent(percent);
}

// Changes the text alone; the bar keeps the percentage from the last showPosition.
void NavigationBar::setCounterText(const QString& counter) { index_->setText(counter); }

void NavigationBar::setLockCaptions(bool criterion_set) {
  previous_->setText(criterion_set ? "PREV LOCK" : "PREVIOUS");
  next_->setText(criterion_set ? "NEXT LOCK" : "NEXT");
  // An empty style sheet removes the red and lets the button fall back to its inherited colour.
  const QString colour = criterion_set ? "color: rgb(255, 0, 0);" : QString();
  previous_->setStyleSheet(colour);
  next_->setStyleSheet(colour);
}

}  // namespace vantrel
