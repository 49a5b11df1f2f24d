// Every window a user reaches from the main window, checked wholesale for what
// the keyboard and a screen reader need: each captioned control reachable by an
// access key used once in its window, each control named, no two controls of a
// window with one name, and no combo box named by the value it shows.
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

QString NameOf(QWidget* w) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(QAccessible::Name) : QString();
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
    auto* width = w.findChild<QLabel*>("ColumnWidth(2)");
    QCOMPARE(NameOf(width), QString("Column Width, column #3"));
    QCOMPARE(QAccessible::queryAccessibleInterface(width)->text(QAccessible::Value), width->text());
  }

  // The main window's combo boxes say their caption, and the loan panel's values
  // are named by the caption beside them, which is tied to them.
  void mainWindowCombosAndLoanValues() {
    check(window.get(), false);
    for (const char* name : {"MTCombo", "CategoryBox", "RatedBox", "RatingBox", "SearchBox", "LockTypeBox"}) {
      auto* box = find<QComboBox>(name);
      QVERIFY2(NameOf(box) != box->currentText() || box->currentText().isEmpty(), name);
      QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Value), box->currentText());
    }
    QCOMPARE(NameOf(find<QComboBox>("RatingBox")), QString("PERSONAL RATING"));
    const struct {
      const char* value;
      const char* caption;
      const char* label;
    } values[] = {{"LoanedOnBox", "Date Loaned", "DLLabel"},
                  {"TimesBorrowedBox", "Total Times Borrowed", "Label15"},
                  {"DateLastBorrowedBox", "Last borrowed", "Label8"},
                  {"LastLoanedToBox", "By", "Label14"}};
    for (const auto& v : values) {
      auto* value = find<QLabel>(v.value);
      QCOMPARE(NameOf(value), QString(v.caption));
      QCOMPARE(QAccessible::queryAccessibleInterface(value)->text(QAccessible::Value), value->text());
      QCOMPARE(find<QLabel>(v.label)->buddy(), value);
    }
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

  // The inventory's cells by column and row.
  void inventoryCells() {
    InventoryWindow w(rig->services);
    QCOMPARE(NameOf(w.on_loan_cells_[2]), QString("ON LOAN, type 3"));
    QCOMPARE(NameOf(w.titles_cells_[kInventoryTotalsRow]), QString("TOTAL, TOTALS"));
  }
};

QTEST_MAIN(WindowNamesTest)
#include "window_names_test.moc"
