// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/typed_combo.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace vantrel {

TypedCombo::TypedCombo(const QString& name, QWidget* parent) : QComboBox(parent) {
  setObjectName(name);
  setEditable(true);
  // Without a completer nothing is completed inline, and Enter matches an entry
  // only when the text already equals it letter for letter.
  setCompleter(nullptr);
  setInsertPolicy(QComboBox::NoInsert);
}

void TypedCombo::setReadOnly(bool on) { lineEdit()->setReadOnly(on); }

bool TypedCombo::isReadOnly() const { return lineEdit()->isReadOnly(); }

void TypedCombo::showPopup() {
  if (!isReadOnly()) QComboBox::showPopup();
}

void TypedCombo::keyPressEvent(QKeyEvent* event) {
  if (isReadOnly()) {
    switch (event->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown: event->ignore(); return;
      default: break;
    }
  }
  QComboBox::keyPressEvent(event);
}

void TypedCombo::wheelEvent(QWheelEvent* event) {
  if (isReadOnly()) {
    event->ignore();
    return;
  }
  QComboBox::wheelEvent(event);
}

}  // namespace vantrel
