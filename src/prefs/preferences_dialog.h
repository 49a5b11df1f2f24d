#pragma once
// The preferences dialog (ConfigForm): the Options page with the settings that
// have a control, the Media Types / Categories page with the two pick lists,
// Save (which restarts the program) and the exit button. Shown in place of the
// main window; it lives as long as the main window does.
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "platform/services.h"
#include "platform/typed_combo.h"
#include "prefs/preferences.h"

namespace vantrel {

class PreferencesDialog;

// The Configure Preferences button: the dialog at `main`'s position and size,
// shown in its place (the caller has stored the shown record). `shown` is the
// dialog an earlier press opened (null the first time); it is shown again.
PreferencesDialog* OpenPreferences(Services& services, QWidget* main, PreferencesDialog* shown);

class PreferencesDialog : public QDialog {
  Q_OBJECT
 public:
  PreferencesDialog(Services& services, QWidget* main);

  // The controls as the user left them.
  PreferenceControls controls() const;
  const PickListEditor& mediaList() const { return media_; }
  const PickListEditor& categoryList() const { return categories_; }
  bool passwordUnlocked() const { return !PasswordBox->isReadOnly(); }

  QLabel* TitlePanel = nullptr;
  QTabWidget* Tabs = nullptr;
  QGroupBox* FieldFrame = nullptr;
  QLineEdit* Titlename = nullptr;
  QLineEdit* Artistname = nullptr;
  QCheckBox* hide_personal_rating_check_ = nullptr;
  QCheckBox* HideRated = nullptr;
  QGroupBox* ListFrame = nullptr;
  QCheckBox* AutoSortHeader = nullptr;
  QCheckBox* AutoSortBuild = nullptr;
  QGroupBox* InternationalFrame = nullptr;
  TypedCombo* CurrencyCombo = nullptr;
  QGroupBox* ResetFrame = nullptr;
  QCheckBox* reset_on_list_return_check_ = nullptr;
  QCheckBox* reset_after_search_list_check_ = nullptr;
  QCheckBox* reset_on_library_open_check_ = nullptr;
  QGroupBox* NetworkFrame = nullptr;
  QCheckBox* view_mode_lending_check_ = nullptr;
  QCheckBox* NetEnableOption = nullptr;
  QGroupBox* PasswordFrame = nullptr;
  QCheckBox* password_at_startup_check_ = nullptr;
  QCheckBox* password_for_edit_check_ = nullptr;
  QLineEdit* PasswordBox = nullptr;
  QPushButton* ChangeButton = nullptr;
  QGroupBox* LibraryFrame = nullptr;
  QLabel* default_library_label_ = nullptr;
  QPushButton* change_default_library_button_ = nullptr;
  QListWidget* MediaListBox = nullptr;
  QPushButton* MediaAddButton = nullptr;
  QPushButton* MediaDeleteButton = nullptr;
  QPushButton* MediaUndoButton = nullptr;
  QListWidget* CategoryListBox = nullptr;
  QPushButton* CategoryAddButton = nullptr;
  QPushButton* CategoryDeleteButton = nullptr;
  QPushButton* CategoryUndoButton = nullptr;
  QPushButton* RestoreMediaButton = nullptr;
  QPushButton* RestoreCategoryButton = nullptr;
  QPushButton* SaveButton = nullptr;
  QPushButton* ExitButton = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Escape: the same way out as the close box, never a bare hide.
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct ListControls {
    PickListEditor* editor;
    QListWidget* box;
    QPushButton* remove;
  };
  QWidget* buildOptionsPage();
  QWidget* buildListsPage();
  void FillFromSettings();
  void ChangePassword();
  void ChangeDefaultLibrary();
  void ShowList(const ListControls& list);
  void AddEntry(const ListControls& list);
  void DeleteEntry(const ListControls& list);
  void UndoList(const ListControls& list);
  void RestoreList(const ListControls& list);
  void Save();
  void Exit();

  Services& services_;
  QWidget* main_;
  PickListEditor media_;
  PickListEditor categories_;
  ListControls media_controls_{};
  ListControls category_controls_{};
  bool password_typed_ = false;
};

}  // namespace vantrel
