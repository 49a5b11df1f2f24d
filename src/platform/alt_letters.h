// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Alt + a letter is a command key here, never text: when it opens no menu and
// presses no button, it must not type its letter into the field that has the focus.
#include <QObject>

namespace vantrel {

// Owned by the application; swallows, in every window while it lives, a key press
// with Alt (not AltGr) that no shortcut or access key took and that would type text.
class AltLetterGuard : public QObject {
 public:
  AltLetterGuard();
  ~AltLetterGuard() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Whether a key press is one the guard swallows (an Alt chord that would type).
bool IsStrayAltLetter(QObject* receiver, QEvent* event);

}  // namespace vantrel
