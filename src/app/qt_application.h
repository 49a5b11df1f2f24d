// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The running program: owns the library, the settings and the windows, runs
// start-up and shut-down. Start-up can run again in the same process (the
// preferences restart the program this way).
#include <QObject>
#include <QPointer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "common/loan_date.h"
#include "app/start_window.h"
#include "lists/record_list.h"
#include "mainwin/import_old_window.h"
#include "platform/alt_letters.h"
#include "platform/keyboard_keeper.h"
#include "platform/busy_window.h"
#include "platform/printer.h"
#include "platform/services.h"
#include "platform/tooltip_switch.h"
#include "platform/qt_prompts.h"
#include "platform/system_drives.h"
#include "storage/library_file.h"
#include "storage/settings.h"

namespace vantrel {

class ListWindow;
class MainWindow;

// How long start-up lets the start-up window stand and the format update
// window wait before converting; tests run without these pauses.
struct StartupDelays {
  std::chrono::milliseconds start_window = StartWindow::kCloseDelay;
  std::chrono::milliseconds format_update = ImportOldWindow::kUpdateDelay;
};

class Application : public QObject {
  Q_OBJECT
 public:
  explicit Application(std::filesystem::path dir = ".", Prompts* prompts = nullptr, StartupDelays delays = {});
  ~Application() override;

  // Runs the start-up sequence up to the start-up window's timer. False when the
  // program must end at once (wrong master password, no library at all).
  bool Start();
  // Runs the shut-down (the shown record stored, header and settings saved, the
  // edit lock released), then start-up again. False when the shut-down could
  // not store the shown record (the program runs on as it was) or start-up
  // failed (the program then ends: finished()).
  bool Restart();

  // The system ends the program (logout, shut-down, SIGTERM, SIGHUP, SIGINT):
  // what can be saved is saved without a question, what cannot is written to
  // stderr, the edit lock is given back and the process ends through the
  // process end. A long command or a running format update finishes (or, when
  // it asks something, stops at the question) first; a dialog open at that
  // moment does not hold the end up.
  void EndSession();
  // Ends the process after EndSession. It must not return into a dialog open
  // at that moment: the command that opened it would go on without the lock.
  // By default the process exits at once.
  void setProcessEnd(std::function<void()> end) { process_end_ = std::move(end); }
  // The shipped SAMPLES library, copied beside a default library that start-up
  // creates in the working folder; none by default.
  void setSampleLibrary(std::filesystem::path source) { samples_ = std::move(source); }
  // A library named on the command line: opened as File > OPEN opens a chosen
  // file (its checks, messages, locks and recent list), once start-up has
  // shown record 1 of the default library. Once per run, not after a restart.
  void setLibraryToOpen(std::filesystem::path path) { to_open_ = std::move(path); }

  MainWindow* mainWindow() const { return main_.get(); }
  ListWindow* listWindow() const { return list_.get(); }
  StartWindow* startWindow() const { return start_; }
  Library& library() { return library_; }
  Settings& settings() { return settings_; }
  Prompts& prompts() { return prompts_; }

 signals:
  // The main window has closed with everything saved: the program ends.
  void finished();
  // Start-up is over: the main window shows record 1 (after any format update).
  void ready();

 protected:
  // Watches the main window's close: a quit during start-up or the format
  // update ends the program only before or after the update, never inside it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Phase { Idle, Starting, Updating, Running, Closed };
  void FinishStartup();
  void RunFormatUpdate();
  void BuildListWindow();
  void TearDown();
  // The preferences' Save: the restart, once the dialog's handler has returned.
  void RestartAfterSave();

  std::filesystem::path dir_;
  std::filesystem::path samples_;
  std::filesystem::path to_open_;
  StartupDelays delays_;
  QtPrompts qt_prompts_;
  Prompts& prompts_;
  BusyProgress progress_;
  SystemDrives drives_;
  SystemClock clock_;
  Settings settings_;
  Library library_;
  PickLists pick_lists_;
  RecordList record_list_;
  TooltipSwitch tooltips_;
  AltLetterGuard alt_letters_;
  KeyboardKeeper keyboard_keeper_;

  // The one printer of the run: Printer Setup's choice holds until the end.
  std::unique_ptr<Printer> printer_;
  Services services_;
  std::unique_ptr<MainWindow> main_;
  std::unique_ptr<ListWindow> list_;
  bool list_self_sorting_ = false;  // the setting as this start-up read it
  QPointer<StartWindow> start_;
  QPointer<ImportOldWindow> update_;
  Phase phase_ = Phase::Idle;
  bool quit_pending_ = false;
  // A system end waits for a long command or the format update.
  bool end_pending_ = false;
  std::function<void()> process_end_;
  // The main window closes for a restart, not for the end of the program.
  bool restarting_ = false;
};

}  // namespace vantrel
