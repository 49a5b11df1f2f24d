// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tooltip_switch.h"

#include <QApplication>
#include <QEvent>
#include <QToolTip>

namespace vantrel {

// Filters the events of the whole application through qApp; while switched off, it hides any
// tooltip showing and swallows each tooltip event before its widget sees it.
TooltipSwitch::TooltipSwitch() {
  if (qApp) qApp->installEventFilter(this);
}

TooltipSwitch::~TooltipSwitch() {
  if (qApp) qApp->removeEventFilter(this);
}

bool TooltipSwitch::eventFilter(QObject* watched, QEvent* event) {
  if (!enabled_ && event->type() == QEvent::ToolTip) {
    QToolTip::hideText();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vantrel
