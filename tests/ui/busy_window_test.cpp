// The busy window's gauge: every percent is assigned, but drawn only at 0 and
// 100% and at most every 40 ms between, however fast the work goes.
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QThread>

#include "platform/busy_window.h"

using namespace vantrel;

class BusyWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void FastWorkDrawsTheGaugeAFewTimesEndingAtOneHundred() {
    BusyProgress progress;
    QElapsedTimer clock;
    clock.start();
    progress.begin("Searching & Building List...");
    QVERIFY(progress.window());
    QProgressBar* gauge = progress.window()->gauge();
    QCOMPARE(gauge->value(), 0);
    int drawn = 0;
    connect(gauge, &QProgressBar::valueChanged, this, [&] { ++drawn; });
    for (int i = 1; i <= 32000; ++i) {
      progress.step(i, 32000);
      // Every assignment of the percentage reaches the window.
      QCOMPARE(progress.window()->percent(), i * 100 / 32000);
    }
    QCOMPARE(gauge->value(), 100);
    const qint64 ms = clock.elapsed();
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
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= 32000; ++i) {
      const std::string caption = "Importing record # " + std::to_string(i);
      progress.caption(caption);
      QCOMPARE(panel->text(), QString::fromStdString(caption));
    }
    const qint64 ms = clock.elapsed();
    QVERIFY2(paints.count <= ms / BusyWindow::kRedrawMs + 3,
             qPrintable(QString("%1 paints in %2 ms").arg(paints.count).arg(ms)));
    progress.end();
  }

  void SlowWorkDrawsEveryPercent() {
    BusyProgress progress;
    progress.begin("Sorting List...");
    QProgressBar* gauge = progress.window()->gauge();
    for (int p = 1; p <= 5; ++p) {
      QThread::msleep(BusyWindow::kRedrawMs + 5);
      progress.set_percent(p);
      QCOMPARE(gauge->value(), p);
    }
    progress.end();
  }
};

QTEST_MAIN(BusyWindowTest)
#include "busy_window_test.moc"
