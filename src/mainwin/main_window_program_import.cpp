// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's IMPORT from items for the older programs' files: "VCRBASE.DAT
// or MYVIDEOS.DAT" and "SONGBASE.DAT or MYMUSIC.DAT". The command is in
// exchange/program_import; here are the window's steps around it.
#include "exchange/program_import.h"
#include "mainwin/main_window.h"
#include "platform/busy_window.h"

namespace vantrel {

void MainWindow::connectProgramImportCommands() {
  Library& library = services_.library;
  Prompts& prompts = services_.prompts;
  auto run = [this, &library, &prompts](ProgramFile kind) {
    if (!commands_.PrepareFileCommand(MainCommands::FileCommand::EditModeOnly)) return;
    ProgramImportResult result;
    {
      BusyScope busy(this);
      // A new set of records: the old screen is not stored into it, the
      // record list is forgotten and record 1 is shown before the message.
      result =
          ImportProgramFileCommand(kind, library, prompts, services_.progress, [this] { commands_.LibraryReplaced(); });
    }
    if (result != ProgramImportResult::Imported) commands_.ShowCurrentRecord();
    update();
  };
  connect(items_.import_music_file, &QAction::triggered, this, [run] { run(ProgramFile::Music); });
  connect(items_.import_video_file, &QAction::triggered, this, [run] { run(ProgramFile::Video); });
}

}  // namespace vantrel
