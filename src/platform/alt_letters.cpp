// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/alt_letters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace vantrel {

AltLetterGuard::AltLetterGuard() {
  if (qApp) qApp->installEventFilter(this);
}

AltLetterGuard::~AltLetterGuard() {
  if (qApp) qApp->removeEventFilter(this);
}

bool IsStrayAltLetter(QObject* receiver, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  const Qt::KeyboardModifiers mods = key->modifiers();
  // AltGr (and Ctrl+Alt, its stand-in on some keyboards) types characters on purpose.
  if (!(mods & Qt::AltModifier) || (mods & (Qt::ControlModifier | Qt::GroupSwitchModifier))) return false;
  const QString text = key->text();
  if (text.isEmpty() || !text.at(0).isPrint()) return false;
  // An open menu picks its item by the letter, with or without Alt.
  if (qobject_cast<QMenu*>(receiver) || qobject_cast<QMenuBar*>(receiver)) return false;
  // Shortcuts and access keys are matched before the press is delivered, so a
  // press that reaches a widget took none of them.
  return receiver->isWidgetType();
}

bool AltLetterGuard::eventFilter(QObject* watched, QEvent* event) {
  if (IsStrayAltLetter(watched, event)) return true;
  return QObject::eventFilter(watched, event);
}

}  // namespace vantrel
