// SPDX-License-Identifier: GPL-3.0-or-later
// The bulk loan window on the offscreen platform: the list, ENTER and
// double-click, and LOAN / RECEIVE runs on a small library.
#include <QGroupBox>
#include <QLabel>
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include <memory>

#include "lending/bulk_lending.h"
#include "lending/bulk_loan_window.h"
#include "platform/access_keys.h"
#include "support/failing_file.h"
#include "ui/window_rig.h"
#include "unit/loan_test_library.h"

using namespace vantrel;
using vantrel::testing::LoanRow;
using vantrel::testing::MakeLoanRecord;
using vantrel::testing::ShownMessage;

namespace {

// Works the bulk loan window with key presses and mouse clicks, then checks the listed numbers,
// the records read back from the library and the messages shown. Each test builds a Fixture, which
// writes a small library from loan rows, sets the clock and shows the window. Expected messages
// are queued before the action that raises them. A finished loan or return closes the window,
// while an empty list, a missing borrower, an unmatched number or a failed write leaves it open.
QStringList Entries(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// Types any text, not only Latin-1, as key presses carrying the characters.
void TypeText(QWidget* w, const QString& text) {
  // The character travels in the event's text, so the key code can stay Key_unknown. sendEvent
  // delivers at once, which lets the events live on the stack and means the text has arrived when
  // the function returns.
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

void DoubleClickRow(QListWidget* list, int row) {
  // visualItemRect answers in viewport coordinates, so the clicks go to the viewport and not to
  // the list itself. The rectangle is taken once, before the double-click can remove the row.
  QRect r = list->visualItemRect(list->item(row));
  // A double-click arrives after the press and release of its first click.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

}  // namespace

class BulkLoanWindowTest : public QObject {
  Q_OBJECT

  // Records 1..n from `rows` (titles "item 1".."item n"), over a file whose
  // writes can be made to fail.
  struct Fixture : testing::WindowRig {
    // The base class is initialised before `budget`, so the opener is given the pointer before it
    // is moved into the member. Both then work on one WriteBudget, and AllowWrites reaches a file
    // that is already open.
    explicit Fixture(const std::vector<LoanRow>& rows,
                     std::shared_ptr<testing::WriteBudget> writes = std::make_shared<testing::WriteBudget>())
        : WindowRig(testing::FailingOpener(writes)), budget(std::move(writes)) {
      // Loans made in a test carry this date, which the records store as 03-07-1995.
      clock.set({1995, 3, 7});
      std::vector<ItemRecord> records;
      // size() is read before push_back adds the record, so the first row becomes "item 1" (0 + 1)
      // and the second "item 2".
      for (const LoanRow& row : rows)
        records.push_back(MakeLoanRecord(row, "item " + std::to_string(records.size() + 1)));
      OpenRecords("LOANS.ZOR", records);
      window.show();
    }
    // From now on only `n` more writes succeed.
    void AllowWrites(int n) { budget->writes_left = n; }

    std::shared_ptr<testing::WriteBudget> budget;
    // Built before the constructor body opens the library and shown only after that. As the last
    // member it is also destroyed first, while the services it was given still exist.
    BulkLoanWindow window{services};
  };

 private slots:
  void controlsCarryTheirNamesAndTexts() {
    Fixture f({{"A-1"}});
    QCOMPARE(f.window.objectName(), QString("BulkForm"));
    QCOMPARE(f.window.windowTitle(), QString("Vantrel"));
    QVERIFY(f.window.isModal());
    bool heading = false;
    for (QLabel* l : f.window.findChildren<QLabel*>()) heading = heading || l->text() == "Loan & Receive Transactions";
    QVERIFY(heading);

    struct Control {
      const char* name;
      const char* tooltip;
    } controls[] = {
        {"Text2", "Name of person borrowing"},
        {"Text1", "Type catalog numbers here (hit ENTER to add to list)"},
        {"AddButton", "ADDs catalog number(above) to the list.  Same as hitting ENTER above."},
        {"bulklist", "List of catalog numbers to LOAN or RECEIVE"},
        {"LoanButton", "Marks all records in the list as being ON LOAN"},
        {"ReceiveButton", "Marks all records in the list as being RETURNED"},
        {"QuitButton", "EXIT back to main screen"},
    };
    for (const Control& c : controls) {
      // Controls are found by object name, so renaming one breaks this test. The QVERIFY2 names
      // the missing control and stops before the null pointer is used.
      QWidget* w = f.window.findChild<QWidget*>(c.name);
      QVERIFY2(w, c.name);
      QCOMPARE(w->toolTip(), QString(c.tooltip));
    }
    // The caption is compared without its access key marker, so the choice of key letter is not
    // fixed here.
    QCOMPARE(WithoutAccessKey(f.window.add_button_->text()), QString("<<  ADD to List"));
    auto* directions = f.window.findChild<QGroupBox*>();
    QVERIFY(directions);
    QCOMPARE(directions->title(), QString("Directions"));
    QVERIFY(directions->findChild<QLabel*>()->text().startsWith(
        "If lending, enter the name of whoever is borrowing. Hit TAB,"));
  }

  void everyControlHasAnAccessibleName() {
    Fixture f({{"A-1"}});
    QCOMPARE(vantrel::testing::UnnamedControls(&f.window), QStringList());
  }

  void enterAddsTheTypedNumber() {
    Fixture f({{"A-1"}});
    // Blanks around the number are dropped and letters raised: "  abc-1 " is listed as "ABC-1".
    QTest::keyClicks(f.window.catalog_number_box_, "  abc-1 ");
    // ADD is the default button, which is how Return in the text box comes to press it.
    QVERIFY(f.window.add_button_->isDefault());
    QTest::keyClick(f.window.catalog_number_box_, Qt::Key_Return);
    QCOMPARE(Entries(f.window.catalog_number_list_), QStringList{"ABC-1"});
    QVERIFY(f.window.catalog_number_box_->text().isEmpty());

    // Blanks alone add nothing, not even an empty row.
    QTest::keyClicks(f.window.catalog_number_box_, "   ");
    QTest::keyClick(f.window.catalog_number_box_, Qt::Key_Return);
    QCOMPARE(Entries(f.window.catalog_number_list_), QStringList{"ABC-1"});

    // Raising to capitals also covers accented letters, so "été" is listed as "ÉTÉ".
    TypeText(f.window.catalog_number_box_, QString::fromUtf8("été"));
    QTest::mouseClick(f.window.add_button_, Qt::LeftButton);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(Entries(f.window.catalog_number_list_), (QStringList{"ABC-1", QString::fromUtf8("ÉTÉ")}));
  }

  void emptyListAsksForNumbers() {
    // The record is on loan to Smith, so either a loan to Jones or a return would change it;
    // finding it unchanged rules out both.
    Fixture f({{"A-1", "Smith", "02-01-1995", "", "", 1}});
    const ItemRecord before = f.Read(1);
    // In a fresh window both buttons are enabled although the list is empty. They are disabled
    // only when the last entry is removed, as doubleClickRemovesAnEntry shows.
    QVERIFY(f.window.loan_button_->isEnabled());
    QVERIFY(f.window.receive_button_->isEnabled());
    QTest::keyClicks(f.window.borrower_box_, "Jones");
    f.prompts.expect_message("Need Catalog Number(s)").expect_message("Need Catalog Number(s)");
    QTest::mouseClick(f.window.loan_button_, Qt::LeftButton);
    QTest::mouseClick(f.window.receive_button_, Qt::LeftButton);
    f.prompts.verify();
    for (const ShownMessage& m : f.prompts.messages()) QCOMPARE(m.icon, Icon::None);
    QVERIFY(f.Read(1) == before);
    // With no progress caption, both clicks stopped before any marking began.
    QVERIFY(f.progress.captions.empty());
    QVERIFY(f.window.isVisible());
  }

  void unstorableNumberIsRefused() {
    Fixture f({{"A-1"}});
    // The message is in UTF-8, where the bytes C5 81 are the letter Ł typed below.
    f.prompts.expect_message_starting("The catalog number contains the character \"\xC5\x81\"");
    TypeText(f.window.catalog_number_box_, QString::fromUtf8("Ł-1"));
    QTest::keyClick(f.window.catalog_number_box_, Qt::Key_Return);
    f.prompts.verify();
    QCOMPARE(f.window.catalog_number_list_->count(), 0);
    // The refused text stays in the box to be corrected, while an accepted number empties it.
    QCOMPARE(f.window.catalog_number_box_->text(), QString::fromUtf8("Ł-1"));
  }

  void doubleClickRemovesAnEntry() {
    Fixture f({{"A-1"}});
    f.window.addCatalogNumber("A-1");
    f.window.addCatalogNumber("B-2");
    DoubleClickRow(f.window.catalog_number_list_, 0);
    QCOMPARE(Entries(f.window.catalog_number_list_), QStringList{"B-2"});
    QVERIFY(f.window.loan_button_->isEnabled());
    // Row 0 again: with A-1 gone, B-2 has moved up into its place.
    DoubleClickRow(f.window.catalog_number_list_, 0);
    QCOMPARE(f.window.catalog_number_list_->count(), 0);
    QVERIFY(!f.window.loan_button_->isEnabled());
    QVERIFY(!f.window.receive_button_->isEnabled());
    // Nothing is left to click: the next number is typed.
    QCOMPARE(f.window.focusWidget(), f.window.catalog_number_box_);
    f.window.addCatalogNumber("C-3");
    QVERIFY(f.window.loan_button_->isEnabled());
    QVERIFY(f.window.receive_button_->isEnabled());
  }

  // A mistyped number goes with Delete or BackSpace on it, as with a double-click.
  void deleteAndBackspaceRemoveAnEntry() {
    Fixture f({{"A-1"}});
    for (const char* n : {"A-1", "B-2", "C-3"}) f.window.addCatalogNumber(n);
    f.window.catalog_number_list_->setFocus();
    // The middle entry goes first, to show that its neighbours stay and keep their order.
    f.window.catalog_number_list_->setCurrentRow(1);
    QTest::keyClick(f.window.catalog_number_list_, Qt::Key_Delete);
    QCOMPARE(Entries(f.window.catalog_number_list_), (QStringList{"A-1", "C-3"}));
    f.window.catalog_number_list_->setCurrentRow(0);
    QTest::keyClick(f.window.catalog_number_list_, Qt::Key_Backspace);
    QCOMPARE(Entries(f.window.catalog_number_list_), QStringList{"C-3"});
  }

  // Ctrl+C on the list copies every listed number, one a line in list order.
  void ctrlCCopiesTheListedNumbers() {
    Fixture f({{"A-1"}});
    // addCatalogNumber gets é as the single byte E9, and the clipboard text holds its capital, C3
    // 89 in UTF-8. The numbers are out of alphabetical order, so a sorted copy would fail.
    for (const char* n : {"B-2", "a-1", "Caf\xe9 9"}) f.window.addCatalogNumber(n);
    f.window.catalog_number_list_->setFocus();
    // Cleared first, so text left over from earlier cannot pass for the copy.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(f.window.catalog_number_list_, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8("B-2\nA-1\nCAF\xc3\x89 9"));
    QCOMPARE(f.window.catalog_number_list_->count(), 3);
  }

  void loanMarksTheWholeSetAndCloses() {
    // Records 1, 3 and 4 share one catalog number and record 3 is already out to Smith; record 2
    // must stay as it is.
    Fixture f({{"SET-1"}, {"OTHER"}, {"SET-1", "Smith", "02-01-1995", "", "", 1}, {"SET-1"}});
    const ItemRecord other = f.Read(2);
    // The trailing blanks must not keep the number from matching "SET-1" in the library.
    f.window.addCatalogNumber("SET-1   ");
    QTest::keyClicks(f.window.borrower_box_, " Jones ");
    QTest::mouseClick(f.window.loan_button_, Qt::LeftButton);

    for (int n : {1, 3, 4}) {
      ItemRecord r = f.Read(n);
      QCOMPARE(std::string(r.On_Loan_To.trimmed_right()), std::string("Jones"));
      QCOMPARE(std::string(r.Loaned_On.stored()), std::string("03-07-1995"));
    }
    // Lending a record that is still out moves the earlier borrower to Last_Loaned_To, so Smith is
    // not lost when Jones takes his place.
    QCOMPARE(std::string(f.Read(3).Last_Loaned_To.trimmed_right()), std::string("Smith"));
    QVERIFY(f.Read(2) == other);
    QCOMPARE(f.progress.captions, std::vector<std::string>{"Marking Records..."});
    QVERIFY(f.window.isEnabled());
    QCOMPARE(f.window.result(), int(QDialog::Accepted));
    QVERIFY(!f.window.isVisible());
  }

  void loanWithoutBorrowerAsksForOne() {
    Fixture f({{"SET-1"}});
    const ItemRecord before = f.Read(1);
    // With a number in the list, the missing borrower is the only thing left to stop the loan.
    f.window.addCatalogNumber("SET-1");
    f.prompts.expect_message("WHO'S BORROWING?  ZOR requires a name when lending...");
    QTest::mouseClick(f.window.loan_button_, Qt::LeftButton);
    f.prompts.verify();
    QVERIFY(f.Read(1) == before);
    QVERIFY(f.window.isVisible());
  }

  void receiveTakesTheSetBack() {
    // The second record has its number in small letters and is still taken back by "SET-1", so
    // matching ignores case.
    Fixture f({{"SET-1", "Smith", "02-01-1995", "", "", 1}, {"set-1", "Brown", "02-03-1995", "", "", 1}});
    f.window.addCatalogNumber("SET-1");
    QTest::mouseClick(f.window.receive_button_, Qt::LeftButton);
    QVERIFY(!f.Read(1).OnLoan());
    QVERIFY(!f.Read(2).OnLoan());
    QCOMPARE(std::string(f.Read(2).Last_Loaned_To.trimmed_right()), std::string("Brown"));
    QVERIFY(!f.window.isVisible());
  }

  void unmatchedNumbersStayAndTheWindowStaysOpen() {
    Fixture f({{"SET-1"}, {"SET-1"}});
    f.window.addCatalogNumber("SET-1");
    f.window.addCatalogNumber("NOPE");
    QTest::keyClicks(f.window.borrower_box_, "Jones");
    f.prompts.expect_message("One or more of the CATALOG NUMBERs you entered does not exist in the library.  ZOR has "
                             "left them in the list for your review.");
    QTest::mouseClick(f.window.loan_button_, Qt::LeftButton);
    f.prompts.verify();
    // One unknown number does not hold up the others: SET-1 is lent on both records and leaves the
    // list, and NOPE remains.
    QCOMPARE(Entries(f.window.catalog_number_list_), QStringList{"NOPE"});
    QVERIFY(f.Read(2).OnLoan());
    QVERIFY(f.window.isVisible());
    QVERIFY(f.window.isEnabled());
  }

  void failedWriteIsShownAndTheWindowStaysOpen() {
    Fixture f({{"A-1"}, {"B-2"}});
    f.window.addCatalogNumber("A-1");
    f.window.addCatalogNumber("B-2");
    QTest::keyClicks(f.window.borrower_box_, "Jones");
    // Set only after the library is open, so the one write left goes to record 1 and the write of
    // record 2 fails.
    f.AllowWrites(1);
    f.prompts.expect_message_starting("Could not write record 2");
    QTest::mouseClick(f.window.loan_button_, Qt::LeftButton);
    f.prompts.verify();
    QCOMPARE(f.prompts.messages().back().icon, Icon::Stop);
    // A-1 was written and has left the list; B-2 stays because its record was not marked.
    QCOMPARE(Entries(f.window.catalog_number_list_), QStringList{"B-2"});
    QVERIFY(f.window.isVisible());
  }
};

QTEST_MAIN(BulkLoanWindowTest)
#include "bulk_loan_window_test.moc"
