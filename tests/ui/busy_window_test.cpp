// SPDX-License-Identifier: GPL-3.0-or-later
// The busy window's gauge: every percent is assigned, but drawn only at 0 and
// 100% and at most every 40 ms between, however fast the work goes.
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTest>

#include "platform/busy_window.h"

using namespace vantrel;

class BusyWindowTest : public QObject {
  Q_OBJECT

 private:
  // The busy window's clock, stepped by the test: the work "takes" exactly the
  // milliseconds the test says, whatever the machine is doing.
  qint64 now_ = 1000;

 private slots:
  void init() {
    now_ = 1000;
    BusyWindow::SetClock([this] { return now_; });
  }
  void cleanup() { BusyWindow::SetClock({}); }

  // A window wanting more room than the screen has (a large scale factor) is
  // placed with its top left corner on the screen, not centred off it.
  void ALargeWindowStartsOnTheScreen() {
    QWidget w;
    const QRect avail = w.screen()->availableGeometry();
    w.setMinimumSize(avail.size() + QSize(300, 200));
    CenterOnScreen(&w);
    QVERIFY2(w.x() >= avail.x() && w.y() >= avail.y(), qPrintable(QString("%1, %2").arg(w.x()).arg(w.y())));
  }

  void FastWorkDrawsTheGaugeAFewTimesEndingAtOneHundred() {
    BusyProgress progress;
    const qint64 start = now_;
    progress.begin("Searching & Building List...");
    QVERIFY(progress.window());
    QProgressBar* gauge = progress.window()->gauge();
    QCOMPARE(gauge->value(), 0);
    int drawn = 0;
    connect(gauge, &QProgressBar::valueChanged, this, [&] { ++drawn; });
    for (int i = 1; i <= 32000; ++i) {
      if (i % 40 == 0) ++now_;  // 32,000 steps in 0.8 seconds
      progress.step(i, 32000);
      // Every assignment of the percentage reaches the window.
      QCOMPARE(progress.window()->percent(), i * 100 / 32000);
    }
    QCOMPARE(gauge->value(), 100);
    const qint64 ms = now_ - start;
    QVERIFY2(drawn >= ms / BusyWindow::kRedrawMs / 2, qPrintable(QString("only %1 draws").arg(drawn)));
    QVERIFY2(drawn <= ms / BusyWindow::kRedrawMs + 2, qPrintable(QString("%1 draws in %2 ms").arg(drawn).arg(ms)));
    progress.end();
  }

  // A caption for each of 32,000 records: the text is always the latest, but
  // the panel is drawn a few times only.
  void ACaptionPerRecordIsDrawnAFewTimes() {
    BusyProgress progress;
    progress.begin("Importing...");
    QLabel* panel = progress.window()->panel();
    struct Paints : QObject {
      int count = 0;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
      }
    } paints;
    panel->installEventFilter(&paints);
    const qint64 start = now_;
    for (int i = 1; i <= 32000; ++i) {
      if (i % 8 == 0) ++now_;
      const std::string caption = "Importing record # " + std::to_string(i);
      progress.caption(caption);
      QCOMPARE(panel->text(), QString::fromStdString(caption));
    }
    const qint64 ms = now_ - start;
    QVERIFY2(paints.count > 1, "the caption was drawn as the work went");
    QVERIFY2(paints.count <= ms / BusyWindow::kRedrawMs + 3,
             qPrintable(QString("%1 paints in %2 ms").arg(paints.count).arg(ms)));
    progress.end();
  }

  void SlowWorkDrawsEveryPercent() {
    BusyProgress progress;
    progress.begin("Sorting List...");
    QProgressBar* gauge = progress.window()->gauge();
    for (int p = 1; p <= 5; ++p) {
      now_ += BusyWindow::kRedrawMs + 5;
      progress.set_percent(p);
      QCOMPARE(gauge->value(), p);
    }
    progress.end();
  }
};

QTEST_MAIN(BusyWindowTest)
#include "busy_window_test.moc"
