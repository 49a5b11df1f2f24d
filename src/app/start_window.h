// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The start-up window (StartForm): product name, loading status and version,
// shown while start-up runs; close_timer_ closes it a while (2112 ms) after loading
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
  void setStatus(const QString& text);  // status_label_, repainted at once
  // Starts close_timer_; `finished` follows when it fires and the window has closed.
  void startTimer1();
  QTimer* timer1() { return &close_timer_; }

 signals:
  void finished();

 private:
  QLabel* status_label_;
  QProgressBar* progress_bar_;
  QTimer close_timer_;
};

}  // namespace vantrel
