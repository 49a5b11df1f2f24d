// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's IMPORT from item "ASCII (comma delimited)". The command and
// its window are in exchange/ascii_import_window; here are the window's steps
// around them.
#include "exchange/ascii_import_window.h"
#include "mainwin/main_window.h"
#include "platform/busy_window.h"

namespace vantrel {

void MainWindow::connectImportCommands() {
  connect(items_.import_ascii, &QAction::triggered, this, [this] {
    if (!commands_.PrepareFileCommand(MainCommands::FileCommand::EditModeOnly)) return;
    const AsciiImportResult result = ImportCommaDelimitedCommand(
        services_, this, [this] { commands_.ForgetRecordList(); }, [this] { commands_.LibraryReplaced(); });
    if (result != AsciiImportResult::Imported) commands_.ShowCurrentRecord();
    update();
  });
}

}  // namespace vantrel
