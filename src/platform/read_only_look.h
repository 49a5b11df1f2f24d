// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A field that takes no typing looks so: its background is the window's, as a
// read-only field's is on other desktops, instead of the white of a field to type in.
#include <QWidget>

namespace vantrel {

void SetReadOnlyLook(QWidget* field, bool read_only);

}  // namespace vantrel
