// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/backup_window.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include "common/timing_marks.h"
#include "platform/accessible_names.h"
#include "platform/busy_window.h"
#include "platform/tooltip_switch.h"

namespace vantrel {
namespace {

// The drive chosen last: the window keeps only that between two runs.
char g_last_letter = 'A';

// A negative count stands for an unknown size and shows as "?". The C locale keeps the digits the
// same whatever the user's regional settings are.
QString Bytes(int64_t n) { return n < 0 ? QStringLiteral("?") : QLocale::c().toString(static_cast<qlonglong>(n)); }

}  // namespace

// exec() runs its own event loop until accept() or reject() closes the window. Its return code is
// left unused, because a finished backup accepts the dialog too; only restored() tells the caller
// that the library was replaced.
bool OpenBackupWindow(Services& services, QWidget* main) {
  BackupWindow window(services, main);
  window.exec();
  return window.restored();
}

BackupWindow::BackupWindow(Services& services, QWidget* parent) : QDialog(parent), services_(services) {
  setObjectName("BackupForm");
  setWindowTitle(kBackupTitle);
  setModal(true);
  // A public member, so a caller can put another way of asking in its place after construction;
  // ChooseFolder() calls whatever is stored here.
  chooseFolder = [this] {
    TimingWait answered("folder dialog");
    return QFileDialog::getExistingDirectory(this, "Folder to Use");
  };
  // The order matters: refreshDrives() reads and writes the radio buttons and the label that
  // buildControls() creates.
  buildControls();
  refreshDrives();
  NameControls(this);
}

void BackupWindow::buildControls() {
  auto button = [this](const char* name, const char* caption, const char* tip) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setToolTip(tip);
    // In a QDialog push buttons are auto-default unless told otherwise, and Enter would then press
    // one of them. With this off, a stray Enter starts neither a backup nor a restore.
    b->setAutoDefault(false);
    return b;
  };
  // Alt+B, Alt+R and Alt+Q press them wherever the focus is.
  backup_button_ = button("BackupButton", "&BACKUP", "BACKUP current library to floppy disk");
  restore_button_ = button("RestoreButton", "&RESTORE", "RESTORE previous backup to hard drive");
  quit_button_ = button("QuitButton", "&QUIT", "QUIT to MAIN screen");

  drive_frame_ = new QGroupBox("Floppy Drive to Use:", this);
  drive_frame_->setObjectName("DriveFrame");
  drive_frame_->setToolTip("Choose which drive to use");
  // Both radio buttons have the frame as parent, which makes Qt treat them as one exclusive group:
  // checking one clears the other.
  drive_a_option_ = new QRadioButton("A: drive", drive_frame_);
  drive_a_option_->setObjectName("Aoption");
  drive_a_option_->setToolTip("CLICK if you're using your A: drive");
  drive_b_option_ = new QRadioButton("B: drive", drive_frame_);
  drive_b_option_->setObjectName("Boption");
  drive_b_option_->setToolTip("CLICK if you're using your B: drive");
  folder_button_ = new QPushButton("Folder...", drive_frame_);
  folder_button_->setObjectName("FolderButton");
  folder_button_->setToolTip("Use a folder in place of the chosen drive");
  folder_button_->setAutoDefault(false);
  auto* drives = new QVBoxLayout(drive_frame_);
  drives->addWidget(drive_a_option_);
  drives->addWidget(drive_b_option_);
  drives->addWidget(folder_button_);

  heading_panel_ = new QLabel(kBackupHeading, this);
  heading_panel_->setObjectName("HeadingPanel");
  heading_panel_->setAlignment(Qt::AlignCenter);
  heading_panel_->setFrameShape(QFrame::Panel);
  backup_text_ = new QLabel(kBackupDescription, this);
  backup_text_->setObjectName("BackupText");
  restore_text_ = new QLabel(kRestoreDescription, this);
  restore_text_->setObjectName("RestoreText");
  disk_info_label_ = new QLabel(this);
  disk_info_label_->setObjectName("DiskInfo1");
  // These three hold running text, and the last can also hold an error message, so they wrap
  // instead of widening the window.
  for (QLabel* l : {backup_text_, restore_text_, disk_info_label_}) {
    l->setWordWrap(true);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
  }

  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {backup_button_, restore_button_, quit_button_}) buttons->addWidget(b);
  buttons->addStretch(1);
  auto* texts = new QVBoxLayout;
  texts->addWidget(heading_panel_);
  texts->addWidget(backup_text_);
  texts->addWidget(restore_text_);
  texts->addWidget(drive_frame_);
  texts->addWidget(disk_info_label_);
  auto* top = new QHBoxLayout(this);
  top->addLayout(buttons);
  // The stretch of 1 gives any extra width to the texts; the button column keeps its own.
  top->addLayout(texts, 1);

  connect(backup_button_, &QPushButton::clicked, this, [this] { Backup(); });
  connect(restore_button_, &QPushButton::clicked, this, [this] { Restore(); });
  // Leaving this way never touches restored_, so it stays false.
  connect(quit_button_, &QPushButton::clicked, this, &QDialog::reject);
  connect(folder_button_, &QPushButton::clicked, this, [this] { ChooseFolder(); });
  // Listening to A alone is enough: the pair is exclusive, so moving to or from B toggles A as
  // well.
  connect(drive_a_option_, &QRadioButton::toggled, this, [this] { refreshDrives(); });
}

// Can run nested: when setChecked() below changes A, its toggled signal calls this method again.
// The inner call finds a button already checked and finishes, then the outer one writes the same
// captions once more.
void BackupWindow::refreshDrives() {
  Drives& drives = services_.drives;
  const int count = drives.floppy_count();
  // B can be used with a second floppy drive or with a folder standing in for it.
  drive_b_option_->setEnabled(count > 1 || !drives.chosen_folder('B').empty());
  if (!drive_a_option_->isChecked() && !drive_b_option_->isChecked())
    (g_last_letter == 'B' && drive_b_option_->isEnabled() ? drive_b_option_ : drive_a_option_)->setChecked(true);
  // B may have been checked while it was available; letter() must not go on naming a drive that
  // can no longer be picked.
  if (drive_b_option_->isChecked() && !drive_b_option_->isEnabled()) drive_a_option_->setChecked(true);
  // The first eight characters of the medium's name, the length of "A: drive", give way to the
  // fixed caption and the rest is kept. MediumName must return at least eight characters, or
  // substr throws.
  drive_a_option_->setText(QString::fromStdString("A: drive" + MediumName(drives, 'A').substr(8)));
  drive_b_option_->setText(QString::fromStdString("B: drive" + MediumName(drives, 'B').substr(8)));
  Result<Volume> v = drives.drive(letter());
  // The two-argument arg() fills %1 and %2 in one go and the count then takes %3. When the drive
  // can't be read, the reason stands in place of the sizes.
  disk_info_label_->setText(v.status ? QString("%1 bytes free of %2 bytes; %3 drive(s)")
                                           .arg(Bytes(v.outcome.space.free_bytes), Bytes(v.outcome.space.total_bytes))
                                           .arg(count)
                                     : QString::fromStdString(v.status.message()));
}

void BackupWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous events come from the window system, for instance when a minimised window returns.
  // Only the first showing by the program centres the window, so a place the user moved it to is
  // kept.
  if (event->spontaneous() || centred_) return;
  centred_ = true;
  // The main window's pop-up help setting holds here too.
  services_.tooltips.setEnabled(services_.settings.PopupHelp);
  CenterOnScreen(this);
}

void BackupWindow::ChooseFolder() {
  const QString folder = chooseFolder();
  if (folder.isEmpty()) return;
  // The folder belongs to the letter checked now; the other drive keeps its own medium.
  services_.drives.choose_folder(letter(), folder.toStdString());
  refreshDrives();
}

void BackupWindow::Backup() {
  TimingMark("button backup");
  // Stored before the work starts, so the choice is remembered even if the backup fails.
  g_last_letter = letter();
  BackupOutcome outcome;
  {
    BusyScope busy(this);
    outcome = BackupLibrary({services_.library, services_.drives, letter(), services_.prompts, services_.progress});
  }
  // After a failed write the window stays for another try.
  if (outcome != BackupOutcome::Halted) accept();
  // Also runs after accept(), which only hides the dialog; the object lives on until
  // OpenBackupWindow returns.
  refreshDrives();
}

void BackupWindow::Restore() {
  TimingMark("button restore");
  g_last_letter = letter();
  RestoreOutcome outcome;
  {
    // A quit asked for now waits until the restored library is in place.
    BusyScope busy(this);
    outcome = RestoreLibrary({services_.library, services_.drives, letter(), services_.prompts, services_.progress});
  }
  // Any outcome but Restored leaves this false, yet the window closes in every case, unlike after
  // a halted backup.
  restored_ = outcome == RestoreOutcome::Restored;
  accept();
}

}  // namespace vantrel
