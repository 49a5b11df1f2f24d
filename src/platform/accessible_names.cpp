#include "platform/accessible_names.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

namespace vantrel {

namespace {

bool IsControl(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w);
}

// The parts Qt builds into a control (a combo box's line edit and list) are named by it.
bool InsideControl(const QWidget* w, const QWidget* root) {
  for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
    if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)) return true;
  return false;
}

QString Plain(QString text) {
  text.remove('&');
  text = text.simplified();
  while (text.endsWith(':')) text.chop(1);
  return text.trimmed();
}

bool HasLetterOrDigit(const QString& s) {
  for (QChar c : s)
    if (c.isLetterOrNumber()) return true;
  return false;
}

}  // namespace

QString FirstWords(const QString& tooltip) {
  static const QRegularExpression end(R"(\(|\.|\s-\s)");
  QString s = tooltip;
  const qsizetype cut = s.indexOf(end);
  if (cut > 0) s.truncate(cut);
  return s.simplified();
}

void NameControls(QWidget* root) {
  const QList<QLabel*> labels = root->findChildren<QLabel*>();
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!IsControl(w) || !w->accessibleName().isEmpty() || InsideControl(w, root)) continue;
    if (w->objectName().startsWith("qt_")) continue;  // Qt's own helpers (menu bar extension)
    QString name;
    for (QLabel* l : labels)
      if (l->buddy() == w && name.isEmpty()) name = Plain(l->text());
    // A captioned button is announced by its caption, which may change (NEXT, NEXT LOCK).
    if (auto* b = qobject_cast<QAbstractButton*>(w); name.isEmpty() && b && HasLetterOrDigit(b->text())) continue;
    if (name.isEmpty()) name = FirstWords(w->toolTip());
    if (auto* g = qobject_cast<QGroupBox*>(w->parentWidget()); name.isEmpty() && g) name = Plain(g->title());
    if (!name.isEmpty()) w->setAccessibleName(name);
  }
}

}  // namespace vantrel
