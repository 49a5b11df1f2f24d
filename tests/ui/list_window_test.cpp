// SPDX-License-Identifier: GPL-3.0-or-later
// The record list window on the offscreen platform: building, header change,
// sorting, removing highlighted entries, double-click back to the main window,
// the messages of an empty list and the search within the list.
#include <QFontInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include "common/ansi_text.h"
#include "lists/list_window.h"
#include "lists/search_list_dialog.h"
#include "platform/tooltip_switch.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "ui/ui_support.h"
#include "ui/window_rig.h"

using namespace vantrel;
using vantrel::testing::RecordingProgress;
using vantrel::testing::ScriptedPrompts;

namespace {

// Drives ListWindow through its widgets, menu actions and signals, and reads the outcome back from
// the list's model, the window title, the recorded progress and the scripted prompts. A test makes
// its own Fixture, which opens the given records and shows the window with nothing listed yet.
// Fixture::build then fills the shared record_list and tells the window, so a test that needs
// entries calls it first. Settings and list belong to the rig, so a change made there is what the
// window works with. Progress counts and captions show whether work ran, and which ran last.
ItemRecord Rec(const char* title, const char* loan = "") {
  ItemRecord r = ItemRecord::Blank();
  r.Title.set(title);
  r.On_Loan_To.set(loan);
  return r;
}

// Reads the display text row by row from the model, so rows scrolled out of view count too and the
// order is the one on screen.
QStringList Lines(const QListView* view) {
  QStringList out;
  for (int i = 0; i < view->model()->rowCount(); ++i) out << view->model()->index(i, 0).data().toString();
  return out;
}

// Holds only for header 0, where the title fills the first 40 characters; under header 2 the same
// cut falls within the blank artist column.
QString Title(const QString& line) { return line.left(40).trimmed(); }

QStringList Titles(const QListView* view) {
  QStringList out;
  for (const QString& l : Lines(view)) out << Title(l);
  return out;
}

}  // namespace

// QtTest runs the private slots as separate tests. With the fixture local to each slot, no list,
// setting or queued prompt carries over into the next.
class ListWindowTest : public QObject {
  Q_OBJECT

  struct Fixture : testing::WindowRig {
    // The rig base is constructed first, then the window member from its services, and only then
    // this body, which opens the records before the window is shown. The two widgets are found by
    // object name, so renaming them in the window leaves null pointers here.
    explicit Fixture(const std::vector<ItemRecord>& records) {
      OpenRecords("LIST.ZOR", records);
      window.show();
      list = window.findChild<QListView*>("ListBox");
      header = window.findChild<QComboBox*>("HeaderBox");
    }
    // Replaces the highlights with exactly these zero-based rows. The Select flag adds row by row,
    // and going through the selection model leaves the current index where it was.
    void select(std::initializer_list<int> rows) {
      list->selectionModel()->clearSelection();
      for (int r : rows) list->selectionModel()->select(list->model()->index(r, 0), QItemSelectionModel::Select);
    }
    // The single click goes first so that the entry is highlighted when the double-click arrives.
    // Tests of a double-click with nothing selected send mouseDClick alone instead.
    void doubleClickAt(QPoint p) {
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, p);
    }
    // What the main window's list button does to the list window.
    void build(const SearchCriteria& criteria) {
      Status s = record_list.BuildNew(library, settings, criteria, progress, prompts);
      if (!s) prompts.inform(s.message(), Icon::Stop);
      // Called after a failed build as well, so the window follows whatever record_list holds by
      // then.
      window.listReplaced();
    }
    // visualRect answers in viewport coordinates, so the point must be sent to list->viewport(),
    // not to the list itself.
    QPoint rowCenter(int row) const { return list->visualRect(list->model()->index(row, 0)).center(); }

    ListWindow window{services};
    QListView* list = nullptr;
    QComboBox* header = nullptr;
  };

 private slots:
  void controlsCarryTheirNamesAndTexts() {
    Fixture f({Rec("a")});
    QCOMPARE(f.window.objectName(), QString("ListForm"));
    // The placeholder title stands until a list is built; this fixture has not built one.
    QCOMPARE(f.window.windowTitle(), QString("XX of XXXX Records Listed"));
    struct Control {
      const char* name;
      const char* tooltip;
    } controls[] = {
        {"HeaderBox", "HEADER Type - (Click and choose) - Edit from Options Menu"},
        {"Command3D1", "SEARCH Listed Records (new list created from results)"},
        {"SortListButton", "SORT List Alphabetically"},
        {"PrintButton", "PRINT Listed Records"},
        {"PrintLabelsButton", "Print Media Labels for Listed Records"},
        {"QuitButton", "EXIT to Main Screen"},
    };
    for (const Control& c : controls) {
      QWidget* w = f.window.findChild<QWidget*>(c.name);
      QVERIFY2(w, c.name);
      QCOMPARE(w->toolTip(), QString(c.tooltip));
    }
    QVERIFY(f.list);
    QCOMPARE(f.list->selectionMode(), QAbstractItemView::ExtendedSelection);
    // Entries are plain text lines whose columns are padded with blanks, so they line up only in a
    // fixed-pitch font.
    QVERIFY(QFontInfo(f.list->font()).fixedPitch());

    QStringList menus;
    for (QAction* a : f.window.menuBar()->actions()) menus << a->text();
    QCOMPARE(menus, (QStringList{"&Options", "&Help"}));
    // Separators are actions too and give an empty text, which accounts for the "" entries in the
    // expected lists.
    QStringList options;
    for (QAction* a : f.window.menuBar()->actions()[0]->menu()->actions()) options << a->text();
    QCOMPARE(options, (QStringList{"S&ort List", "&Search List", "&Print List", "Print &Labels", "",
                                   "Edit Current &Header", "&Export List (LIST.TXT)", "", "E&xit"}));
    QStringList popup;
    for (QAction* a : f.window.popupMenu()->actions()) popup << a->text();
    QCOMPARE(popup, (QStringList{"Show ONLY highlighted items", "Remove Highlighted Items", "", "&Quit"}));

    QCOMPARE(f.header->count(), 7);
    QCOMPARE(f.header->currentIndex(), 0);
    QCOMPARE(f.header->itemText(1), QString::fromStdString(HeaderTitleLine(f.settings, 1)));

    // The expected message is queued before the action is triggered, because the prompt is
    // answered while trigger() runs.
    f.prompts.expect_message(
        "Double-Click on an item to VIEW it's FULL record from the main screen.\n\n"
        "Click ONCE on an item to HIGHLIGHT it.  If you've highlighted items, click the right mouse button for "
        "the HIGHLIGHT menu.");
    f.window.items().help->trigger();
    QCOMPARE(f.prompts.messages().back().icon, Icon::Information);
  }

  // Garbled column widths make a header line far wider than any screen; the window
  // still opens within the screen.
  void wideHeaderStaysWithinTheScreen() {
    Fixture f({Rec("a")});
    f.window.hide();
    for (int j = 1; j <= kListColumns; ++j) {
      f.settings.ListFieldCode.set(1, j, 2);  // artist, 100 characters wide
      f.settings.ListColumnWidth.set(1, j, 100);
    }
    // The fixture's own window was constructed before the settings changed, so a second one is
    // made over the same services to meet the wide header.
    ListWindow wide(f.services);
    wide.show();
    // Screen and frame geometry are compared only once the window is exposed; frameGeometry also
    // counts any window decoration.
    QVERIFY(QTest::qWaitForWindowExposed(&wide));
    const QRect screen = wide.screen()->availableGeometry();
    QVERIFY2(wide.frameGeometry().width() <= screen.width(), qPrintable(QString::number(wide.width())));
    QVERIFY(wide.frameGeometry().height() <= screen.height());
  }

  // Records hold single-byte text, so é is the byte E9 there and must reach the view as Unicode.
  // An unsorted build keeps library order: Zebra, Café, Apple.
  void buildsAThreeRecordList() {
    Fixture f({Rec("Zebra"), Rec("Caf\xE9"), Rec("Apple")});
    f.build({});
    QCOMPARE(f.window.windowTitle(), QString(" 3  of  3  Records Listed"));
    QCOMPARE(Titles(f.list), (QStringList{"Zebra", QString::fromUtf8("Café"), "Apple"}));
    // "Zebra" has 5 characters, yet its line has 86: lines are padded to the full width of the
    // header's columns.
    QCOMPARE(Lines(f.list)[0].size(), 86);
    QCOMPARE(f.progress.captions.back(), std::string("Searching & Building List..."));
    QVERIFY(f.window.isEnabled());

    // Lower-case "café" finds "Café", so the match ignores case. The title then counts 1 listed
    // entry against the 3 records of the library.
    f.build({SearchBy::Title, LockType::TextAnywhere, "caf\xE9"});
    QCOMPARE(f.window.windowTitle(), QString(" 1  of  3  Records Listed"));
    QCOMPARE(Titles(f.list), QStringList{QString::fromUtf8("Café")});
  }

  // Self-sorting is switched on before the build, which then needs no separate sort. The capital C
  // tells the orders apart: by character code it would come first (C, a, b), ignoring case it
  // comes last.
  void selfSortingListIsInOrder() {
    Fixture f({Rec("b"), Rec("C"), Rec("a")});
    f.window.setSelfSorting(true);
    f.build({});
    QCOMPARE(Titles(f.list), (QStringList{"a", "b", "C"}));
  }

  void choosingAnotherHeaderReformats() {
    Fixture f({Rec("b"), Rec("a")});
    f.build({});
    const int begins = f.progress.begins;
    // The header in force: nothing happens.
    f.header->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which QComboBox reserves for a user's choice, so
    // the tests emit it by hand.
    emit f.header->activated(0);
    QCOMPARE(f.progress.begins, begins);

    f.header->setCurrentIndex(2);  // Artist 45 + 1, Title 40
    emit f.header->activated(2);
    QCOMPARE(f.window.list().current_header(), 2);
    QCOMPARE(f.progress.captions.back(), std::string("Adjusting List..."));
    // The artist is blank, so its 45 characters and the 1 between the columns give 46 blanks; the
    // title follows, padded to 40, and the line is again 86 long.
    QCOMPARE(Lines(f.list)[0], QString(46, ' ') + QString("b").leftJustified(40));
    // Only the count is of use here, since the first 40 characters of these lines are all blank.
    QCOMPARE(Titles(f.list).size(), 2);

    // With the sort-on-header-change preference the list is sorted afterwards.
    f.settings.AutoSortOnHeaderChange = true;
    f.header->setCurrentIndex(0);
    emit f.header->activated(0);
    // Until now the entries stood as b, a; the new order comes from the header change alone. The
    // last caption being the sort's shows that it ran after the reformatting.
    QCOMPARE(Titles(f.list), (QStringList{"a", "b"}));
    QCOMPARE(f.progress.captions.back(), std::string("Sorting List..."));
  }

  // Arrow keys step through the headers without formatting every step: the
  // lines change once, under the header the keys came to rest on.
  void headerArrowKeysReformatOnceTheChoiceRests() {
    Fixture f({Rec("b"), Rec("a")});
    f.build({});
    const int begins = f.progress.begins;
    f.header->setFocus();
    QTest::keyClick(f.header, Qt::Key_Down);
    QTest::keyClick(f.header, Qt::Key_Down);
    QTest::keyClick(f.header, Qt::Key_Down);
    QCOMPARE(f.header->currentIndex(), 3);
    QCOMPARE(f.progress.begins, begins);  // nothing formatted yet
    QCOMPARE(f.window.list().current_header(), 0);
    // The keys move the box at once but the list follows later, so this polls with the event loop
    // running. The count is checked next: three key presses, one formatting run.
    QTRY_COMPARE(f.window.list().current_header(), 3);
    QCOMPARE(f.progress.begins, begins + 1);
    QCOMPARE(f.progress.captions.back(), std::string("Adjusting List..."));
    QCOMPARE(Lines(f.list)[0], QString::fromStdString(FormatListLine(Rec("b"), f.settings, 3)));
    // A choice made in the open list applies at once.
    f.header->setCurrentIndex(1);
    emit f.header->activated(1);
    // Compared without waiting, unlike after the arrow keys: activated must apply the header
    // before it returns.
    QCOMPARE(f.window.list().current_header(), 1);
  }

  // The library has a record but no list was built. The choice is refused and the box goes back to
  // 0, so that box and list still name the same header.
  void headerChangeOnAnEmptyListDoesNothing() {
    Fixture f({Rec("a")});
    f.header->setCurrentIndex(3);
    emit f.header->activated(3);
    QCOMPARE(f.window.list().current_header(), 0);
    QCOMPARE(f.header->currentIndex(), 0);
    QCOMPARE(f.progress.begins, 0);
  }

  void sortButtonSortsCaseInsensitively() {
    Fixture f({Rec("b"), Rec("C"), Rec("a")});
    f.build({});
    QTest::mouseClick(f.window.findChild<QToolButton*>("SortListButton"), Qt::LeftButton);
    QCOMPARE(Titles(f.list), (QStringList{"a", "b", "C"}));
    QCOMPARE(f.window.windowTitle(), QString(" 3  of  3  Records Listed"));
    // Options > Sort List presses the same button.
    f.build({});
    f.window.items().sort->trigger();
    QCOMPARE(Titles(f.list), (QStringList{"a", "b", "C"}));
  }

  void removeAndKeepHighlighted() {
    Fixture f({Rec("a"), Rec("b"), Rec("c"), Rec("d")});
    f.build({});
    // Rows 1 and 3 are b and d, so removing them leaves a and c. Further down, keeping rows 0 and
    // 2 must give the same two entries.
    f.select({1, 3});
    f.window.items().remove_highlighted->trigger();
    QCOMPARE(Titles(f.list), (QStringList{"a", "c"}));
    QCOMPARE(f.window.windowTitle(), QString(" 2  of  4  Records Listed"));
    QCOMPARE(f.progress.captions.back(), std::string("Removing..."));

    f.build({});
    f.select({0, 2});
    f.window.items().show_only_highlighted->trigger();
    QCOMPARE(Titles(f.list), (QStringList{"a", "c"}));
    QVERIFY(f.list->selectionModel()->selectedIndexes().isEmpty());

    // The right button opens the menu over the highlights as they are, even when
    // pressed on an entry that is not highlighted.
    f.build({});
    f.select({0, 2});
    QTest::mousePress(f.list->viewport(), Qt::RightButton, {}, f.rowCenter(1));
    QTest::mouseRelease(f.list->viewport(), Qt::RightButton, {}, f.rowCenter(1));
    QCOMPARE(f.list->selectionModel()->selectedRows().size(), 2);
    f.window.items().show_only_highlighted->trigger();
    QCOMPARE(Titles(f.list), (QStringList{"a", "c"}));
    QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, f.rowCenter(1));  // the left button still highlights
    QCOMPARE(f.list->selectionModel()->selectedRows().size(), 1);
    // Undoes the highlight of the click above, so that the next action really finds nothing
    // highlighted.
    f.list->selectionModel()->clearSelection();

    f.window.items().show_only_highlighted->trigger();  // nothing highlighted: the list empties
    QCOMPARE(f.list->model()->rowCount(), 0);
    QVERIFY(f.window.windowTitle().startsWith(" 0  of"));
  }

  void doubleClickViewsTheEntry() {
    Fixture f({Rec("a"), Rec("b"), Rec("c")});
    f.window.setSelfSorting(true);
    f.build({SearchBy::NoCriteria, LockType::TextAnywhere, ""});
    QSignalSpy back(&f.window, &ListWindow::recordChosen);
    f.doubleClickAt(f.rowCenter(2));
    QCOMPARE(back.count(), 1);
    // The signal carries the record's number in the library, counted from 1, not the row: row 2
    // holds record 3.
    QCOMPARE(back.last().at(0).toInt(), 3);
  }

  void doubleClickWithNothingSelectedViewsTheEntryClickedLast() {
    Fixture f({Rec("c"), Rec("a"), Rec("b")});
    f.window.setSelfSorting(true);
    // Sorting makes rows and record numbers differ, so a mix-up of the two would show: row 1 is
    // record 3 and row 2 is record 1.
    f.build({});  // a (2), b (3), c (1)
    QSignalSpy back(&f.window, &ListWindow::recordChosen);
    // 200 pixels under the last entry, where a double-click hits no entry and the window has to
    // fall back on a remembered one.
    const QPoint below = f.rowCenter(2) + QPoint(0, 200);
    // Nothing clicked yet: the second entry.
    QTest::mouseDClick(f.list->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(back.count(), 1);
    QCOMPARE(back.last().at(0).toInt(), 3);

    QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, f.rowCenter(2));
    // Selection and current index are both cleared, so only the position the window itself
    // remembers can lead to row 2, which is record 1.
    f.list->selectionModel()->clearSelection();
    f.list->setCurrentIndex(QModelIndex());
    QTest::mouseDClick(f.list->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(back.count(), 2);
    QCOMPARE(back.last().at(0).toInt(), 1);

    // A remembered position beyond the list's end: nothing happens.
    f.build({SearchBy::Title, LockType::TextAnywhere, "a"});
    f.list->selectionModel()->clearSelection();
    f.list->setCurrentIndex(QModelIndex());
    QTest::mouseDClick(f.list->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(back.count(), 2);
  }

  // The keyboard finishes as the mouse does: Enter, the keypad's Enter and
  // Space on an entry open it; Escape leaves as EXIT does.
  void enterSpaceAndEscapeFinishByKeyboard() {
    Fixture f({Rec("a"), Rec("b"), Rec("c")});
    f.build({});
    QSignalSpy chosen(&f.window, &ListWindow::recordChosen);
    QSignalSpy back(&f.window, &ListWindow::returnRequested);
    const struct {
      Qt::Key key;
      Qt::KeyboardModifiers mods;
      int row;
    } cases[] = {{Qt::Key_Return, {}, 0}, {Qt::Key_Enter, Qt::KeypadModifier, 1}, {Qt::Key_Space, {}, 2}};
    // The list is unsorted, so row r holds record r + 1; as each key is pressed once, r + 1 is
    // also the number of signals so far.
    for (const auto& c : cases) {
      f.list->setFocus();
      f.list->setCurrentIndex(f.list->model()->index(c.row, 0));
      QTest::keyClick(f.list, c.key, c.mods);
      QCOMPARE(chosen.count(), c.row + 1);
      QCOMPARE(chosen.last().at(0).toInt(), c.row + 1);
    }
    f.window.show();
    f.window.activateWindow();
    // Keyboard focus and window shortcuts need an active window, so Escape is sent only after
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.list->setFocus();
    QTest::keyClick(f.list, Qt::Key_Escape);
    QCOMPARE(back.count(), 1);
    // Still 3: Escape asks to return without choosing the current entry.
    QCOMPARE(chosen.count(), 3);
  }

  // Shown anew, the list takes the keyboard with its first line current and
  // highlighted: Down and Enter work at once. Escape on the open header box
  // closes the drop-down only. A line is read with its columns' captions.
  void opensReadyForTheKeyboard() {
    Fixture f({Rec("a"), Rec("b"), Rec("c")});
    // Hidden, filled and shown again, so that the window is shown with entries to make current.
    f.window.hide();
    f.build({});
    QSignalSpy chosen(&f.window, &ListWindow::recordChosen);
    QSignalSpy back(&f.window, &ListWindow::returnRequested);
    f.window.show();
    f.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QCOMPARE(QApplication::focusWidget(), f.list);
    QCOMPARE(f.list->currentIndex().row(), 0);
    QVERIFY(f.list->selectionModel()->isSelected(f.list->currentIndex()));
    QTest::keyClick(f.list, Qt::Key_Down);
    QTest::keyClick(f.list, Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
    // Row 0 is current on opening, so one Down reaches row 1, which is record 2.
    QCOMPARE(chosen.last().at(0).toInt(), 2);

    f.header->setFocus();
    f.header->showPopup();
    QTRY_VERIFY(f.header->view()->isVisible());
    // While the drop-down is open its view takes the keys. The Escape must stop there and not
    // reach the window, where it would request the return.
    QTest::keyClick(f.header->view(), Qt::Key_Escape);
    QTRY_VERIFY(!f.header->view()->isVisible());
    QVERIFY(f.window.isVisible());
    QCOMPARE(back.count(), 0);

    const QString read = f.list->model()->index(1, 0).data(Qt::AccessibleTextRole).toString();
    // The accessible text is separate from the padded display line: caption and value in pairs,
    // with a blank borrower read as NO.
    QCOMPARE(read, QString("Title: b, On Loan?: NO"));
  }

  void exitAndCloseReturnToTheMainWindow() {
    Fixture f({Rec("a")});
    QSignalSpy back(&f.window, &ListWindow::returnRequested);
    QTest::mouseClick(f.window.findChild<QToolButton*>("QuitButton"), Qt::LeftButton);
    f.window.items().exit->trigger();
    f.window.close();
    // One signal for each way out; closing the window counts as a return just like the button and
    // the menu item.
    QCOMPARE(back.count(), 3);
  }

  void emptyListMessages() {
    Fixture f({Rec("a")});
    QSignalSpy back(&f.window, &ListWindow::returnRequested);
    // Queued in the order of the actions below: print, print labels, export.
    f.prompts.expect_message("Nothing to print...").expect_message("Nothing to print...");
    f.prompts.expect_message("Nothing to Export...");
    QTest::mouseClick(f.window.findChild<QToolButton*>("PrintButton"), Qt::LeftButton);
    QTest::mouseClick(f.window.findChild<QToolButton*>("PrintLabelsButton"), Qt::LeftButton);
    f.window.items().export_list->trigger();
    f.prompts.verify();
    for (const auto& m : f.prompts.messages()) QCOMPARE(m.icon, Icon::Exclamation);

    QSignalSpy chosen(&f.window, &ListWindow::recordChosen);
    QTest::mouseDClick(f.list->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(back.count(), 0);
    QCOMPARE(chosen.count(), 0);
    // With nothing listed the sort button does not even start the progress display.
    QTest::mouseClick(f.window.findChild<QToolButton*>("SortListButton"), Qt::LeftButton);
    QCOMPARE(f.progress.begins, 0);
  }

  void searchWithinTheListNarrowsAndAsksForTheReset() {
    Fixture f({Rec("a", "Ann"), Rec("b"), Rec("c", "Bob")});
    f.build({});
    QSignalSpy reset(&f.window, &ListWindow::resetMainCriteriaRequested);
    f.settings.ResetAfterSearchList = true;
    QTest::mouseClick(f.window.findChild<QToolButton*>("Command3D1"), Qt::LeftButton);
    // A QPointer turns null when the dialog is deleted, which lets the wait below detect the
    // deletion; a plain pointer would dangle.
    QPointer<SearchListDialog> dialog = f.window.findChild<SearchListDialog*>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    auto* by = dialog->findChild<QComboBox*>("SearchBox");
    by->setCurrentIndex(EntryIndex(SearchBy::ItemsOnLoan) - 1);
    // Positions in this box are one lower than EntryIndex, which the main window's box uses.
    emit by->activated(EntryIndex(SearchBy::ItemsOnLoan) - 1);
    QTest::mouseClick(dialog->findChild<QToolButton*>("SearchButton"), Qt::LeftButton);
    QCOMPARE(reset.count(), 1);
    // No Lock On text is typed, so any borrower counts: a (Ann) and c (Bob) stay, b has none.
    QCOMPARE(Titles(f.list), (QStringList{"a", "c"}));
    QCOMPARE(f.window.windowTitle(), QString(" 2  of  3  Records Listed"));
    QCOMPARE(f.progress.captions.back(), std::string("Searching List..."));
    // The deletion may come only once the event loop runs, hence the polling. It also ensures that
    // the next findChild cannot pick up the old dialog.
    QTRY_VERIFY(!dialog);

    // Without the preference the main window's criteria stay; the menu item opens
    // the same dialog, and a search matching nothing empties the list.
    f.settings.ResetAfterSearchList = false;
    f.window.items().search->trigger();
    dialog = f.window.findChild<SearchListDialog*>();
    QVERIFY(dialog);
    auto* lock_on = dialog->findChild<QComboBox*>("LockOnBox");
    QTest::keyClicks(lock_on->lineEdit(), "zzz");
    QTest::keyClick(lock_on->lineEdit(), Qt::Key_Return);
    // Still the 1 from the first search: with the preference off, no second request is sent.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(f.list->model()->rowCount(), 0);
    QVERIFY(f.window.windowTitle().startsWith(" 0  of"));
    QTRY_VERIFY(!dialog);
  }
};

// Supplies main() with a QApplication. The moc file is included after it because the Q_OBJECT
// class is defined in this source file, not in a header.
QTEST_MAIN(ListWindowTest)
#include "list_window_test.moc"
