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
  explicit GaugeProgress(QProgressBar* gauge) : gauge_(gauge) {}

 protected:
  void on_begin(const std::string&) override {}
  void on_percent(int p) override {
    gauge_->setValue(p);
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
  setAttribute(Qt::WA_DeleteOnClose);
  auto* v = new QVBoxLayout(this);
  Panel = new QLabel(QString("Updating Library to %1 Format...").arg(kProgramVersion), this);
  Panel->setObjectName("Panel");
  Panel->setAlignment(Qt::AlignCenter);
  Panel->setFrameShape(QFrame::Panel);
  Panel->setFrameShadow(QFrame::Raised);
  Panel->setMinimumHeight(40);
  v->addWidget(Panel);
  Gauge1 = new QProgressBar(this);
  Gauge1->setObjectName("Gauge1");
  Gauge1->setRange(0, 100);
  Gauge1->setValue(0);
  v->addWidget(Gauge1);
  setFixedSize(420, 120);

  QApplication::setOverrideCursor(Qt::WaitCursor);
  CenterOnScreen(this);
  if (main_) main_->setEnabled(false);
  TheTimer.setSingleShot(true);
  TheTimer.setInterval(update_delay);
  connect(&TheTimer, &QTimer::timeout, this, [this] {
    TheTimer.stop();
    runUpdate();
    close();
  });
  Timer2.setSingleShot(true);
  Timer2.setInterval(200);
  connect(&Timer2, &QTimer::timeout, this, [this] {
    Timer2.stop();
    raise();
    repaint();
  });
  TheTimer.start();
  Timer2.start();
}

void ImportOldWindow::cancel() {
  if (running_ || closed_) return;
  cancelled_ = true;
  TheTimer.stop();
  Timer2.stop();
  close();
}

void ImportOldWindow::runUpdate() {
  GaugeProgress progress(Gauge1);
  running_ = true;
  Status s = UpdateLibraryFormat(library_, progress);
  running_ = false;
  if (!s) {
    QApplication::restoreOverrideCursor();
    prompts_.inform(s.message(), Icon::Stop);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
}

void ImportOldWindow::closeEvent(QCloseEvent* event) {
  if ((TheTimer.isActive() && !cancelled_) || running_) {
    // The update has not run yet, or runs: closing now would leave the library
    // old or half converted.
    event->ignore();
    return;
  }
  if (!closed_) {
    closed_ = true;
    if (main_) main_->setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (done_ && !cancelled_) done_();
  }
  event->accept();
}

}  // namespace vantrel
