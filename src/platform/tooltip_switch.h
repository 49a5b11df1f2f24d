// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pop-up help: one switch for every tooltip of the program.
#include <QObject>

namespace vantrel {

// Owned by the application; filters the tooltips of every window while it lives.
class TooltipSwitch : public QObject {
 public:
  TooltipSwitch();
  ~TooltipSwitch() override;
  void setEnabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool enabled_ = true;
};

}  // namespace vantrel
