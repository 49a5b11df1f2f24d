#pragma once
// The start-up window (StartForm): product name, loading status and version,
// shown while start-up runs; Timer1 closes it a while (2112 ms) after loading
// ends.
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>
#include <chrono>

namespace vantrel {

class StartWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kCloseDelay{2112};
  // `close_delay`: how long the window stays after loading ends.
  explicit StartWindow(std::chrono::milliseconds close_delay = kCloseDelay);
  void setStatus(const QString& text);  // GaugeLabel, repainted at once
  // Starts Timer1; `finished` follows when it fires and the window has closed.
  void startTimer1();
  QTimer* timer1() { return &Timer1; }

 signals:
  void finished();

 private:
  QLabel* GaugeLabel;
  QProgressBar* Gauge;
  QTimer Timer1;
};

}  // namespace vantrel
