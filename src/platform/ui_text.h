// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts between the files (Windows-1252) and the windows (Unicode).
#include <QString>
#include <string>
#include <string_view>

namespace vantrel {

// A stored or built Windows-1252 text for a control.
QString UiText(std::string_view ansi);
// A typed search text in Windows-1252; a character it cannot hold becomes a byte
// no record holds, so the text simply matches nothing.
std::string SearchText(const QString& text);

}  // namespace vantrel
