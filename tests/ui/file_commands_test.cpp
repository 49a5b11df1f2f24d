// SPDX-License-Identifier: GPL-3.0-or-later
// The library file commands from the main window's menus: the caption after
// OPEN and NEW, the record shown, the mode chosen, the search field, the record
// list forgotten and the format update for an older library.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>

#include "app/startup.h"
#include "exchange/library_commands.h"
#include "lists/list_window.h"
#include "mainwin/main_window.h"
#include "platform/busy_window.h"
#include "platform/tooltip_switch.h"
#include "storage/pick_lists.h"
#include "support/temp_dir.h"
#include "ui/window_rig.h"

using namespace vantrel;
using namespace vantrel::testing;

// Triggers the library commands of the main window's menus and compares what the window shows with
// what is on disk. init() resets the rig before each test and cleanup() closes it; a test then
// calls open() to write lib.ZOR and show it, after changing any setting that must hold from the
// start. A path that a command would ask for is queued with expect_file_dialog before the action
// is triggered. Results on disk are checked through a second Library object, by file size or by
// content.
class FileCommandsTest : public QObject, MainWindowRig {
  Q_OBJECT

  int updates = 0;

  void open(const std::vector<std::string>& titles) {
    // The format update is replaced by a counter, so a test can tell whether OPEN called for it
    // without converting anything.
    Open(titles, [this](MainCommands& c) { c.set_format_update([this] { ++updates; }); });
  }
  ItemRecord first(const std::string& path) {
    // A separate read-only Library reads what is really on disk, not what the window holds. qFatal
    // ends the program on failure, since QVERIFY cannot be used in a function that returns a
    // value.
    Library l(ReadOnlyFileOpener());
    ItemRecord r;
    if (!l.OpenLibraryFile(path) || l.ReadRecord(1, r) != ReadResult::Ok) qFatal("cannot read %s", path.c_str());
    return r;
  }
  QString caption(const std::string& path) { return QString::fromStdString("ZOR 5.2    " + path); }

 private slots:
  void init() {
    Reset();
    // One test object serves all the tests, so the count would otherwise carry over from the one
    // before.
    updates = 0;
  }
  void cleanup() { Close(); }

  void menuItemsCarryTheirCaptions() {
    open({"A1"});
    const MenuItems& m = items();
    const std::pair<QAction*, const char*> captions[] = {
        {m.open, "&OPEN Library"},           {m.create_new, "Create &NEW Library"},
        {m.merge, "&MERGE Records from..."}, {m.copy_library, "&COPY Library to..."},
        {m.compress, "&COMPRESS"},           {m.explain_compress, "&Explain Compress"}};
    // The texts are compared with their ampersands, so each item's access key is fixed here too.
    for (auto [item, text] : captions) QCOMPARE(item->text(), QString(text));
    rig->prompts.expect_message(kExplainCompress);
    items().explain_compress->trigger();
  }

  void openShowsTheOtherLibraryAndGivesBackTheLock() {
    open({"A1", "A2", "A3"});
    // With this setting on, OPEN puts the search field back to the first entry. The test picks
    // another field below, so that index 0 afterwards proves the reset.
    rig->settings.ResetOnLibraryOpen = true;
    QTest::mouseClick(find<QPushButton>("SearchButton"), Qt::LeftButton);  // a record list exists now
    window->returnFromListWindow();
    QVERIFY(find<QPushButton>("RTLButton")->isVisible());
    window->criteriaPanel()->chooseSearchBy(SearchByAt(2));
    // This typing is not stored yet; OPEN has to write it to lib.ZOR before leaving that library.
    find<QLineEdit>("TitleBox")->setText("A1 typed");
    const std::string other = rig->dir.file("other.zor");
    WriteLibrary(other, {"B1", "B2"});

    rig->prompts.expect_file_dialog(other);
    items().open->trigger();
    QCOMPARE(window->windowTitle(), caption(other));
    QCOMPARE(shownTitle(), QString("B1"));
    QCOMPARE(counter(), QString("Record  1 of  2"));
    QCOMPARE(find<QComboBox>("SearchBox")->currentIndex(), 0);
    QVERIFY(!find<QPushButton>("RTLButton")->isVisible());
    QVERIFY(rig->library.EditMode);
    // The typing went into the library that was left, which no longer holds the lock.
    QCOMPARE(QString::fromStdString(std::string(first(rig->dir.file("lib.ZOR")).Title.trimmed())), QString("A1 typed"));
    // The edit lock is a mark in the file's first record: cleared in the library that was left and
    // set in the one now open.
    QCOMPARE(first(rig->dir.file("lib.ZOR")).EditLock, kFalse);
    QCOMPARE(first(other).EditLock, kTrue);
    QCOMPARE(updates, 0);
  }

  void openOfAnOlderLibraryRunsTheFormatUpdate() {
    open({"A1"});
    const std::string old = rig->dir.file("old.ZOR");
    WriteLibrary(old, {"B1"});
    {
      // The inner block ends this Library's life before the menu opens the same file.
      Library l;
      QVERIFY(l.OpenLibraryFile(old));
      ItemRecord r;
      QCOMPARE(l.ReadRecord(1, r), ReadResult::Ok);
      // The version is kept in the header record, so marking record 1 as "4.0" is enough to make
      // the whole library count as older.
      r.FormatVersion.set("4.0");
      QVERIFY(l.WriteHeaderRecord(r));
    }
    rig->prompts.expect_file_dialog(old);
    items().open->trigger();
    QCOMPARE(updates, 1);
    QCOMPARE(window->windowTitle(), caption(old));
  }

  void openInViewModeTakesNoLock() {
    // Set before open(), because the first library is to be opened in network mode already.
    rig->settings.NetworkMode = true;
    open({"A1"});
    const std::string other = rig->dir.file("other.ZOR");
    WriteLibrary(other, {"B1"});
    {
      Library l;
      QVERIFY(l.OpenLibraryFile(other));
      // The lock has to remain in the file after this Library is gone. OPEN then finds it set and
      // falls back to view mode, in which NEW is disabled.
      QVERIFY(l.TakeEditLock());  // another station is editing it
    }
    rig->prompts.expect_file_dialog(other);
    items().open->trigger();
    QVERIFY(!rig->library.EditMode);
    QVERIFY(!window->items().create_new->isEnabled());
    QCOMPARE(shownTitle(), QString("B1"));
  }

  void newMakesAOneRecordLibraryAndResetsTheSearchField() {
    open({"A1", "A2"});
    rig->settings.ResetOnLibraryOpen = false;  // NEW resets the search field all the same
    window->criteriaPanel()->chooseSearchBy(SearchByAt(3));
    const std::string fresh = rig->dir.file("fresh.ZOR");
    rig->prompts.expect_file_dialog(fresh);
    items().create_new->trigger();
    QCOMPARE(window->windowTitle(), caption(fresh));
    QCOMPARE(counter(), QString("Record  1 of  1"));
    QCOMPARE(shownTitle(), QString(""));
    QCOMPARE(find<QComboBox>("SearchBox")->currentIndex(), 0);
    // A library of one record has no full 1500-byte slot before it, so the file is just the 1357
    // bytes of its last record.
    QCOMPARE(static_cast<int64_t>(std::filesystem::file_size(fresh)), int64_t(1357));
    QVERIFY(rig->library.EditMode);
  }

  void mergeCopyAndCompressKeepTheLibraryOpen() {
    open({"A1", "A2", "A3"});
    const std::string caption_before = window->windowTitle().toStdString();
    const std::string source = rig->dir.file("source.ZOR");
    WriteLibrary(source, {"B1", "B2"});
    // Moving to record 3 first shows that MERGE keeps the place: the counter goes from 3 of 3 to 3
    // of 5.
    items().last->trigger();
    rig->prompts.expect_file_dialog(source);
    items().merge->trigger();
    QCOMPARE(counter(), QString("Record  3 of  5"));
    QVERIFY(window->isEnabled());

    // Delete two records: their slots stay behind until compressed.
    for (int i = 0; i < 2; ++i) {
      rig->prompts.expect_message("Are you SURE you want to DELETE this record?", Answer::Yes);
      // Goes to the last record each time, so the two merged records are deleted and the original
      // three remain.
      items().last->trigger();
      items().kill_record->trigger();
    }
    QCOMPARE(counter(), QString("Record  3 of  3"));
    const std::string copy = rig->dir.file("copy.ZOR");
    rig->prompts.expect_file_dialog(copy);
    items().copy_library->trigger();
    // COPY writes only the three remaining records, 2 * 1500 + 1357 = 4357 bytes. The open library
    // keeps all five slots, 4 * 1500 + 1357 = 7357 bytes, until COMPRESS brings it down to 4357.
    QCOMPARE(static_cast<int64_t>(std::filesystem::file_size(copy)), int64_t(2 * 1500 + 1357));
    QCOMPARE(static_cast<int64_t>(std::filesystem::file_size(rig->dir.file("lib.ZOR"))), int64_t(4 * 1500 + 1357));
    items().compress->trigger();
    QCOMPARE(static_cast<int64_t>(std::filesystem::file_size(rig->dir.file("lib.ZOR"))), int64_t(2 * 1500 + 1357));
    QCOMPARE(counter(), QString("Record  3 of  3"));
    QCOMPARE(window->windowTitle().toStdString(), caption_before);
    QVERIFY(window->isEnabled());
  }

  // The UTF-8 export is the third item of EXPORT to; it stores the typing
  // first and leaves the window as it was.
  void utf8ExportIsTheThirdExportItemAndWritesItsFile() {
    open({"A1", "A2"});
    QStringList names;
    // The object names are collected in menu order, so the comparison fixes the item's position as
    // well as its presence.
    for (QAction* a : window->findChild<QMenu*>("febar")->actions()) names << a->objectName();
    QCOMPARE(names, QStringList({"fembar", "feabar", "feubar"}));
    QCOMPARE(window->items().export_utf8->text(), QString("&Comma delimited, UTF-8 with field names"));
    // The title has an accented letter, a comma and quotes, which between them test the encoding,
    // the quoting of the field and the doubling of quotes.
    find<QLineEdit>("TitleBox")->setText(QString::fromUtf8("Caf\xC3\xA9, \"typed\""));
    rig->prompts
        .expect_message("ZOR will create a file called ASCIICOM-UTF8.CSV in the current directory.  Are you "
                        "READY TO PROCEED?",
                        Answer::Yes)
        .expect_message("The file ASCIICOM-UTF8.CSV has been created in the current directory.");
    items().export_utf8->trigger();
    const std::string csv = ReadBytes(rig->dir.file("ASCIICOM-UTF8.CSV"));
    // Nine bytes are the three of the UTF-8 byte order mark and the six of "Title,", the first
    // field name.
    QCOMPARE(csv.substr(0, 9), std::string("\xEF\xBB\xBFTitle,"));
    // The line break in front of the title shows that it begins the row, right after the field
    // names.
    QVERIFY2(csv.find("\r\n\"Caf\xC3\xA9, \"\"typed\"\"\",") != std::string::npos, csv.c_str());
    QVERIFY(csv.find("\r\n\"A2\",") != std::string::npos);
    QCOMPARE(counter(), QString("Record  1 of  2"));
    QVERIFY(window->isEnabled());
  }
};

QTEST_MAIN(FileCommandsTest)
#include "file_commands_test.moc"
