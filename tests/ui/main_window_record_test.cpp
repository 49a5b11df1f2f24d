// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's record screen on the offscreen platform: navigation, the
// index bar, Go To, editing and what is stored of it, the order of the fields,
// adding, deleting and pasting, and the loan panel. Dialogs are answered
// through the scripted prompts.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/startup.h"
#include "mainwin/index_bar.h"
#include "ui/window_rig.h"

using namespace vantrel;
using namespace vantrel::testing;

// Drives a real main window through its named controls and menu items, then compares what the
// screen shows with what the library has stored. Qt Test runs every private slot as a test of its
// own, except init() and cleanup(), which it calls before and after each one to set up and close
// the rig. A test sets its options, calls Open with some titles and then works the controls. Steps
// within a test build on each other, and a failed check leaves the slot at once. QObject must stay
// the first base, as moc requires.
class MainWindowRecordTest : public QObject, MainWindowRig {
  Q_OBJECT

 private slots:
  void init() { Reset(); }
  void cleanup() { Close(); }

  // Previous from record 1 wraps round to 10, and Next from 10 wraps back to 1. After that the
  // index bar is clicked at several fractions of its width.
  void navigationAndIndexBar() {
    Open(Items(10));
    find<QPushButton>("PreviousRecordButton")->click();
    QCOMPARE(counter(), QString("Record  10 of  10"));
    find<QPushButton>("NextRecordButton")->click();
    QCOMPARE(counter(), QString("Record  1 of  10"));
    auto* bar = find<IndexBar>("RecordNumberBox");
    QLabel* label = bar->label();
    // With ten records, 0.20 of the width is record 2, while 0.25 gives 2.5 and has to show 3. The
    // far left must still give record 1, not 0.
    struct {
      double fraction;
      const char* text;
    } cases[] = {{0.0, "Record  1 of  10"},
                 {0.10, "Record  1 of  10"},
                 {0.20, "Record  2 of  10"},
                 {0.25, "Record  3 of  10"},
                 {0.999, "Record  10 of  10"}};
    for (auto& c : cases) {
      // The point is measured from the label's left edge, at half its height, because the fraction
      // is one of the label's width and not of the whole bar.
      QPoint at(label->x() + int(c.fraction * label->width()), label->y() + label->height() / 2);
      QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at);
      QCOMPARE(counter(), QString(c.text));
    }
    // The last click left record 10 of 10 showing, hence 100. Record 1 of 10 then makes 10, not 0.
    QCOMPARE(bar->percent(), 100);
    find<QPushButton>("BeginningOfRecordsButton")->click();
    QCOMPARE(bar->percent(), 10);
  }

  void goToAnswers() {
    Open(Items(12));
    // The rows depend on their order. "12abc" counts as 12 and "2.6" rounds to 3; the last two
    // rows expect the window to stay on that 3, since 99 lies past the last of 12 records.
    struct {
      const char* answer;
      const char* shown;
    } cases[] = {{"12abc", "Record  12 of  12"},
                 {"2.6", "Record  3 of  12"},
                 {"", "Record  3 of  12"},
                 {"99", "Record  3 of  12"}};
    for (auto& c : cases) {
      // The answer has to be queued before the click, because the command asks its question while
      // click() is still running.
      rig->prompts.expect_input(kGoToPrompt, c.answer);
      find<QToolButton>("GotoButton")->click();
      QCOMPARE(counter(), QString(c.shown));
    }
  }

  // Undo brings back the stored title. Next stores the edit before it moves on, but the jump to
  // the last record drops it, so record 2 keeps "Item 2".
  void editsAreStoredOrDropped() {
    Open(Items(3));
    auto* titleBox = find<QLineEdit>("TitleBox");
    titleBox->setText("Changed");
    find<QToolButton>("UndoButton")->click();
    QCOMPARE(titleBox->text(), QString("Item 1"));
    titleBox->setText("Changed");
    find<QPushButton>("NextRecordButton")->click();
    QCOMPARE(storedTitle(1), QString("Changed"));
    titleBox->setText("Lost");
    find<QPushButton>("EndOfRecordsButton")->click();
    QCOMPARE(storedTitle(2), QString("Item 2"));
  }

  void enterMovesFocusInFieldOrder() {
    Open(Items(1));
    const char* order[] = {"MTCombo",   "CatalogNumberBox", "CategoryBox", "TitleBox", "ArtistBox",   "RatedBox",
                           "RatingBox", "QuantityInSetBox", "ValueBox",    "DatedBox", "LocationBox", "NotesBox"};
    // Twelve boxes make eleven moves. NotesBox is left out as a starting point because Return
    // there adds a line, which is checked below.
    for (int i = 0; i + 1 < 12; ++i) {
      QWidget* w = find<QWidget>(order[i]);
      QTest::keyClick(w, Qt::Key_Return);
      // With no focus widget the name is empty, so the comparison fails with a message instead of
      // crashing on a null pointer.
      QCOMPARE(window->focusWidget() ? window->focusWidget()->objectName() : QString(), QString(order[i + 1]));
    }
    auto* notes = find<QPlainTextEdit>("NotesBox");
    QTest::keyClicks(notes, "a");
    QTest::keyClick(notes, Qt::Key_Return);
    QTest::keyClicks(notes, "b");
    QCOMPARE(notes->toPlainText(), QString("a\nb"));
  }

  // A line edit normally takes Ctrl+A as Select All. Here the menu must get it and add a record,
  // storing the title typed in record 1 on the way.
  void menuShortcutWinsInTextField() {
    Open(Items(1));
    window->activateWindow();
    // Qt fires a window's shortcuts only while that window is active, so the key must wait for
    // this.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto* titleBox = find<QLineEdit>("TitleBox");
    titleBox->setFocus();
    titleBox->setText("first");
    QTest::keyClick(titleBox, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(rig->library.record_count(), 2);
    QCOMPARE(storedTitle(1), QString("first"));
    QCOMPARE(counter(), QString("Record  2 of  2"));
  }

  void addWithSpeedOptions() {
    Open(Items(1));
    find<QComboBox>("MTCombo")->setEditText("Book");
    find<QLineEdit>("LocationBox")->setText("Shelf");
    // Only the location is switched here. The media type is expected to carry over as well, so the
    // test relies on that option being on already.
    window->items().speed_location->trigger();  // location on
    QVERIFY(window->items().speed_location->isChecked());
    QVERIFY(rig->settings.ReuseLocation);
    find<QToolButton>("AddRecordButton")->click();
    QCOMPARE(find<QComboBox>("MTCombo")->currentText(), QString("Book"));
    QCOMPARE(find<QLineEdit>("LocationBox")->text(), QString("Shelf"));
    QCOMPARE(window->focusWidget()->objectName(), QString("MTCombo"));
  }

  void deleteAndPaste() {
    Open(Items(3));
    rig->prompts.expect_message(kDeleteQuestion, Answer::Yes);
    find<QToolButton>("KillRecordButton")->click();
    // Record 2 moves up into the place of the deleted one, so the number stays 1 while the title
    // becomes "Item 2".
    QCOMPARE(counter(), QString("Record  1 of  2"));
    QCOMPARE(find<QLineEdit>("TitleBox")->text(), QString("Item 2"));
    QVERIFY(window->isEnabled());
    items().copy_record->trigger();
    QVERIFY(window->items().paste_new->isEnabled());
    QVERIFY(window->items().paste_over->isEnabled());
    items().paste_new->trigger();
    // The pasted copy goes to the end, giving Item 2, Item 3, Item 2.
    QCOMPARE(counter(), QString("Record  3 of  3"));
    QCOMPARE(storedTitle(3), QString("Item 2"));
    // Going to View mode and back forgets the copied record, so there is nothing left to paste.
    items().view_mode->trigger();
    items().edit_mode->trigger();
    QVERIFY(!window->items().paste_new->isEnabled());
  }

  // With the shipped pick lists, no entry completes what is typed: "CD" stays "CD",
  // "1" stays 1, in the record fields and in Lock On.
  void typedTextIsWhatIsStored() {
    rig->pick_lists = MakePickLists(DefaultMediaTypes(), DefaultCategories());
    Open(Items(2));
    // A line edit completes only while it has the focus, as it has when typed in.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // The rating list holds "10", for example, which a completing box would make out of a typed
    // "1".
    struct {
      const char* box;
      const char* typed;
    } fields[] = {{"MTCombo", "CD"}, {"CategoryBox", "BOOK"}, {"RatedBox", "N"}, {"RatingBox", "1"}};
    for (auto& f : fields) {
      auto* box = find<QComboBox>(f.box);
      box->setFocus();
      box->lineEdit()->clear();
      QTest::keyClicks(box, f.typed);
      QTest::keyClick(box, Qt::Key_Return);
      QCOMPARE(box->currentText(), QString(f.typed));
    }
    // Moving on stores record 1, so the checks below read the library and not the boxes.
    find<QPushButton>("NextRecordButton")->click();
    ItemRecord r;
    QCOMPARE(rig->library.ReadRecord(1, r), ReadResult::Ok);
    QCOMPARE(QString::fromStdString(std::string(r.Media_Type.trimmed())), QString("CD"));
    QCOMPARE(QString::fromStdString(std::string(r.Category.trimmed())), QString("BOOK"));
    QCOMPARE(QString::fromStdString(std::string(r.Rated.trimmed())), QString("N"));
    QCOMPARE(r.Personal_Rating, int16_t(1));

    struct {
      SearchBy search_by;
      const char* typed;
    } locks[] = {{SearchBy::PersonalRating, "1"}, {SearchBy::Dated, "199"}, {SearchBy::MediaType, "video"}};
    auto* lock_on = find<QComboBox>("LockOnBox");
    for (auto& l : locks) {
      window->criteriaPanel()->chooseSearchBy(l.search_by);
      lock_on->setFocus();
      lock_on->lineEdit()->clear();
      QTest::keyClicks(lock_on, l.typed);
      // The criteria are read without Return or a change of focus, so they must follow the typing
      // itself.
      QCOMPARE(QString::fromStdString(window->criteria().lock_on), QString(l.typed));
    }
  }

  void loanPanelShowsBorrower() {
    Open(Items(1));
    auto* panel = find<QLabel>("OnLoanToBox");
    QVERIFY(!panel->isVisible());
    QCOMPARE(find<QLabel>("Panel3D2")->text(), QString("NO ONE"));
    rig->prompts.expect_any_input("Smith");
    find<QToolButton>("LoanOutButton")->click();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->text(), QString("Smith"));
    // "NO ONE" underneath is neither shown nor read while the borrower is.
    QVERIFY(!find<QLabel>("Panel3D2")->isVisible());
    QVERIFY(find<QLabel>("Panel3D2")->text().isEmpty());
    // Tab reaches each value, so that a screen reader reads it on the way.
    for (const char* value :
         {"OnLoanToBox", "LoanedOnBox", "TimesBorrowedBox", "DateLastBorrowedBox", "LastLoanedToBox"})
      QVERIFY2(find<QLabel>(value)->focusPolicy() & Qt::TabFocus, value);
    // The date is written month first and comes from the rig's fixed clock, so it does not depend
    // on the day of the run.
    QCOMPARE(find<QLabel>("LoanedOnBox")->text(), QString("10-25-1995"));
    QCOMPARE(find<QLabel>("TimesBorrowedBox")->text(), QString(" 1"));
    find<QToolButton>("ReceiveBackButton")->click();
    QVERIFY(!panel->isVisible());
    QCOMPARE(find<QLabel>("Panel3D2")->text(), QString("NO ONE"));
    QCOMPARE(find<QLabel>("LastLoanedToBox")->text(), QString("Smith"));
    QCOMPARE(find<QLabel>("DateLastBorrowedBox")->text(), QString("10-25-1995"));
    // The item is back in stock by now, so a second Receive Back must answer with this message.
    rig->prompts.expect_message("This item is NOT marked as ON LOAN and should be IN STOCK.");
    find<QToolButton>("ReceiveBackButton")->click();

    // Typing that cannot be stored stays on screen when Receive Back stops for it.
    rig->prompts.expect_any_input("Jones");
    find<QToolButton>("LoanOutButton")->click();
    // The literal is split before the "d" because a hex escape takes in every hex digit that
    // follows, and "d" is one.
    find<QLineEdit>("TitleBox")
        ->setText(QString::fromUtf8("\xC5\x81\xC3\xB3"
                                    "d\xC5\xBA"));  // Łódź
    rig->prompts.expect_message_starting("The TITLE field holds a character that cannot be stored");
    find<QToolButton>("ReceiveBackButton")->click();
    QCOMPARE(find<QLineEdit>("TitleBox")->text(), QString::fromUtf8("\xC5\x81\xC3\xB3"
                                                                    "d\xC5\xBA"));
    // Receive Back stopped before it changed the loan, so Jones still has the item.
    QVERIFY(panel->isVisible());
  }

  void closingSavesAndReleasesLock() {
    Open(Items(1));
    find<QLineEdit>("TitleBox")->setText("saved at close");
    // Closing must store the pending title without any move to another record.
    QVERIFY(window->close());
    QCOMPARE(storedTitle(1), QString("saved at close"));
    ItemRecord first;
    QCOMPARE(rig->library.ReadRecord(1, first), ReadResult::Ok);
    // The edit lock is a field of record 1, so reading that record back shows whether closing
    // released it.
    QCOMPARE(first.EditLock, kFalse);
    QVERIFY(QFile::exists(QString::fromStdString(rig->dir.file("ZOR.CFG"))));
  }
};

// Supplies main() with the application object that widgets need. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(MainWindowRecordTest)
#include "main_window_record_test.moc"
