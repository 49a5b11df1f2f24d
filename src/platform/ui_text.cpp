#include "platform/ui_text.h"

#include "common/ansi_text.h"

namespace vantrel {

QString UiText(std::string_view ansi) { return QString::fromStdString(AnsiToUtf8(ansi)); }

std::string SearchText(const QString& text) {
  std::string out;
  for (QChar c : text) {
    auto a = Utf8ToAnsi(QString(c).toStdString());
    out += a && !a->empty() ? *a : std::string(1, '\x01');
  }
  return out;
}

}  // namespace vantrel
