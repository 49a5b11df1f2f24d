#include "app/start_window.h"

#include <QApplication>
#include <QFrame>
#include <QVBoxLayout>

#include "common/prompts.h"
#include "platform/busy_window.h"
#include "storage/item_record.h"

namespace vantrel {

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
  GaugeLabel = new QLabel("LOADING...", this);
  GaugeLabel->setObjectName("GaugeLabel");
  GaugeLabel->setAlignment(Qt::AlignCenter);
  v->addWidget(GaugeLabel);
  Gauge = new QProgressBar(this);
  Gauge->setObjectName("Gauge");
  Gauge->setRange(0, 100);
  Gauge->setValue(0);
  Gauge->setTextVisible(false);
  v->addWidget(Gauge);
  auto* version = new QLabel(QString("Version  %1").arg(kProgramVersion), this);
  version->setObjectName("VersionLabel");
  version->setAlignment(Qt::AlignRight);
  v->addWidget(version);
  setFixedSize(420, 230);

  Timer1.setObjectName("Timer1");
  Timer1.setSingleShot(true);
  Timer1.setInterval(close_delay);
  connect(&Timer1, &QTimer::timeout, this, [this] {
    Timer1.stop();
    close();
    emit finished();
  });
  CenterOnScreen(this);
}

void StartWindow::setStatus(const QString& text) {
  GaugeLabel->setText(text);
  GaugeLabel->repaint();
}

void StartWindow::startTimer1() { Timer1.start(); }

}  // namespace vantrel
