// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences dialog in the running program: its controls, Save and the
// restart through the real shut-down.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <memory>

#include "app/qt_application.h"
#include "app/startup.h"
#include "mainwin/main_window.h"
#include "prefs/preferences_dialog.h"
#include "storage/master_password.h"
#include "storage/pick_lists.h"
#include "storage/settings_file.h"
#include "support/temp_dir.h"
#include "ui/no_pauses.h"
#include "ui/ui_support.h"

using namespace vantrel;
using namespace vantrel::testing;

// Runs the whole program in a temporary folder with no start-up delays, opens the preferences from
// the main window and drives the controls directly. Settings a test needs at start-up are written
// to the folder before the Application is built, and the answers to questions are scripted before
// the click that raises them. Start returns first and the ready signal follows from the event
// loop. A successful Save emits ready a second time with a new main window, so window and dialog
// pointers taken earlier are not used after it. Results are read from the controls, the running
// settings and the files on disk.
class PreferencesDialogTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TempDir> dir;
  // The Application of a test gets this as a raw pointer, so it has to outlive that object; it
  // does, because the Application is a local of the test body and cleanup and the next init run
  // later.
  std::unique_ptr<ScriptedPrompts> prompts;

  // A failing QVERIFY returns from this helper alone: the test is marked as failed but its body
  // goes on.
  void save(const Settings& s) { QVERIFY(SaveSettings(s, dir->path())); }
  // Opens the library file a second time, apart from the running program, so it sees the lock as
  // it stands on disk and not in memory. A file that cannot be opened or a first record that
  // cannot be read also gives false.
  bool lockInFile() {
    Library lib;
    ItemRecord r;
    return lib.OpenLibraryFile(dir->file("RECORDS.ZOR")) && lib.ReadRecord(1, r) == ReadResult::Ok &&
           r.EditLock == kTrue;
  }
  // Goes through the button, as a user does, and then looks the dialog up by object name. One main
  // window keeps one dialog: opening it again gives the same pointer.
  static PreferencesDialog* open(Application& app) {
    app.mainWindow()->findChild<QToolButton*>("ConfigButton")->click();
    return app.mainWindow()->findChild<PreferencesDialog*>("ConfigForm");
  }

 private slots:
  void init() {
    dir = std::make_unique<TempDir>();
    prompts = std::make_unique<ScriptedPrompts>(QtFail);
  }
  void cleanup() { prompts->verify(); }

  // Saving in network mode has to release the edit lock, restart, and take the lock again, with
  // the new captions in the new window.
  void saveRestartsInEditModeHoldingTheLock() {
    Settings s;
    s.NetworkMode = true;
    save(s);
    Application app(dir->path(), prompts.get(), kNoPauses);
    // The spy is connected before Start so that no signal is missed. Its wait counts just the
    // emissions that come after wait is called.
    QSignalSpy ready(&app, &Application::ready);
    QVERIFY(app.Start());
    QVERIFY(ready.wait(10000));
    MainWindow* before = app.mainWindow();
    PreferencesDialog* d = open(app);
    QVERIFY(d && d->isVisible());
    QVERIFY(!before->isVisible());
    d->title_caption_box_->setText("Song");
    // The euro sign is three bytes in UTF-8; the settings file holds it as the single byte 0x80,
    // its Windows-1252 code, which is checked below.
    d->currency_combo_->setCurrentText(QString::fromUtf8("\xE2\x82\xAC"));
    QTest::mouseClick(d->save_button_, Qt::LeftButton);
    // The second ready means that the restart is over. From here the main window is fetched anew,
    // since the earlier one belonged to the previous run.
    QVERIFY(ready.wait(10000));
    QVERIFY(app.mainWindow() != nullptr);
    // The old station gave its lock back on the way out and took it again.
    QVERIFY(app.library().EditMode);
    QVERIFY(lockInFile());
    // The caption is shown in capitals with a colon added: "Song" becomes "SONG:".
    QCOMPARE(app.mainWindow()->findChild<QLabel*>("TitleLabel")->text(), QString("SONG:"));
    QCOMPARE(app.mainWindow()->findChild<QLabel*>("ValueLabel")->text(), QString::fromUtf8("VALUE \xE2\x82\xAC:"));
    QCOMPARE(ReadBytes(dir->file("ZOR.CFG")).substr(settings_offset::CurrencySymbol, 1), std::string("\x80"));
    app.mainWindow()->close();
    QVERIFY(!lockInFile());
  }

  // The checks are tied one way each: ticking the edit password turns network mode on, and turning
  // network mode off clears the edit password. Exit then has to drop all that was changed, an
  // added category included.
  void linkedChecksAndExitDiscards() {
    Application app(dir->path(), prompts.get(), kNoPauses);
    QSignalSpy ready(&app, &Application::ready);
    QVERIFY(app.Start());
    QVERIFY(ready.wait(10000));
    PreferencesDialog* d = open(app);
    QVERIFY(!d->net_enable_check_->isChecked());
    d->password_for_edit_check_->click();
    QVERIFY(d->net_enable_check_->isChecked());
    d->password_for_edit_check_->click();  // unticking it leaves network mode alone
    QVERIFY(d->net_enable_check_->isChecked());
    d->password_for_edit_check_->click();
    d->net_enable_check_->click();
    QVERIFY(!d->password_for_edit_check_->isChecked());
    d->hide_rated_check_->click();
    prompts->expect_input("Enter the name of the CATEGORY that you wish to add.\r\n\r\n(Maximum of 30 characters)",
                          "Zither");
    d->category_add_button_->click();
    QVERIFY(!d->category_list_box_->findItems("Zither", Qt::MatchExactly).isEmpty());
    QVERIFY(!d->category_delete_button_->isEnabled());
    d->exit_button_->click();
    QVERIFY(app.mainWindow()->isVisible());
    QVERIFY(!d->isVisible());
    QVERIFY(!app.settings().HideRatedField);
    // The dialog is hidden, not destroyed, so its list can still be read; leaving has already put
    // the list back.
    QVERIFY(d->category_list_box_->findItems("Zither", Qt::MatchExactly).isEmpty());
    QCOMPARE(open(app), d);
    QVERIFY(!d->hide_rated_check_->isChecked());
    d->exit_button_->click();

    // Escape leaves the same way: the main window comes back.
    QCOMPARE(open(app), d);
    QVERIFY(!app.mainWindow()->isVisible());
    QTest::keyClick(d, Qt::Key_Escape);
    QVERIFY(app.mainWindow()->isVisible());
    QVERIFY(!d->isVisible());
  }

  // The current password is compared without regard to case: "Rosebud" is stored and "rOsEbUd"
  // unlocks the box. No prompt is scripted for either start, because a password for editing alone
  // is not asked for at start-up.
  void changePasswordAsksTheCurrentOne() {
    Settings s;
    QVERIFY(SetMasterPassword(s, "Rosebud"));
    s.PasswordForEdit = true;
    s.NetworkMode = true;
    save(s);
    Application app(dir->path(), prompts.get(), kNoPauses);
    QSignalSpy ready(&app, &Application::ready);
    QVERIFY(app.Start());
    QVERIFY(ready.wait(10000));
    PreferencesDialog* d = open(app);
    QVERIFY(d->password_box_->isReadOnly());
    QVERIFY(!d->password_box_->text().isEmpty());  // a placeholder, never the password
    QCOMPARE(d->password_box_->echoMode(), QLineEdit::Password);
    prompts->expect_password(kCurrentPasswordPrompt, "tulip").expect_message(kWrongPassword);
    d->change_button_->click();
    QVERIFY(d->password_box_->isReadOnly());
    prompts->expect_password(kCurrentPasswordPrompt, "rOsEbUd");
    d->change_button_->click();
    QVERIFY(!d->password_box_->isReadOnly());
    QVERIFY(d->password_box_->text().isEmpty());
    // Unlocking emptied the box, so the typed text is the whole new password and not an addition
    // to the placeholder.
    QTest::keyClicks(d->password_box_, "Sesame");
    QTest::mouseClick(d->save_button_, Qt::LeftButton);
    QVERIFY(ready.wait(10000));
    QVERIFY(CheckMasterPassword(app.settings(), "SESAME"));
    // Read back from the folder as well, to show that the new password reached the file and not
    // just the running settings.
    Settings loaded;
    QVERIFY(LoadSettings(loaded, dir->path()));
    QVERIFY(CheckMasterPassword(loaded, "sesame"));
    QVERIFY(loaded.PasswordForEdit);
    app.mainWindow()->close();
  }

  void recordThatCannotBeStoredKeepsTheDialog() {
    Application app(dir->path(), prompts.get(), kNoPauses);
    QSignalSpy ready(&app, &Application::ready);
    QVERIFY(app.Start());
    QVERIFY(ready.wait(10000));
    MainWindow* main = app.mainWindow();
    PreferencesDialog* d = open(app);
    // A snowman has no code in the single-byte Windows character set, so the record on screen
    // cannot be stored and the restart has to stop.
    main->findChild<QLineEdit*>("TitleBox")->setText(QString::fromUtf8("\xE2\x98\x83"));
    // The empty beginning matches whatever text the first message has; the second must say that
    // the preferences themselves were saved.
    prompts->expect_message_starting("").expect_message_starting("The preferences have been saved");
    ready.clear();
    const size_t shown = prompts->messages().size();
    d->save_button_->click();
    QTRY_COMPARE(prompts->messages().size(), shown + 2);  // the restart, once the click's handler is over
    QCOMPARE(app.mainWindow(), main);
    QVERIFY(d->isVisible());
    QCOMPARE(ready.count(), 0);
    // No further message is scripted, so the title is made storable before the window closes.
    main->findChild<QLineEdit*>("TitleBox")->setText("Fixed");
    d->exit_button_->click();
    main->close();
  }

  void unwritableListFileMeansNoRestart() {
    Application app(dir->path(), prompts.get(), kNoPauses);
    QSignalSpy ready(&app, &Application::ready);
    QVERIFY(app.Start());
    QVERIFY(ready.wait(10000));
    PreferencesDialog* d = open(app);
    std::filesystem::remove(dir->file("category.lst"));
    // A directory of the same name makes writing the list fail whatever rights the user running
    // the test has.
    std::filesystem::create_directory(dir->file("category.lst"));  // cannot be replaced by a file
    d->net_enable_check_->click();
    prompts->expect_message_starting("");
    ready.clear();
    const size_t shown = prompts->messages().size();
    d->save_button_->click();
    QTRY_COMPARE(prompts->messages().size(), shown + 1);
    // Gives a restart that might still be queued the chance to run, so that the zero count below
    // means something.
    QCoreApplication::processEvents();
    QVERIFY(d->isVisible());
    QCOMPARE(ready.count(), 0);
    QVERIFY(prompts->messages().back().text.find("does not restart") != std::string::npos);
    std::filesystem::remove(dir->file("category.lst"));
    prompts->expect_message_starting("Cannot read the list file");  // gone: nothing to reload
    d->exit_button_->click();
    app.mainWindow()->close();
  }

  // A restart asks for the start-up password again. The first start is answered correctly, the one
  // after Save wrongly, and the program then finishes without a main window, so there is none to
  // close at the end.
  void wrongPasswordAfterRestartEndsTheProgram() {
    Settings s;
    QVERIFY(SetMasterPassword(s, "Rosebud"));
    s.PasswordAtStartup = true;
    save(s);
    prompts->expect_password("MASTER Password?", "rosebud");
    Application app(dir->path(), prompts.get(), kNoPauses);
    QSignalSpy ready(&app, &Application::ready);
    QSignalSpy finished(&app, &Application::finished);
    QVERIFY(app.Start());
    QVERIFY(ready.wait(10000));
    PreferencesDialog* d = open(app);
    // Both the answer and the message after it are scripted before Save, since they are used up
    // during the restart.
    prompts->expect_password("MASTER Password?", "tulip").expect_message(kWrongStartupPassword);
    d->save_button_->click();
    QVERIFY(finished.wait(10000));
    QVERIFY(app.mainWindow() == nullptr);
    QVERIFY(!lockInFile());
  }

  // A library inside the data folder is shown by its path relative to that folder. The 46
  // characters of the first choice are accepted and the 52 of the second are refused, so the limit
  // lies between them.
  void defaultLibraryChangeKeepsAShortForm() {
    Application app(dir->path(), prompts.get(), kNoPauses);
    QSignalSpy ready(&app, &Application::ready);
    QVERIFY(app.Start());
    QVERIFY(ready.wait(10000));
    PreferencesDialog* d = open(app);
    const std::string inner = "collections/" + std::string(36, 'm') + ".ZOR";  // 52 characters
    const std::string fits = "c/" + std::string(40, 'm') + ".ZOR";
    std::filesystem::create_directories(dir->path() / "c");
    prompts->expect_file_dialog((dir->path() / fits).string());
    d->change_default_library_button_->click();
    QCOMPARE(d->default_library_label_->text(), QString::fromStdString(fits));
    QCOMPARE(prompts->file_requests().back().title, std::string(kDefaultLibraryDialogTitle));
    QVERIFY(prompts->file_requests().back().must_exist);
    prompts->expect_file_dialog((dir->path() / inner).string()).expect_message_starting("The path ");
    d->change_default_library_button_->click();
    QCOMPARE(d->default_library_label_->text(), QString::fromStdString(fits));
    // An empty answer stands for a cancelled file dialog, which leaves the earlier choice in
    // place.
    prompts->expect_file_dialog("");
    d->change_default_library_button_->click();
    QCOMPARE(d->default_library_label_->text(), QString::fromStdString(fits));
    d->exit_button_->click();
    app.mainWindow()->close();
  }
};

QTEST_MAIN(PreferencesDialogTest)
#include "preferences_dialog_test.moc"
