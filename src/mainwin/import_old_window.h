// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The format update window (ImportOld): updates a library written by an older
// version a while (four seconds) after it appears, then closes and hands back.
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>

#include "common/prompts.h"
#include "storage/library_file.h"

namespace vantrel {

class ImportOldWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kUpdateDelay{4000};
  // `main` is disabled while the update runs; `done` runs when the window closes
  // (the main window then shows the current record). The update starts
  // `update_delay` after the window appears.
  ImportOldWindow(Library& library, Prompts& prompts, QWidget* main, std::function<void()> done,
                  std::chrono::milliseconds update_delay = kUpdateDelay);
  QProgressBar* gauge() const { return progress_bar_; }
  QTimer* theTimer() { return &update_timer_; }
  QTimer* timer2() { return &raise_timer_; }
  // The conversion is under way (it processes events between records).
  bool running() const { return running_; }
  // Before the conversion has started: closes the window without converting
  // and without `done` (the program is quitting). Does nothing once it runs.
  void cancel();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void runUpdate();

  Library& library_;
  Prompts& prompts_;
  QWidget* main_;
  std::function<void()> done_;
  QLabel* message_panel_;
  QProgressBar* progress_bar_;
  QTimer update_timer_;
  QTimer raise_timer_;
  bool closed_ = false;
  bool running_ = false;
  bool cancelled_ = false;
};

}  // namespace vantrel
