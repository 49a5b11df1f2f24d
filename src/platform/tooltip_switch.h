#pragma once
// Pop-up help: one switch for every tooltip of the program.
#include <QObject>

namespace vantrel {

class TooltipSwitch : public QObject {
 public:
  static TooltipSwitch& instance();
  void setEnabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TooltipSwitch();
  bool enabled_ = true;
};

}  // namespace vantrel
