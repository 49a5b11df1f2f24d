#include "ui/ui_support.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vantrel::testing {

void QtFail(const std::string& message) { QTest::qFail(message.c_str(), __FILE__, __LINE__); }

QStringList UnnamedControls(QWidget* root) {
  QStringList out;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    bool inside_combo = false;
    for (QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
      inside_combo = inside_combo || qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p);
    if (inside_combo || w->objectName().startsWith("qt_")) continue;
    QString name;
    if (qobject_cast<QComboBox*>(w)) {
      name = w->accessibleName();
    } else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
               qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
               qobject_cast<QAbstractItemView*>(w) || qobject_cast<QAbstractSpinBox*>(w)) {
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
      name = a ? a->text(QAccessible::Name) : QString();
    } else {
      continue;
    }
    if (name.trimmed().isEmpty()) out << QString("%1 %2").arg(w->metaObject()->className(), w->objectName());
  }
  return out;
}

void WriteLibrary(const std::string& path, const std::vector<std::string>& titles) {
  Library lib;
  if (!lib.OpenLibraryFile(path)) return;
  for (size_t i = 0; i < titles.size(); ++i) {
    ItemRecord r = ItemRecord::Blank();
    r.Title.set(titles[i]);
    if (i == 0) r.RecordCount = static_cast<int32_t>(titles.size());
    if (!lib.WriteRecord(static_cast<int32_t>(i + 1), r)) return;
  }
}

}  // namespace vantrel::testing
