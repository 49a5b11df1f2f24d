// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's handlers for the toolbar, the loan panel and the window itself.
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "exchange/backup_window.h"
#include "lending/bulk_loan_window.h"
#include "lending/lending.h"
#include "lists/inventory_window.h"
#include "lists/list_window.h"
#include "lists/sort_window.h"
#include "mainwin/main_window.h"
#include "platform/busy_window.h"
#include "platform/manual_viewer.h"
#include "platform/printer.h"
#include "platform/tooltip_switch.h"
#include "prefs/preferences_dialog.h"

namespace vantrel {

// Runs the toolbar, loan and menu handlers and closes the window. Handlers that open another
// window first have commands_ store the typing or run its checks; sort, backup and bulk loan stop
// there on a refusal. Sort, totals and bulk loan then show the current record again, as the
// library may have changed. Loan out goes to the bulk window only when LoanOutCommand returns a
// catalog number. closeEvent and endSession share closing_done_, so that saving is not repeated.
void MainWindow::onLoanOut() {
  if (std::optional<std::string> catalog = commands_.LoanOutCommand(services_.clock)) openBulkWindow(&*catalog);
}

void MainWindow::onReceiveBack() {
  BusyScope busy(this);
  commands_.ReceiveBackCommand();
}

void MainWindow::onBulkLoan() {
  if (!commands_.StoreScreenToRecord()) return;
  openBulkWindow(nullptr);
}

// The catalog number may be null, for a window opened without one. onLoanOut passes the address of
// a local, so the pointer is good only during this call.
void MainWindow::openBulkWindow(const std::string* catalog_ansi) {
  OpenBulkLoanWindow(services_, this, catalog_ansi);
  commands_.ShowCurrentRecord();
}

void MainWindow::onSortButton() {
  if (!commands_.SortChecks(services_.drives)) return;
  // Sorting moves records to other numbers, so a list built earlier would point at the wrong ones.
  if (OpenSortWindow(services_, this)) commands_.ForgetRecordList();
  // After a sort the new record 1 is current.
  commands_.ShowCurrentRecord();
}

void MainWindow::onTotalsButton() {
  // Override cursors stack, so this one needs its matching restore, done before the totals window
  // opens.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  commands_.StoreScreenToRecord();
  QApplication::restoreOverrideCursor();
  OpenInventoryWindow(services_, this);
  commands_.ShowCurrentRecord();
}

void MainWindow::onBackupButton() {
  if (!commands_.BackupChecks(services_.drives)) return;
  // True means a restore replaced the library. LibraryReplaced then keeps the old screen from
  // being stored into the new file, which a plain redraw would not ensure.
  if (OpenBackupWindow(services_, this)) commands_.LibraryReplaced();
  else commands_.ShowCurrentRecord();
}

void MainWindow::onConfigButton() {
  if (!commands_.StoreScreenToRecord()) return;
  // The dialog is handed back in for reuse; if it has been destroyed, the QPointer passes null.
  preferences_ = OpenPreferences(services_, this, preferences_);
}

void MainWindow::onOwnersManual() {
  if (!commands_.StoreScreenToRecord()) return;
  if (!ShowManual(this))
    services_.prompts.inform("The owner's manual (manual.md) could not be found beside the program or in its "
                             "docs folder.",
                             Icon::Exclamation);
}

void MainWindow::onPopupHelp() {
  QAction* a = items_.popup_help;
  bool on = a->isChecked();  // Qt has already inverted the check mark
  services_.tooltips.setEnabled(on);
  // Changes the setting in memory; Shutdown and EndSession save it.
  services_.settings.PopupHelp = on;
  services_.prompts.inform(on ? "Pop-Up Help is now ON" : "Pop-Up Help is now OFF", Icon::Information);
}

void MainWindow::onAbout() {
  QDialog about(this);
  about.setObjectName("AboutForm");
  about.setWindowTitle("About Vantrel");
  auto* v = new QVBoxLayout(&about);
  auto* name = new QLabel("Vantrel", &about);
  QFont f = name->font();
  f.setPointSize(f.pointSize() + 10);
  f.setBold(true);
  name->setFont(f);
  name->setAlignment(Qt::AlignCenter);
  v->addWidget(name);
  auto* version = new QLabel(QString("Version %1").arg(kProgramVersion), &about);
  version->setObjectName("VersionLabel");
  version->setAlignment(Qt::AlignCenter);
  v->addWidget(version);
  auto* date = new QLabel(QString("Release date %1").arg(kReleaseDate), &about);
  date->setObjectName("ReleaseLabel");
  date->setAlignment(Qt::AlignCenter);
  v->addWidget(date);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &about);
  // A Close button has the reject role, so it emits rejected, which ends exec() below.
  connect(buttons, &QDialogButtonBox::rejected, &about, &QDialog::reject);
  v->addWidget(buttons);
  about.adjustSize();
  CenterOnScreen(&about);
  about.exec();
}

void MainWindow::onPrinterSetup() {
  // On the program's one printer, so that the next print goes where the user chose.
  if (services_.printer) services_.printer->Setup(this);
}

// Asked each time the menu opens, since another station may have taken or released the lock since
// apply_mode last set the item.
void MainWindow::onNetworkMenuShown() { items_.edit_mode->setEnabled(commands_.EditModeAvailable()); }

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closing_done_) {
    event->accept();
    return;
  }
  // On a refusal the window stays open with the typing still on screen.
  if (!commands_.Shutdown(services_.working_folder.string())) {
    event->ignore();
    return;
  }
  // Set before the signal, so a close started by its receiver is simply accepted.
  closing_done_ = true;
  saveDesktopHabits();
  if (list_window_) list_window_->hide();
  event->accept();
  emit closedForGood();
}

// Cannot refuse, unlike closeEvent: closing_done_ is set even when something was not saved, and
// the caller gets those messages. closedForGood is not emitted.
std::vector<std::string> MainWindow::endSession() {
  std::vector<std::string> told = commands_.EndSession(services_.working_folder.string());
  closing_done_ = true;
  saveDesktopHabits();
  return told;
}

}  // namespace vantrel
