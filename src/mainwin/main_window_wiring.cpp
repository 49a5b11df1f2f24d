// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's panels and menu items, each wired to its command.
#include <QMenu>
#include <QShortcut>

#include "mainwin/criteria_panel.h"
#include "mainwin/loan_panel.h"
#include "mainwin/main_window.h"
#include "mainwin/navigation_bar.h"
#include "mainwin/record_panel.h"
#include "mainwin/toolbar.h"
#include "search/replace_window.h"

namespace vantrel {

// Joins the signals of the panels and the menu items to the code that carries them out, either a
// method of commands_ or a slot of the window. connectPanels covers the toolbar, loan, criteria
// and navigation panels, and connectMenuItems covers the menu tree. An action offered in both
// places, such as UNDO or Loan Out, ends in the same method, so its behaviour is changed there and
// not here. The panels and items_ must be filled before these run, because their pointers are the
// senders.
void MainWindow::connectPanels() {
  // The buttons that share their menu item's action run through connectMenuItems.
  connect(toolbar_, &Toolbar::undoClicked, this, [this] { commands_.UndoChanges(); });
  connect(toolbar_, &Toolbar::addRecordClicked, this, [this] { commands_.AddRecord(); });
  connect(toolbar_, &Toolbar::killRecordClicked, this, [this] { commands_.DeleteRecord(); });
  connect(toolbar_, &Toolbar::bulkLoanClicked, this, &MainWindow::onBulkLoan);

  connect(loan_, &LoanPanel::loanOutClicked, this, &MainWindow::onLoanOut);
  connect(loan_, &LoanPanel::receiveBackClicked, this, &MainWindow::onReceiveBack);

  connect(criteria_, &CriteriaPanel::listRequested, this, &MainWindow::listMatches);
  // When StoreScreenToRecord returns false the list is not shown and the user stays on the record.
  connect(criteria_, &CriteriaPanel::returnToListRequested, this, [this] {
    // The main window is left for the list: what was typed is kept, as on every other way out.
    if (commands_.StoreScreenToRecord()) showListWindow();
  });
  // Goes straight from panel to panel: the flag carried by the signal picks the PREVIOUS/NEXT or
  // the LOCK captions without the window taking part.
  connect(criteria_, &CriteriaPanel::criterionSet, navigation_, &NavigationBar::setLockCaptions);
  // Ctrl+F, a key no menu item takes, puts the keyboard into Search By.
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this), &QShortcut::activated, criteria_,
          &CriteriaPanel::focusSearchBy);

  connect(navigation_, &NavigationBar::firstClicked, this, [this] { commands_.First(); });
  // criteria() is called inside the lambda, at each click, so the step uses what is set at that
  // moment and not what was set when the window was wired. FIRST and LAST are passed no criteria.
  connect(navigation_, &NavigationBar::previousClicked, this, [this] { commands_.Previous(criteria()); });
  connect(navigation_, &NavigationBar::nextClicked, this, [this] { commands_.Next(criteria()); });
  connect(navigation_, &NavigationBar::lastClicked, this, [this] { commands_.Last(); });
  connect(navigation_, &NavigationBar::indexPressed, this,
          [this](double x, double w) { commands_.IndexBarPress(x, w); });
}

// Runs after buildMenus, since the pointers in MenuItems start as null. The timing mark connected
// in addItem comes before these handlers, because Qt calls slots in the order they were connected.
void MainWindow::connectMenuItems() {
  // File
  connect(items_.exit, &QAction::triggered, this, &QWidget::close);
  connect(items_.printer_setup, &QAction::triggered, this, &MainWindow::onPrinterSetup);
  connectFileCommands();
  connectExportCommands();
  connectProgramImportCommands();
  connectImportCommands();
  // Creates items_.recent, which fillRecentMenu uses without a null check. It therefore has to run
  // before restorePlacement or the opening of a library, both of which refill that menu.
  connectDesktopHabits();

  // Edit
  connect(items_.copy_record, &QAction::triggered, this, [this] { commands_.CopyRecord(); });
  connect(items_.paste_over, &QAction::triggered, this, [this] { commands_.PasteOverRecord(); });
  connect(items_.paste_new, &QAction::triggered, this, [this] { commands_.PasteToNewRecord(); });
  connect(items_.go_to, &QAction::triggered, this, [this] { commands_.GoTo(); });
  connect(items_.edit_record, &QAction::triggered, this, [this] { commands_.EditRecord(); });
  connect(items_.undo, &QAction::triggered, this, [this] { commands_.UndoChanges(); });
  connect(items_.kill_record, &QAction::triggered, this, [this] { commands_.DeleteRecord(); });
  connect(items_.add_record, &QAction::triggered, this, [this] { commands_.AddRecord(); });
  // The position in this array is the number passed to ToggleSpeedOption: 0 for media type, 1 for
  // category, 2 for location. Reordering it would make an item toggle another item's option.
  QAction* const speed[] = {items_.speed_media_type, items_.speed_category, items_.speed_location};
  for (int i = 0; i < 3; ++i) {
    QAction* a = speed[i];
    // Qt has already flipped the tick by the time triggered arrives. Setting it from the return
    // value makes it show the option's real state, and setChecked does not emit triggered, so the
    // handler is not entered again.
    connect(a, &QAction::triggered, this, [this, a, i] { a->setChecked(commands_.ToggleSpeedOption(i)); });
  }
  connect(items_.first, &QAction::triggered, this, [this] { commands_.First(); });
  connect(items_.previous, &QAction::triggered, this, [this] { commands_.Previous(criteria()); });
  connect(items_.next, &QAction::triggered, this, [this] { commands_.Next(criteria()); });
  connect(items_.last, &QAction::triggered, this, [this] { commands_.Last(); });
  connect(items_.loan_out, &QAction::triggered, this, &MainWindow::onLoanOut);
  connect(items_.receive_back, &QAction::triggered, this, &MainWindow::onReceiveBack);

  // Reports
  connect(items_.totals, &QAction::triggered, this, &MainWindow::onTotalsButton);
  connect(items_.list_matches, &QAction::triggered, this, &MainWindow::runListButton);
  // The same run as LIST Criteria Matches, with the criteria reset first. In the other order the
  // list would still be made by the old criteria.
  connect(items_.list_all, &QAction::triggered, this, [this] {
    resetCriteria();
    runListButton();
  });
  // Covers the items buildQuickLists has stored by now. Each lambda holds its own copy of the
  // preset, so it does not depend on the vector's elements staying where they are.
  for (const QuickListItem& q : items_.quick_lists)
    connect(q.action, &QAction::triggered, this, [this, p = q.preset] { runQuickList(p); });

  // Tools
  connect(items_.sort, &QAction::triggered, this, &MainWindow::onSortButton);
  connect(items_.bulk_loan, &QAction::triggered, this, &MainWindow::onBulkLoan);
  // What was typed is stored before the replace window opens, and a failed store cancels the
  // command. The record is drawn again afterwards, as its fields may have been changed by a
  // replacement.
  connect(items_.search_replace, &QAction::triggered, this, [this] {
    if (!commands_.StoreScreenToRecord()) return;
    OpenReplaceWindow(services_, this, commands_.current());
    commands_.ShowCurrentRecord();
  });
  connect(items_.backup, &QAction::triggered, this, &MainWindow::onBackupButton);
  connect(items_.configure, &QAction::triggered, this, &MainWindow::onConfigButton);

  // Network Mode
  connect(items_.network, &QMenu::aboutToShow, this, &MainWindow::onNetworkMenuShown);
  connect(items_.edit_mode, &QAction::triggered, this, [this] { commands_.EditModeCommand(); });
  connect(items_.view_mode, &QAction::triggered, this, [this] { commands_.ViewModeCommand(); });

  // Help
  connect(items_.manual, &QAction::triggered, this, &MainWindow::onOwnersManual);
  connect(items_.popup_help, &QAction::triggered, this, &MainWindow::onPopupHelp);
  connect(items_.about, &QAction::triggered, this, &MainWindow::onAbout);
}

}  // namespace vantrel
