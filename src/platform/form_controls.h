// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small controls the main window's panels are built of, made alike.
#include <QLabel>
#include <QLineEdit>
#include <QString>

#include "platform/typed_combo.h"
#include "storage/item_fields.h"

namespace vantrel {

// A bold caption, right-aligned; `buddy` is the control it names for a screen reader.
QLabel* Caption(const QString& text, QWidget* parent, const QString& name = QString(), QWidget* buddy = nullptr);

// A sunken label that shows a value (selectable, not editable).
QLabel* ValueLabel(const QString& name, QWidget* parent);

TypedCombo* EditableCombo(const QString& name, QWidget* parent);

// A text box taking at most `limit` characters (0: any number).
QLineEdit* TextBox(const QString& name, int limit, QWidget* parent);
// A box for a text field takes no more than the field holds.
QLineEdit* TextBox(const QString& name, ItemField field, QWidget* parent);

}  // namespace vantrel
