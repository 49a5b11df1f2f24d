// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGTERM, SIGINT and SIGHUP (logging out, a terminal closed, a system shutdown)
// are handed to the interface thread, also while a dialog or a long command
// runs its own event loop there; the program then ends without asking.
#include <QObject>
#include <QSocketNotifier>
#include <functional>

namespace vantrel {

class QuitSignals : public QObject {
 public:
  // `close` runs on the interface thread when one of the signals arrives.
  explicit QuitSignals(std::function<void()> close);
  ~QuitSignals() override;

 private:
  std::function<void()> close_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vantrel
