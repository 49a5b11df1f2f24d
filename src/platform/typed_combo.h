// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's editable combo box: what the user types is the text. Qt's
// default completer would turn a typed "CD" into the first list entry starting
// with it ("CD, 3DO") and insert typed texts into the list; both are off here.
// The drop-down list stays, so an entry can still be chosen on purpose. Every
// editable combo box of the program is one of these.
#include <QComboBox>

namespace vantrel {

class TypedCombo : public QComboBox {
 public:
  TypedCombo(const QString& name, QWidget* parent);

  // Read-only: the text can be selected and copied but neither typed over nor
  // replaced by a list entry (drop-down, arrow keys, mouse wheel).
  void setReadOnly(bool on);
  bool isReadOnly() const;

  void showPopup() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
};

}  // namespace vantrel
