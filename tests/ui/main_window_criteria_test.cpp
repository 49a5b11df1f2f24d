// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's search criteria on the offscreen platform: the criteria
// panel, Lock On typed and preset, NEXT LOCK at the end, and the hand-over to
// the record list and back. Dialogs are answered through the scripted prompts.
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/startup.h"
#include "mainwin/desktop_habits.h"
#include "ui/window_rig.h"

using namespace vantrel;
using namespace vantrel::testing;

class MainWindowCriteriaTest : public QObject, MainWindowRig {
  Q_OBJECT

 private slots:
  void init() { Reset(); }
  void cleanup() { Close(); }

  void criteriaPanel() {
    Open(Items(2));
    auto* search = find<QComboBox>("SearchBox");
    auto* frame = find<QFrame>("LockFrame");
    QVERIFY(!frame->isVisible());
    QCOMPARE(find<QPushButton>("SearchButton")->text(), QString("LIST ALL RECORDS"));
    window->criteriaPanel()->chooseSearchBy(SearchByAt(13));
    QVERIFY(frame->isVisible());
    QCOMPARE(find<QComboBox>("LockOnBox")->currentText(), QString("10"));
    QCOMPARE(find<QComboBox>("LockTypeBox")->currentIndex(), 0);
    QCOMPARE(find<QPushButton>("NextRecordButton")->text(), QString("NEXT LOCK"));
    QCOMPARE(find<QPushButton>("PreviousRecordButton")->text(), QString("PREV LOCK"));
    QCOMPARE(find<QPushButton>("SearchButton")->text(), QString("LIST RECORDS THAT MATCH CRITERIA"));
    window->criteriaPanel()->chooseSearchBy(SearchByAt(7));
    QCOMPARE(find<QComboBox>("LockOnBox")->currentText(), QString("ANYONE"));
    window->criteriaPanel()->chooseSearchBy(SearchByAt(4));
    QCOMPARE(find<QComboBox>("LockOnBox")->count(), 51);
    QCOMPARE(find<QComboBox>("LockOnBox")->itemText(0), QString("1995"));
    find<QPushButton>("ResetButton")->click();
    QCOMPARE(search->currentIndex(), 0);
    QVERIFY(!frame->isVisible());
    QCOMPARE(find<QPushButton>("NextRecordButton")->text(), QString("NEXT"));
  }

  // A preset Lock On text is selected when Search By hands the focus over, so
  // typing replaces it.
  void typingReplacesThePresetLockOn() {
    Open(Items(2));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto* search = find<QComboBox>("SearchBox");
    auto* lock_on = find<QComboBox>("LockOnBox");
    struct {
      SearchBy search_by;
      const char* typed;
    } cases[] = {{SearchBy::PersonalRating, "1"}, {SearchBy::ItemsOnLoan, "Ann"}};
    for (auto& c : cases) {
      search->setCurrentIndex(EntryIndex(c.search_by));
      emit search->activated(EntryIndex(c.search_by));
      QTest::keyClicks(lock_on, c.typed);
      QCOMPARE(lock_on->currentText(), QString(c.typed));
    }
  }

  // Ctrl+F puts the keyboard into Search By, whose Up, Down, Home and End step
  // through the entries with the keyboard kept there (a hidden entry stepped
  // over, without a message); Lock On shows for each criterion.
  void searchByStepsWithTheArrowKeys() {
    rig->settings.HidePersonalRatingField = true;
    Open(Items(2));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto* search = find<QComboBox>("SearchBox");
    find<QLineEdit>("TitleBox")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), search);
    QTest::keyClick(search, Qt::Key_Down);
    QCOMPARE(search->currentIndex(), 1);
    QCOMPARE(QApplication::focusWidget(), search);
    QVERIFY(find<QWidget>("LockFrame")->isVisible());
    QTest::keyClick(search, Qt::Key_End);
    const int last = search->currentIndex();
    QCOMPARE(last, search->count() - 1);
    QCOMPARE(search->itemText(last - 1), QString("-- N/A --"));
    QTest::keyClick(search, Qt::Key_Up);
    QCOMPARE(search->currentIndex(), last - 2);
    QTest::keyClick(search, Qt::Key_Down);
    QCOMPARE(search->currentIndex(), last);
    QTest::keyClick(search, Qt::Key_Home);
    QCOMPARE(search->currentIndex(), 0);
    QVERIFY(!find<QWidget>("LockFrame")->isVisible());
    QCOMPARE(QApplication::focusWidget(), search);
  }

  void hiddenRatingIsNotAValidChoice() {
    rig->settings.HidePersonalRatingField = true;
    Open(Items(1));
    QCOMPARE(find<QComboBox>("SearchBox")->itemText(13), QString("-- N/A --"));
    QVERIFY(!window->items().personal_favorites->menuAction()->isVisible());
    QVERIFY(!find<QComboBox>("RatingBox")->isVisible());
    rig->prompts.expect_message("Not A Valid Choice");
    window->criteriaPanel()->chooseSearchBy(SearchByAt(13));
    QCOMPARE(find<QComboBox>("SearchBox")->currentIndex(), 0);
  }

  void criterionNextStopsWithMessage() {
    Open(Items(3));
    window->criteriaPanel()->chooseSearchBy(SearchByAt(2));
    find<QComboBox>("LockOnBox")->setEditText("item 2");
    find<QPushButton>("NextRecordButton")->click();
    QCOMPARE(counter(), QString("Record  2 of  3"));
    rig->prompts.expect_message("NO records meet the search criteria in that direction...  Try the PREVIOUS button...");
    find<QPushButton>("NextRecordButton")->click();
    QCOMPARE(counter(), QString("Record  2 of  3"));
    QCOMPARE(rig->prompts.messages().back().icon, Icon::Stop);
  }

  // Every quick list has its menu item, and the item lists by that preset's criteria.
  void quickListItemsListByTheirPresets() {
    Open(Items(2));
    auto* search = find<QComboBox>("SearchBox");
    auto* lock_type = find<QComboBox>("LockTypeBox");
    auto* lock_on = find<QComboBox>("LockOnBox");
    const std::vector<QuickListItem>& quick = items().quick_lists;
    QCOMPARE(quick.size(), QuickListPresets().size());
    for (size_t i = 0; i < quick.size(); ++i) {
      const QuickListPreset& p = QuickListPresets()[i];
      QAction* item = quick[i].action;
      QCOMPARE(item->objectName(), QString(p.menu_name));
      search->setCurrentIndex(0);
      item->trigger();
      QVERIFY2(list->isVisible(), p.menu_name);
      QCOMPARE(search->currentIndex(), EntryIndex(p.s));
      QCOMPARE(lock_type->currentIndex(), EntryIndex(p.t));
      QCOMPARE(lock_on->currentText(), QString(p.lock_on));
      QTest::mouseClick(list->findChild<QToolButton*>("QuitButton"), Qt::LeftButton);
      QVERIFY(window->isVisible());
    }
  }

  // QUICK LISTS > ON LOAN longer than…: the days asked for (kept for the next
  // time), the loans listed oldest first under the header with the borrower and
  // the date, the unreadable dates last and counted; a bad answer lists nothing.
  void loansByAgeAskForTheDaysAndListTheOldestFirst() {
    Open(Items(5));
    const char* dates[] = {"", "09-01-1995", "07-15-1995", "someday", "10-20-1995"};
    for (int n = 2; n <= 5; ++n) {
      ItemRecord r;
      QCOMPARE(rig->library.ReadRecord(n, r), ReadResult::Ok);
      r.On_Loan_To.set("Borrower " + std::to_string(n));
      r.Loaned_On.set(dates[n - 1]);
      QVERIFY(rig->library.WriteRecord(n, r));
    }
    auto* entries = list->findChild<QListView*>("ListBox");
    auto* header = list->findChild<QComboBox*>("HeaderBox");
    QVERIFY(header);
    const QString prompt = "List the items ON LOAN for longer than how many days?";

    rig->prompts.expect_input(prompt.toStdString(), "abc");
    rig->prompts.expect_message("Enter a whole number of days from 0 to 99999.");
    window->items().loans_by_age->trigger();
    QVERIFY(window->isVisible());
    rig->prompts.expect_input(prompt.toStdString(), "");  // Cancel
    window->items().loans_by_age->trigger();
    QVERIFY(window->isVisible());

    rig->prompts.expect_input(prompt.toStdString(), "40");
    rig->prompts.expect_message("1 item on loan has a loan date that cannot be read; it is listed last.");
    window->items().loans_by_age->trigger();
    QVERIFY(list->isVisible());
    QCOMPARE(header->currentIndex(), 3);
    QStringList listed;
    for (int row = 0; row < entries->model()->rowCount(); ++row)
      listed << entries->model()->index(row, 0).data().toString().simplified();
    QCOMPARE(listed, QStringList({"Borrower 3 07-15-1995 Item 3", "Borrower 2 09-01-1995 Item 2",
                                  "Borrower 4 someday Item 4"}));
    QCOMPARE(LoadDesktopHabits(rig->dir.path()).outcome.on_loan_days, 40);
    QTest::mouseClick(list->findChild<QToolButton*>("QuitButton"), Qt::LeftButton);
  }

  void listHandOver() {
    Open(Items(4));
    for (int n : {2, 4}) {
      ItemRecord r;
      QCOMPARE(rig->library.ReadRecord(n, r), ReadResult::Ok);
      r.On_Loan_To.set("Ann");
      QVERIFY(rig->library.WriteRecord(n, r));
    }
    auto* search = find<QComboBox>("SearchBox");
    auto* lock_on = find<QComboBox>("LockOnBox");
    auto* entries = list->findChild<QListView*>("ListBox");

    // Items ON LOAN: the criteria are set, the list window takes the main window's place.
    quickList(quick_lists::kOnLoan)->trigger();
    QVERIFY(list->isVisible());
    QVERIFY(!window->isVisible());
    QCOMPARE(list->windowTitle(), QString(" 2  of  4  Records Listed"));
    QCOMPARE(search->currentIndex(), 7);
    QCOMPARE(lock_on->currentText(), QString("ANYONE"));

    // Double-click views the entry; the criteria stay, so PREV LOCK finds the other loan.
    const QPoint second = entries->visualRect(entries->model()->index(1, 0)).center();
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(entries->viewport(), Qt::LeftButton, {}, second);
    QVERIFY(window->isVisible());
    QVERIFY(!list->isVisible());
    QCOMPARE(counter(), QString("Record  4 of  4"));
    QVERIFY(find<QPushButton>("RTLButton")->isVisible());
    QCOMPARE(search->currentIndex(), 7);
    find<QPushButton>("PreviousRecordButton")->click();
    QCOMPARE(counter(), QString("Record  2 of  4"));

    // RETURN TO EXISTING LIST shows the list as it was left (what was typed is stored
    // first); with ResetOnListReturn EXIT comes back without criteria.
    find<QLineEdit>("TitleBox")->setText("typed before the list");
    find<QPushButton>("RTLButton")->click();
    QCOMPARE(storedTitle(2), QString("typed before the list"));
    QVERIFY(list->isVisible());
    QCOMPARE(entries->model()->rowCount(), 2);
    rig->settings.ResetOnListReturn = true;
    QTest::mouseClick(list->findChild<QToolButton*>("QuitButton"), Qt::LeftButton);
    QVERIFY(window->isVisible());
    QCOMPARE(counter(), QString("Record  2 of  4"));
    QCOMPARE(search->currentIndex(), 0);
    QCOMPARE(find<QPushButton>("SearchButton")->text(), QString("LIST ALL RECORDS"));

    // Enter in the Lock On box is the list button (keys reach the combo box itself).
    window->criteriaPanel()->chooseSearchBy(SearchByAt(2));
    QTest::keyClicks(lock_on, "item 3");
    QTest::keyClick(lock_on, Qt::Key_Return);
    QVERIFY(list->isVisible());
    QCOMPARE(list->windowTitle(), QString(" 1  of  4  Records Listed"));
    QTest::mouseClick(list->findChild<QToolButton*>("QuitButton"), Qt::LeftButton);
  }
};

QTEST_MAIN(MainWindowCriteriaTest)
#include "main_window_criteria_test.moc"
