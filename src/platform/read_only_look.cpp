// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/read_only_look.h"

#include <QApplication>
#include <QPalette>

namespace vantrel {

void SetReadOnlyLook(QWidget* field, bool read_only) {
  QPalette look = QApplication::palette(field);  // the usual look of its kind
  if (read_only) {
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      look.setColor(g, QPalette::Base, look.color(g, QPalette::Window));
  }
  field->setPalette(look);
}

}  // namespace vantrel
