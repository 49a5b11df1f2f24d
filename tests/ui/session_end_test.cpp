// SPDX-License-Identifier: GPL-3.0-or-later
// The system ending the whole program (logout, shut-down, a signal): it ends
// without a question whatever stands on screen.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/qt_application.h"
#include "mainwin/main_window.h"
#include "platform/busy_window.h"
#include "support/record_bytes.h"
#include "support/temp_dir.h"
#include "ui/no_pauses.h"
#include "ui/ui_support.h"

using namespace vantrel;
using namespace vantrel::testing;

class SessionEndTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TempDir> dir;
  // Every question is a failure: nobody is there to answer at a system end.
  std::unique_ptr<ScriptedPrompts> prompts;
  std::unique_ptr<Application> app;
  int ended = 0;
  std::string library_bytes;

  ItemRecord read(int n) {
    Library lib;
    ItemRecord r;
    if (!lib.OpenLibraryFile(dir->file("RECORDS.ZOR")) || lib.ReadRecord(n, r) != ReadResult::Ok)
      r = ItemRecord::Zero();
    return r;
  }
  QLineEdit* box(const char* name) { return app->mainWindow()->findChild<QLineEdit*>(name); }
  // Started on a library of two records; the process end only counts, where
  // the program exits.
  void start(bool wait_until_ready = true, bool real_dialogs = false) {
    std::vector<std::string> records;
    for (int i = 1; i <= 2; ++i) {
      RecordBytes r = RecordBytes::Blank().title("Item " + std::to_string(i)).value(12.5);
      if (i == 1) r.record_count(2);
      records.push_back(r);
    }
    library_bytes = LibraryBytes(records);
    WriteBytes(dir->file("RECORDS.ZOR"), library_bytes);
    app = std::make_unique<Application>(dir->path(), real_dialogs ? nullptr : prompts.get(), kNoPauses);
    app->setProcessEnd([this] { ++ended; });
    QSignalSpy ready(app.get(), &Application::ready);
    QVERIFY(app->Start());
    if (wait_until_ready) QVERIFY(ready.wait(10000));
  }

 private slots:
  void init() {
    dir = std::make_unique<TempDir>();
    prompts = std::make_unique<ScriptedPrompts>(QtFail);
    ended = 0;
  }
  void cleanup() {
    app.reset();
    prompts->verify();
  }

  // A message box stands over the main window when the end comes: it does not
  // hold the end up, and the typing beside the refused VALUE is stored.
  void endUnderAMessageBoxStoresWhatItCan() {
    start();
    QCOMPARE(read(1).EditLock, kTrue);
    box("TitleBox")->setText("Typed title");
    box("ValueBox")->setText("$5");
    box("DatedBox")->setText("1999");
    QMessageBox question(QMessageBox::Question, "ZOR Confirm", "Are you SURE?", QMessageBox::Yes | QMessageBox::No,
                         app->mainWindow());
    app->setProcessEnd([&] {
      ++ended;
      question.done(QMessageBox::No);  // stands in for the exit, which never returns
    });
    QTimer::singleShot(0, app.get(), [&] {
      QVERIFY(question.isVisible());
      app->EndSession();
    });
    question.exec();
    QCOMPARE(ended, 1);
    ItemRecord first = read(1);
    QCOMPARE(std::string(first.Title.trimmed()), std::string("Typed title"));
    QCOMPARE(std::string(first.Dated.trimmed()), std::string("1999"));
    QCOMPARE(first.Value, 12.5);
    QCOMPARE(first.EditLock, kFalse);
    // The window closes afterwards without storing or asking again.
    QVERIFY(app->mainWindow()->close());
  }

  // A long command is let finish first; a close meanwhile (the session
  // closing windows) does not turn the end into a question.
  void endDuringALongCommandComesAfterIt() {
    start();
    box("ValueBox")->setText("$5");
    box("TitleBox")->setText("Typed title");
    {
      BusyScope busy(app->mainWindow());
      app->EndSession();
      app->EndSession();  // a second signal
      app->mainWindow()->close();
      QCoreApplication::processEvents();
      QCOMPARE(ended, 0);
      QCOMPARE(read(1).EditLock, kTrue);
    }
    QTRY_COMPARE(ended, 1);
    QCoreApplication::processEvents();
    QCOMPARE(ended, 1);
    QCOMPARE(std::string(read(1).Title.trimmed()), std::string("Typed title"));
    QCOMPARE(read(1).EditLock, kFalse);
  }

  // A long command that asks while the end waits for it: the question standing
  // then is closed, later ones are not shown, each gets Escape's answer, and
  // the end follows once the command has stopped.
  void questionsOfALongCommandGetEscapesAnswer() {
    start(true, true);
    Prompts& asks = app->prompts();
    std::vector<Answer> answers;
    {
      BusyScope busy(app->mainWindow());
      QTimer::singleShot(0, app.get(), [&] {
        QVERIFY(QApplication::activeModalWidget() != nullptr);
        app->EndSession();
      });
      answers.push_back(asks.message("Insert diskette #2", Icon::Question, Buttons::RetryCancel, kProgramTitle));
      QCOMPARE(ended, 0);
      answers.push_back(asks.message("Replace?", Icon::Question, Buttons::YesNo, kConfirmTitle));
      answers.push_back(asks.message("Go on?", Icon::Question, Buttons::OkCancel, kProgramTitle));
      QCOMPARE(asks.input("Name?", kProgramTitle, "proposed"), std::string());
      QCOMPARE(asks.file_dialog({"Open", "ZOR Library Files|*.ZOR", "ZOR", "", false, true}), std::string());
      QCOMPARE(ended, 0);
    }
    QCOMPARE(answers, (std::vector<Answer>{Answer::Cancel, Answer::No, Answer::Cancel}));
    QTRY_COMPARE(ended, 1);
    QCOMPARE(read(1).EditLock, kFalse);
  }

  // Behind the start-up window nothing was shown to store: the library is
  // left as it was, the lock given back.
  void endDuringStartUpGivesTheLockBack() {
    start(false);
    QCOMPARE(read(1).EditLock, kTrue);
    app->EndSession();
    QCOMPARE(ended, 1);
    QCOMPARE(ReadBytes(dir->file("RECORDS.ZOR")), library_bytes);
  }
};

QTEST_MAIN(SessionEndTest)
#include "session_end_test.moc"
