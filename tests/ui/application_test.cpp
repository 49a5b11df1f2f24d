// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shut-down of the whole program in a temporary working directory.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "app/qt_application.h"
#include "app/startup.h"
#include "lists/list_window.h"
#include "mainwin/main_window.h"
#include "platform/busy_window.h"
#include "exchange/library_commands.h"
#include "mainwin/desktop_habits.h"
#include "storage/master_password.h"
#include "storage/pick_lists.h"
#include "storage/settings_file.h"
#include "support/record_bytes.h"
#include "support/temp_dir.h"
#include "ui/no_pauses.h"
#include "ui/ui_support.h"

using namespace vantrel;
using namespace vantrel::testing;

class ApplicationTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TempDir> dir;
  std::unique_ptr<ScriptedPrompts> prompts;

  // Reads through a Library of its own, so the checks see what is in the file and not what the
  // application holds in memory. A file that does not open or a record that does not read gives
  // the zero record.
  ItemRecord read(const std::string& file, int n) {
    Library lib;
    ItemRecord r;
    if (!lib.OpenLibraryFile(dir->file(file)) || lib.ReadRecord(n, r) != ReadResult::Ok) r = ItemRecord::Zero();
    return r;
  }
  // Counts CR LF pairs, so a last line without an ending is not counted: "a\r\nb" gives 1. Writing
  // the bound as i + 1 keeps an empty text from wrapping around below zero.
  static size_t lines(const std::string& text) {
    size_t n = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) n += text[i] == '\r' && text[i + 1] == '\n';
    return n;
  }

 private slots:
  void init() {
    dir = std::make_unique<TempDir>();
    prompts = std::make_unique<ScriptedPrompts>(QtFail);
  }
  // Verified here and not left to the destructor, which runs only when the next init replaces the
  // object and would then blame the wrong test.
  void cleanup() { prompts->verify(); }

  void firstRunCreatesEveryFileAndRestarts() {
    Application app(dir->path(), prompts.get(), kNoPauses);
    QSignalSpy ready(&app, &Application::ready);
    QVERIFY(app.Start());
    // wait sees only signals that arrive while it runs, so ready has to come from the event loop
    // after Start has returned.
    QVERIFY(ready.wait(10000));
    QCOMPARE(lines(ReadBytes(dir->file("media.lst"))), size_t(105));
    QCOMPARE(lines(ReadBytes(dir->file("category.lst"))), size_t(90));
    QCOMPARE(ReadBytes(dir->file("ZOR.CFG")).size(), size_t(1145));
    QCOMPARE(ReadBytes(dir->file("RECORDS.ZOR")).size(), size_t(1357));
    ItemRecord first = read("RECORDS.ZOR", 1);
    QCOMPARE(std::string(first.Notes.trimmed()), std::string(kDefaultLibraryNote));
    QCOMPARE(first.RecordCount, 1);
    QCOMPARE(first.EditLock, kTrue);  // this station is in edit mode
    auto* counter = app.mainWindow()->findChild<QLabel*>("RNlabel");
    QCOMPARE(counter->text(), QString("Record  1 of  1"));

    // Start-up runs again in the same process.
    QVERIFY(app.Restart());
    // The same spy serves again: wait asks for a further signal, so the one from the first start
    // does not satisfy it.
    QVERIFY(ready.wait(10000));
    QCOMPARE(app.mainWindow()->findChild<QLabel*>("RNlabel")->text(), QString("Record  1 of  1"));
    QSignalSpy finished(&app, &Application::finished);
    app.mainWindow()->close();
    // No event loop runs between close and this check, so finished must be emitted within close
    // itself.
    QCOMPARE(finished.count(), 1);
    // Closing gives back the edit lock that was seen in record 1 above.
    QCOMPARE(read("RECORDS.ZOR", 1).EditLock, kFalse);
  }

  void listWindowIsBuiltOnlyOnceRecordOneIsShown() {
    Application app(dir->path(), prompts.get(), kNoPauses);
    QSignalSpy ready(&app, &Application::ready);
    QVERIFY(app.Start());
    QVERIFY(!app.listWindow());  // hidden until a list is made: not start-up's work
    QVERIFY(ready.wait(10000));
    QTRY_VERIFY(app.listWindow());
    QVERIFY(!app.listWindow()->isVisible());
    app.mainWindow()->findChild<QPushButton*>("SearchButton")->click();
    QTRY_VERIFY(app.listWindow()->isVisible());
    QVERIFY(!app.mainWindow()->isVisible());
    app.listWindow()->close();
    app.mainWindow()->close();
  }

  void defaultLibraryThatCannotBeOpenedFallsBack() {
    Settings s;
    s.DefaultLibrary.set("no-such-folder/deeper/MINE.ZOR");
    QVERIFY(SaveSettings(s, dir->path()));
    // The setting is a relative path, but the message names it under the working directory.
    prompts->expect_message_starting("Cannot open the library file " + dir->file("no-such-folder/deeper/MINE.ZOR"));
    Application app(dir->path(), prompts.get(), kNoPauses);
    QSignalSpy ready(&app, &Application::ready);
    QVERIFY(app.Start());
    QVERIFY(ready.wait(10000));
    QVERIFY(QFile::exists(QString::fromStdString(dir->file("RECORDS.ZOR"))));
    app.mainWindow()->close();
    Settings after;
    QVERIFY(LoadSettings(after, dir->path()));
    // The fallback serves this run only; the user's own choice stays in the settings file.
    QCOMPARE(std::string(after.DefaultLibrary.trimmed()), std::string("no-such-folder/deeper/MINE.ZOR"));
  }

  void fileShorterThanARecordIsNotOverwritten() {
    Settings s;
    s.DefaultLibrary.set("SHORT.ZOR");
    QVERIFY(SaveSettings(s, dir->path()));
    // 100 bytes cannot hold even one record of 1357.
    const std::string junk(100, 'x');
    WriteBytes(dir->file("SHORT.ZOR"), junk);
    prompts->expect_message_starting("The file " + dir->file("SHORT.ZOR") + " is not a library");
    Application app(dir->path(), prompts.get(), kNoPauses);
    QSignalSpy ready(&app, &Application::ready);
    QVERIFY(app.Start());
    QVERIFY(ready.wait(10000));
    // The short file keeps its bytes, and a new default library with one record is made beside it.
    QCOMPARE(ReadBytes(dir->file("SHORT.ZOR")), junk);
    QCOMPARE(ReadBytes(dir->file("RECORDS.ZOR")).size(), size_t(1357));
    app.mainWindow()->close();
  }

  void wrongStartupPasswordEndsWithoutTouchingTheLibrary() {
    Settings s;
    s.PasswordAtStartup = true;
    QVERIFY(SetMasterPassword(s, "Rosebud"));
    QVERIFY(SaveSettings(s, dir->path()));
    prompts->expect_input("MASTER Password?", "sled").expect_message(kWrongStartupPassword);
    Application app(dir->path(), prompts.get(), kNoPauses);
    QVERIFY(!app.Start());
    QVERIFY(!QFile::exists(QString::fromStdString(dir->file("RECORDS.ZOR"))));

    prompts->expect_input("MASTER Password?", "rosebud  ");
    Application again(dir->path(), prompts.get(), kNoPauses);
    QSignalSpy ready(&again, &Application::ready);
    QVERIFY(again.Start());
    QVERIFY(ready.wait(10000));
    again.mainWindow()->close();
  }

  void oldLibraryIsUpdatedBeforeUse() {
    {
      // The inner block ends the life of this Library before the application opens the same file.
      Library lib;
      QVERIFY(lib.OpenLibraryFile(dir->file("RECORDS.ZOR")));
      for (int i = 1; i <= 3; ++i) {
        ItemRecord r = ItemRecord::Blank();
        r.Title.set("Old " + std::to_string(i));
        r.Rated.set("1994");  // older versions kept the date here
        r.Category.set("GENERIC - Drama");
        r.FormatVersion.set("3.0");
        // Only record 1 carries the count of the whole library.
        if (i == 1) r.RecordCount = 3;
        QVERIFY(lib.WriteRecord(i, r));
      }
    }
    Application app(dir->path(), prompts.get(), kNoPauses);
    QSignalSpy ready(&app, &Application::ready);
    QVERIFY(app.Start());
    // The update of all three records has to finish before ready is sent.
    QVERIFY(ready.wait(15000));
    ItemRecord first = read("RECORDS.ZOR", 1);
    QCOMPARE(std::string(first.FormatVersion.trimmed()), std::string("5.2"));
    ItemRecord third = read("RECORDS.ZOR", 3);
    // The update moves the old date from Rated to Dated and leaves "?" in its place.
    QCOMPARE(std::string(third.Dated.trimmed()), std::string("1994"));
    QCOMPARE(std::string(third.Rated.trimmed()), std::string("?"));
    QVERIFY(app.mainWindow()->isEnabled());
    QCOMPARE(app.mainWindow()->findChild<QLineEdit*>("TitleBox")->text(), QString("Old 1"));
    app.mainWindow()->close();
  }

  // The library a file manager hands over on the command line is opened as
  // File > OPEN opens a chosen file, once record 1 of the default library has
  // shown: the default library's lock given back, the chosen one's taken, the
  // title and the recent list as after OPEN; a name OPEN would refuse gets
  // OPEN's message and the default library stays.
  void libraryNamedAtStartIsOpenedAsOpenDoes() {
    TempDir elsewhere;
    const std::string films = elsewhere.file("Films.ZOR");
    WriteBytes(films, LibraryBytes({RecordBytes::Blank().title("Brazil").record_count(2).format_version("5.2"),
                                    RecordBytes::Blank().title("Alien").format_version("5.2")}));
    WriteBytes(elsewhere.file("notes.txt"), std::string(2000, 'x'));
    struct Case {
      std::string path;
      const char* message;  // OPEN's refusal, or none
    };
    const Case cases[] = {
        {films, nullptr}, {elsewhere.file("Gone.ZOR"), kFileMissing}, {elsewhere.file("notes.txt"), kNotZorFile}};
    for (const Case& c : cases) {
      if (c.message) prompts->expect_message(c.message);
      const size_t shown = prompts->messages().size();
      Application app(dir->path(), prompts.get(), kNoPauses);
      app.setLibraryToOpen(c.path);
      QSignalSpy ready(&app, &Application::ready);
      QVERIFY(app.Start());
      QVERIFY(ready.wait(10000));
      MainWindow* main = app.mainWindow();
      if (!c.message) {
        QTRY_COMPARE(app.library().LibraryPath(), films);
        QCOMPARE(main->windowTitle(), QString::fromStdString("ZOR 5.2    " + films));
        QCOMPARE(main->findChild<QLineEdit*>("TitleBox")->text(), QString("Brazil"));
        QCOMPARE(main->findChild<QLabel*>("RNlabel")->text(), QString("Record  1 of  2"));
        QCOMPARE(read("RECORDS.ZOR", 1).EditLock, kFalse);
        Library opened;
        ItemRecord first;
        QVERIFY(opened.OpenLibraryFile(films) && opened.ReadRecord(1, first) == ReadResult::Ok);
        QCOMPARE(first.EditLock, kTrue);
        const std::vector<std::string> recent = LoadDesktopHabits(dir->path()).outcome.recent;
        QVERIFY(!recent.empty());
        QCOMPARE(recent.front(), films);
      } else {
        QTRY_COMPARE(prompts->messages().size(), shown + 1);
        QCOMPARE(prompts->messages().back().icon, Icon::Stop);
        QCOMPARE(app.library().LibraryPath(), dir->file("RECORDS.ZOR"));
        QCOMPARE(main->windowTitle(), QString("Vantrel"));
        QVERIFY(!QFile::exists(QString::fromStdString(c.path)) || c.path.ends_with(".txt"));
      }
      // Once per run: a restart (the preferences' Save) does not open it again.
      QVERIFY(app.Restart());
      QVERIFY(ready.wait(10000));
      QCoreApplication::processEvents();
      QCOMPARE(app.library().LibraryPath(), dir->file("RECORDS.ZOR"));
      main = app.mainWindow();
      main->close();
    }
  }

  // A library of `n` records in the given version, record 1 unlocked.
  std::string writeLibrary(int n, const char* version) {
    // Qt Test runs only slots without parameters, so this helper is not taken for a test although
    // it stands among them. The returned bytes let a caller prove later that the file did not
    // change.
    std::vector<std::string> records;
    for (int i = 1; i <= n; ++i) {
      // The setters return a reference to the temporary blank record, so r is a copy made before
      // that one is gone.
      RecordBytes r = RecordBytes::Blank()
                          .title("Old " + std::to_string(i))
                          .notes("keep these notes")
                          .media_type("Vinyl")
                          .rated("1994")
                          .category("GENERIC - Drama")
                          .format_version(version);
      if (i == 1) r.record_count(n);
      records.push_back(r);
    }
    // Two records give 1500 + 1357 = 2857 bytes.
    std::string bytes = LibraryBytes(records);
    WriteBytes(dir->file("RECORDS.ZOR"), bytes);
    return bytes;
  }

  // A quit (window manager, SIGTERM) while the start-up window still shows:
  // nothing was on screen, so nothing is stored, and the lock is given back.
  void quitDuringTheStartupDelayLeavesTheLibraryAsItWas() {
    const std::string bytes = writeLibrary(2, "5.2");
    Application app(dir->path(), prompts.get(), kNoPauses);
    QSignalSpy ready(&app, &Application::ready);
    QSignalSpy finished(&app, &Application::finished);
    QVERIFY(app.Start());
    // The form behind the start-up window stands empty, not on list entries.
    auto* media = app.mainWindow()->findChild<QComboBox*>("MTCombo");
    QCOMPARE(media->currentText(), QString());
    QCOMPARE(app.mainWindow()->findChild<QComboBox*>("CategoryBox")->currentText(), QString());
    QCOMPARE(app.mainWindow()->findChild<QComboBox*>("RatingBox")->currentText(), QString());
    // The event loop has not run since Start returned, so even a timer of zero length is still
    // pending when the close arrives.
    app.mainWindow()->close();
    QCOMPARE(finished.count(), 1);
    // The start-up window went with its timer: nothing more happens.
    QVERIFY(app.startWindow() == nullptr);
    // Gives a timer left behind the chance to fire; without this, a count of 0 would prove
    // nothing.
    QCoreApplication::processEvents();
    QCOMPARE(ready.count(), 0);
    // The file was written with record 1 unlocked, so equal bytes also show that the lock was
    // given back.
    QCOMPARE(ReadBytes(dir->file("RECORDS.ZOR")), bytes);
  }

  // The same during the format update's wait: the update never starts, so the
  // library is neither converted in part nor stamped as new.
  void quitDuringTheUpdateWaitRunsNoUpdate() {
    const std::string bytes = writeLibrary(3, "3.0");
    // An update that would wait all through the test: the quit surely comes first.
    Application app(dir->path(), prompts.get(), {std::chrono::milliseconds(0), std::chrono::hours(1)});
    QSignalSpy finished(&app, &Application::finished);
    QVERIFY(app.Start());
    // A QPointer becomes null when its widget is deleted, which is what the test waits for below;
    // a plain pointer would dangle.
    QPointer<QWidget> update;
    QTRY_VERIFY_WITH_TIMEOUT((update = findTopLevel("ImportOld")) != nullptr, 10000);
    app.mainWindow()->close();
    QCOMPARE(finished.count(), 1);
    // The update window went with its timer, so the update can no longer start.
    QTRY_VERIFY(update.isNull());
    QCOMPARE(ReadBytes(dir->file("RECORDS.ZOR")), bytes);
  }

  // A quit while the records are being converted waits for the last one.
  void quitDuringTheUpdateEndsAfterIt() {
    // Enough records for the gauge to move many times, so that the close can fall between two of
    // them.
    writeLibrary(400, "3.0");
    // The update waits until the test has hold of its gauge, then starts at once.
    Application app(dir->path(), prompts.get(), {std::chrono::milliseconds(0), std::chrono::hours(1)});
    QSignalSpy finished(&app, &Application::finished);
    QVERIFY(app.Start());
    QWidget* update = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((update = findTopLevel("ImportOld")) != nullptr, 10000);
    auto* gauge = update->findChild<QProgressBar*>("Gauge1");
    QVERIFY(gauge);
    bool asked = false;
    // The slot runs directly inside the conversion, at the moment the gauge moves.
    connect(gauge, &QProgressBar::valueChanged, this, [&](int v) {
      if (v >= 10 && !asked) {
        // Set before the close, so a gauge change that close itself might bring about does not ask
        // a second time.
        asked = true;
        app.mainWindow()->close();  // arrives in the middle of the conversion
        QCOMPARE(finished.count(), 0);
      }
    });
    // Restarting the timer replaces the hour's wait; it fires on the next turn of the event loop,
    // within the wait below.
    qobject_cast<ImportOldWindow*>(update)->theTimer()->start(0);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
    // Without this the test could pass with a quit that never came during the conversion.
    QVERIFY(asked);
    // Samples the start, the middle and the end; record 400 shows that the conversion ran on to
    // the last record after the quit was asked for.
    for (int n : {1, 2, 200, 400}) {
      ItemRecord r = read("RECORDS.ZOR", n);
      QCOMPARE(std::string(r.Dated.trimmed()), std::string("1994"));
      QCOMPARE(std::string(r.Rated.trimmed()), std::string("?"));
    }
    ItemRecord first = read("RECORDS.ZOR", 1);
    QCOMPARE(std::string(first.FormatVersion.trimmed()), std::string("5.2"));
    QCOMPARE(first.EditLock, kFalse);
    QCOMPARE(std::string(first.Title.trimmed()), std::string("Old 1"));
  }

  // A station in View mode writes nothing: it runs no update and says so once.
  void viewModeStationLeavesAnOldLibraryAlone() {
    Settings s;
    // These two settings together start the station in View mode. No password step is scripted, so
    // being asked for one at start-up would fail the test.
    s.NetworkMode = true;
    s.PasswordForEdit = true;
    QVERIFY(SaveSettings(s, dir->path()));
    const std::string bytes = writeLibrary(3, "4.1");
    // One step for one message: a second warning would be reported as unexpected.
    prompts->expect_message_starting("The library file " + dir->file("RECORDS.ZOR") +
                                     " was written by an older version");
    Application app(dir->path(), prompts.get(), kNoPauses);
    QSignalSpy ready(&app, &Application::ready);
    QVERIFY(app.Start());
    QVERIFY(ready.wait(10000));
    QVERIFY(!app.library().EditMode);
    QVERIFY(findTopLevel("ImportOld") == nullptr);
    QCOMPARE(app.mainWindow()->findChild<QLineEdit*>("TitleBox")->text(), QString("Old 1"));
    app.mainWindow()->close();
    // Equal bytes mean no conversion, no new version stamp and no lock written by this station.
    QCOMPARE(ReadBytes(dir->file("RECORDS.ZOR")), bytes);
  }

  // A quit while a long command runs waits until it has finished.
  void quitDuringALongCommandWaitsForItsEnd() {
    writeLibrary(3, "5.2");
    Application app(dir->path(), prompts.get(), kNoPauses);
    QSignalSpy ready(&app, &Application::ready);
    QSignalSpy finished(&app, &Application::finished);
    QVERIFY(app.Start());
    QVERIFY(ready.wait(10000));
    {
      // The command counts as running until the closing brace destroys busy.
      BusyScope busy(app.mainWindow());
      app.mainWindow()->close();  // as a logout or SIGTERM would, mid-command
      // Lets a quit that was merely queued come through, so the checks below would catch it.
      QCoreApplication::processEvents();
      QCOMPARE(finished.count(), 0);
      QVERIFY(app.mainWindow()->isVisible());
    }
    // The quit held back is now carried out without a second close; polling allows it to come on a
    // later turn of the event loop.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(read("RECORDS.ZOR", 1).EditLock, kFalse);
  }

  // Hidden windows are passed over, so one that was closed but not yet deleted does not count as
  // found. Gives null when no visible window has the name, which lets callers poll with it.
  static QWidget* findTopLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
  }
};

QTEST_MAIN(ApplicationTest)
#include "application_test.moc"
