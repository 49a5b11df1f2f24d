// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui_text.h"

#include "common/ansi_text.h"

namespace vantrel {

// Both directions pass through UTF-8; SearchText hands over 0x01 as the substitute for characters
// Windows-1252 lacks.
QString UiText(std::string_view ansi) { return QString::fromStdString(AnsiToUtf8(ansi)); }

std::string SearchText(const QString& text) {
  std::string out;
  (void)AppendUtf8AsAnsi(out, text.toStdString(), '\x01');
  return out;
}

}  // namespace vantrel
