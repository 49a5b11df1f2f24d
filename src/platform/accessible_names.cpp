// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/accessible_names.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QTimer>
#include <memory>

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

// A combo box read as a screen reader reads one: named by its caption (its
// own, or the label whose buddy it is, which also gives the labelled-by
// relation), the entry it shows as its text and value, and its list (and its
// edit field, when it has one) as children. Qt's own interface names a combo
// by its entry and has no text, so Orca read "Search By: combo box." and never
// which field was chosen.
class CaptionedCombo : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit CaptionedCombo(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}
  QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
  QString shown() const {
    return box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text() : box()->currentText();
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface && !box()->isEditable()) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return shown();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = box()->view() && box()->view()->isVisible();
    s.editable = box()->isEditable();
    return s;
  }

  // The list first, then the edit field, as Qt's own interface has them.
  int childCount() const override { return box()->lineEdit() ? 2 : 1; }
  QAccessibleInterface* child(int i) const override {
    if (i == 0) return QAccessible::queryAccessibleInterface(box()->view());
    if (i == 1 && box()->lineEdit()) return QAccessible::queryAccessibleInterface(box()->lineEdit());
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    for (int i = 0; i < childCount(); ++i)
      if (child(i) == c) return i;
    return -1;
  }

  QStringList actionNames() const override { return QStringList{showMenuAction()} + QAccessibleWidget::actionNames(); }
  void doAction(const QString& action) override {
    if (action == showMenuAction()) box()->showPopup();
    else QAccessibleWidget::doAction(action);
  }

  // The entry shown, as read-only text without a cursor of its own.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override { return shown().mid(start, end - start); }
  int characterCount() const override { return int(shown().size()); }
  QRect characterRect(int) const override { return QRect(); }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return QString();
  }
};

// Tells a screen reader of a new entry in a combo box without an edit field
// (whose own text tells it): the text of its interface changes, and while the
// keyboard steps through a closed box the entry is announced, since Orca reads
// a combo box's entry when the box takes the focus, not when the entry changes.
// The closed box's list marks the entry shown as selected, so that a screen
// reader walking the list finds which one it is; Qt selects it only while the
// list is open. An editable box's text may be an entry it was never set to.
void SelectShownEntry(QComboBox* box) {
  QAbstractItemView* view = box->view();
  if (!view || !view->selectionModel()) return;
  const QString text = box->isEditable() && box->lineEdit() ? box->lineEdit()->text() : box->currentText();
  int row = box->currentIndex();
  if (row < 0 || box->itemText(row) != text) row = box->findText(text, Qt::MatchExactly);
  const QModelIndex shown = box->model()->index(row, box->modelColumn(), box->rootModelIndex());
  // Quietly: the hidden list's selection events would take a screen reader's
  // attention from the field being read to the list of another box. The box
  // selects its entry aloud itself when the list opens.
  const QSignalBlocker quiet(view->selectionModel());
  if (shown.isValid()) view->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect);
  else view->selectionModel()->clearSelection();
}

void AnnounceEntries(QComboBox* box) {
  if (box->property("vantrel_announced").toBool()) return;
  box->setProperty("vantrel_announced", true);
  SelectShownEntry(box);
  QObject::connect(box, &QComboBox::currentIndexChanged, box, [box] { SelectShownEntry(box); });
  QObject::connect(box, &QComboBox::editTextChanged, box, [box] { SelectShownEntry(box); });
  auto last = std::make_shared<QString>(box->currentText());
  QObject::connect(box, &QComboBox::currentTextChanged, box, [box, last](const QString& now) {
    if (box->isEditable() || now == *last) return;
    if (QAccessible::isActive()) {
      QAccessibleTextUpdateEvent event(box, 0, *last, now);
      QAccessible::updateAccessibility(&event);
    }
    *last = now;
    if (box->hasFocus() && !box->view()->isVisible() && box->parentWidget())
      Announce(box->parentWidget(), now.trimmed());
  });
}

constexpr const char* kCaptionProperty = "vantrel_value_caption";

// A value whose caption is no label of its own (a table's cell): read as the
// caption with the value it shows ("Audio CD, TOTAL 7"), the value kept in
// its text, and nothing of it hidden in the description.
class CaptionedValue : public QAccessibleWidget {
 public:
  explicit CaptionedValue(QLabel* l) : QAccessibleWidget(l, QAccessible::StaticText) {}
  QLabel* label() const { return static_cast<QLabel*>(widget()); }
  QString text(QAccessible::Text t) const override {
    const QString shown = label()->text();
    if (t == QAccessible::Name) {
      const QString caption = label()->property(kCaptionProperty).toString();
      return shown.isEmpty() ? caption : caption + ' ' + shown.trimmed();
    }
    if (t == QAccessible::Value) return shown;
    return QAccessibleWidget::text(t);
  }
};

constexpr const char* kStatusProperty = "vantrel_status_text";
constexpr const char* kAnnouncementName = "vantrel_announcement";

// A bar telling where the user stands ("Record  3 of  72"): a status bar named
// by the text it shows.
class StatusBar : public QAccessibleWidget {
 public:
  explicit StatusBar(QWidget* w) : QAccessibleWidget(w, QAccessible::StatusBar) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name)
      if (auto* label = widget()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        return label->text().simplified();
    return QAccessibleWidget::text(t);
  }
};

// What a screen reader says of a change made away from the keyboard's place: a
// notification, which Orca speaks when it is shown.
class Announcement : public QAccessibleWidget {
 public:
  explicit Announcement(QLabel* l) : QAccessibleWidget(l, QAccessible::Notification) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<QLabel*>(widget())->text();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* Factory(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("QComboBox"))
    if (auto* box = qobject_cast<QComboBox*>(object)) {
      AnnounceEntries(box);
      return new CaptionedCombo(box);
    }
  if (class_name == QLatin1String("QLabel") && object->objectName() == QLatin1String(kAnnouncementName))
    return new Announcement(static_cast<QLabel*>(object));
  if (object->isWidgetType() && object->property(kStatusProperty).isValid() && class_name != QLatin1String("QLabel"))
    return new StatusBar(static_cast<QWidget*>(object));
  if (class_name == QLatin1String("QLabel") && object->property(kCaptionProperty).isValid())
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
  InstallAccessibleNames();
  const bool changed = value->property(kCaptionProperty).toString() != Plain(caption);
  // Before any interface is made for the label: the factory picks by this property.
  value->setProperty(kCaptionProperty, Plain(caption));
  if (changed && QAccessible::isActive()) {
    QAccessibleEvent event(value, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
  }
}

void NameValue(QLabel* caption, QLabel* value) {
  // A screen reader reads the value's own text, the caption through the
  // labelled-by relation Qt derives from the buddy.
  caption->setBuddy(value);
}

void TabToValue(QLabel* value) {
  // Tab stops at it, a cursor marks it, and a screen reader reads it with its caption.
  value->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  value->setFocusPolicy(Qt::TabFocus);
}

void MarkStatusBar(QWidget* bar) {
  InstallAccessibleNames();
  // The factory picks by this property.
  bar->setProperty(kStatusProperty, true);
  // An interface made for the bar before the mark (as it joined its parent) is a
  // plain frame's, and Qt keeps it: drop it, so the one kept is the factory's. Over
  // AT-SPI the bar read as a frame while Qt's in-process view, made later, said
  // status bar.
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(bar);
  if (made && made->role() != QAccessible::StatusBar)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

namespace {

void SendAnnouncement(QLabel* note) {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent named(note, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&named);
  // Orca speaks a notification as it is shown.
  QAccessibleEvent shown(note, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

// Holds an announcement until the source's window is active again (as when a
// list's Enter shows the main window): told before, it drowns among the
// window's own events, which Orca thins out and says first.
class AnnouncementAfterActivation : public QObject {
 public:
  AnnouncementAfterActivation(QWidget* window, QLabel* note) : QObject(note), window_(window), note_(note) {
    window->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::WindowActivate) {
      window_->removeEventFilter(this);
      QTimer::singleShot(0, note_, [note = note_] { SendAnnouncement(note); });
      deleteLater();
    }
    return false;
  }

 private:
  QWidget* window_;
  QLabel* note_;
};

}  // namespace

void Announce(QWidget* source, const QString& text) {
  auto* note = source->findChild<QLabel*>(kAnnouncementName, Qt::FindDirectChildrenOnly);
  if (!note) {
    note = new QLabel(source);
    note->setObjectName(kAnnouncementName);
    note->hide();  // heard, not seen: the source shows the same text
  }
  note->setText(text);
  for (auto* pending : note->findChildren<AnnouncementAfterActivation*>(Qt::FindDirectChildrenOnly)) delete pending;
  QWidget* window = source->window();
  if (!window->isActiveWindow()) new AnnouncementAfterActivation(window, note);
  else SendAnnouncement(note);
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
  const QList<QWidget*> widgets = root->findChildren<QWidget*>();
  auto is_named_control = [root](const QWidget* w) {
    return IsControl(w) && !InsideControl(w, root) && !w->objectName().startsWith("qt_");
  };
  // A frame's title is the caption of the one control it holds.
  auto sole_control = [&](const QGroupBox* g) {
    int n = 0;
    for (QWidget* w : widgets)
      if (w->parentWidget() == g && is_named_control(w)) ++n;
    return n == 1;
  };
  for (QWidget* w : widgets) {
    if (!is_named_control(w) || !w->accessibleName().isEmpty()) continue;
    QString name;
    for (QLabel* l : labels)
      if (l->buddy() == w && name.isEmpty())
        name = Plain(l->accessibleName().isEmpty() ? l->text() : l->accessibleName());
    // A captioned button is announced by its caption, which may change (NEXT, NEXT LOCK).
    if (auto* b = qobject_cast<QAbstractButton*>(w); name.isEmpty() && b && HasLetterOrDigit(b->text())) continue;
    // Captions before tooltips: a tooltip says what a control does, not what it is.
    if (auto* g = qobject_cast<QGroupBox*>(w->parentWidget()); name.isEmpty() && g && sole_control(g))
      name = Plain(g->title());
    if (name.isEmpty()) name = FirstWords(w->toolTip());
    if (auto* g = qobject_cast<QGroupBox*>(w->parentWidget()); name.isEmpty() && g) name = Plain(g->title());
    if (!name.isEmpty()) w->setAccessibleName(name);
  }
}

}  // namespace vantrel
