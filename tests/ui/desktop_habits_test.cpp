// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's desktop habits: Ctrl+O and Ctrl+Q beside the menu's own
// keys, its place and size kept from one run to the next, and the recent
// libraries of the File menu, which open through OPEN's own checks.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "app/startup.h"
#include "exchange/library_commands.h"
#include "mainwin/desktop_habits.h"
#include "ui/window_rig.h"

using namespace vantrel;
using namespace vantrel::testing;

class DesktopHabitsTest : public QObject, MainWindowRig {
  Q_OBJECT

  std::string title(const std::string& path, int32_t n) {
    Library l(ReadOnlyFileOpener());
    ItemRecord r;
    if (!l.OpenLibraryFile(path) || l.ReadRecord(n, r) != ReadResult::Ok) qFatal("cannot read %s", path.c_str());
    return std::string(r.Title.trimmed());
  }
  void activate() {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
  }
  DesktopHabits saved() { return LoadDesktopHabits(rig->dir.path()).outcome; }
  std::string real(const std::string& path) { return std::filesystem::canonical(path).string(); }
  QStringList recentEntries() {
    QStringList out;
    for (QAction* a : window->items().recent->actions()) out << a->text();
    return out;
  }
  void chooseRecent(int n) { window->items().recent->actions().at(n - 1)->trigger(); }
  // A second run over the same folder: the window built anew.
  void restart() {
    BuildWindows();
    Start();
  }

 private slots:
  void init() { Reset(); }
  void cleanup() { Close(); }

  void ctrlOAndCtrlQBelongToNoOtherItem() {
    Open({"A1"});
    int open_keys = 0, quit_keys = 0;
    for (QAction* a : window->findChildren<QAction*>()) {
      open_keys += a->shortcuts().count(QKeySequence(Qt::CTRL | Qt::Key_O));
      quit_keys += a->shortcuts().count(QKeySequence(Qt::CTRL | Qt::Key_Q));
    }
    QCOMPARE(open_keys, 1);
    QCOMPARE(quit_keys, 1);
    QCOMPARE(window->items().open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    // Exit keeps F12 as the key the menu shows.
    QCOMPARE(window->items().exit->shortcut(), QKeySequence(Qt::Key_F12));
    QCOMPARE(window->items().exit->shortcuts().size(), 2);
  }

  void ctrlOOpensALibraryFromATextField() {
    Open({"A1"});
    const std::string other = rig->dir.file("other.ZOR");
    WriteLibrary(other, {"B1"});
    activate();
    auto* box = find<QLineEdit>("TitleBox");
    box->setFocus();
    rig->prompts.expect_file_dialog(other);
    QTest::keyClick(box, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(shownTitle(), QString("B1"));
    QCOMPARE(rig->library.LibraryPath(), other);
  }

  void ctrlQStoresTheRecordAndEnds() {
    Open({"A1"});
    activate();
    QSignalSpy ended(window.get(), &MainWindow::closedForGood);
    auto* box = find<QLineEdit>("TitleBox");
    box->setFocus();
    box->setText("kept at Ctrl+Q");
    QTest::keyClick(box, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(ended.count(), 1);
    QVERIFY(!window->isVisible());
    QCOMPARE(title(rig->dir.file("lib.ZOR"), 1), std::string("kept at Ctrl+Q"));
  }

  void placeAndSizeComeBackNextRun() {
    Open({"A1"});
    // A little smaller than the first run's own size, which the layout accepts.
    const QSize size = window->size() - QSize(10, 10);
    window->resize(size);
    window->move(20, 30);
    QVERIFY(window->close());
    QCOMPARE(saved().window, (ScreenRect{20, 30, size.width(), size.height()}));
    restart();
    QCOMPARE(window->size(), size);
    QCOMPARE(window->pos(), QPoint(20, 30));
  }

  void damagedOrOffScreenPlaceGivesTodaysPlacement() {
    // Today's placement: the one a run without the side file gets.
    Open({"A1"});
    const QRect today = window->geometry();
    const char* texts[] = {"not a habits file\nwindow 10 10 400 300\n", "Vantrel desktop 1\nwindow 10 ten 400 300\n",
                           "Vantrel desktop 1\nwindow 30000 30000 400 300\n"};
    for (const char* text : texts) {
      WriteBytes(rig->dir.file(kDesktopHabitsFile), text);
      restart();
      QCOMPARE(window->geometry(), today);
    }
  }

  void recentLibrariesOpenThroughOpen() {
    Open({"A1"});
    // The library the program opened by itself is not among them.
    QVERIFY(recentEntries().isEmpty());
    QVERIFY(!window->items().recent->isEnabled());
    const std::string b = rig->dir.file("b.ZOR"), c = rig->dir.file("c.ZOR");
    WriteLibrary(b, {"B1"});
    WriteLibrary(c, {"C1"});
    for (const std::string& path : {b, c}) {
      rig->prompts.expect_file_dialog(path);
      window->items().open->trigger();
    }
    QCOMPARE(saved().recent, (std::vector<std::string>{real(c), real(b)}));
    QCOMPARE(recentEntries(),
             (QStringList{QString::fromStdString("&1  " + real(c)), QString::fromStdString("&2  " + real(b))}));
    QVERIFY(window->items().recent->isEnabled());

    // Typing is stored in the library being left, as OPEN stores it.
    find<QLineEdit>("TitleBox")->setText("C1 typed");
    chooseRecent(2);
    QCOMPARE(shownTitle(), QString("B1"));
    QCOMPARE(title(c, 1), std::string("C1 typed"));
    QCOMPARE(saved().recent, (std::vector<std::string>{real(b), real(c)}));
    QCOMPARE(window->windowTitle(), QString::fromStdString("ZOR 5.2    " + real(b)));

    // A library gone since is reported as OPEN reports it and leaves the list.
    std::filesystem::remove(c);
    rig->prompts.expect_message(kFileMissing);
    chooseRecent(2);
    QCOMPARE(shownTitle(), QString("B1"));
    QCOMPARE(saved().recent, (std::vector<std::string>{real(b)}));
    QCOMPARE(recentEntries().size(), 1);

    // And the list is there next run.
    QVERIFY(window->close());
    restart();
    QCOMPARE(recentEntries(), (QStringList{QString::fromStdString("&1  " + real(b))}));
  }

  void recentEntryShowsAnAmpersandAsItIs() {
    Open({"A1"});
    std::filesystem::create_directory(rig->dir.path() / "Tom & Jerry");
    const std::string path = rig->dir.file("Tom & Jerry/lib.ZOR");
    WriteLibrary(path, {"T1"});
    rig->prompts.expect_file_dialog(path);
    window->items().open->trigger();
    QCOMPARE(recentEntries(), QStringList{"&1  " + QString::fromStdString(real(path)).replace("&", "&&")});
    QVERIFY(recentEntries().front().contains("Tom && Jerry"));
  }
};

QTEST_MAIN(DesktopHabitsTest)
#include "desktop_habits_test.moc"
