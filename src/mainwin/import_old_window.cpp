// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwin/import_old_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QVBoxLayout>

#include "platform/busy_window.h"
#include "storage/format_update.h"

namespace vantrel {

namespace {

// The update reports into this window's own gauge.
class GaugeProgress : public Progress {
 public:
  // The gauge is borrowed: the window owns it as a child widget, and this object lives on the
  // stack of runUpdate, so it is gone before the gauge is.
  explicit GaugeProgress(QProgressBar* gauge) : gauge_(gauge) {}

 protected:
  void on_begin(const std::string&) override {}
  void on_percent(int p) override {
    gauge_->setValue(p);
    // The conversion runs on the GUI thread, so the bar is drawn at once. The events processed
    // next leave out mouse and keyboard input but still let timers and close requests in, which is
    // why closeEvent tests running_.
    gauge_->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  void on_end() override {}

 private:
  QProgressBar* gauge_;
};

}  // namespace

ImportOldWindow::ImportOldWindow(Library& library, Prompts& prompts, QWidget* main, std::function<void()> done,
                                 std::chrono::milliseconds update_delay)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      library_(library),
      prompts_(prompts),
      main_(main),
      done_(std::move(done)) {
  setObjectName("ImportOld");
  setWindowTitle("Vantrel");
  // An accepted close deletes the window, so it has to be created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* v = new QVBoxLayout(this);
  message_panel_ = new QLabel(QString("Updating Library to %1 Format...").arg(kProgramVersion), this);
  message_panel_->setObjectName("Panel");
  message_panel_->setAlignment(Qt::AlignCenter);
  message_panel_->setFrameShape(QFrame::Panel);
  message_panel_->setFrameShadow(QFrame::Raised);
  message_panel_->setMinimumHeight(40);
  v->addWidget(message_panel_);
  progress_bar_ = new QProgressBar(this);
  progress_bar_->setObjectName("Gauge1");
  progress_bar_->setRange(0, 100);
  progress_bar_->setValue(0);
  v->addWidget(progress_bar_);
  setFixedSize(420, 120);

  // This pushes one override cursor and closeEvent pops it, just as it enables main_ again; the
  // two must stay paired.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  CenterOnScreen(this);
  if (main_) main_->setEnabled(false);
  update_timer_.setSingleShot(true);
  update_timer_.setInterval(update_delay);
  connect(&update_timer_, &QTimer::timeout, this, [this] {
    // closeEvent refuses while this timer is active, so it has to be stopped before close().
    update_timer_.stop();
    runUpdate();
    close();
  });
  raise_timer_.setSingleShot(true);
  raise_timer_.setInterval(200);
  connect(&raise_timer_, &QTimer::timeout, this, [this] {
    raise_timer_.stop();
    raise();
    repaint();
  });
  update_timer_.start();
  raise_timer_.start();
}

void ImportOldWindow::cancel() {
  if (running_ || closed_) return;
  // Set before close(): it keeps done_ from running.
  cancelled_ = true;
  update_timer_.stop();
  raise_timer_.stop();
  close();
}

void ImportOldWindow::runUpdate() {
  GaugeProgress progress(progress_bar_);
  running_ = true;
  Status s = UpdateLibraryFormat(library_, progress);
  running_ = false;
  // The wait cursor comes off for the message and goes back on, so that closeEvent still has one
  // to pop.
  if (!s) {
    QApplication::restoreOverrideCursor();
    prompts_.inform(s.message(), Icon::Stop);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
}

void ImportOldWindow::closeEvent(QCloseEvent* event) {
  if ((update_timer_.isActive() && !cancelled_) || running_) {
    // The update has not run yet, or runs: closing now would leave the library
    // old or half converted.
    event->ignore();
    return;
  }
  // A repeated close event must not pop another window's cursor or run done_ twice.
  if (!closed_) {
    closed_ = true;
    if (main_) main_->setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (done_ && !cancelled_) done_();
  }
  event->accept();
}

}  // namespace vantrel
