// SPDX-License-Identifier: GPL-3.0-or-later
// The search-and-replace window on the offscreen platform.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "platform/access_keys.h"
#include "search/replace_window.h"
#include "search/search_replace.h"
#include "ui/window_rig.h"
#include "unit/loan_test_library.h"

using namespace vantrel;
using namespace vantrel::testing;

// Works a ReplaceWindow through its own widgets on a library of two records that differ in how
// their media type is typed. Each test builds a fresh Fixture and hands the window the rig's
// services and one record read back from the library, which is what the CURRENT button copies
// from. A message has to be expected in the rig's prompts before the click that raises it, and the
// outcome is checked by reading a record again.
class ReplaceWindowTest : public QObject {
  Q_OBJECT

  // Two records of one media type, typed differently, on one shelf.
  struct Fixture : WindowRig {
    Fixture() {
      std::vector<ItemRecord> records;
      for (int i = 1; i <= 2; ++i) {
        ItemRecord r = MakeLoanRecord({}, "item " + std::to_string(i));
        r.Media_Type.set(i == 1 ? "Vinyl" : "vinyl  ");
        r.Location.set("Shelf 9");
        records.push_back(r);
      }
      OpenRecords("LOANS.ZOR", records);
      // Two media types against one category let the item counts (2, then 1, then 0 for LOCATION)
      // show which list filled the boxes.
      pick_lists.media_types = {"Audio CD", "Vinyl"};
      pick_lists.categories = {"BOOK - Fiction"};
    }
  };

 private slots:
  void controlsListsAndLimits() {
    Fixture f;
    ReplaceWindow w(f.services, f.Read(2));
    QCOMPARE(w.objectName(), QString("ReplaceForm"));
    QCOMPARE(w.windowTitle(), QString("Vantrel"));
    QCOMPARE(w.field_box_->count(), 3);
    QCOMPARE(w.field_box_->itemText(2), QString("LOCATION"));
    QCOMPARE(w.field_box_->toolTip(), QString("Field to Search"));
    QCOMPARE(WithoutAccessKey(w.replace_button_->text()), QString("Start SEARCH && REPLACE"));
    QCOMPARE(WithoutAccessKey(w.take_current_button_->text()), QString("CURRENT"));
    QCOMPARE(w.quit_button_->toolTip(), QString("EXIT back to main screen"));
    QCOMPARE(w.search_for_box_->count(), 2);  // the media types
    QCOMPARE(w.search_for_box_->lineEdit()->maxLength(), 20);
    QCOMPARE(w.search_for_box_->currentText(), QString());
    w.field_box_->setCurrentIndex(1);
    // Qt sends activated only when a user picks an item, so the test emits it after setting the
    // index.
    emit w.field_box_->activated(1);
    QCOMPARE(w.replace_box_->count(), 1);
    QCOMPARE(w.replace_box_->lineEdit()->maxLength(), 30);
    w.field_box_->setCurrentIndex(2);
    emit w.field_box_->activated(2);
    QCOMPARE(w.search_for_box_->count(), 0);  // locations are typed
    w.take_current_button_->click();
    QCOMPARE(w.search_for_box_->currentText(), QString("Shelf 9"));
    QVERIFY(UnnamedControls(&w).isEmpty());
  }

  void runChangesTheMatchesAndCloses() {
    Fixture f;
    ReplaceWindow w(f.services, f.Read(1));
    w.show();
    f.prompts.expect_message(kIncompleteMessage);
    w.replace_button_->click();
    QVERIFY(w.isVisible());
    // Neither record holds "VINYL" in this spelling, so the count of 2 below shows that letter
    // case does not matter in a match.
    QTest::keyClicks(w.search_for_box_->lineEdit(), "VINYL");
    QTest::keyClicks(w.replace_box_->lineEdit(), "LP record");
    f.prompts.expect_message(" 2 Records have been changed.");
    w.replace_button_->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(std::string(f.Read(2).Media_Type.trimmed_right()), std::string("LP record"));
    QVERIFY(w.isEnabled());
  }
};

QTEST_MAIN(ReplaceWindowTest)
#include "replace_window_test.moc"
