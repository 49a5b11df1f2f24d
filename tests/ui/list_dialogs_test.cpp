// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of the record list window on the offscreen platform: LIST.TXT
// export, the column header editor and the search within the list.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>
#include <filesystem>

#include "platform/access_keys.h"
#include "lists/header_editor_dialog.h"
#include "lists/list_export_dialog.h"
#include "lists/list_window.h"
#include "platform/tooltip_switch.h"
#include "lists/search_list_dialog.h"
#include "storage/settings_file.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "ui/ui_support.h"
#include "ui/window_rig.h"

using namespace vantrel;
using vantrel::testing::ReadBytes;
using vantrel::testing::RecordingProgress;
using vantrel::testing::ScopedCwd;
using vantrel::testing::ScriptedPrompts;

namespace {

// Scripted prompts are given these texts in full, so a change of wording or spacing in the
// program, such as the two blanks between sentences, has to be made here too.
constexpr const char* kConfirm =
    "ZOR will create a file called LIST.TXT in the current directory.  Are you READY TO PROCEED?";
constexpr const char* kSuccess =
    "The file LIST.TXT has been created successfully.  The file is located in the current directory.";

// A missing label gives a placeholder such as "<no GrandTotal>" instead of a null pointer access,
// so the comparison fails with the name of the label it could not find.
QString Text(QWidget* parent, const char* name) {
  auto* l = parent->findChild<QLabel*>(name);
  return l ? l->text() : QString("<no %1>").arg(name);
}

QStringList Items(const QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

// Picks an entry as a user would. setCurrentIndex() alone does not emit activated(), which Qt
// keeps for choices made by the user, so the signal is emitted by hand after the index is in
// place.
void Choose(QComboBox* box, int index) {
  box->setCurrentIndex(index);
  emit box->activated(index);
}

}  // namespace

// Each test builds its own Fixture, finds controls by object name and checks what they show. Names
// such as "FTI(12)" are plain strings in which the brackets are part of the name. Dialogs are
// either opened through the list window's commands, where they delete themselves on closing, or
// built on the stack to be looked at directly.
class ListDialogsTest : public QObject {
  Q_OBJECT

  // A library of three records in a temporary working directory, with its list built.
  struct Fixture : testing::WindowRig {
    // The list is built from the stored records before the window is told of it and shown. By the
    // time this body runs the members below exist already, so the working directory has been
    // switched.
    Fixture() {
      std::vector<ItemRecord> records;
      for (const char* title : {"One", "Two", "Three"}) {
        ItemRecord r = ItemRecord::Blank();
        r.Title.set(title);
        r.Value = 12.5;
        records.push_back(r);
      }
      // Only "Two" is on loan, which gives one list line a "YES" to check after the header is
      // changed.
      records[1].On_Loan_To.set("Ann");
      OpenRecords("LIST.ZOR", records);
      QVERIFY(record_list.BuildNew(library, settings, {}, progress, prompts));
      window.listReplaced();
      window.show();
    }
    // Declared before the window so that the temporary directory is current when the window is
    // constructed and until after it is destroyed. The tests rely on it: "LIST.TXT", "ZOR.CFG" and
    // "." are all relative to it.
    ScopedCwd cwd{dir.path()};
    ListWindow window{services};
  };

 private slots:
  void exportDialogControls() {
    Fixture f;
    // Set before the dialog is built; its effect is the hidden FTI(4) checked further down.
    f.settings.HideRatedField = true;
    ListExportDialog d(f.window.list(), f.library, f.settings, f.prompts, f.progress, ".");
    QCOMPARE(d.objectName(), QString("ExpListForm"));
    QCOMPARE(d.windowTitle(), QString("EXPORT List to Text File  (LIST.TXT)"));
    auto* single = d.findChild<QRadioButton*>("poption(1)");
    auto* multi = d.findChild<QRadioButton*>("poption(2)");
    QVERIFY(single && multi);
    QCOMPARE(WithoutAccessKey(single->text()), QString("SINGLE-LINE (as shown)"));
    QVERIFY(single->isChecked());
    QCOMPARE(WithoutAccessKey(d.findChild<QCheckBox*>("FTI(0)")->text()), QString("Title          "));
    QCOMPARE(WithoutAccessKey(d.findChild<QCheckBox*>("FTI(12)")->text()), QString("Value $"));
    // Title starts out ticked and the others have to be chosen, which is why the export test below
    // ticks only FTI(12) and still gets title lines.
    QVERIFY(d.findChild<QCheckBox*>("FTI(0)")->isChecked());
    QVERIFY(!d.findChild<QCheckBox*>("FTI(1)")->isChecked());
    QCOMPARE(WithoutAccessKey(d.findChild<QCheckBox*>("pboption")->text()), QString("Include PAGE BREAK after every "));
    auto* per_page = d.findChild<QComboBox*>("PBCombo");
    QCOMPARE(per_page->count(), 20);
    QCOMPARE(per_page->currentText(), QString("3"));
    QCOMPARE(WithoutAccessKey(d.findChild<QPushButton*>("Command1")->text()), QString("EXPORT"));

    // isVisible() is true only when all parents are shown too, so the dialog must be on screen
    // before the frames can be checked.
    d.show();
    auto* fields = d.findChild<QGroupBox*>("FieldsFrame");
    QVERIFY(!fields->isVisible());
    const int narrow = d.width();
    multi->setChecked(true);
    QVERIFY(fields->isVisible());
    QVERIFY(d.findChild<QGroupBox*>("PageBreakFrame")->isVisible());
    QVERIFY(d.width() > narrow);
    // The frame around it is visible at this point, so this box is hidden by the setting and not
    // by its parent; its neighbour FTI(5) shows that the rest remain.
    QVERIFY(!d.findChild<QCheckBox*>("FTI(4)")->isVisible());
    QVERIFY(d.findChild<QCheckBox*>("FTI(5)")->isVisible());
    single->setChecked(true);
    QVERIFY(!fields->isVisible());
  }

  void exportWritesListTxtInTheWorkingDirectory() {
    Fixture f;
    f.window.items().export_list->trigger();
    // trigger() returns while the modal dialog is still open, so the test can go on to operate it.
    // The QPointer turns null when the dialog is deleted, which is how its end is noticed.
    QPointer<ListExportDialog> d = f.window.findChild<ListExportDialog*>();
    QVERIFY(d);
    QVERIFY(d->isModal());
    d->findChild<QRadioButton*>("poption(2)")->setChecked(true);
    d->findChild<QCheckBox*>("FTI(12)")->setChecked(true);
    d->findChild<QCheckBox*>("pboption")->setChecked(true);
    d->findChild<QComboBox*>("PBCombo")->setCurrentIndex(1);  // 2 records a page
    // Both answers must be queued before the click, because the export asks, writes and reports
    // inside the mouseClick() call.
    f.prompts.expect_message(kConfirm, Answer::Yes).expect_message(kSuccess);
    QTest::mouseClick(d->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    f.prompts.verify();
    // Deletion on close waits for the event loop, which QTRY_VERIFY keeps running until the
    // pointer is null.
    QTRY_VERIFY(!d);

    const std::string rule(80, '_'), page(80, '=');
    // Builds the expected text of one record: the title is filled up with blanks to 50 characters
    // ("One" gets 47), then come the value and a rule of 80 underscores, each line ending in CR
    // LF.
    auto block = [&](const char* t) {
      std::string title(t);
      title.resize(50, ' ');
      return "TITLE          :  " + title + "\r\nVALUE $:   12.5\r\n" + rule + "\r\n";
    };
    // Three records at two a page: "One" and "Two" under Page 1, "Three" alone under Page 2, and
    // no empty page after it. The bytes are compared, so line ends count.
    QCOMPARE(ReadBytes("LIST.TXT"), "Page  1\r\n" + page + "\r\n" + block("One") + block("Two") + "Page  2\r\n" + page +
                                        "\r\n" + block("Three"));
  }

  void exportDeclinedOrClosedWritesNothing() {
    Fixture f;
    {
      ListExportDialog d(f.window.list(), f.library, f.settings, f.prompts, f.progress, ".");
      // The dialog lives on the stack, so it must not delete itself when it closes.
      d.setAttribute(Qt::WA_DeleteOnClose, false);
      f.prompts.expect_message(kConfirm, Answer::No);
      QTest::mouseClick(d.findChild<QPushButton*>("Command1"), Qt::LeftButton);
      f.prompts.verify();
      // Answering No still closes the dialog as accepted; the result does not tell whether a file
      // was written, only the check for LIST.TXT below does.
      QCOMPARE(d.result(), int(QDialog::Accepted));
    }
    {
      ListExportDialog d(f.window.list(), f.library, f.settings, f.prompts, f.progress, ".");
      d.setAttribute(Qt::WA_DeleteOnClose, false);
      QTest::mouseClick(d.findChild<QToolButton*>("Command2"), Qt::LeftButton);
    }
    QVERIFY(!std::filesystem::exists("LIST.TXT"));
  }

  void headerEditorShowsTheHeaderInForce() {
    Fixture f;
    HeaderEditorDialog d(f.settings, 1, f.prompts, ".");
    QCOMPARE(d.objectName(), QString("HeaderForm"));
    QCOMPARE(d.windowTitle(), QString("ZOR - Header Editor"));
    QCOMPARE(Text(&d, "Panel"), QString("Edit Header # 1 of 7"));
    QCOMPARE(d.findChild<QPushButton*>("SaveButton")->text(), QString("&Save Changes"));
    QCOMPARE(d.findChild<QPushButton*>("QuitButton")->text(), QString("&Quit"));
    auto* field0 = d.findChild<QComboBox*>("FieldBox(0)");
    QCOMPARE(field0->count(), 16);
    QCOMPARE(field0->currentText(), QString("Title"));
    QCOMPARE(d.findChild<QComboBox*>("FieldBox(3)")->currentText(), QString("On Loan?"));
    QCOMPARE(d.findChild<QComboBox*>("FieldBox(4)")->currentText(), QString("NOT IN USE"));
    // A column's total is its width plus its trailing spaces, here 40 + 1 = 41, and the grand
    // total adds up the columns in use.
    QCOMPARE(Text(&d, "ColumnWidth(0)"), QString("40"));
    QCOMPARE(Text(&d, "TrailingSpaces(0)"), QString("1"));
    QCOMPARE(Text(&d, "MinWidth(0)"), QString("15"));
    QCOMPARE(Text(&d, "MaxWidth(0)"), QString("50"));
    QCOMPARE(Text(&d, "TotalWidth(0)"), QString("41"));
    QCOMPARE(Text(&d, "GrandTotal"), QString("86"));
    QVERIFY(!d.findChild<QLabel*>("TrailingSpaces(7)"));
    // The note is looked for by its text among all labels, since no object name is relied on for
    // it.
    bool note = false;
    for (QLabel* l : d.findChildren<QLabel*>())
      note = note || l->text() == "*NOTE: Total Width of Screen Viewing Area is 86.";
    QVERIFY(note);

    // Putting the unused fifth column to use adds 12 + 1 = 13, so the grand total goes from 86 to
    // 99. The editor lets it pass the 86 of the viewing area.
    Choose(d.findChild<QComboBox*>("FieldBox(4)"), 13);
    QCOMPARE(Text(&d, "ColumnWidth(4)"), QString("12"));
    QCOMPARE(Text(&d, "TrailingSpaces(4)"), QString("1"));
    QCOMPARE(Text(&d, "GrandTotal"), QString("99"));
    QTest::mouseClick(d.findChild<QToolButton*>("CWincrease(2)"), Qt::LeftButton);
    QCOMPARE(Text(&d, "ColumnWidth(2)"), QString("15"));
    // One more trailing space makes the first column 40 + 2 = 42.
    QTest::mouseClick(d.findChild<QToolButton*>("TSincrease(0)"), Qt::LeftButton);
    QCOMPARE(Text(&d, "TotalWidth(0)"), QString("42"));

    // A second dialog is built after the setting changes. The hidden field keeps its place in the
    // list, so later entries do not shift, but it reads "NOT IN USE", and choosing it falls back
    // to entry 0 with field code 0.
    f.settings.HidePersonalRatingField = true;
    HeaderEditorDialog hidden(f.settings, 1, f.prompts, ".");
    auto* field5 = hidden.findChild<QComboBox*>("FieldBox(5)");
    QCOMPARE(field5->itemText(14), QString("NOT IN USE"));
    Choose(field5, 14);
    QCOMPARE(field5->currentIndex(), 0);
    QCOMPARE(hidden.layout().column(5).code, 0);
  }

  void headerEditorSaveReformatsAndQuitChangesNothing() {
    Fixture f;
    // A full copy, so that any setting touched by an editor that is then quit would show in the
    // comparison.
    const Settings before = f.settings;
    f.window.items().edit_header->trigger();
    QPointer<HeaderEditorDialog> d = f.window.findChild<HeaderEditorDialog*>();
    QVERIFY(d);
    QVERIFY(d->isModal());
    Choose(d->findChild<QComboBox*>("FieldBox(0)"), 0);
    QTest::mouseClick(d->findChild<QPushButton*>("QuitButton"), Qt::LeftButton);
    QTRY_VERIFY(!d);
    QVERIFY(f.settings == before);
    QVERIFY(!std::filesystem::exists("ZOR.CFG"));

    f.window.items().edit_header->trigger();
    d = f.window.findChild<HeaderEditorDialog*>();
    QVERIFY(d);
    Choose(d->findChild<QComboBox*>("FieldBox(1)"), 0);  // Media Type out
    Choose(d->findChild<QComboBox*>("FieldBox(2)"), 0);  // Catalog # out
    QTest::mouseClick(d->findChild<QPushButton*>("SaveButton"), Qt::LeftButton);
    QTRY_VERIFY(!d);
    // The settings count columns from 1 while the boxes count from 0: FieldBox(1) is column 2 of
    // header 1, and FieldBox(3) is column 4.
    QCOMPARE(f.settings.ListFieldCode.get(1, 2), int16_t(0));
    // The settings file holds the change.
    Settings saved;
    // Read back into a separate object, so this proves the file and not just the settings in
    // memory.
    QVERIFY(LoadSettings(saved, "."));
    QCOMPARE(saved.ListFieldCode.get(1, 2), int16_t(0));
    // On Loan? keeps its own column when the two before it are emptied; the gap is closed only in
    // the displayed header and lines.
    QCOMPARE(saved.ListFieldCode.get(1, 4), int16_t(10));
    // Headers rebuilt and lines formatted again: title 40 + 1, then On Loan?.
    auto* header = f.window.findChild<QComboBox*>("HeaderBox");
    QCOMPARE(header->itemText(0), QString("Title").leftJustified(41) + "On Loan?");
    auto* list = f.window.findChild<QListView*>("ListBox");
    QCOMPARE(list->model()->index(1, 0).data().toString(), QString("Two").leftJustified(41) + "  YES   ");
    // The fixture's BuildNew used the same progress recorder, so the last caption is the one that
    // belongs to the save.
    QCOMPARE(f.progress.captions.back(), std::string("Adjusting List..."));
    QCOMPARE(f.window.windowTitle(), QString(" 3  of  3  Records Listed"));
  }

  void searchListDialogFields() {
    Fixture f;
    PickLists lists{{"CD", "DVD"}, {"Rock"}, {"N/A", "G"}};
    SearchListDialog d(f.settings, lists, 1995, f.prompts);
    QCOMPARE(d.objectName(), QString("SearchList"));
    QCOMPARE(d.windowTitle(), QString("Vantrel"));
    QCOMPARE(Text(&d, "Heading"), QString("Search List"));
    auto* by = d.findChild<QComboBox*>("SearchBox");
    auto* type = d.findChild<QComboBox*>("LockTypeBox");
    auto* on = d.findChild<QComboBox*>("LockOnBox");
    QCOMPARE(by->count(), 14);
    QCOMPARE(by->currentText(), QString(" ****** ALL FIELDS ******"));
    QCOMPARE(type->currentText(), QString("TEXT (anywhere within)"));
    QCOMPARE(on->currentText(), QString());
    QVERIFY(d.findChild<QToolButton*>("Quitbutton"));
    bool note = false;
    for (QLabel* l : d.findChildren<QLabel*>())
      note = note || l->text() == "*Note that SEARCH LIST only searches through the listed records.";
    QVERIFY(note);

    type->setCurrentIndex(EntryIndex(LockType::GreaterThan));
    // EntryIndex() fits LockTypeBox as it is but is one ahead of the position in SearchBox, hence
    // the - 1 here and in the calls below.
    Choose(by, EntryIndex(SearchBy::ItemsOnLoan) - 1);
    QCOMPARE(on->currentText(), QString("ANYONE"));
    QCOMPARE(type->currentIndex(), EntryIndex(LockType::GreaterThan));  // not reset by a field change
    Choose(by, EntryIndex(SearchBy::PersonalRating) - 1);
    QCOMPARE(on->count(), 11);
    QCOMPARE(on->currentText(), QString("10"));
    // Coming after the rating, whose list presets "10", this also shows that an earlier preset
    // does not linger when the new field has none.
    Choose(by, EntryIndex(SearchBy::MediaType) - 1);
    QCOMPARE(Items(on), (QStringList{"CD", "DVD"}));
    QCOMPARE(on->currentText(), QString());
    Choose(by, EntryIndex(SearchBy::Dated) - 1);
    // The year passed to the constructor heads the list of 51 years.
    QCOMPARE(on->itemText(0), QString("1995"));
    QCOMPARE(on->count(), 51);

    // The criteria can be read while the dialog is open. The lock type is still the one chosen
    // before the four field changes.
    SearchCriteria c = d.criteria();
    QVERIFY(c.search_by == SearchBy::Dated);
    QVERIFY(c.lock_type == LockType::GreaterThan);

    f.settings.HideRatedField = true;
    SearchListDialog hidden(f.settings, lists, 1995, f.prompts);
    auto* hby = hidden.findChild<QComboBox*>("SearchBox");
    QCOMPARE(hby->itemText(13), QString("-- N/A --"));
    // Queued first because the message comes up during the choice itself. The refused entry then
    // gives way to the first one, all fields.
    f.prompts.expect_message("Not A Valid Choice");
    Choose(hby, 13);
    f.prompts.verify();
    QCOMPARE(hby->currentIndex(), 0);
  }

  // Lock On keeps what is typed: no entry of its list completes it.
  void searchListLockOnIsWhatIsTyped() {
    Fixture f;
    // The entries are picked to tempt a completer: "CD" begins "CD, 3DO", "video" begins "Video
    // Disc" but for its case, and with 1999 as the first year "199" begins an entry as well.
    PickLists lists{{"CD", "CD, 3DO", "Video Disc"}, {"Rock"}, {"N/A", "G"}};
    SearchListDialog d(f.settings, lists, 1999, f.prompts);
    auto* by = d.findChild<QComboBox*>("SearchBox");
    auto* on = d.findChild<QComboBox*>("LockOnBox");
    // A line edit completes only while it has the focus, as it has when typed in.
    d.show();
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    struct {
      SearchBy search_by;
      const char* typed;
    } cases[] = {{SearchBy::PersonalRating, "1"},
                 {SearchBy::Dated, "199"},
                 {SearchBy::MediaType, "video"},
                 {SearchBy::MediaType, "CD"}};
    for (auto& c : cases) {
      Choose(by, EntryIndex(c.search_by) - 1);
      on->setFocus();
      // Some fields preset a text, such as "10" for the rating, so the box is emptied before
      // typing.
      on->lineEdit()->clear();
      QTest::keyClicks(on, c.typed);
      QCOMPARE(QString::fromStdString(d.criteria().lock_on), QString(c.typed));
    }
    // A preset text ("10") is selected when the field change hands over the focus.
    Choose(by, EntryIndex(SearchBy::PersonalRating) - 1);
    // There is no clear() this time: were the preset not selected, the key would be added to "10"
    // instead of replacing it.
    QTest::keyClicks(on, "1");
    QCOMPARE(on->currentText(), QString("1"));
  }

  void everyControlHasAnAccessibleName() {
    Fixture f;
    ListExportDialog exporting(f.window.list(), f.library, f.settings, f.prompts, f.progress, ".");
    exporting.setAttribute(Qt::WA_DeleteOnClose, false);
    HeaderEditorDialog header(f.settings, 1, f.prompts, ".");
    header.setAttribute(Qt::WA_DeleteOnClose, false);
    SearchListDialog search(f.settings, PickLists{}, 1995, f.prompts);
    search.setAttribute(Qt::WA_DeleteOnClose, false);
    // The three pointers have different types, so the list names QWidget* as their common one. On
    // failure the message gives the dialog and its unnamed controls.
    for (QWidget* d : std::initializer_list<QWidget*>{&exporting, &header, &search})
      QVERIFY2(testing::UnnamedControls(d).isEmpty(),
               qPrintable(d->objectName() + ": " + testing::UnnamedControls(d).join(", ")));
  }

  void searchListKeepsMatchingEntriesInOrder() {
    Fixture f;
    // With this off, searching must not ask the main window to reset its criteria; the spy, set up
    // before the first search, counts such requests and must end at 0.
    f.settings.ResetAfterSearchList = false;
    QSignalSpy reset(&f.window, &ListWindow::resetMainCriteriaRequested);
    f.window.items().search->trigger();
    QPointer<SearchListDialog> d = f.window.findChild<SearchListDialog*>();
    QVERIFY(d);
    // An empty Lock On under TEXT (anywhere within) keeps every entry.
    QTest::mouseClick(d->findChild<QToolButton*>("SearchButton"), Qt::LeftButton);
    // Waiting for the old dialog to go matters for the next step too, as findChild() could
    // otherwise return it instead of the new one.
    QTRY_VERIFY(!d);
    QCOMPARE(f.window.windowTitle(), QString(" 3  of  3  Records Listed"));

    f.window.items().search->trigger();
    d = f.window.findChild<SearchListDialog*>();
    QVERIFY(d);
    // "t" is found in "Two" and "Three" whatever its case, but not in "One", so two of the three
    // entries remain, in their old order.
    QTest::keyClicks(d->findChild<QComboBox*>("LockOnBox")->lineEdit(), "t");
    QTest::mouseClick(d->findChild<QToolButton*>("SearchButton"), Qt::LeftButton);
    QTRY_VERIFY(!d);
    auto* list = f.window.findChild<QListView*>("ListBox");
    QCOMPARE(list->model()->rowCount(), 2);
    QVERIFY(list->model()->index(0, 0).data().toString().startsWith("Two"));
    QVERIFY(list->model()->index(1, 0).data().toString().startsWith("Three"));
    QCOMPARE(reset.count(), 0);

    // Quit closes without searching.
    f.window.items().search->trigger();
    d = f.window.findChild<SearchListDialog*>();
    QTest::mouseClick(d->findChild<QToolButton*>("Quitbutton"), Qt::LeftButton);
    QTRY_VERIFY(!d);
    QCOMPARE(list->model()->rowCount(), 2);

    // Enter in the Lock On box searches as the search button does. Keys reach an
    // editable combo box itself (its line edit is only handed them), as typing does.
    f.window.items().search->trigger();
    d = f.window.findChild<SearchListDialog*>();
    QVERIFY(d);
    auto* lock_on = d->findChild<QComboBox*>("LockOnBox");
    QTest::keyClicks(lock_on, "three");
    QCOMPARE(lock_on->currentText(), QString("three"));
    QTest::keyClick(lock_on, Qt::Key_Return);
    QTRY_VERIFY(!d);
    // Searches narrow what is already listed: the two entries left by "t" become one, and "One"
    // does not come back.
    QCOMPARE(list->model()->rowCount(), 1);
    QVERIFY(list->model()->index(0, 0).data().toString().startsWith("Three"));
  }
};

// Supplies main() with a QApplication and runs each private slot as a test. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ListDialogsTest)
#include "list_dialogs_test.moc"
