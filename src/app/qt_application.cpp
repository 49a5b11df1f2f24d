// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_application.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <utility>
#include <unistd.h>

#include "app/start_window.h"
#include "app/startup.h"
#include "common/timing_marks.h"
#include "lists/list_window.h"
#include "mainwin/import_old_window.h"
#include "mainwin/main_window.h"
#include "storage/pick_lists.h"

namespace vantrel {

Application::Application(std::filesystem::path dir, Prompts* prompts, StartupDelays delays)
    : dir_(std::move(dir)),
      delays_(delays),
      prompts_(prompts ? *prompts : qt_prompts_),
      printer_(std::make_unique<Printer>()),
      services_{library_, settings_, pick_lists_, record_list_, prompts_,      progress_,
                drives_,  clock_,    tooltips_,   dir_,         printer_.get()} {
  process_end_ = [] {
    std::fflush(nullptr);
    ::_exit(0);
  };
  services_.request_restart = [this] {
    QMetaObject::invokeMethod(this, &Application::RestartAfterSave, Qt::QueuedConnection);
  };
  // Queued: the open asks its questions from the event loop, not from inside
  // the end of start-up.
  connect(
      this, &Application::ready, this,
      [this] {
        if (to_open_.empty() || !main_ || phase_ != Phase::Running) return;
        const std::string path = std::exchange(to_open_, {}).string();
        main_->openNamedLibrary(path);
      },
      Qt::QueuedConnection);
}

Application::~Application() { TearDown(); }

void Application::TearDown() {
  phase_ = Phase::Idle;
  quit_pending_ = false;
  // Deleting the object empties its QPointer too, so a second TearDown, such as the destructor's
  // after a failed Restart, deletes nothing twice. The library closes only after the windows are
  // gone.
  if (update_) delete update_.data();
  if (start_) delete start_.data();
  list_.reset();
  main_.reset();
  library_.Close();
}

bool Application::Start() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QApplication::processEvents();
  settings_ = Settings();
  library_.EditMode = false;
  phase_ = Phase::Starting;
  quit_pending_ = false;

  auto* start = new StartWindow(delays_.start_window);
  start->setAttribute(Qt::WA_DeleteOnClose);
  start_ = start;
  start->show();
  start->repaint();

  auto fail = [this] {
    phase_ = Phase::Idle;
    QApplication::restoreOverrideCursor();
    if (start_) delete start_.data();
    return false;
  };

  PrepareStartupFiles(dir_, settings_, prompts_);
  if (!StartupPasswordPasses(settings_, prompts_)) return fail();
  if (Status s = OpenStartupLibrary(dir_, settings_, library_, prompts_, samples_); !s) {
    prompts_.inform(s.message() + "\r\n\r\nVantrel cannot go on without a library and ends now.", Icon::Stop);
    return fail();
  }
  if (!library_.open_warning().empty()) prompts_.inform(library_.open_warning(), Icon::Exclamation);
  if (!library_.writable()) {
    prompts_.inform(ReadOnlyLibraryText(library_.LibraryPath()), Icon::Information);
  }

  start->setStatus("Loading MEDIA TYPES...");
  ListLoad media = LoadMediaTypeList(dir_);
  if (!media.status) prompts_.inform(media.status.message(), Icon::Exclamation);
  start->setStatus("Loading CATEGORIES...");
  ListLoad categories = LoadCategoryList(dir_);
  if (!categories.status) prompts_.inform(categories.status.message(), Icon::Exclamation);
  start->setStatus("Initializing...");

  pick_lists_ = MakePickLists(media.entries, categories.entries);
  record_list_ = RecordList();
  main_ = std::make_unique<MainWindow>(services_);
  main_->setEnabled(false);
  // The list window is first shown by a command: it is built once record 1 is
  // on screen, or by that command if it comes sooner.
  list_self_sorting_ = settings_.AutoSortOnBuild;
  main_->setListWindowMaker([this] { BuildListWindow(); });
  main_->initMainWindow();
  main_->commands().ChooseStartMode();
  main_->commands().set_format_update([this] { RunFormatUpdate(); });
  main_->installEventFilter(this);
  connect(main_.get(), &MainWindow::closedForGood, this, [this] {
    phase_ = Phase::Closed;
    if (start_) delete start_.data();
    if (list_) list_->hide();
    if (!restarting_) emit finished();
  });
  main_->show();
  start->raise();
  QApplication::processEvents();

  connect(start, &StartWindow::finished, this, &Application::FinishStartup);
  start->startTimer1();
  return true;
}

void Application::FinishStartup() {
  if (!main_ || phase_ != Phase::Starting) return;
  main_->raise();
  main_->setEnabled(true);
  QApplication::restoreOverrideCursor();
  main_->activateWindow();
  main_->focus_media_type();
  if (library_.format_is_old() && library_.EditMode) {
    RunFormatUpdate();
    return;
  }
  phase_ = Phase::Running;
  main_->commands().ShowCurrentRecord();
  TimingMark("record shown");
  // From the event loop, once this handler has returned and the record's paint is queued.
  QTimer::singleShot(0, this, [this] {
    if (main_) BuildListWindow();
  });
  if (library_.format_is_old()) {
    // A View-mode station writes nothing, so the update waits for one in Edit mode.
    prompts_.inform("The library file " + library_.LibraryPath() +
                        " was written by an older version of the program.  It is shown as it is, and it is "
                        "updated when a station opens it in Edit mode.",
                    Icon::Information);
  }
  emit ready();
}

void Application::BuildListWindow() {
  if (list_ || !main_) return;
  list_ = std::make_unique<ListWindow>(services_);
  list_->setSelfSorting(list_self_sorting_);
  main_->setListWindow(list_.get());
}

void Application::RunFormatUpdate() {
  if (!main_ || update_) return;
  phase_ = Phase::Updating;
  MainWindow* main = main_.get();
  auto* update = new ImportOldWindow(
      library_, prompts_, main,
      [this, main] {
        // A restart may have put another main window in place by now; the pointer captured at the
        // start tells the two apart.
        if (main_.get() != main) return;
        phase_ = Phase::Running;
        main->commands().ShowCurrentRecord();
        emit ready();
        // A quit asked for while the records were converted is carried out now.
        if (end_pending_) QMetaObject::invokeMethod(this, &Application::EndSession, Qt::QueuedConnection);
        else if (quit_pending_) QMetaObject::invokeMethod(main, "close", Qt::QueuedConnection);
      },
      delays_.format_update);
  update_ = update;
  update->show();
}

void Application::EndSession() {
  const bool updating = phase_ == Phase::Updating && update_ && update_->running();
  if (main_ && phase_ != Phase::Closed && (BusyScope::Running() || updating)) {
    // Records are being moved or converted: the end comes once they are done.
    // A question the command asks meanwhile, or asks now, gets Escape's answer
    // unseen, so that the command stops or rolls back its own way.
    if (!end_pending_ && BusyScope::Running()) {
      BusyScope::AfterLast([this] { QMetaObject::invokeMethod(this, &Application::EndSession, Qt::QueuedConnection); });
    }
    end_pending_ = true;
    qt_prompts_.EndUnattended();
    return;
  }
  if (main_ && phase_ != Phase::Closed) {
    for (const std::string& line : main_->endSession()) std::fprintf(stderr, "Vantrel: %s\n", line.c_str());
  }
  phase_ = Phase::Closed;
  if (process_end_) process_end_();
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && main_ && watched == main_.get() && end_pending_) {
    event->ignore();  // the system end under way saves without asking
    return true;
  }
  if (event->type() == QEvent::Close && main_ && watched == main_.get() && BusyScope::Running()) {
    // A long command is under way (its events are pumped as it goes): the quit
    // is carried out once it has finished or rolled back, never in between.
    QPointer<MainWindow> main = main_.get();
    // The QPointer turns null if the window is deleted before the command ends, and the postponed
    // close is then dropped.
    BusyScope::AfterLast([main] {
      if (main) QMetaObject::invokeMethod(main, "close", Qt::QueuedConnection);
    });
    event->ignore();
    return true;
  }
  if (event->type() == QEvent::Close && main_ && watched == main_.get()) {
    if (phase_ == Phase::Updating && update_) {
      if (update_->running()) {
        // RunFormatUpdate's callback reads this flag and closes the window after the last record
        // is converted.
        quit_pending_ = true;
        event->ignore();
        return true;
      }
      update_->cancel();  // not started: the library stays as it was
    }
    // Keeps FinishStartup from running while this close is being handled.
    if (phase_ == Phase::Starting && start_) start_->timer1()->stop();
  }
  return QObject::eventFilter(watched, event);
}

bool Application::Restart() {
  if (main_ && phase_ != Phase::Closed) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Read by the closedForGood handler, so it must be set before close() and cleared straight
    // after, or a later real quit would not emit finished.
    restarting_ = true;
    const bool closed = main_->close();
    restarting_ = false;
    QApplication::restoreOverrideCursor();
    if (!closed) return false;
  }
  TearDown();
  if (Start()) return true;
  // Nothing is left to show (a wrong password, no library): end, not linger.
  emit finished();
  return false;
}

void Application::RestartAfterSave() {
  QPointer<MainWindow> main = main_.get();
  // Restart fails in two ways. If the close was refused, the same main window is still there and
  // the user is told why. If the new start failed, TearDown has deleted that window, the QPointer
  // is null and no message follows.
  if (Restart() || !main || main_.get() != main) return;
  prompts_.inform("The preferences have been saved, but Vantrel restarts with them only once the shown record "
                  "can be stored.  Return to the main window, mend the record and press Save again.",
                  Icon::Exclamation);
}

}  // namespace vantrel
