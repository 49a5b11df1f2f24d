// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyboard never left with no window: when a dialog of ours closes and no
// window is active after it (no window manager picks one, or it picked none),
// the window it stood over gets the keyboard back, at the control that had it.
#include <QObject>

namespace vantrel {

// Owned by the application; watches every window while it lives.
class KeyboardKeeper : public QObject {
 public:
  KeyboardKeeper();
  ~KeyboardKeeper() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vantrel
