#include "platform/accessible_names.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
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

constexpr const char* kValueProperty = "vantrel_named_value";

// A combo box: its name from the caption (its own or its buddy's), its value the
// text it shows, and the action that opens its list.
class CaptionedCombo : public QAccessibleWidget {
 public:
  explicit CaptionedCombo(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}
  QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return box()->currentText();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = box()->view() && box()->view()->isVisible();
    s.editable = box()->isEditable();
    return s;
  }
  QStringList actionNames() const override { return QStringList{showMenuAction()} + QAccessibleWidget::actionNames(); }
  void doAction(const QString& action) override {
    if (action == showMenuAction()) box()->showPopup();
    else QAccessibleWidget::doAction(action);
  }
};

// A value beside a caption: named by the caption, its text the value.
class CaptionedValue : public QAccessibleWidget {
 public:
  explicit CaptionedValue(QLabel* l) : QAccessibleWidget(l, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    const QString shown = static_cast<QLabel*>(widget())->text();
    if (t == QAccessible::Value || t == QAccessible::Description) return shown;
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* Factory(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("QComboBox"))
    if (auto* box = qobject_cast<QComboBox*>(object)) return new CaptionedCombo(box);
  if (class_name == QLatin1String("QLabel") && object->property(kValueProperty).toBool())
    return new CaptionedValue(static_cast<QLabel*>(object));
  return nullptr;
}

}  // namespace

void InstallAccessibleNames() {
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

void NameValue(const QString& caption, QLabel* value) {
  // Before the name: setting it may already make the label's accessible interface.
  value->setProperty(kValueProperty, true);
  value->setAccessibleName(Plain(caption));
}

void NameValue(QLabel* caption, QLabel* value) {
  caption->setBuddy(value);
  NameValue(caption->text(), value);
}

QString FirstWords(const QString& tooltip) {
  static const QRegularExpression end(R"(\(|\.|\s-\s)");
  QString s = tooltip;
  const qsizetype cut = s.indexOf(end);
  if (cut > 0) s.truncate(cut);
  return s.simplified();
}

void NameControls(QWidget* root) {
  InstallAccessibleNames();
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
