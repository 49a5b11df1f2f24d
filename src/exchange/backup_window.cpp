/*
 * Shows the modal window from which the user backs up or restores the library, and leaves the
 * copying itself to BackupLibrary and RestoreLibrary. The constructor builds the controls first
 * and then fills them through refreshDrives, which runs again when another drive is picked, a
 * folder is chosen or a backup ends. Each run passes on the chosen drive's letter with the shared
 * services. Opening blocks until the window closes, and the caller learns only whether the library
 * was replaced. The drive letter of the last run outlives the window in a file-level variable.
 */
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

QString Bytes(int64_t n) { return n < 0 ? QStringLiteral("?") : QLocale::c().toString(static_cast<qlonglong>(n)); }

}  // namespace

bool OpenBackupWindow(Services& services, QWidget* main) {
  BackupWindow window(services, main);
  window.exec();
  return window.restored();
}

BackupWindow::BackupWindow(Services& services, QWidget* parent) : QDialog(parent), services_(services) {
  setObjectName("BackupForm");
  setWindowTitle(kBackupTitle);
  setModal(true);
  // An empty result means the dialog was cancelled, and ChooseFolder then changes nothing.
  chooseFolder = [this] {
    TimingWait answered("folder dialog");
    return QFileDialog::getExistingDirectory(this, "Folder to Use");
  };
  buildControls();
  refreshDrives();
  NameControls(this);
}

void BackupWindow::buildControls() {
  auto button = [this](const char* name, const char* caption, const char* tip) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setToolTip(tip);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then start
    // a backup or a restore.
    b->setAutoDefault(false);
    return b;
  };
  // Alt+B, Alt+R and Alt+Q press them wherever the focus is.
  BackupButton = button("BackupButton", "&BACKUP", "BACKUP current library to floppy disk");
  RestoreButton = button("RestoreButton", "&RESTORE", "RESTORE previous backup to hard drive");
  QuitButton = button("QuitButton", "&QUIT", "QUIT to MAIN screen");

  DriveFrame = new QGroupBox("Floppy Drive to Use:", this);
  DriveFrame->setObjectName("DriveFrame");
  DriveFrame->setToolTip("Choose which drive to use");
  drive_a_option_ = new QRadioButton("A: drive", DriveFrame);
  drive_a_option_->setObjectName("Aoption");
  drive_a_option_->setToolTip("CLICK if you're using your A: drive");
  drive_b_option_ = new QRadioButton("B: drive", DriveFrame);
  drive_b_option_->setObjectName("Boption");
  drive_b_option_->setToolTip("CLICK if you're using your B: drive");
  FolderButton = new QPushButton("Folder...", DriveFrame);
  FolderButton->setObjectName("FolderButton");
  FolderButton->setToolTip("Use a folder in place of the chosen drive");
  FolderButton->setAutoDefault(false);
  auto* drives = new QVBoxLayout(DriveFrame);
  drives->addWidget(drive_a_option_);
  drives->addWidget(drive_b_option_);
  drives->addWidget(FolderButton);

  HeadingPanel = new QLabel(kBackupHeading, this);
  HeadingPanel->setObjectName("HeadingPanel");
  HeadingPanel->setAlignment(Qt::AlignCenter);
  HeadingPanel->setFrameShape(QFrame::Panel);
  BackupText = new QLabel(kBackupDescription, this);
  BackupText->setObjectName("BackupText");
  RestoreText = new QLabel(kRestoreDescription, this);
  RestoreText->setObjectName("RestoreText");
  disk_info_label_ = new QLabel(this);
  disk_info_label_->setObjectName("DiskInfo1");
  for (QLabel* l : {BackupText, RestoreText, disk_info_label_}) {
    l->setWordWrap(true);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
  }

  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {BackupButton, RestoreButton, QuitButton}) buttons->addWidget(b);
  buttons->addStretch(1);
  auto* texts = new QVBoxLayout;
  texts->addWidget(HeadingPanel);
  texts->addWidget(BackupText);
  texts->addWidget(RestoreText);
  texts->addWidget(DriveFrame);
  texts->addWidget(disk_info_label_);
  auto* top = new QHBoxLayout(this);
  top->addLayout(buttons);
  top->addLayout(texts, 1);

  connect(BackupButton, &QPushButton::clicked, this, [this] { Backup(); });
  connect(RestoreButton, &QPushButton::clicked, this, [this] { Restore(); });
  connect(QuitButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(FolderButton, &QPushButton::clicked, this, [this] { ChooseFolder(); });
  // The two options exclude each other, so a switch either way toggles A and one connection covers
  // both.
  connect(drive_a_option_, &QRadioButton::toggled, this, [this] { refreshDrives(); });
}

void BackupWindow::refreshDrives() {
  Drives& drives = services_.drives;
  const int count = drives.floppy_count();
  // A chosen folder stands in for a missing second drive, so B stays usable with a count of 1.
  drive_b_option_->setEnabled(count > 1 || !drives.chosen_folder('B').empty());
  // Neither option is checked on the first call. Checking A here fires toggled and runs this
  // method once more inside itself; that inner call finds A checked, so it does not recurse again.
  if (!drive_a_option_->isChecked() && !drive_b_option_->isChecked())
    (g_last_letter == 'B' && drive_b_option_->isEnabled() ? drive_b_option_ : drive_a_option_)->setChecked(true);
  if (drive_b_option_->isChecked() && !drive_b_option_->isEnabled()) drive_a_option_->setChecked(true);
  // MediumName starts with "drive A:", eight characters, and substr(8) keeps what follows: "drive
  // A: (STICK)" becomes "A: drive (STICK)". A name shorter than eight characters would make substr
  // throw.
  drive_a_option_->setText(QString::fromStdString("A: drive" + MediumName(drives, 'A').substr(8)));
  drive_b_option_->setText(QString::fromStdString("B: drive" + MediumName(drives, 'B').substr(8)));
  Result<Volume> v = drives.drive(letter());
  disk_info_label_->setText(v.status ? QString("%1 bytes free of %2 bytes; %3 drive(s)")
                                           .arg(Bytes(v.outcome.space.free_bytes), Bytes(v.outcome.space.total_bytes))
                                           .arg(count)
                                     : QString::fromStdString(v.status.message()));
}

void BackupWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous shows come from the window system, such as after minimising; centred_ keeps later
  // shows from moving a window the user has placed.
  if (event->spontaneous() || centred_) return;
  centred_ = true;
  // The main window's pop-up help setting holds here too.
  services_.tooltips.setEnabled(services_.settings.PopupHelp);
  CenterOnScreen(this);
}

void BackupWindow::ChooseFolder() {
  const QString folder = chooseFolder();
  if (folder.isEmpty()) return;
  services_.drives.choose_folder(letter(), folder.toStdString());
  refreshDrives();
}

void BackupWindow::Backup() {
  TimingMark("button backup");
  // Stored before the run, so a cancelled or halted one is remembered too; leaving by QUIT alone
  // does not change it.
  g_last_letter = letter();
  BackupOutcome outcome;
  {
    BusyScope busy(this);
    outcome = BackupLibrary({services_.library, services_.drives, letter(), services_.prompts, services_.progress});
  }
  // After a failed write the window stays for another try.
  if (outcome != BackupOutcome::Halted) accept();
  // A halted run may have changed the free space shown. After accept() the window is only hidden
  // and exists until OpenBackupWindow returns, so its labels can still be set.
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
  // Set before the window closes, as OpenBackupWindow reads it once exec() returns. Every restore
  // outcome closes the window, unlike a halted backup.
  restored_ = outcome == RestoreOutcome::Restored;
  accept();
}

}  // namespace vantrel
