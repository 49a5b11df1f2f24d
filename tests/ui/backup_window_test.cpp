// SPDX-License-Identifier: GPL-3.0-or-later
// The backup window on the offscreen platform: its controls, a backup into a
// chosen folder, and the main window's button restoring a set and showing its
// record 1.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "exchange/backup_window.h"
#include "lists/list_window.h"
#include "mainwin/main_window.h"
#include "platform/tooltip_switch.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "ui/ui_support.h"
#include "ui/window_rig.h"

using namespace vantrel;
using vantrel::testing::ReadBytes;
using vantrel::testing::RecordingProgress;
using vantrel::testing::ScriptedPrompts;

namespace {

// Runs the backup window with plain folders in place of diskettes, so a whole backup and restore
// works on temporary files. The fixture writes and opens a library with the given titles and
// creates two folders, one for the first diskette and one that a test chooses as drive A:.
// Expected prompts are queued before the click or call that raises them, and the files, the
// window's result and the main window's labels are checked afterwards.
struct Fixture : testing::WindowRig {
  explicit Fixture(const std::vector<std::string>& titles) {
    testing::WriteLibrary(path, titles);
    library.EditMode = true;
    // qFail marks the running test as failed but does not leave the constructor, so the lines
    // below still run.
    if (!library.OpenLibraryFile(path)) QTest::qFail("cannot open the test library", __FILE__, __LINE__);
    std::filesystem::create_directory(folder);
    // The diskette gets a folder of its own, apart from `folder`, so a set found in `folder` got
    // there because that folder was chosen.
    drives.diskettes[0].folder = dir.file("diskette");
    std::filesystem::create_directory(drives.diskettes[0].folder);
  }

  // Both paths come from the base class's `dir`, which is constructed before these members, so the
  // constructor body can already use them.
  std::string path = dir.file("LIB.ZOR");
  std::string folder = dir.file("backups");
};

}  // namespace

class BackupWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void controlsCarryTheirCaptionsAndTooltips() {
    Fixture f({"A", "B"});
    BackupWindow w(f.services);
    QCOMPARE(w.objectName(), QString("BackupForm"));
    QCOMPARE(w.windowTitle(), QString("ZOR Backup & Restore"));
    QVERIFY(w.isModal());
    struct Control {
      QWidget* widget;
      const char* tip;
    } controls[] = {
        {w.backup_button_, "BACKUP current library to floppy disk"},
        {w.restore_button_, "RESTORE previous backup to hard drive"},
        {w.quit_button_, "QUIT to MAIN screen"},
        {w.drive_a_option_, "CLICK if you're using your A: drive"},
        {w.drive_b_option_, "CLICK if you're using your B: drive"},
        {w.drive_frame_, "Choose which drive to use"},
    };
    // QCOMPARE leaves the test at the first mismatch, so the rows after a wrong tooltip are not
    // checked in that run.
    for (const Control& c : controls) QCOMPARE(c.widget->toolTip(), QString(c.tip));
    QCOMPARE(w.drive_frame_->title(), QString("Floppy Drive to Use:"));
    QCOMPARE(w.heading_panel_->text(), QString("Library Backup"));
    QCOMPARE(w.backup_text_->text(), QString(kBackupDescription));
    QCOMPARE(w.restore_text_->text(), QString(kRestoreDescription));
    QCOMPARE(w.drive_a_option_->text(), QString("A: drive (DISKETTE)"));
    QVERIFY(w.drive_a_option_->isChecked());
    QVERIFY(!w.drive_b_option_->isEnabled());  // one removable volume
    QVERIFY(testing::UnnamedControls(&w).isEmpty());

    // The drive count is raised after the first window was built, so a second window is built to
    // show B: enabled.
    f.drives.floppies = 2;
    BackupWindow two(f.services);
    QVERIFY(two.drive_b_option_->isEnabled());
  }

  // Folder... makes the folder stand in for the drive; BACKUP writes the set
  // there and the window closes; QUIT writes nothing.
  void backupIntoAChosenFolder() {
    Fixture f({"A", "B", "C"});
    BackupWindow w(f.services);
    // Takes the place of the folder dialog. The lambda holds `f` by reference, which works because
    // `f` is declared before the window and outlives it.
    w.chooseFolder = [&f] { return QString::fromStdString(f.folder); };
    w.folder_button_->click();
    QCOMPARE(w.drive_a_option_->text(), QString::fromStdString("A: drive (the folder " + f.folder + ")"));
    w.show();
    // The script is in the order of the run: the request for the diskette, answered with
    // kInsertGoOn, then the success text.
    f.prompts.expect_message("Insert diskette # 1 into drive A: (the folder " + f.folder + ")", kInsertGoOn)
        .expect_message(kBackupSuccessText);
    w.backup_button_->click();
    f.prompts.verify();
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // Three records take two full slots of 1500 bytes and a last one of 1357, so the file is 3000
    // + 1357 = 4357 bytes.
    QCOMPARE(ReadBytes(f.folder + "/ZORBAKUP.1").size(), size_t(2 * 1500 + 1357));
    // A backup closes the window with Accepted too, so restored() is what says that no restore
    // took place.
    QVERIFY(!w.restored());
    f.drives.choose_folder('A', "");
  }

  // The main window's button: RESTORE from the folder, then record 1 of the set
  // shown with its count, and a built list forgotten.
  void theMainWindowShowsTheRestoredLibrary() {
    // The titles are out of alphabetical order on purpose: record 1 is "cherry" by position, while
    // a sorted set would begin with "Apple".
    Fixture f({"cherry", "Apple", "banana"});
    f.drives.choose_folder('A', f.folder);
    f.prompts.expect_message_starting("Insert diskette # 1", kInsertGoOn).expect_message_starting("Backup Successful!");
    QCOMPARE(BackupLibrary({f.library, f.drives, 'A', f.prompts, f.progress}), BackupOutcome::Done);
    // The library is replaced by one with a single record, so a count of 3 later can only come
    // from the restored set.
    f.library.Close();
    std::filesystem::remove(f.path);
    testing::WriteLibrary(f.path, {"only"});
    QVERIFY(f.library.OpenLibraryFile(f.path));

    MainWindow main(f.services);
    ListWindow list(f.services);
    main.setListWindow(&list);
    main.initMainWindow();
    main.commands().ChooseStartMode();
    main.commands().ShowCurrentRecord();
    main.commands().MarkListExists();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto* counter = main.findChild<QLabel*>("RNlabel");
    auto* rtl = main.findChild<QPushButton*>("RTLButton");
    QCOMPARE(counter->text(), QString("Record  1 of  1"));

    // The click on BackupButton does not return until the modal window is closed. The timer is
    // therefore set first and fires inside that window's event loop, where it presses RESTORE.
    QTimer::singleShot(0, [] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w || w->objectName() != "BackupForm") return QTest::qFail("no backup window", __FILE__, __LINE__);
      QTest::mouseClick(w->findChild<QPushButton*>("RestoreButton"), Qt::LeftButton);
    });
    f.prompts.expect_message_starting("Insert diskette # 1", kInsertGoOn).expect_message(kRestoreSuccessText);
    main.findChild<QToolButton*>("BackupButton")->click();
    f.prompts.verify();
    QCOMPARE(counter->text(), QString("Record  1 of  3"));
    QCOMPARE(main.findChild<QLineEdit*>("TitleBox")->text(), QString("cherry"));
    QVERIFY(!rtl->isVisible());
  }
};

// The class with Q_OBJECT is defined in this .cpp file, so the moc output has to be included after
// it.
QTEST_MAIN(BackupWindowTest)
#include "backup_window_test.moc"
