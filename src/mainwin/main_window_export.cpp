// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's EXPORT to items: ASCII (comma delimited) writes
// ASCIICOM.TXT, the Access item ZOR.MDB, the UTF-8 item ASCIICOM-UTF8.CSV, all
// in the working folder. The commands are in exchange/csv_export,
// exchange/access_export and exchange/utf8_csv_export; here are the window's
// steps around them.
#include "exchange/access_export.h"
#include "exchange/csv_export.h"
#include "exchange/utf8_csv_export.h"
#include "mainwin/main_window.h"
#include "platform/busy_window.h"

namespace vantrel {

void MainWindow::connectExportCommands() {
  Library& library = services_.library;
  Prompts& prompts = services_.prompts;
  // The typing is exported too: it goes into the record first.
  using enum MainCommands::FileCommand;

  connect(items_.export_ascii, &QAction::triggered, this, [=, this, &library, &prompts] {
    if (!commands_.PrepareFileCommand(AnyMode)) return;
    {
      BusyScope busy(this);
      (void)ExportCommaDelimitedCommand(library, services_.working_folder, prompts, services_.progress);
    }
    commands_.ShowCurrentRecord();
  });
  connect(items_.export_utf8, &QAction::triggered, this, [=, this, &library, &prompts] {
    if (!commands_.PrepareFileCommand(AnyMode)) return;
    {
      BusyScope busy(this);
      (void)ExportUtf8CsvCommand(library, services_.working_folder, prompts, services_.progress);
    }
    commands_.ShowCurrentRecord();
  });
  connect(items_.export_access, &QAction::triggered, this, [=, this, &library, &prompts] {
    if (!commands_.PrepareFileCommand(AnyMode)) return;
    {
      BusyScope busy(this);
      (void)ExportAccessDatabaseCommand(library, services_.working_folder, prompts, services_.progress);
    }
    // Drawn anew after the long run (a repaint, not a hide and show: that
    // would make the window manager place it again).
    commands_.ShowCurrentRecord();
    update();
  });
}

}  // namespace vantrel
