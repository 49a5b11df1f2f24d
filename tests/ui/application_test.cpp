// Start-up and shut-down of the whole program in a temporary working directory.
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "app/qt_application.h"
#include "app/startup.h"
#include "mainwin/main_window.h"
#include "storage/master_password.h"
#include "storage/pick_lists.h"
#include "storage/settings_file.h"
#include "support/temp_dir.h"
#include "ui/ui_support.h"

using namespace vantrel;
using namespace vantrel::testing;

class ApplicationTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TempDir> dir;
  std::unique_ptr<ScriptedPrompts> prompts;

  ItemRecord read(const std::string& file, int n) {
    Library lib;
    lib.OpenLibraryFile(dir->file(file));
    ItemRecord r;
    lib.ReadRecord(n, r);
    return r;
  }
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
  void cleanup() { prompts->verify(); }

  void firstRunCreatesEveryFileAndRestarts() {
    Application app(dir->path(), prompts.get());
    QSignalSpy ready(&app, &Application::ready);
    QVERIFY(app.Start());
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
    QVERIFY(ready.wait(10000));
    QCOMPARE(app.mainWindow()->findChild<QLabel*>("RNlabel")->text(), QString("Record  1 of  1"));
    QSignalSpy finished(&app, &Application::finished);
    app.mainWindow()->close();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(read("RECORDS.ZOR", 1).EditLock, kFalse);
  }

  void defaultLibraryThatCannotBeOpenedFallsBack() {
    Settings s;
    s.DefaultLibrary.set("no-such-folder/deeper/MINE.ZOR");
    QVERIFY(SaveSettings(s, dir->path()));
    prompts->expect_message_starting("Cannot open the library file " + dir->file("no-such-folder/deeper/MINE.ZOR"));
    Application app(dir->path(), prompts.get());
    QSignalSpy ready(&app, &Application::ready);
    QVERIFY(app.Start());
    QVERIFY(ready.wait(10000));
    QVERIFY(QFile::exists(QString::fromStdString(dir->file("RECORDS.ZOR"))));
    app.mainWindow()->close();
    Settings after;
    QVERIFY(LoadSettings(after, dir->path()));
    QCOMPARE(std::string(after.DefaultLibrary.trimmed()), std::string("no-such-folder/deeper/MINE.ZOR"));
  }

  void fileShorterThanARecordIsNotOverwritten() {
    Settings s;
    s.DefaultLibrary.set("SHORT.ZOR");
    QVERIFY(SaveSettings(s, dir->path()));
    const std::string junk(100, 'x');
    WriteBytes(dir->file("SHORT.ZOR"), junk);
    prompts->expect_message_starting("The file " + dir->file("SHORT.ZOR") + " is not a library");
    Application app(dir->path(), prompts.get());
    QSignalSpy ready(&app, &Application::ready);
    QVERIFY(app.Start());
    QVERIFY(ready.wait(10000));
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
    Application app(dir->path(), prompts.get());
    QVERIFY(!app.Start());
    QVERIFY(!QFile::exists(QString::fromStdString(dir->file("RECORDS.ZOR"))));

    prompts->expect_input("MASTER Password?", "rosebud  ");
    Application again(dir->path(), prompts.get());
    QSignalSpy ready(&again, &Application::ready);
    QVERIFY(again.Start());
    QVERIFY(ready.wait(10000));
    again.mainWindow()->close();
  }

  void oldLibraryIsUpdatedBeforeUse() {
    {
      Library lib;
      QVERIFY(lib.OpenLibraryFile(dir->file("RECORDS.ZOR")));
      for (int i = 1; i <= 3; ++i) {
        ItemRecord r = ItemRecord::Blank();
        r.Title.set("Old " + std::to_string(i));
        r.Rated.set("1994");  // older versions kept the date here
        r.Category.set("GENERIC - Drama");
        r.FormatVersion.set("3.0");
        if (i == 1) r.RecordCount = 3;
        QVERIFY(lib.WriteRecord(i, r));
      }
    }
    Application app(dir->path(), prompts.get());
    QSignalSpy ready(&app, &Application::ready);
    QVERIFY(app.Start());
    QVERIFY(ready.wait(15000));
    ItemRecord first = read("RECORDS.ZOR", 1);
    QCOMPARE(std::string(first.FormatVersion.trimmed()), std::string("5.2"));
    ItemRecord third = read("RECORDS.ZOR", 3);
    QCOMPARE(std::string(third.Dated.trimmed()), std::string("1994"));
    QCOMPARE(std::string(third.Rated.trimmed()), std::string("?"));
    QVERIFY(app.mainWindow()->isEnabled());
    QCOMPARE(app.mainWindow()->findChild<QLineEdit*>("TitleBox")->text(), QString("Old 1"));
    app.mainWindow()->close();
  }
};

QTEST_MAIN(ApplicationTest)
#include "application_test.moc"
