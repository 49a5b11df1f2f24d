// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The backup window (BackupForm): BACKUP and RESTORE onto the medium behind
// drive A: or B: (a removable volume or a chosen folder), and QUIT. Modal over
// the main window, which shows its record again when it closes.
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "exchange/backup.h"
#include "platform/services.h"

namespace vantrel {

// The backup window's launcher: opens it over `main` and returns when it closes.
// True when a restore put a backup set in the library's place.
bool OpenBackupWindow(Services& services, QWidget* main);

class BackupWindow : public QDialog {
  Q_OBJECT
 public:
  explicit BackupWindow(Services& services, QWidget* parent = nullptr);

  bool restored() const { return restored_; }
  char letter() const { return drive_b_option_->isChecked() ? 'B' : 'A'; }
  // Asks for the folder that stands in for the chosen drive; empty on Cancel.
  std::function<QString()> chooseFolder;

  QPushButton* backup_button_ = nullptr;
  QPushButton* restore_button_ = nullptr;
  QPushButton* quit_button_ = nullptr;
  QGroupBox* drive_frame_ = nullptr;  // "Floppy Drive to Use:"
  QRadioButton* drive_a_option_ = nullptr;
  QRadioButton* drive_b_option_ = nullptr;
  QPushButton* folder_button_ = nullptr;
  QLabel* heading_panel_ = nullptr;
  QLabel* backup_text_ = nullptr;
  QLabel* restore_text_ = nullptr;
  QLabel* disk_info_label_ = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildControls();
  // Captions and drive information as the media stand now.
  void refreshDrives();
  void ChooseFolder();
  void Backup();
  void Restore();

  Services& services_;
  bool restored_ = false;
  bool centred_ = false;
};

}  // namespace vantrel
