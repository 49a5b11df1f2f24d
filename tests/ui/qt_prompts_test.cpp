// SPDX-License-Identifier: GPL-3.0-or-later
// The real Qt prompts on the offscreen platform: which button Enter and Escape
// answer, and long texts kept to a readable width without changing a word.
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "lending/lending.h"
#include "platform/qt_prompts.h"

using namespace vantrel;

namespace {

// Runs `act` on the dialog the next prompt shows, once it is up.
template <typename Dialog>
void OnNextDialog(std::function<void(Dialog*)> act) {
  QTimer::singleShot(0, [act] {
    auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (!d) {
      QTest::qFail("no dialog came up", __FILE__, __LINE__);
      return;
    }
    act(d);
  });
}

constexpr int kReadableWidth = 600;

}  // namespace

class QtPromptsTest : public QObject {
  Q_OBJECT

 private slots:
  // A question whose Yes destroys data answers No to Enter and to Escape.
  void enterAndEscapeOnQuestions() {
    struct {
      Buttons buttons;
      int key;
      QMessageBox::StandardButton default_button;
      Answer answer;
    } cases[] = {
        {Buttons::YesNoDefaultNo, Qt::Key_Return, QMessageBox::No, Answer::No},
        {Buttons::YesNoDefaultNo, Qt::Key_Escape, QMessageBox::No, Answer::No},
        {Buttons::YesNo, Qt::Key_Return, QMessageBox::Yes, Answer::Yes},
        {Buttons::YesNo, Qt::Key_Escape, QMessageBox::Yes, Answer::No},
    };
    QtPrompts prompts;
    for (auto& c : cases) {
      QMessageBox::StandardButton shown_default = QMessageBox::NoButton;
      OnNextDialog<QMessageBox>([&](QMessageBox* box) {
        shown_default = box->standardButton(box->defaultButton());
        QTest::keyClick(box, Qt::Key(c.key));
      });
      QCOMPARE(prompts.message("Delete the record?", Icon::Question, c.buttons, "Vantrel"), c.answer);
      QCOMPARE(shown_default, c.default_button);
    }
    OnNextDialog<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    QVERIFY(!prompts.confirm_destructive("Delete the record?"));
  }

  void longTextsWrap() {
    QtPrompts prompts;
    QString shown;
    int width = 0;
    QString box_name;
    OnNextDialog<QInputDialog>([&](QInputDialog* d) {
      shown = d->labelText();
      width = d->frameGeometry().width();
      box_name = d->findChild<QLineEdit*>()->accessibleName();
      d->reject();
    });
    prompts.input(kLoanOutPrompt, "Vantrel", "");
    QCOMPARE(shown, QString(kLoanOutPrompt));
    // The box is read by its prompt (a screen reader otherwise reads it unnamed).
    QCOMPARE(box_name, QString(kLoanOutPrompt).section('\n', 0, 0).simplified());
    QVERIFY2(width <= kReadableWidth, qPrintable(QString::number(width)));

    const std::string long_message = std::string(kLoanOutPrompt) + " " + kLoanOutPrompt;
    OnNextDialog<QMessageBox>([&](QMessageBox* box) {
      shown = box->text();
      width = box->frameGeometry().width();
      box->accept();
    });
    prompts.message(long_message, Icon::Information, Buttons::Ok, "Vantrel");
    QCOMPARE(shown, QString::fromStdString(long_message));
    QVERIFY2(width <= kReadableWidth, qPrintable(QString::number(width)));
  }

  // The file dialog lists whole names with their sizes and dates.
  void fileDialogHasRoomForItsColumns() {
    QtPrompts prompts;
    QSize size;
    int name_column = 0;
    bool detail = false;
    OnNextDialog<QFileDialog>([&](QFileDialog* d) {
      size = d->size();
      detail = d->viewMode() == QFileDialog::Detail;
      if (auto* files = d->findChild<QTreeView*>("treeView")) name_column = files->header()->sectionSize(0);
      d->reject();
    });
    FileDialogRequest request;
    request.title = "Library File to MERGE from";
    request.filter = "ZOR Library Files|*.ZOR";
    QCOMPARE(prompts.file_dialog(request), std::string());
    QVERIFY(detail);
    // As large as asked, or as the screen (800 wide here) allows beside a frame.
    const int room = QGuiApplication::primaryScreen()->availableGeometry().width() - 16;
    QCOMPARE(size.width(), std::min(QtPrompts::kFileDialogSize.width(), room));
    QCOMPARE(size.height(), QtPrompts::kFileDialogSize.height());
    QVERIFY2(name_column >= size.width() * 2 / 5, qPrintable(QString::number(name_column)));
  }
};

QTEST_MAIN(QtPromptsTest)
#include "qt_prompts_test.moc"
