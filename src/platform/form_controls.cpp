// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/form_controls.h"

namespace vantrel {

// Makes labels, value boxes, combos and text boxes for the panels, so that one kind of control
// looks and behaves alike wherever it is used. Each function gives its control to the parent
// passed in, which owns it by Qt's rules, and the caller keeps a plain pointer.
QLabel* Caption(const QString& text, QWidget* parent, const QString& name, QWidget* buddy) {
  auto* l = new QLabel(text, parent);
  if (!name.isEmpty()) l->setObjectName(name);
  if (buddy) l->setBuddy(buddy);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  return l;
}

QLabel* ValueLabel(const QString& name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setFrameShape(QFrame::StyledPanel);
  l->setFrameShadow(QFrame::Sunken);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  l->setMinimumWidth(80);
  return l;
}

TypedCombo* EditableCombo(const QString& name, QWidget* parent) {
  auto* c = new TypedCombo(name, parent);
  c->setMaxVisibleItems(20);
  return c;
}

QLineEdit* TextBox(const QString& name, int limit, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  // With 0 or less the call is skipped and QLineEdit's own default limit of 32767 characters
  // stays.
  if (limit > 0) e->setMaxLength(limit);
  return e;
}

QLineEdit* TextBox(const QString& name, ItemField field, QWidget* parent) {
  return TextBox(name, static_cast<int>(FieldWidth(field)), parent);
}

}  // namespace vantrel
