#pragma once
// The main window (Form1): one record of the library at a time, navigation, the
// search criteria, the loan panel, the toolbar and the menus. Thin: each handler
// reads its controls, runs one command and shows the result.
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <vector>

#include "common/drives.h"
#include "common/loan_date.h"
#include "mainwin/desktop_habits.h"
#include "mainwin/main_commands.h"
#include "mainwin/main_view.h"
#include "platform/services.h"
#include "platform/typed_combo.h"
#include "mainwin/menu_items.h"
#include "search/search_criteria.h"

namespace vantrel {

class BusyProgress;
class IndexBar;
class ListWindow;
class PreferencesDialog;

class MainWindow : public QMainWindow, public MainView {
  Q_OBJECT
 public:
  explicit MainWindow(Services& services, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Start-up: captions from the settings, lists from the pick lists.
  void InitMainWindow();
  void setListWindow(ListWindow* list);

  MainCommands& commands() { return commands_; }
  QAction* action(const QString& name) const { return actions_.value(name); }
  QMenu* menu(const QString& name) const { return menus_.value(name); }
  SearchCriteria criteria() const;
  const PickLists& pickLists() const { return services_.pick_lists; }

  // Search criteria operations, also used by the quick lists.
  void SetSearchBy(int s);
  void ResetCriteria() { SetSearchBy(0); }
  void RunQuickList(SearchBy s, LockType t, const std::string& lock_on_ansi);
  void ListButton();
  void ReturnFromListWindow();
  // The system ends the program: the shown record, header and settings saved
  // without a question, the lock given back. Returns what could not be saved,
  // one line each; a close after it only closes.
  std::vector<std::string> EndSession();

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
  void resizeEvent(QResizeEvent* event) override;

 private:
  // construction, in main_window_layout.cpp and main_window_menus.cpp
  QWidget* buildToolbar();
  QWidget* buildRecordFields();
  QWidget* buildLoanPanel();
  QWidget* buildCriteriaPanel();
  QWidget* buildNavigationBar();
  void buildMenus();
  QAction* addItem(QMenu* menu, const QString& name, const QString& caption,
                   const QKeySequence& shortcut = QKeySequence());
  QMenu* addMenu(QMenu* parent, const QString& name, const QString& caption);
  void buildQuickLists(QMenu* reports);
  QToolButton* toolButton(const QString& name, const QString& tooltip, const QString& theme_icon, int fallback_icon);
  void layoutModePanel();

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
  void onSearchByActivated(int s);
  void onLoanOut();
  void onReceiveBack();
  void onBulkLoan();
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
  QPointer<PreferencesDialog> preferences_;  // kept from the first Configure press
  MenuItems items_;
  QMap<QString, QAction*> actions_;  // every menu item and menu, by object name
  QMap<QString, QMenu*> menus_;
  bool closing_done_ = false;
  QList<QKeySequence> menu_shortcuts_;
  DesktopHabits habits_;

  // toolbar
  QWidget* tool_strip_ = nullptr;
  QLabel* mode_panel_ = nullptr;
  QToolButton* GotoButton = nullptr;
  QToolButton* UndoButton = nullptr;
  QToolButton* AddRecordButton = nullptr;
  QToolButton* KillRecordButton = nullptr;
  QToolButton* SortRecordsButton = nullptr;
  QToolButton* BulkLoanButton = nullptr;
  QToolButton* TotalsButton = nullptr;
  QToolButton* BackupButton = nullptr;
  QToolButton* ConfigButton = nullptr;
  QToolButton* OwnersManualButton = nullptr;
  QToolButton* QuitButton = nullptr;

  // record fields
  TypedCombo* media_type_box_ = nullptr;
  QLineEdit* CatalogNumberBox = nullptr;
  TypedCombo* CategoryBox = nullptr;
  QLabel* TitleLabel = nullptr;
  QLineEdit* TitleBox = nullptr;
  QLabel* ArtistLabel = nullptr;
  QLineEdit* ArtistBox = nullptr;
  QLabel* RatedLabel = nullptr;
  TypedCombo* RatedBox = nullptr;
  QLabel* RatingLabel = nullptr;
  TypedCombo* RatingBox = nullptr;
  QLineEdit* QuantityInSetBox = nullptr;
  QLabel* ValueLabel = nullptr;
  QLineEdit* ValueBox = nullptr;
  QLineEdit* DatedBox = nullptr;
  QLineEdit* LocationBox = nullptr;
  QPlainTextEdit* NotesBox = nullptr;
  std::vector<QWidget*> enter_order_;

  // loan panel
  QLabel* no_one_panel_ = nullptr;
  QLabel* OnLoanToBox = nullptr;
  QLabel* date_loaned_label_ = nullptr;
  QLabel* LoanedOnBox = nullptr;
  QToolButton* LoanOutButton = nullptr;
  QToolButton* ReceiveBackButton = nullptr;
  QLabel* TimesBorrowedBox = nullptr;
  QLabel* DateLastBorrowedBox = nullptr;
  QLabel* LastLoanedToBox = nullptr;

  // search criteria
  QComboBox* SearchBox = nullptr;
  QPushButton* ResetButton = nullptr;
  QFrame* LockFrame = nullptr;
  QComboBox* LockTypeBox = nullptr;
  TypedCombo* LockOnBox = nullptr;
  QPushButton* SearchButton = nullptr;
  QPushButton* return_to_list_button_ = nullptr;

  // navigation
  QPushButton* BeginningOfRecordsButton = nullptr;
  QPushButton* PreviousRecordButton = nullptr;
  IndexBar* RecordNumberBox = nullptr;
  QPushButton* NextRecordButton = nullptr;
  QPushButton* EndOfRecordsButton = nullptr;
};

}  // namespace vantrel
