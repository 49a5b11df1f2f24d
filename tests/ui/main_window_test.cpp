// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the offscreen platform: its states in Edit and View mode,
// the menus and toolbar each mode leaves, the switch between them, the names and
// pictures of its controls and the checks of the toolbar buttons. Dialogs are
// answered through the scripted prompts.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <unistd.h>

#include "app/startup.h"
#include "platform/busy_window.h"
#include "storage/master_password.h"
#include "ui/window_rig.h"

using namespace vantrel;
using namespace vantrel::testing;

class MainWindowTest : public QObject, MainWindowRig {
  Q_OBJECT

  // As a station set up for View mode: network mode, a password for Edit mode.
  void openViewOnly(int records) {
    rig->settings.NetworkMode = rig->settings.PasswordForEdit = true;
    Open(Items(records));
  }

 private slots:
  void init() { Reset(); }
  void cleanup() { Close(); }

  void editModeShowsEveryCommand() {
    Open(Items(3));
    QCOMPARE(window->windowTitle(), QString("Vantrel"));
    QCOMPARE(counter(), QString("Record  1 of  3"));
    QVERIFY(!find<QLabel>("TopPanel")->isVisible());
    QVERIFY(find<QToolButton>("LoanOutButton")->isVisible());
    for (QAction* a : {items().tools->menuAction(), items().add_record, items().kill_record, items().copy_record,
                       items().edit_record, items().undo, items().speed_options->menuAction(), items().create_new,
                       items().export_to->menuAction(), items().import_from->menuAction(), items().loan_out,
                       items().receive_back, items().bulk_loan, items().view_mode})
      QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    for (QAction* a : {items().paste_new, items().paste_over, items().edit_mode})
      QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    QVERIFY(!window->items().network->menuAction()->isVisible());  // network mode is off
    QCOMPARE(window->items().export_access->text(), QString("Microsoft") + QChar(0xAE) + " Access (v2.0)");
    QCOMPARE(find<QLabel>("TitleLabel")->text(), QString("TITLE:"));
    QCOMPARE(find<QLabel>("ValueLabel")->text(), QString("VALUE $:"));
    QVERIFY(!find<QPushButton>("RTLButton")->isVisible());
    // The media types are kept in case-insensitive order.
    auto* mt = find<QComboBox>("MTCombo");
    QCOMPARE(mt->itemText(0), QString("Audio CD"));
    QCOMPARE(mt->itemText(1), QString("audio tape"));
    QCOMPARE(mt->itemText(2), QString("Book"));
    QCOMPARE(find<QComboBox>("RatingBox")->itemText(0), QString("10"));
    QCOMPARE(find<QComboBox>("SearchBox")->count(), 15);
    QCOMPARE(find<QComboBox>("SearchBox")->itemText(2), QString(" Title"));
  }

  void viewModeCoversTheToolbar() {
    openViewOnly(2);
    auto* banner = find<QLabel>("TopPanel");
    QVERIFY(banner->isVisible());
    QCOMPARE(banner->text(), QString("VIEW    MODE"));
    // Go To and Exit stay above the banner; the others lie behind it.
    const QObjectList& order = banner->parentWidget()->children();
    auto z = [&](const char* name) { return order.indexOf(find<QWidget>(name)); };
    QVERIFY(z("GotoButton") > z("TopPanel"));
    QVERIFY(z("QuitButton") > z("TopPanel"));
    QVERIFY(z("AddRecordButton") < z("TopPanel"));
    for (QAction* a :
         {items().tools->menuAction(), items().add_record, items().kill_record, items().copy_record,
          items().edit_record, items().undo, items().speed_options->menuAction(), items().create_new, items().merge,
          items().copy_library, items().export_to->menuAction(), items().import_from->menuAction(), items().bulk_loan,
          items().loan_out, items().receive_back, items().view_mode})
      QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    QVERIFY(!find<QToolButton>("LoanOutButton")->isVisible());
    QVERIFY(window->items().network->menuAction()->isVisible());
    // Typing in view mode is never stored.
    find<QLineEdit>("TitleBox")->setText("typed");
    find<QPushButton>("NextRecordButton")->click();
    QCOMPARE(storedTitle(1), QString("Item 1"));
  }

  // View mode's menu states hold through whatever disables the window meanwhile (a
  // list build, a busy command), whether the station started in View mode or chose it.
  void viewModeMenusStayDisabled() {
    for (bool chosen : {false, true}) {
      rig->settings.NetworkMode = true;
      if (chosen) Open(Items(2));
      else openViewOnly(2);
      if (chosen) items().view_mode->trigger();
      QVERIFY(!rig->library.EditMode);
      auto check = [&](const char* when) {
        for (QAction* a : {items().tools->menuAction(), items().speed_options->menuAction(),
                           items().import_from->menuAction(), items().export_to->menuAction(), items().speed_media_type,
                           items().speed_category, items().speed_location}) {
          const QString what = QString("%1 %2 (%3)").arg(a->objectName(), when, chosen ? "chosen" : "at start");
          QVERIFY2(!a->isEnabled(), qPrintable(what));
          if (QMenu* m = a->menu()) QVERIFY2(!m->isEnabled(), qPrintable(what));
        }
      };
      check("when shown");
      items().list_all->trigger();
      QVERIFY(list->isVisible());
      QTest::mouseClick(list->findChild<QToolButton*>("QuitButton"), Qt::LeftButton);
      QVERIFY(window->isVisible());
      check("after a list build");
      {
        BusyScope busy(window.get());
        rig->progress.begin("Working...");
        rig->progress.end();
      }
      check("after a busy command");

      // The speed options cannot be switched from View mode, even by their items.
      const Settings before = rig->settings;
      for (QAction* a : {items().speed_media_type, items().speed_category, items().speed_location}) a->trigger();
      QVERIFY(rig->settings == before);
      QCOMPARE(window->items().speed_media_type->isChecked(), before.ReuseMediaType);

      // Edit mode gives them back.
      if (!chosen) rig->prompts.expect_input(kPasswordPrompt, "");  // no master password yet
      items().edit_mode->trigger();
      QVERIFY(rig->library.EditMode);
      for (QAction* a :
           {items().tools->menuAction(), items().speed_options->menuAction(), items().import_from->menuAction(),
            items().export_to->menuAction(), items().speed_media_type}) {
        QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        if (QMenu* m = a->menu()) QVERIFY2(m->isEnabled(), qPrintable(a->objectName()));
      }
      window->items().speed_media_type->trigger();
      QCOMPARE(rig->settings.ReuseMediaType, !before.ReuseMediaType);
      cleanup();
      init();
    }
  }

  // View mode takes no typing (it would be dropped without a word); the text stays
  // selectable. Edit mode makes the boxes editable again.
  void viewModeFieldsAreReadOnly() {
    rig->settings.NetworkMode = true;
    Open(Items(2));
    const char* boxes[] = {"MTCombo",   "CatalogNumberBox", "CategoryBox", "TitleBox", "ArtistBox",   "RatedBox",
                           "RatingBox", "QuantityInSetBox", "ValueBox",    "DatedBox", "LocationBox", "NotesBox"};
    auto read_only = [&](const char* name) {
      QWidget* w = find<QWidget>(name);
      if (auto* c = qobject_cast<QComboBox*>(w)) return c->lineEdit()->isReadOnly();
      if (auto* e = qobject_cast<QLineEdit*>(w)) return e->isReadOnly();
      return qobject_cast<QPlainTextEdit*>(w)->isReadOnly();
    };
    for (const char* name : boxes) QVERIFY2(!read_only(name), name);
    find<QComboBox>("RatingBox")->setEditText("5");
    items().view_mode->trigger();
    for (const char* name : boxes) QVERIFY2(read_only(name), name);
    // They look it: the window's background, not a field's white.
    auto looks_read_only = [&](const char* name) {
      const QPalette& p = find<QWidget>(name)->palette();
      return p.color(QPalette::Base) == p.color(QPalette::Window);
    };
    for (const char* name : boxes) QVERIFY2(looks_read_only(name), name);
    auto* title_box = find<QLineEdit>("TitleBox");
    QTest::keyClicks(title_box, "typed");
    QCOMPARE(title_box->text(), QString("Item 1"));
    auto* rating = find<QComboBox>("RatingBox");
    const QString shown = rating->currentText();
    for (auto key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown})  // no list entry replaces the text either
      QTest::keyClick(rating, key);
    QCOMPARE(rating->currentText(), shown);
    QVERIFY(find<QLabel>("LastLoanedToBox")->textInteractionFlags() & Qt::TextSelectableByMouse);
    items().edit_mode->trigger();
    for (const char* name : boxes) QVERIFY2(!read_only(name), name);
    for (const char* name : boxes) QVERIFY2(!looks_read_only(name), name);
    QTest::keyClicks(title_box, "!");
    QCOMPARE(title_box->text(), QString("!Item 1"));
  }

  // Buttons never move under the mouse: the rows hidden for a record in stock or in
  // View mode keep their space.
  void panelsKeepTheirPlace() {
    rig->settings.NetworkMode = true;
    Open(Items(2));
    ItemRecord second;
    QCOMPARE(rig->library.ReadRecord(2, second), ReadResult::Ok);
    second.On_Loan_To.set("Ann");
    QVERIFY(rig->library.WriteRecord(2, second));
    auto place = [&](const char* name) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QWidget* w = find<QWidget>(name);
      return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size());
    };
    const char* watched[] = {"LoanOutButton", "ReceiveBackButton", "SearchButton", "TimesBorrowedBox"};
    std::vector<QRect> in_stock;
    for (const char* name : watched) in_stock.push_back(place(name));
    find<QPushButton>("NextRecordButton")->click();
    QVERIFY(find<QLabel>("LoanedOnBox")->isVisible());
    for (size_t i = 0; i < std::size(watched); ++i) QCOMPARE(place(watched[i]), in_stock[i]);
    items().view_mode->trigger();
    QVERIFY(!find<QToolButton>("LoanOutButton")->isVisible());
    for (size_t i = 2; i < std::size(watched); ++i) QCOMPARE(place(watched[i]), in_stock[i]);  // after the hidden two
  }

  // A garbled pick-list line (one of thousands of characters) does not make the
  // window wider than the screen.
  void longPickListEntryStaysWithinTheScreen() {
    rig->pick_lists = MakePickLists({"Book", std::string(3000, 'M')}, {std::string(3000, 'C')});
    Open(Items(1));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect screen = window->screen()->availableGeometry();
    QVERIFY2(window->frameGeometry().width() <= screen.width(), qPrintable(QString::number(window->width())));
    QVERIFY(window->frameGeometry().height() <= screen.height());
  }

  // At twice the scale a 1366 x 768 screen is 683 x 384 pixels to the program:
  // the window can shrink to that, the record scrolling, the navigation bar kept.
  void fitsAScreenAtTwiceTheScale() {
    Open(Items(1));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    QVERIFY2(least.width() <= 683 - 16 && least.height() <= 384 - 48,
             qPrintable(QString("%1 x %2").arg(least.width()).arg(least.height())));
    window->resize(667, 336);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(window->size(), QSize(667, 336));
    auto* next = find<QPushButton>("NextRecordButton");
    QVERIFY(next->isVisible());
    QVERIFY(next->mapTo(window.get(), QPoint(0, next->height())).y() <= window->height());
  }

  void viewModeMayLendKeepsLoanCommands() {
    rig->settings.ViewModeMayLend = true;
    openViewOnly(1);
    QVERIFY(find<QToolButton>("LoanOutButton")->isVisible());
    QVERIFY(window->items().loan_out->isEnabled());
    QVERIFY(window->items().receive_back->isEnabled());
  }

  void modesAndPassword() {
    rig->settings.NetworkMode = true;
    rig->settings.PasswordForEdit = true;
    QVERIFY(SetMasterPassword(rig->settings, "Open Sesame"));
    Open(Items(1));
    QVERIFY(!rig->library.EditMode);
    emit window->items().network->aboutToShow();
    QVERIFY(window->items().edit_mode->isEnabled());
    rig->prompts.expect_input(kPasswordPrompt, "nope").expect_message(kWrongEditPassword);
    items().edit_mode->trigger();
    QVERIFY(!rig->library.EditMode);
    rig->prompts.expect_input(kPasswordPrompt, "open sesame");
    items().edit_mode->trigger();
    QVERIFY(rig->library.EditMode);
    QVERIFY(!find<QLabel>("TopPanel")->isVisible());
    emit window->items().network->aboutToShow();
    QVERIFY(!window->items().edit_mode->isEnabled());
    find<QLineEdit>("TitleBox")->setText("stored by view mode");
    items().view_mode->trigger();
    QCOMPARE(storedTitle(1), QString("stored by view mode"));
    ItemRecord first;
    QCOMPARE(rig->library.ReadRecord(1, first), ReadResult::Ok);
    QCOMPARE(first.EditLock, kFalse);
  }

  // Every picture button of the main and list windows shows its own picture from
  // the icon theme (the style's stand-ins repeat and look disabled).
  void pictureButtonsHaveTheirOwnThemeIcons() {
    Open(Items(1));
    QStringList seen;
    auto check = [&](QWidget* owner, std::initializer_list<const char*> names) {
      for (const char* name : names) {
        auto* b = owner->findChild<QToolButton*>(name);
        QVERIFY2(b, name);
        const QString icon = b->icon().name();
        QVERIFY2(!icon.isEmpty(), name);
        QVERIFY2(!seen.contains(icon), qPrintable(QString("%1 repeats %2").arg(name, icon)));
        seen << icon;
      }
    };
    check(window.get(), {"GotoButton", "UndoButton", "AddRecordButton", "KillRecordButton", "SortRecordsButton",
                         "BulkLoanButton", "TotalsButton", "BackupButton", "ConfigButton", "OwnersManualButton",
                         "QuitButton", "LoanOutButton", "ReceiveBackButton"});
    check(list.get(), {"Command3D1", "SortListButton", "PrintButton", "PrintLabelsButton", "QuitButton"});
  }

  // Every control has a name a screen reader can announce; the two loan buttons
  // are told apart.
  void everyControlHasAnAccessibleName() {
    Open(Items(1));
    QCOMPARE(UnnamedControls(window.get()), QStringList());
    QCOMPARE(UnnamedControls(list.get()), QStringList());
    auto name = [&](const char* control) {
      return QAccessible::queryAccessibleInterface(find<QWidget>(control))->text(QAccessible::Name);
    };
    QVERIFY(name("LoanOutButton") != name("ReceiveBackButton"));
    QCOMPARE(name("QuitButton"), QString("EXIT ZOR"));
    QCOMPARE(name("TitleBox"), QString("TITLE"));
  }

  // A toolbar button is its menu item's action where both follow the same rules;
  // where View mode disables the item but only covers the button, the two stay
  // apart. A shared button keeps its own picture, tooltip and empty caption
  // whatever changes on the action, and the menus gain no pictures from it.
  void toolbarButtonsAndTheirMenuItems() {
    openViewOnly(2);
    const MenuItems& m = items();
    const std::pair<const char*, QAction*> shared[] = {{"GotoButton", m.go_to},       {"SortRecordsButton", m.sort},
                                                       {"TotalsButton", m.totals},    {"BackupButton", m.backup},
                                                       {"ConfigButton", m.configure}, {"OwnersManualButton", m.manual},
                                                       {"QuitButton", m.exit}};
    for (auto [name, item] : shared) QVERIFY2(find<QToolButton>(name)->defaultAction() == item, name);
    for (const char* name : {"UndoButton", "AddRecordButton", "KillRecordButton", "BulkLoanButton"}) {
      QVERIFY2(!find<QToolButton>(name)->defaultAction(), name);
      QVERIFY2(find<QToolButton>(name)->isEnabled(), name);
    }
    for (QAction* a : {m.undo, m.add_record, m.kill_record, m.bulk_loan}) QVERIFY(!a->isEnabled());

    auto* quit = find<QToolButton>("QuitButton");
    const QString icon = quit->icon().name();
    m.exit->setEnabled(false);
    QVERIFY(!quit->isEnabled());
    m.exit->setEnabled(true);
    QVERIFY(quit->isEnabled());
    QCOMPARE(quit->icon().name(), icon);
    QCOMPARE(quit->toolTip(), QString("EXIT ZOR (work saved automatically)"));
    QCOMPARE(quit->text(), QString());
    for (QAction* a : window->menuBar()->findChildren<QAction*>())
      QVERIFY2(a->icon().isNull(), qPrintable(a->objectName()));

    // The shared item runs the button's command: Go To asks for the record.
    rig->prompts.expect_input(kGoToPrompt, "2");
    find<QToolButton>("GotoButton")->click();
    QCOMPARE(counter(), QString("Record  2 of  2"));
  }

  void toolbarChecks() {
    Open(Items(1));
    rig->drives.floppies = 0;
    rig->prompts.expect_message("NO Floppy Drive detected");
    // The backup window opens all the same; close it as QUIT would.
    bool backup_window = false;
    QTimer::singleShot(0, this, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == "BackupForm" && d->isVisible()) {
          backup_window = true;
          d->reject();
        }
    });
    find<QToolButton>("BackupButton")->click();
    QVERIFY(backup_window);
    QCOMPARE(rig->prompts.messages().front().icon, Icon::Stop);
    rig->drives.free = 10;
    rig->prompts.expect_message("Not enough FREE drive space for sorting...");
    find<QToolButton>("SortRecordsButton")->click();
    ItemRecord first;
    QCOMPARE(rig->library.ReadRecord(1, first), ReadResult::Ok);
    first.RecordCount = 32001;
    QVERIFY(rig->library.WriteHeaderRecord(first));
    // The count is believed only as far as the file holds slots.
    QCOMPARE(::truncate(rig->library.LibraryPath().c_str(), int64_t(32000) * 1500 + 1), 0);
    rig->drives.free = int64_t(1) << 40;
    rig->prompts.expect_message("Sort limited to 32,000 records...");
    find<QToolButton>("SortRecordsButton")->click();
  }

  void popupHelpSwitch() {
    Open(Items(1));
    QVERIFY(window->items().popup_help->isChecked());
    rig->prompts.expect_message("Pop-Up Help is now OFF");
    items().popup_help->trigger();
    QVERIFY(!rig->settings.PopupHelp);
    rig->prompts.expect_message("Pop-Up Help is now ON");
    items().popup_help->trigger();
    QVERIFY(rig->settings.PopupHelp);
    QCOMPARE(rig->prompts.messages().back().icon, Icon::Information);
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
