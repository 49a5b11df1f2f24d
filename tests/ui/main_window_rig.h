#pragma once
// The main window set up as the program sets it up, over a library of given
// titles in a temporary folder: the rig of the window tests that drive its menu
// commands. A test class derives from QObject and then from this, calls Reset
// from init(), Open from a test and Close from cleanup().
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lists/list_window.h"
#include "mainwin/main_window.h"
#include "platform/busy_window.h"
#include "platform/tooltip_switch.h"
#include "storage/pick_lists.h"
#include "support/temp_dir.h"
#include "ui/ui_support.h"

namespace vantrel::testing {

struct MainWindowRig {
  std::unique_ptr<TempDir> dir;
  std::unique_ptr<Library> library;
  std::unique_ptr<Settings> settings;
  std::unique_ptr<ScriptedPrompts> prompts;
  std::unique_ptr<BusyProgress> progress;
  FixedDrives drives;
  FixedClock clock{{1995, 10, 25}};
  PickLists pick_lists;
  RecordList record_list;
  std::unique_ptr<TooltipSwitch> tooltips;
  std::unique_ptr<Services> services;
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<ListWindow> list;

  void Reset() {
    dir = std::make_unique<TempDir>();
    library = std::make_unique<Library>();
    settings = std::make_unique<Settings>();
    prompts = std::make_unique<ScriptedPrompts>(QtFail);
    progress = std::make_unique<BusyProgress>();
  }

  // lib.ZOR with `titles`, opened and shown; `configure` runs once the start
  // mode is chosen, before record 1 is shown.
  void Open(const std::vector<std::string>& titles, const std::function<void(MainCommands&)>& configure = {}) {
    WriteLibrary(dir->file("lib.ZOR"), titles);
    QVERIFY(library->OpenLibraryFile(dir->file("lib.ZOR")));
    pick_lists = MakePickLists({"Book"}, {"BOOK - Fiction"});
    tooltips = std::make_unique<TooltipSwitch>();
    services = std::make_unique<Services>(Services{*library, *settings, pick_lists, record_list, *prompts, *progress,
                                                   drives, clock, *tooltips, dir->path()});
    window = std::make_unique<MainWindow>(*services);
    list = std::make_unique<ListWindow>(*services);
    window->setListWindow(list.get());
    window->InitMainWindow();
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
    prompts->verify();
  }

  template <typename T>
  T* find(const char* name) {
    T* w = window->findChild<T*>(name);
    if (!w) qFatal("no control %s", name);
    return w;
  }
  QString counter() { return find<QLabel>("RNlabel")->text(); }
  QString shownTitle() { return find<QLineEdit>("TitleBox")->text(); }
};

}  // namespace vantrel::testing
