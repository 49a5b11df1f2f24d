#include "app/qt_application.h"

#include <QApplication>

#include "app/start_window.h"
#include "app/startup.h"
#include "lists/list_window.h"
#include "mainwin/import_old_window.h"
#include "mainwin/main_window.h"
#include "storage/pick_lists.h"

namespace vantrel {

Application::Application(std::filesystem::path dir, Prompts* prompts)
    : dir_(std::move(dir)), prompts_(prompts ? *prompts : qt_prompts_) {}

Application::~Application() { TearDown(); }

void Application::TearDown() {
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

  auto* start = new StartWindow();
  start->setAttribute(Qt::WA_DeleteOnClose);
  start_ = start;
  start->show();
  start->repaint();

  auto fail = [this] {
    QApplication::restoreOverrideCursor();
    if (start_) delete start_.data();
    return false;
  };

  PrepareStartupFiles(dir_, settings_, prompts_);
  if (!StartupPasswordPasses(settings_, prompts_)) return fail();
  if (Status s = OpenStartupLibrary(dir_, settings_, library_, prompts_); !s) {
    prompts_.inform(s.message() + "\r\n\r\nVantrel cannot go on without a library and ends now.", Icon::Stop);
    return fail();
  }

  start->setStatus("Loading MEDIA TYPES...");
  ListLoad media = LoadMediaTypeList(dir_);
  if (!media.status) prompts_.inform(media.status.message(), Icon::Exclamation);
  start->setStatus("Loading CATEGORIES...");
  ListLoad categories = LoadCategoryList(dir_);
  if (!categories.status) prompts_.inform(categories.status.message(), Icon::Exclamation);
  start->setStatus("Initializing...");

  MainContext ctx{library_, settings_, prompts_, progress_, drives_, clock_, dir_.string()};
  main_ = std::make_unique<MainWindow>(ctx);
  main_->setEnabled(false);
  list_ = std::make_unique<ListWindow>(library_, settings_, prompts_, progress_);
  list_->setSelfSorting(settings_.AutoSortOnBuild);
  list_->setCurrentDirectory(dir_.string());
  list_->setClock(&clock_);
  main_->setListWindow(list_.get());
  main_->InitMainWindow(media.entries, categories.entries);
  main_->commands().ChooseStartMode();
  connect(main_.get(), &MainWindow::closedForGood, this, [this] {
    if (list_) list_->hide();
    emit finished();
  });
  main_->show();
  start->raise();
  QApplication::processEvents();

  connect(start, &StartWindow::finished, this, &Application::FinishStartup);
  start->startTimer1();
  return true;
}

void Application::FinishStartup() {
  if (!main_) return;
  main_->raise();
  main_->setEnabled(true);
  QApplication::restoreOverrideCursor();
  main_->activateWindow();
  main_->focus_media_type();
  if (LibraryNeedsUpdate(library_)) {
    MainWindow* main = main_.get();
    auto* update = new ImportOldWindow(library_, prompts_, main, [this, main] {
      if (main_.get() == main) {
        main->commands().ShowCurrentRecord();
        emit ready();
      }
    });
    update->show();
    return;
  }
  main_->commands().ShowCurrentRecord();
  emit ready();
}

bool Application::Restart() {
  TearDown();
  return Start();
}

}  // namespace vantrel
