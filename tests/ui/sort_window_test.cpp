// SPDX-License-Identifier: GPL-3.0-or-later
// The sort window on the offscreen platform: its controls, the keys they give,
// Start SORT on a small library (sorted, refused, failed) and QUIT; and the sort
// button of the main window, which shows record 1 and forgets the list afterwards.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "platform/access_keys.h"
#include "lists/list_window.h"
#include "lists/sort_window.h"
#include "mainwin/main_window.h"
#include "platform/tooltip_switch.h"
#include "support/failing_file.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "ui/ui_support.h"
#include "ui/window_rig.h"

using namespace vantrel;
using vantrel::testing::ReadBytes;
using vantrel::testing::RecordingProgress;
using vantrel::testing::ScriptedPrompts;

namespace {

// Sorts small libraries through the sort window and judges the result from the library itself. A
// Fixture writes the given titles, keeps the file's bytes and opens the library for editing;
// open() then puts up a SortWindow on the rig's services. Tests press its controls and compare
// either the titles read back or the whole file with the kept bytes. Messages must be expected
// before the click that raises them. The last test starts from MainWindow, whose sort button
// blocks while the sort window is up.
struct Fixture : testing::WindowRig {
  explicit Fixture(const std::vector<std::string>& titles, FileOpener opener = PosixFileOpener())
      : WindowRig(std::move(opener)) {
    testing::WriteLibrary(path, titles);
    // Taken before the library is opened, so a later comparison would also catch a change made by
    // opening it.
    before = ReadBytes(path);
    library.EditMode = true;
    if (!library.OpenLibraryFile(path)) QTest::qFail("cannot open the test library", __FILE__, __LINE__);
  }
  // Lists the titles in file order, from record 1 on. A record that cannot be read is left out, so
  // the list comes out short and a comparison with the expected titles fails.
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    ItemRecord r;
    for (int32_t n = 1; n <= library.record_count(); ++n)
      if (library.ReadRecord(n, r) == ReadResult::Ok) out.emplace_back(r.Title.trimmed());
    return out;
  }
  // The window as the sort button opens it.
  SortWindow& open() {
    // A second call destroys the window of the first, so a reference from an earlier open() must
    // not be used afterwards.
    window = std::make_unique<SortWindow>(services);
    // show() returns at once even though the window is modal, which lets the test go on and work
    // it directly.
    window->show();
    return *window;
  }

  // The base class is built before this member, so dir already exists here, and the constructor
  // body can use the path.
  std::string path = dir.file("LIB.ZOR");
  std::string before;
  // Declared last, so it is destroyed first, while the library and services it was built on still
  // exist.
  std::unique_ptr<SortWindow> window;
};

}  // namespace

class SortWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void controlsCarryTheirCaptionsAndTooltips() {
    Fixture f({"A"});
    SortWindow& w = f.open();
    QCOMPARE(w.objectName(), QString("SortForm"));
    QVERIFY(w.isModal());
    struct Control {
      QAbstractButton* button;
      const char* name;
      const char* caption;
      const char* tooltip;
    } controls[] = {
        {w.title_option_, "tioption", "Title", "Sort by TITLE"},
        {w.artist_option_, "aroption", "Artist(s)", "Sort by ARTIST"},
        {w.category_option_, "catoption", "Category", "Sort by CATEGORY"},
        {w.rating_option_, "raoption", "Personal Rating", "Sort by PERSONAL RATING"},
        {w.media_type_option_, "meoption", "Media Type", "Sort by MEDIA TYPE"},
        {w.catalog_number_option_, "caoption", "Catalog Number", "Sort by CATALOG NUMBER"},
        {w.secondary_sort_check_, "SSoption", "Use SECONDARY SORT for primary duplicates",
         "If CHECKED, and sort encounters matches in primary field, it will 'sub-sort' them by the secondary field"},
        {w.secondary_title_option_, "SToption", "TITLE", "Sub-Sort by TITLE"},
        {w.secondary_artist_option_, "SAoption", "ARTIST(S)", "Sub-Sort by ARTIST"},
        {w.secondary_media_type_option_, "SMoption", "MEDIA TYPE", "Sub-Sort by MEDIA TYPE"},
        {w.forward_option_, "aoption", "Forward", "Sorts Alphabetically FORWARD (A to Z)"},
        {w.reverse_option_, "doption", "Reverse", "Sorts Alphabetically REVERSE (Z to A)"},
        {w.start_button_, "Sort", "Start SORT", ""},
        {w.cancel_button_, "CancelButton", "QUIT back to MAIN Screen", ""},
    };
    for (const Control& c : controls) {
      // Checked first, so a missing control is reported by name instead of being dereferenced.
      QVERIFY2(c.button, c.name);
      QCOMPARE(c.button->objectName(), QString(c.name));
      QCOMPARE(WithoutAccessKey(c.button->text()), QString(c.caption));
      QCOMPARE(c.button->toolTip(), QString(c.tooltip));
    }
    QCOMPARE(w.primary_frame_->title(), QString("SORT BY  (primary)"));
    QCOMPARE(w.secondary_frame_->title(), QString("SECONDARY SORT"));
    QCOMPARE(w.order_frame_->title(), QString("SORT ORDER"));
    QCOMPARE(w.attention_frame_->title(), QString("ATTENTION"));
    QCOMPARE(w.attention_frame_->findChild<QLabel*>()->text(),
             QString("On networks, make sure that no other stations are accessing the library file that is about "
                     "to be sorted.  DO NOT sort from a floppy."));
    QCOMPARE(testing::UnnamedControls(&w), QStringList());

    // As it opens: Title, no secondary sort (ARTIST chosen for it), Forward.
    QVERIFY(w.title_option_->isChecked());
    QVERIFY(!w.secondary_sort_check_->isChecked());
    QVERIFY(!w.secondary_frame_->isEnabled());
    QVERIFY(w.secondary_artist_option_->isChecked());
    QVERIFY(w.forward_option_->isChecked());
    QVERIFY(w.rating_option_->isEnabled());
    const QRect screen = w.screen()->availableGeometry();
    QVERIFY(screen.contains(w.frameGeometry()));
  }

  void captionsAndTheRatingFollowTheSettings() {
    Fixture f({"A"});
    f.settings.TitleCaption.set("Tom & Jerry");
    // The literal is split because a hex escape takes in every hex digit after it: the c of "crit"
    // would otherwise be read as part of \xE9.
    f.settings.ArtistCaption.set("Auteur \xE9"
                                 "crit");  // Windows-1252 é
    f.settings.HidePersonalRatingField = true;
    f.settings.PopupHelp = false;
    // Switched on first, so the check at the end can only pass if opening the window applied
    // PopupHelp and turned them off.
    f.tooltips.setEnabled(true);
    SortWindow& w = f.open();
    // An ampersand in a caption is shown, not taken as an access key.
    QCOMPARE(WithoutAccessKey(w.title_option_->text()), QString("Tom && Jerry"));
    // The secondary options show the primary captions in capitals; the É below shows that accented
    // letters are raised too.
    QCOMPARE(WithoutAccessKey(w.secondary_title_option_->text()), QString("TOM && JERRY"));
    QCOMPARE(WithoutAccessKey(w.artist_option_->text()), QString::fromUtf8("Auteur écrit"));
    QCOMPARE(WithoutAccessKey(w.secondary_artist_option_->text()), QString::fromUtf8("AUTEUR ÉCRIT"));
    QVERIFY(!w.rating_option_->isEnabled());
    QVERIFY(!f.tooltips.enabled());
  }

  // Options are clicked through click(): a mouse click at an option's centre may
  // miss its text, which is all of it that takes clicks.
  void theControlsGiveTheKeys() {
    Fixture f({"A"});
    SortWindow& w = f.open();
    struct Case {
      const char* name;
      QAbstractButton* primary;
      bool secondary_box;
      QAbstractButton* secondary;
      QAbstractButton* order;
      SortKeys keys;
    } cases[] = {
        {"as it opens",
         w.title_option_,
         false,
         w.secondary_artist_option_,
         w.forward_option_,
         {ItemField::Title, std::nullopt, false}},
        {"a secondary choice counts only with the box ticked",
         w.catalog_number_option_,
         false,
         w.secondary_media_type_option_,
         w.reverse_option_,
         {ItemField::Catalog_Number, std::nullopt, true}},
        {"rating, then media type",
         w.rating_option_,
         true,
         w.secondary_media_type_option_,
         w.forward_option_,
         {ItemField::Personal_Rating, ItemField::Media_Type, false}},
        {"category, then title, reverse",
         w.category_option_,
         true,
         w.secondary_title_option_,
         w.reverse_option_,
         {ItemField::Category, ItemField::Title, true}},
        {"media type, then artist",
         w.media_type_option_,
         true,
         w.secondary_artist_option_,
         w.forward_option_,
         {ItemField::Media_Type, ItemField::Artist, false}},
        {"artist, then artist",
         w.artist_option_,
         true,
         w.secondary_artist_option_,
         w.forward_option_,
         {ItemField::Artist, ItemField::Artist, false}},
    };
    for (const Case& c : cases) {
      c.primary->click();
      // A click toggles the box and its state carries over from the case before, so it is clicked
      // only when it differs. Over this table that happens once, at the third case.
      if (w.secondary_sort_check_->isChecked() != c.secondary_box) w.secondary_sort_check_->click();
      QCOMPARE(w.secondary_frame_->isEnabled(), c.secondary_box);
      // With the box unticked the frame is disabled, and click() does nothing on a disabled
      // button.
      if (c.secondary_box) c.secondary->click();
      c.order->click();
      // Exactly one order is chosen at any time.
      QCOMPARE(w.forward_option_->isChecked(), c.order == w.forward_option_);
      QCOMPARE(w.reverse_option_->isChecked(), c.order == w.reverse_option_);
      // keys() reports the choice without judging it: the last case gets Artist for both keys,
      // although Start SORT refuses a matching pair.
      const SortKeys k = w.keys();
      QVERIFY2(k.primary == c.keys.primary && k.secondary == c.keys.secondary && k.reverse == c.keys.reverse, c.name);
    }
  }

  void startSortSortsTheLibraryAndCloses() {
    Fixture f({"cherry", "Apple", "banana"});
    // Set away from 1, so that the 1 checked below must come from the sort.
    f.library.CurrentRecord = 2;
    SortWindow& w = f.open();
    w.reverse_option_->click();
    // Enter presses Start SORT.
    QTest::keyClick(&w, Qt::Key_Return);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(w.startPressed());
    QVERIFY(w.isEnabled());
    QCOMPARE(f.titles(), (std::vector<std::string>{"cherry", "banana", "Apple"}));
    QCOMPARE(f.library.CurrentRecord, 1);
    // Sorting and writing are two stages of one progress display, which is ended once.
    QCOMPARE(f.progress.captions, (std::vector<std::string>{"Sorting...", "Writing to disk..."}));
    QCOMPARE(f.progress.ends, 1);
  }

  void refusedOrFailedSortsTellAndStayOpen() {
    // Shared with the opener, so the test can limit the writes after the library has been opened.
    auto budget = std::make_shared<testing::WriteBudget>();
    Fixture f({"b", "a"}, testing::FailingOpener(budget));
    SortWindow& w = f.open();
    w.secondary_sort_check_->click();
    // Title is already the primary key as the window opens, so this makes both keys the same.
    w.secondary_title_option_->click();
    f.prompts.expect_message("Primary and Secondary are not allowed to match");
    QTest::mouseClick(w.start_button_, Qt::LeftButton);
    f.prompts.verify();
    QCOMPARE(f.prompts.messages().back().icon, Icon::Stop);
    QVERIFY(w.isVisible());
    // startPressed() tells that the button was pressed, not that a sort succeeded: it is true
    // after a refusal as well.
    QVERIFY(w.startPressed());
    // The refusal comes before any work, so no progress was shown.
    QVERIFY(f.progress.captions.empty());

    // The disk is full: told, and the library stays as it was.
    w.secondary_artist_option_->click();
    // Set only now, so the limit falls on the sort and not on the fixture's opening of the
    // library.
    budget->writes_left = 1;
    f.prompts.expect_message_starting("Could not write the new library file beside " + f.path);
    QTest::mouseClick(w.start_button_, Qt::LeftButton);
    f.prompts.verify();
    QCOMPARE(f.prompts.messages().back().icon, Icon::Stop);
    QVERIFY(w.isVisible());
    QVERIFY(w.isEnabled());
    QCOMPARE(ReadBytes(f.path), f.before);
  }

  void quitClosesWithoutSorting() {
    Fixture f({"b", "a"});
    // Both ways out run on the same fixture, each with a new window, so the file check after the
    // loop covers the two together.
    for (bool escape : {false, true}) {
      SortWindow& w = f.open();
      if (escape) QTest::keyClick(&w, Qt::Key_Escape);
      else QTest::mouseClick(w.cancel_button_, Qt::LeftButton);
      QVERIFY(!w.isVisible());
      QCOMPARE(w.result(), int(QDialog::Rejected));
      QVERIFY(!w.startPressed());
    }
    QCOMPARE(ReadBytes(f.path), f.before);
    QVERIFY(f.progress.captions.empty());
  }

  // The sort button: after the sort the main window shows the new record 1 and
  // the RETURN TO EXISTING LIST button is gone; QUIT leaves the list as it was.
  void theMainWindowShowsRecordOneAndForgetsTheList() {
    Fixture f({"cherry", "Apple", "banana"});
    MainWindow main(f.services);
    ListWindow list(f.services);
    main.setListWindow(&list);
    main.initMainWindow();
    main.commands().ChooseStartMode();
    // Starting on record 3 makes staying put (after QUIT) and going to record 1 (after a sort)
    // tell apart.
    f.library.CurrentRecord = 3;
    main.commands().ShowCurrentRecord();
    // No list is built here; marking one as existing is enough to bring up the button.
    main.commands().MarkListExists();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto* rtl = main.findChild<QPushButton*>("RTLButton");
    auto* sort_button = main.findChild<QToolButton*>("SortRecordsButton");
    auto* counter = main.findChild<QLabel*>("RNlabel");
    QVERIFY(rtl && sort_button && counter);
    QVERIFY(rtl->isVisible());

    // Run from inside the modal window, once it is up.
    auto press = [](const char* button) {
      // The timer has to be set before the sort button is clicked, because that click returns only
      // when the modal window has closed. The timer then fires in the window's own event loop. The
      // button name is captured by value, since press() has returned by then.
      QTimer::singleShot(0, [button] {
        QWidget* w = QApplication::activeModalWidget();
        // The name check keeps the click from landing in some other modal window.
        if (!w || w->objectName() != "SortForm") return QTest::qFail("no sort window", __FILE__, __LINE__);
        QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton);
      });
    };
    press("CancelButton");
    sort_button->click();
    QVERIFY(rtl->isVisible());
    QCOMPARE(counter->text(), QString("Record  3 of  3"));

    press("Sort");
    sort_button->click();
    QVERIFY(!rtl->isVisible());
    QCOMPARE(counter->text(), QString("Record  1 of  3"));
    // Title and Forward are the choices as the window opens, so Apple moves from record 2 to
    // record 1 and the main window must read it afresh.
    QCOMPARE(main.findChild<QLineEdit*>("TitleBox")->text(), QString("Apple"));
    QCOMPARE(f.titles(), (std::vector<std::string>{"Apple", "banana", "cherry"}));
  }
};

QTEST_MAIN(SortWindowTest)
#include "sort_window_test.moc"
