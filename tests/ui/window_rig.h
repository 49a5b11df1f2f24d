// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a window runs over, as the program builds it, in a temporary folder
// that is also the working folder: a library, settings, pick lists, the record
// list, scripted prompts that fail the Qt test, progress, fixed drives and a
// fixed date. A window test's fixture derives from WindowRig and builds its
// window over `services`; the main window's tests build the main window over
// one through MainWindowRig.
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "common/loan_date.h"
#include "lists/list_window.h"
#include "lists/record_list.h"
#include "mainwin/criteria_panel.h"
#include "mainwin/main_window.h"
#include "platform/busy_window.h"
#include "platform/services.h"
#include "platform/tooltip_switch.h"
#include "storage/library_file.h"
#include "storage/pick_lists.h"
#include "storage/settings.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "ui/ui_support.h"

namespace vantrel::testing {

// `ProgressT` is what long commands report to: recorded for a window's own
// tests, the program's busy window under the main window.
template <typename ProgressT>
struct BasicWindowRig {
  explicit BasicWindowRig(FileOpener opener = PosixFileOpener()) : library(std::move(opener)) {}

  // Opens `name` in the folder as a library of `records` (the record count
  // set in record 1).
  void OpenRecords(const std::string& name, std::vector<ItemRecord> records) {
    QVERIFY(library.OpenLibraryFile(dir.file(name)));
    for (size_t i = 0; i < records.size(); ++i) {
      if (i == 0) records[i].RecordCount = static_cast<int32_t>(records.size());
      QVERIFY(library.WriteRecord(static_cast<int32_t>(i + 1), records[i]));
    }
    QCOMPARE(library.RefreshRecordCount(), ReadResult::Ok);
  }
  // Record `n` as stored; all zero when it cannot be read.
  ItemRecord Read(int32_t n) {
    ItemRecord r;
    if (library.ReadRecord(n, r) != ReadResult::Ok) r = ItemRecord::Zero();
    return r;
  }

  TempDir dir;
  Library library;
  Settings settings;
  ScriptedPrompts prompts{QtFail};
  ProgressT progress;
  PickLists pick_lists;
  RecordList record_list;
  FixedDrives drives;
  FixedClock clock{{1995, 10, 25}};
  TooltipSwitch tooltips;
  Services services{library, settings, pick_lists, record_list, prompts, progress, drives, clock, tooltips, dir.path()};
};

// A class rather than an alias, so that a fixture can name it in its own
// constructor.
struct WindowRig : BasicWindowRig<RecordingProgress> {
  using BasicWindowRig::BasicWindowRig;
};

// The main window and its list window set up as the program sets them up, over
// a fresh rig for each test. A test class derives from QObject and then from
// this, calls Reset from init(), Open from a test and Close from cleanup().
struct MainWindowRig {
  std::unique_ptr<BasicWindowRig<BusyProgress>> rig;
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<ListWindow> list;

  void Reset() {
    rig = std::make_unique<BasicWindowRig<BusyProgress>>();
    // Media types out of case order, so their sorting shows.
    rig->pick_lists = MakePickLists({"Book", "Audio CD", "audio tape"}, {"MUSIC - Jazz", "BOOK - Fiction"});
  }

  // lib.ZOR with `titles`, opened and shown; `configure` runs once the start
  // mode is chosen, before record 1 is shown.
  void Open(const std::vector<std::string>& titles, const std::function<void(MainCommands&)>& configure = {}) {
    OpenLibrary(titles);
    BuildWindows();
    Start(configure);
  }

  // The steps of Open, for a test that does something between them.
  void OpenLibrary(const std::vector<std::string>& titles) {
    WriteLibrary(rig->dir.file("lib.ZOR"), titles);
    QVERIFY(rig->library.OpenLibraryFile(rig->dir.file("lib.ZOR")));
  }
  // The main and list windows over the rig's services; called again, built
  // anew as a second run over the same folder builds them.
  void BuildWindows() {
    if (window) window->hide();
    list.reset();
    window = std::make_unique<MainWindow>(rig->services);
    list = std::make_unique<ListWindow>(rig->services);
    window->setListWindow(list.get());
  }
  void Start(const std::function<void(MainCommands&)>& configure = {}) {
    window->initMainWindow();
    window->commands().ChooseStartMode();
    if (configure) configure(window->commands());
    window->commands().ShowCurrentRecord();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }

  void Close() {
    if (window) window->hide();
    list.reset();
    window.reset();
    rig->prompts.verify();
  }

  template <typename T>
  T* find(const char* name) {
    T* w = window->findChild<T*>(name);
    if (!w) qFatal("no control %s", name);
    return w;
  }
  QString counter() { return find<QLabel>("RNlabel")->text(); }
  QString shownTitle() { return find<QLineEdit>("TitleBox")->text(); }
  const MenuItems& items() const { return window->items(); }
  // The QUICK LISTS item that lists by `preset`'s criteria.
  QAction* quickList(const QuickListPreset& preset) const {
    for (const QuickListItem& q : items().quick_lists)
      if (q.preset.s == preset.s && q.preset.t == preset.t && std::string_view(q.preset.lock_on) == preset.lock_on)
        return q.action;
    qFatal("no quick list item for %s", preset.menu_name);
  }
  // Record `n`'s title as stored.
  QString storedTitle(int32_t n) {
    ItemRecord r;
    if (rig->library.ReadRecord(n, r) != ReadResult::Ok) return QString("(record %1 unreadable)").arg(n);
    return QString::fromStdString(std::string(r.Title.trimmed()));
  }
  // The titles "Item 1" ... "Item n".
  static std::vector<std::string> Items(int n) {
    std::vector<std::string> titles;
    for (int i = 1; i <= n; ++i) titles.push_back("Item " + std::to_string(i));
    return titles;
  }
};

}  // namespace vantrel::testing
