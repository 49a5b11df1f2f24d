// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window (Form1): one record of the library at a time. It composes the
// panels it draws (toolbar, record fields, loan panel, search criteria,
// navigation bar) and the menus, and wires each to its command. Thin: each
// handler runs one command and shows the result.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <utility>
#include <vector>

#include "mainwin/desktop_habits.h"
#include "mainwin/main_commands.h"
#include "mainwin/main_view.h"
#include "mainwin/menu_items.h"
#include "platform/services.h"
#include "search/search_criteria.h"

namespace vantrel {

class CriteriaPanel;
class ListWindow;
class LoanPanel;
class NavigationBar;
class PreferencesDialog;
class RecordPanel;
class Toolbar;

class MainWindow : public QMainWindow, public MainView {
  Q_OBJECT
 public:
  explicit MainWindow(Services& services, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Start-up: captions from the settings, lists from the pick lists.
  void initMainWindow();
  void setListWindow(ListWindow* list);
  // Builds the list window when it is first wanted (and calls setListWindow),
  // so that start-up need not build a window it does not show.
  void setListWindowMaker(std::function<void()> make) { make_list_window_ = std::move(make); }

  MainCommands& commands() { return commands_; }
  const MenuItems& items() const { return items_; }
  RecordPanel* recordPanel() const { return record_; }
  LoanPanel* loanPanel() const { return loan_; }
  CriteriaPanel* criteriaPanel() const { return criteria_; }
  NavigationBar* navigationBar() const { return navigation_; }
  Toolbar* toolbar() const { return toolbar_; }
  SearchCriteria criteria() const;
  const PickLists& pickLists() const { return services_.pick_lists; }

  void resetCriteria();
  // The list button: the list of what matches the criteria, in the list window.
  void runListButton();
  void returnFromListWindow();
  // File > OPEN once a file is chosen, for a path chosen elsewhere (the recent
  // libraries, the command line): the same checks, messages and steps. False
  // when the open library stayed as it was.
  bool openNamedLibrary(const std::string& path);
  // The system ends the program: the shown record, header and settings saved
  // without a question, the lock given back. Returns what could not be saved,
  // one line each; a close after it only closes.
  std::vector<std::string> endSession();

  // MainView
  RecordFields read_fields() const override;
  void show_record(const RecordDisplay& display) override;
  void set_index_text(const std::string& text) override;
  void apply_mode(bool edit_mode, bool lending_available) override;
  void set_paste_enabled(bool enabled) override;
  void set_new_record_texts(const std::string* media_type, const std::string* category,
                            const std::string* location) override;
  void focus_media_type() override;
  void set_list_exists(bool exists) override;

 signals:
  // Emitted once the window has closed with everything saved.
  void closedForGood();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // construction, in main_window_menus.cpp
  void buildMenus();
  QAction* addItem(QMenu* menu, const QString& name, const QString& caption,
                   const QKeySequence& shortcut = QKeySequence());
  QMenu* addMenu(QMenu* parent, const QString& name, const QString& caption);
  void buildQuickLists(QMenu* reports);
  // The panels' signals and the menu items to their commands, in main_window_layout.cpp.
  void connectPanels();
  void connectMenuItems();

  // handlers
  // The library file commands, in main_window_files.cpp.
  void connectFileCommands();
  void connectExportCommands();         // EXPORT to ASCII, Access and UTF-8 CSV, in main_window_export.cpp
  void connectProgramImportCommands();  // IMPORT from the older programs' files, main_window_program_import.cpp
  void connectImportCommands();         // IMPORT from ASCII (comma delimited), main_window_import.cpp
  void showOpenedLibrary(bool reset_criteria);
  // The desktop's habits beside the menu's own keys, in main_window_habits.cpp:
  // the window's place and size, Ctrl+O and Ctrl+Q, the recent libraries.
  void connectDesktopHabits();
  void restorePlacement();
  void saveDesktopHabits();
  void rememberOpenLibrary();
  void fillRecentMenu();
  void openRecentLibrary(const std::string& path);
  void listMatches(const SearchCriteria& criteria);
  void runQuickList(const QuickListPreset& preset);
  void onLoanOut();
  void onReceiveBack();
  void onBulkLoan();
  void onLoansByAge();  // in main_window_loans.cpp
  void onSortButton();
  void onTotalsButton();
  void onBackupButton();
  void onConfigButton();
  void onOwnersManual();
  void onPopupHelp();
  void onAbout();
  void onPrinterSetup();
  void onNetworkMenuShown();
  void openBulkWindow(const std::string* catalog_ansi);
  void showListWindow();

  Services& services_;
  MainCommands commands_;
  QPointer<ListWindow> list_window_;
  std::function<void()> make_list_window_;
  ListWindow* listWindow();
  QPointer<PreferencesDialog> preferences_;  // kept from the first Configure press
  MenuItems items_;
  std::vector<QAction*> menu_actions_;  // every menu item and menu, in menu order
  bool closing_done_ = false;
  QList<QKeySequence> menu_shortcuts_;
  DesktopHabits habits_;

  Toolbar* toolbar_ = nullptr;
  RecordPanel* record_ = nullptr;
  LoanPanel* loan_ = nullptr;
  CriteriaPanel* criteria_ = nullptr;
  NavigationBar* navigation_ = nullptr;
};

}  // namespace vantrel
