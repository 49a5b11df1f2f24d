// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/keyboard_keeper.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vantrel {

KeyboardKeeper::KeyboardKeeper() {
  if (qApp) qApp->installEventFilter(this);
}

KeyboardKeeper::~KeyboardKeeper() {
  if (qApp) qApp->removeEventFilter(this);
}

bool KeyboardKeeper::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Hide && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    QWidget* under = w->isWindow() && w->parentWidget() ? w->parentWidget()->window() : nullptr;
    const Qt::WindowType type = w->windowType();
    // By its Hide event the closing window has already let the keyboard go.
    if (under && (type == Qt::Dialog || type == Qt::Window || type == Qt::Sheet)) {
      // Once the hide has been handled: a window the closing code opened or
      // activated itself keeps the keyboard.
      QTimer::singleShot(0, this, [under = QPointer<QWidget>(under), gone = QPointer<QWidget>(w)] {
        if (!under || !under->isVisible() || !under->isEnabled()) return;
        QWidget* now = QApplication::activeWindow();
        if (now && now->isVisible() && now != gone) return;
        under->activateWindow();
      });
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vantrel
