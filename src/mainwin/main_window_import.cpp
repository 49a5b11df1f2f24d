// The main window's IMPORT from item "ASCII (comma delimited)". The command and
// its window are in exchange/ascii_import_window; here are the window's steps
// around them.
#include "exchange/ascii_import_window.h"
#include "mainwin/main_window.h"
#include "platform/busy_window.h"

namespace vantrel {

void MainWindow::connectImportCommands() {
  Library& library = services_.library;
  connect(action("fiabar"), &QAction::triggered, this, [this, &library] {
    // For Edit mode only; the typing goes into the record first, as for every File item.
    if (!library.EditMode || !commands_.StoreScreenToRecord()) return;
    commands_.Report(library.SaveHeader());
    const AsciiImportResult result = ImportCommaDelimitedCommand(
        services_, this, [this] { commands_.ForgetRecordList(); }, [this] { commands_.LibraryReplaced(); });
    if (result != AsciiImportResult::Imported) commands_.ShowCurrentRecord();
    update();
  });
}

}  // namespace vantrel
