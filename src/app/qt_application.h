#pragma once
// The running program: owns the library, the settings and the windows, runs
// start-up and shut-down. Start-up can run again in the same process (the
// preferences restart the program this way).
#include <QObject>
#include <QPointer>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/loan_date.h"
#include "app/start_window.h"
#include "lists/record_list.h"
#include "platform/busy_window.h"
#include "platform/printer.h"
#include "platform/services.h"
#include "platform/tooltip_switch.h"
#include "platform/qt_prompts.h"
#include "platform/system_drives.h"
#include "storage/library_file.h"
#include "storage/settings.h"

namespace vantrel {

class ImportOldWindow;
class ListWindow;
class MainWindow;

class Application : public QObject {
  Q_OBJECT
 public:
  explicit Application(std::filesystem::path dir = ".", Prompts* prompts = nullptr);
  ~Application() override;

  // Runs the start-up sequence up to the start-up window's timer. False when the
  // program must end at once (wrong master password, no library at all).
  bool Start();
  // Runs the shut-down (the shown record stored, header and settings saved, the
  // edit lock released), then start-up again. False when the shut-down could
  // not store the shown record (the program runs on as it was) or start-up
  // failed (the program then ends: finished()).
  bool Restart();

  MainWindow* mainWindow() const { return main_.get(); }
  ListWindow* listWindow() const { return list_.get(); }
  StartWindow* startWindow() const { return start_; }
  Library& library() { return library_; }
  Settings& settings() { return settings_; }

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
  void TearDown();
  // The preferences' Save: the restart, once the dialog's handler has returned.
  void RestartAfterSave();

  std::filesystem::path dir_;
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
  // The one printer of the run: Printer Setup's choice holds until the end.
  std::unique_ptr<Printer> printer_;
  Services services_;
  std::unique_ptr<MainWindow> main_;
  std::unique_ptr<ListWindow> list_;
  QPointer<StartWindow> start_;
  QPointer<ImportOldWindow> update_;
  Phase phase_ = Phase::Idle;
  bool quit_pending_ = false;
  // The main window closes for a restart, not for the end of the program.
  bool restarting_ = false;
};

}  // namespace vantrel
