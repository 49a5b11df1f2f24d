// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard program-wide: Alt + a letter that is no command types nothing,
// and the keyboard comes back to the window that had it after a busy command.
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "app/startup.h"
#include "platform/alt_letters.h"
#include "platform/keyboard_keeper.h"
#include <QDialog>
#include "ui/window_rig.h"

using namespace vantrel;
using namespace vantrel::testing;

class KeyboardTest : public QObject, public MainWindowRig {
  Q_OBJECT

 private slots:
  void init() { Reset(); }
  void cleanup() { Close(); }

  // Alt+Z, Alt+Q, Alt+Y (and with Shift) in each kind of field of the main
  // window leave its text as typed; the record stored is what the user typed.
  void strayAltLettersTypeNothing() {
    AltLetterGuard guard;
    Open({"Glass Orchard"});
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto* title = find<QLineEdit>("TitleBox");
    auto* media = find<QComboBox>("MTCombo");
    auto* notes = find<QPlainTextEdit>("NotesBox");
    media->setEditText("Book");
    notes->setPlainText("n");
    for (QWidget* field : std::initializer_list<QWidget*>{title, media, notes}) {
      field->setFocus();
      QTest::keyClick(field, Qt::Key_End);
      for (Qt::Key k : {Qt::Key_Z, Qt::Key_Q, Qt::Key_Y, Qt::Key_3}) {
        QTest::keyClick(field, k, Qt::AltModifier);
        QTest::keyClick(field, k, Qt::AltModifier | Qt::ShiftModifier);
      }
    }
    QCOMPARE(title->text(), QString("Glass Orchard"));
    QCOMPARE(media->currentText(), QString("Book"));
    QCOMPARE(notes->toPlainText(), QString("n"));
    // Plain typing still types.
    QTest::keyClicks(title, "s");
    QCOMPARE(title->text(), QString("Glass Orchards"));
  }

  // An access key still presses its button from inside a field, and AltGr
  // (which types characters such as @ or ł on purpose) still types.
  void accessKeysAndAltGrStillWork() {
    AltLetterGuard guard;
    QWidget w;
    auto* edit = new QLineEdit(&w);
    auto* button = new QPushButton("&Store", &w);
    auto* layout = new QVBoxLayout(&w);
    layout->addWidget(edit);
    layout->addWidget(button);
    int pressed = 0;
    connect(button, &QPushButton::clicked, this, [&] { ++pressed; });
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(pressed, 1);
    QKeyEvent altgr(QEvent::KeyPress, Qt::Key_At, Qt::GroupSwitchModifier | Qt::AltModifier, "@");
    QApplication::sendEvent(edit, &altgr);
    QCOMPARE(edit->text(), QString("@"));
  }

  // After MERGE (and compress, which runs in the same busy window) the main
  // window is active again with the focus where it was, so F7 and Alt+F work
  // without a mouse click.
  void keyboardReturnsAfterABusyCommand() {
    Open({"A1", "A2", "A3"});
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto* title = find<QLineEdit>("TitleBox");
    title->setFocus();
    const std::string source = rig->dir.file("source.ZOR");
    WriteLibrary(source, {"B1", "B2"});
    rig->prompts.expect_file_dialog(source);
    window->items().merge->trigger();
    QCOMPARE(counter(), QString("Record  1 of  5"));
    QVERIFY(!rig->progress.window()->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), window.get());
    QCOMPARE(QApplication::focusWidget(), title);

    find<QComboBox>("MTCombo")->setFocus();
    window->items().compress->trigger();
    QTRY_COMPARE(QApplication::activeWindow(), window.get());
    QCOMPARE(QApplication::focusWidget(), find<QComboBox>("MTCombo"));
  }

  // A command run without a scope of its own (the busy window disables the
  // active window itself) gives the keyboard back the same way.
  void keyboardReturnsAfterProgressAlone() {
    QWidget w;
    auto* first = new QLineEdit(&w);
    auto* second = new QLineEdit(&w);
    auto* layout = new QVBoxLayout(&w);
    layout->addWidget(first);
    layout->addWidget(second);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    second->setFocus();
    BusyProgress busy;
    busy.begin("Sorting List...");
    QVERIFY(!w.isEnabled());
    busy.step(1, 2);
    busy.end();
    QVERIFY(w.isEnabled());
    QTRY_COMPARE(QApplication::activeWindow(), &w);
    QCOMPARE(QApplication::focusWidget(), second);
  }

  // A dialog closing hands the keyboard back to the window it stood over, at
  // the control that had the focus there, also after the dialog ran a busy
  // command (Start SORT) before it closed.
  void closingDialogGivesTheKeyboardBack() {
    KeyboardKeeper keeper;
    QWidget main;
    auto* first = new QLineEdit(&main);
    auto* second = new QLineEdit(&main);
    auto* layout = new QVBoxLayout(&main);
    layout->addWidget(first);
    layout->addWidget(second);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    second->setFocus();
    QDialog dialog(&main);
    dialog.show();
    dialog.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &dialog);
    {
      BusyScope scope(&dialog);
      BusyProgress busy;
      busy.begin("Sorting List...");
      busy.end();
    }
    QTRY_COMPARE(QApplication::activeWindow(), &dialog);
    dialog.accept();
    QTRY_COMPARE(QApplication::activeWindow(), &main);
    QCOMPARE(QApplication::focusWidget(), second);
  }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
