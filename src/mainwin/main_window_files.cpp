// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's library file commands (File: OPEN, NEW, MERGE, COPY; Tools:
// COMPRESS, Explain Compress). The commands themselves are in
// exchange/library_commands; here are the window's steps around them.
#include <QFile>
#include <QMenu>

#include "exchange/library_commands.h"
#include "mainwin/main_window.h"
#include "mainwin/record_panel.h"
#include "platform/busy_window.h"

namespace vantrel {

void MainWindow::showOpenedLibrary(bool reset_criteria) {
  if (reset_criteria) resetCriteria();
  commands_.LibraryOpened();
  setWindowTitle(QString("ZOR ") + kProgramVersion + "    " +
                 QFile::decodeName(services_.library.LibraryPath().c_str()));
  update();
  rememberOpenLibrary();
}

bool MainWindow::openNamedLibrary(const std::string& path) {
  if (!commands_.PrepareFileCommand(MainCommands::FileCommand::AnyMode)) return false;
  if (OpenChosenLibrary(services_.library, services_.prompts, path) != LibraryChange::Replaced) return false;
  showOpenedLibrary(services_.settings.ResetOnLibraryOpen);
  return true;
}

void MainWindow::connectFileCommands() {
  Library& library = services_.library;
  Prompts& prompts = services_.prompts;

  // Typing and the header are saved before any File item runs, as the menu opens.
  connect(items_.file, &QMenu::aboutToShow, this,
          [this] { (void)commands_.PrepareFileCommand(MainCommands::FileCommand::AnyMode); });
  // Items can be triggered without the menu (shortcuts, tests): each stores too.
  using enum MainCommands::FileCommand;
  connect(items_.open, &QAction::triggered, this, [this, &library, &prompts] {
    if (!commands_.PrepareFileCommand(AnyMode)) return;
    if (OpenLibraryCommand(library, prompts) == LibraryChange::Replaced)
      showOpenedLibrary(services_.settings.ResetOnLibraryOpen);
    // The keyboard back in the record's first field, not on the menu bar the command came from.
    record_->focusMediaType();
  });
  connect(items_.create_new, &QAction::triggered, this, [this, &library, &prompts] {
    if (!commands_.PrepareFileCommand(EditModeOnly)) return;
    if (NewLibraryCommand(library, prompts) == LibraryChange::Replaced) showOpenedLibrary(true);
  });
  connect(items_.copy_library, &QAction::triggered, this, [this, &library, &prompts] {
    if (!commands_.PrepareFileCommand(EditModeOnly)) return;
    BusyScope busy(this);
    CopyLibraryCommand(library, prompts, services_.progress, services_.drives);
  });
  connect(items_.merge, &QAction::triggered, this, [this, &library, &prompts] {
    if (!commands_.PrepareFileCommand(EditModeOnly)) return;
    bool merged = false;
    {
      BusyScope busy(this);
      merged = MergeLibraryCommand(library, prompts, services_.progress, services_.drives);
    }
    if (merged) commands_.ForgetRecordList();
    commands_.ShowCurrentRecord();
  });
  connect(items_.compress, &QAction::triggered, this, [this, &library, &prompts] {
    if (!commands_.PrepareFileCommand(EditModeOnly)) return;
    {
      BusyScope busy(this);
      (void)CompressLibraryCommand(library, prompts, services_.progress);
    }
    commands_.ShowCurrentRecord();
  });
  connect(items_.explain_compress, &QAction::triggered, this, [&prompts] { ExplainCompressCommand(prompts); });
}

}  // namespace vantrel
