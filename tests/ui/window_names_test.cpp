// SPDX-License-Identifier: GPL-3.0-or-later
// Every window a user reaches from the main window, checked wholesale for what
// the keyboard and a screen reader need: each captioned control reachable by an
// access key used once in its window, each control named, no two controls of a
// window with one name, no combo box named by the value it shows, and every
// combo box telling its entry and its list, with that entry selected in it. (tests/e2e/accessibility_tree_test.sh
// reads the real program's tree over AT-SPI, as a screen reader does.)
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QToolButton>
#include <QLabel>
#include <QTest>
#include <functional>
#include <memory>

#include "app/startup.h"
#include "lending/bulk_loan_window.h"
#include "lists/header_editor_dialog.h"
#include "lists/inventory_window.h"
#include "lists/label_dialog.h"
#include "lists/list_export_dialog.h"
#include "lists/list_print_dialog.h"
#include "lists/search_list_dialog.h"
#include "lists/sort_window.h"
#include "prefs/preferences_dialog.h"
#include "search/replace_window.h"
#include "ui/window_rig.h"

using namespace vantrel;
using namespace vantrel::testing;

namespace {

QString NameOf(QWidget* w) { return AccessibleName(w); }

// What a screen reader finds of a combo box beside its name: the entry shown as
// its value and (without an edit field) as its text, and its list as a child.
QStringList ComboProblems(QWidget* root) {
  QStringList out;
  for (QComboBox* c : root->findChildren<QComboBox*>()) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
    const QString what = c->objectName() + ": ";
    if (a->text(QAccessible::Value) != c->currentText()) out << what + "value '" + a->text(QAccessible::Value) + "'";
    QAccessibleTextInterface* t = a->textInterface();
    if (!c->isEditable() && (!t || t->text(0, t->characterCount()) != c->currentText())) out << what + "no text";
    if (a->childCount() < 1 || !a->child(0) || a->child(0)->object() != c->view()) {
      out << what + "no list child";
      continue;
    }
    // The entry shown is the one its closed list has selected (an editable box's
    // text too, when it is an entry).
    const QString shown = c->isEditable() && c->lineEdit() ? c->lineEdit()->text() : c->currentText();
    const int row = c->findText(shown, Qt::MatchExactly);
    QAccessibleTableInterface* list = a->child(0)->tableInterface();
    QAccessibleInterface* cell = list && row >= 0 ? list->cellAt(row, c->modelColumn()) : nullptr;
    if (row >= 0 && (!cell || !cell->state().selected)) out << what + "entry '" + shown + "' not selected in its list";
  }
  return out;
}

// Controls of `root` sharing a name, and combo boxes named by their value.
QStringList NameClashes(QWidget* root) {
  QStringList out;
  QMap<QString, QStringList> by_name;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (w->objectName().startsWith("qt_")) continue;
    bool inside = false;
    for (QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
      inside = inside || qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p);
    if (inside) continue;
    const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                         qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                         qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
                         qobject_cast<QAbstractSpinBox*>(w);
    if (!control) continue;
    const QString name = NameOf(w);
    if (name.trimmed().isEmpty()) continue;  // UnnamedControls reports these
    if (auto* c = qobject_cast<QComboBox*>(w); c && name == c->currentText() && name != c->accessibleName())
      out << QString("%1 named by its value '%2'").arg(w->objectName(), c->currentText());
    by_name[name] << w->objectName();
  }
  for (auto it = by_name.begin(); it != by_name.end(); ++it)
    if (it.value().size() > 1) out << QString("'%1' twice: %2").arg(it.key(), it.value().join(", "));
  return out;
}

}  // namespace

class WindowNamesTest : public QObject, public MainWindowRig {
  Q_OBJECT

  void check(QWidget* w, bool access_keys = true) {
    const QString what = w->objectName() + ": ";
    const QStringList keys = access_keys ? AccessKeyProblems(w) : QStringList();
    QVERIFY2(keys.isEmpty(), qPrintable(what + keys.join("; ")));
    const QStringList unnamed = UnnamedControls(w);
    QVERIFY2(unnamed.isEmpty(), qPrintable(what + unnamed.join("; ")));
    const QStringList clashes = NameClashes(w);
    QVERIFY2(clashes.isEmpty(), qPrintable(what + clashes.join("; ")));
    const QStringList combos = ComboProblems(w);
    QVERIFY2(combos.isEmpty(), qPrintable(what + combos.join("; ")));
  }

 private slots:
  void init() {
    Reset();
    Open({"Glass Orchard", "Harbour Lights"});
  }
  void cleanup() { Close(); }

  void sortWindow() {
    SortWindow w(rig->services);
    check(&w);
  }
  void loanAndReceive() {
    BulkLoanWindow w(rig->services);
    check(&w);
  }
  void searchAndReplace() {
    ReplaceWindow w(rig->services, ItemRecord::Blank());
    check(&w);
  }
  void preferences() {
    PreferencesDialog w(rig->services, window.get());
    check(&w);
  }
  void printList() {
    ListPrintDialog w(rig->services);
    check(&w);
  }
  void printLabels() {
    LabelDialog w(rig->services);
    check(&w);
  }
  void inventory() {
    InventoryWindow w(rig->services);
    check(&w);
  }
  void inventoryPrintReport() {
    InventoryPrintDialog w(rig->services, InventoryPrintJob{});
    check(&w);
  }
  void searchList() {
    SearchListDialog w(rig->settings, rig->pick_lists, 1995, rig->prompts);
    check(&w);
  }
  void exportList() {
    ListExportDialog w(rig->record_list, rig->library, rig->settings, rig->prompts, rig->progress,
                       rig->dir.path().string());
    check(&w);
  }
  // Eight columns alike: not every "Field" can have a key of its own.
  void headerEditor() {
    HeaderEditorDialog w(rig->settings, 1, rig->prompts, rig->dir.path().string());
    check(&w, false);
    // A value is read by its own text, its caption and its column through the relation.
    auto* width = w.findChild<QLabel*>("ColumnWidth(2)");
    QVERIFY(!width->text().isEmpty());
    QCOMPARE(NameOf(width), width->text());
    QCOMPARE(Captions(width), QStringList({"Column Width", "Column #3"}));
    QVERIFY(QAccessible::queryAccessibleInterface(width)->text(QAccessible::Description) != width->text());
    QCOMPARE(Captions(w.findChild<QLabel*>("GrandTotal")), QStringList{"TOTAL WIDTH"});
  }

  // The main window's combo boxes say their caption and the entry they show, and
  // the loan panel's values are read by what they show, with the caption beside
  // them tied to them.
  void mainWindowCombosAndLoanValues() {
    check(window.get(), false);
    for (const char* name : {"MTCombo", "CategoryBox", "RatedBox", "RatingBox", "SearchBox", "LockTypeBox"}) {
      auto* box = find<QComboBox>(name);
      QVERIFY2(NameOf(box) != box->currentText() || box->currentText().isEmpty(), name);
    }
    QCOMPARE(NameOf(find<QComboBox>("RatingBox")), QString("PERSONAL RATING"));
    QCOMPARE(Captions(find<QComboBox>("SearchBox")).value(0), QString("Search By"));
    const struct {
      const char* value;
      const char* caption;
    } values[] = {{"LoanedOnBox", "Date Loaned"},
                  {"TimesBorrowedBox", "Total Times Borrowed"},
                  {"DateLastBorrowedBox", "Last borrowed"},
                  {"LastLoanedToBox", "By"}};
    for (const auto& v : values) {
      auto* value = find<QLabel>(v.value);
      value->setText("09-02-1995");
      QCOMPARE(NameOf(value), QString("09-02-1995"));
      QCOMPARE(Captions(value).value(0), QString(v.caption));
    }
  }

  // Boxes are named by the caption the screen shows with them, not by their
  // tooltips; the sort window's two columns of like options are named apart.
  void namesAreCaptions() {
    ReplaceWindow replace(rig->services, ItemRecord::Blank());
    ListPrintDialog print(rig->services);
    SortWindow sort(rig->services);
    const std::pair<QWidget*, const char*> cases[] = {
        {replace.search_for_box_, "SEARCH FOR"},    {replace.replace_box_, "REPLACE WITH"},
        {print.left_margin_box_, "Left Margin"},    {print.top_margin_box_, "Top Margin"},
        {sort.title_option_, "Primary: Title"},     {sort.secondary_title_option_, "Secondary: TITLE"},
        {sort.artist_option_, "Primary: Artist(s)"}};
    for (const auto& [w, name] : cases) QCOMPARE(NameOf(w), QString(name));
    QCOMPARE(Captions(replace.field_box_), QStringList{"WITHIN THE FIELD"});
  }

  // The index bar is a status bar named by its counter, and each record shown
  // is announced (the notification Orca speaks) with its new position.
  void recordChangesAreAnnounced() {
    QWidget* bar = find<QLabel>("RNlabel")->parentWidget();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(bar);
    QCOMPARE(a->role(), QAccessible::StatusBar);
    QCOMPARE(a->text(QAccessible::Name), counter().simplified());
    for (QAction* item : {items().next, items().first, items().last, items().previous}) {
      item->trigger();
      auto* note = bar->findChild<QLabel*>("vantrel_announcement");
      QVERIFY2(note, qPrintable(item->text()));
      QCOMPARE(note->text(), counter().simplified());
      QAccessibleInterface* n = QAccessible::queryAccessibleInterface(note);
      QCOMPARE(n->role(), QAccessible::Notification);
      QCOMPARE(n->text(QAccessible::Name), counter().simplified());
    }
    QCOMPARE(counter().simplified(), QString("Record 1 of 2"));
  }

  // The windows given no title of their own are titled by what they do.
  void titles() {
    SortWindow sort(rig->services);
    QCOMPARE(sort.windowTitle(), QString("ZOR Sort Library"));
    PreferencesDialog prefs(rig->services, window.get());
    QCOMPARE(prefs.windowTitle(), QString("ZOR Configuration"));
  }

  // Nothing cut off: the export window's whole title, the start of the report's
  // title, the last header column laid out as the others with arrows drawn live.
  void nothingClipped() {
    ListExportDialog exporting(rig->record_list, rig->library, rig->settings, rig->prompts, rig->progress,
                               rig->dir.path().string());
    QVERIFY(exporting.sizeHint().width() >= TitleWidth(&exporting));
    InventoryPrintDialog report(rig->services, InventoryPrintJob{});
    QCOMPARE(report.report_title_box_->cursorPosition(), 0);
    QVERIFY(report.report_title_box_->minimumWidth() >
            report.report_title_box_->fontMetrics().horizontalAdvance(report.report_title_box_->text()));
    HeaderEditorDialog header(rig->settings, 1, rig->prompts, rig->dir.path().string());
    QList<QGroupBox*> columns;
    for (QGroupBox* g : header.findChildren<QGroupBox*>())
      if (g->title().startsWith("Column #")) columns << g;
    QCOMPARE(columns.size(), 8);
    QCOMPARE(columns[7]->sizeHint().height(), columns[0]->sizeHint().height());
    auto* arrow = header.findChild<QToolButton*>("CWincrease(7)");
    QCOMPARE(arrow->arrowType(), Qt::RightArrow);

    // Beside the multi-line field list the margin frames keep their own height.
    ListPrintDialog printing(rig->services);
    printing.multi_line_option_->setChecked(true);
    printing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&printing));
    for (QGroupBox* g : printing.findChildren<QGroupBox*>())
      if (g->title().endsWith("Margin")) QCOMPARE(g->height(), g->sizeHint().height());
  }

  // The inventory's cells by row and column, before anything was counted.
  void inventoryCells() {
    InventoryWindow w(rig->services);
    QCOMPARE(NameOf(w.on_loan_cells_[2]), QString("type 3, ON LOAN"));
    QCOMPARE(NameOf(w.titles_cells_[kInventoryTotalsRow]), QString("TOTALS, TOTAL"));
  }
};

QTEST_MAIN(WindowNamesTest)
#include "window_names_test.moc"
