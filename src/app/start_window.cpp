// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/start_window.h"

#include <QApplication>
#include <QFrame>
#include <QVBoxLayout>

#include "common/prompts.h"
#include "common/timing_marks.h"
#include "platform/busy_window.h"
#include "storage/item_record.h"

namespace vantrel {

// Builds the start-up window as a fixed-size column of labels and a bar, and lets a timer take it
// down. The constructor only configures the timer; nothing happens until startTimer1 runs, which
// is meant for the moment loading is over. The timeout then closes the window first and emits
// finished afterwards, so a listener runs after the close.
StartWindow::StartWindow(std::chrono::milliseconds close_delay)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("StartForm");
  setWindowTitle(kProgramTitle);
  auto* v = new QVBoxLayout(this);
  auto* title = new QLabel("Vantrel", this);
  title->setObjectName("TitlePanel");
  title->setAlignment(Qt::AlignCenter);
  title->setFrameShape(QFrame::Panel);
  title->setFrameShadow(QFrame::Raised);
  QFont f = title->font();
  f.setPointSize(f.pointSize() + 18);
  f.setBold(true);
  title->setFont(f);
  title->setMinimumHeight(90);
  v->addWidget(title);
  status_label_ = new QLabel("LOADING...", this);
  status_label_->setObjectName("GaugeLabel");
  status_label_->setAlignment(Qt::AlignCenter);
  v->addWidget(status_label_);
  progress_bar_ = new QProgressBar(this);
  progress_bar_->setObjectName("Gauge");
  progress_bar_->setRange(0, 100);
  progress_bar_->setValue(0);
  progress_bar_->setTextVisible(false);
  v->addWidget(progress_bar_);
  auto* version = new QLabel(QString("Version  %1").arg(kProgramVersion), this);
  version->setObjectName("VersionLabel");
  version->setAlignment(Qt::AlignRight);
  v->addWidget(version);
  setFixedSize(420, 230);

  close_timer_.setObjectName("Timer1");
  // One start gives one timeout, hence one finished signal; starting again while the timer runs
  // begins the wait anew.
  close_timer_.setSingleShot(true);
  // A coarse timer may fire 5% early or late (over 100 ms either way here).
  close_timer_.setTimerType(Qt::PreciseTimer);
  close_timer_.setInterval(close_delay);
  connect(&close_timer_, &QTimer::timeout, this, [this] {
    close_timer_.stop();
    TimingWaitEnd("start timer");
    close();
    emit finished();
  });
  CenterOnScreen(this);
}

// repaint draws at once instead of queueing a paint event, so the text shows even while loading
// keeps the event loop from running.
void StartWindow::setStatus(const QString& text) {
  status_label_->setText(text);
  status_label_->repaint();
}

// The label passed here is the one the timeout handler passes to TimingWaitEnd; change both
// together.
void StartWindow::startTimer1() {
  TimingWaitBegin("start timer");
  close_timer_.start();
}

}  // namespace vantrel
