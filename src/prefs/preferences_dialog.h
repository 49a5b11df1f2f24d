// SPDX-License-Identifier: GPL-3.0-or-later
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
  bool passwordUnlocked() const { return !password_box_->isReadOnly(); }

  QLabel* title_panel_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QGroupBox* field_frame_ = nullptr;
  QLineEdit* title_caption_box_ = nullptr;
  QLineEdit* artist_caption_box_ = nullptr;
  QCheckBox* hide_personal_rating_check_ = nullptr;
  QCheckBox* hide_rated_check_ = nullptr;
  QGroupBox* list_frame_ = nullptr;
  QCheckBox* auto_sort_header_check_ = nullptr;
  QCheckBox* auto_sort_build_check_ = nullptr;
  QGroupBox* international_frame_ = nullptr;
  TypedCombo* currency_combo_ = nullptr;
  QGroupBox* reset_frame_ = nullptr;
  QCheckBox* reset_on_list_return_check_ = nullptr;
  QCheckBox* reset_after_search_list_check_ = nullptr;
  QCheckBox* reset_on_library_open_check_ = nullptr;
  QGroupBox* network_frame_ = nullptr;
  QCheckBox* view_mode_lending_check_ = nullptr;
  QCheckBox* net_enable_check_ = nullptr;
  QGroupBox* password_frame_ = nullptr;
  QCheckBox* password_at_startup_check_ = nullptr;
  QCheckBox* password_for_edit_check_ = nullptr;
  QLineEdit* password_box_ = nullptr;
  QPushButton* change_button_ = nullptr;
  QGroupBox* library_frame_ = nullptr;
  QLabel* default_library_label_ = nullptr;
  QPushButton* change_default_library_button_ = nullptr;
  QListWidget* media_list_box_ = nullptr;
  QPushButton* media_add_button_ = nullptr;
  QPushButton* media_delete_button_ = nullptr;
  QPushButton* media_undo_button_ = nullptr;
  QListWidget* category_list_box_ = nullptr;
  QPushButton* category_add_button_ = nullptr;
  QPushButton* category_delete_button_ = nullptr;
  QPushButton* category_undo_button_ = nullptr;
  QPushButton* restore_media_button_ = nullptr;
  QPushButton* restore_category_button_ = nullptr;
  QPushButton* save_button_ = nullptr;
  QPushButton* exit_button_ = nullptr;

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
