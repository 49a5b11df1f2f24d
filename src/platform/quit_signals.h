#pragma once
// SIGTERM, SIGINT and SIGHUP (logging out, a terminal closed, a system shutdown)
// end the program the way its Exit command does, so the record on screen, the
// header and the settings are saved and the edit lock is released.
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
