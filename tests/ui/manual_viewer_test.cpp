// SPDX-License-Identifier: GPL-3.0-or-later
// The owner's manual window: a text browser over the Markdown (as the build lays
// it out beside the program, with the pictures it shows), closed and searched
// from the keyboard.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include "platform/manual_viewer.h"
#include "support/temp_dir.h"
#include "ui/ui_support.h"

using namespace vantrel;

class ManualViewerTest : public QObject {
  Q_OBJECT

  vantrel::testing::TempDir dir;

  QString writeManual() {
    const QString path = QString::fromStdString(dir.file("manual.md"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write the manual");
    f.write("# Getting started\n\nSee [the lists](#lists).\n\n## Lists\n\nA list of records; another list.\n");
    return path;
  }

  void showActive(ManualWindow& w) {
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
  }

 private slots:
  void ShowsTheManualWithItsPictures() {
    // The program runs in its data folder, not beside the manual.
    QTemporaryDir elsewhere;
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    QVERIFY2(!FindManual().isEmpty(), "no manual.md beside the test program");
    QVERIFY(ShowManual(nullptr));
    ManualWindow* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "ManualWindow") window = static_cast<ManualWindow*>(w);
    QVERIFY(window);
    QTextBrowser* viewer = window->text;
    QVERIFY(viewer->toPlainText().contains("SEARCH & REPLACE Maintenance"));
    // Every picture the manual names is found and loads.
    const QString markdown = viewer->toMarkdown();
    QRegularExpression picture(R"(\]\((screenshots/[a-z-]+\.png)\))");
    int pictures = 0;
    for (auto it = picture.globalMatch(markdown); it.hasNext();) {
      const QString name = it.next().captured(1);
      const QVariant image = viewer->document()->resource(QTextDocument::ImageResource, QUrl(name));
      QVERIFY2(!image.value<QImage>().isNull() || !image.value<QPixmap>().isNull(), qPrintable(name));
      ++pictures;
    }
    QCOMPARE(pictures, 11);
    window->close();
  }

  // Headings stay headings and links stay links, for Tab and a screen reader.
  void headingsAndLinksAreKept() {
    ManualWindow w;
    QVERIFY(w.load(writeManual()));
    QStringList headings;
    for (QTextBlock b = w.text->document()->begin(); b.isValid(); b = b.next())
      if (b.blockFormat().headingLevel() > 0) headings << b.text();
    QCOMPARE(headings, (QStringList{"Getting started", "Lists"}));
    QVERIFY(w.text->toHtml().contains("href=\"#lists\""));
    QCOMPARE(vantrel::testing::UnnamedControls(&w), QStringList());
  }

  void ctrlFFindsAndGoesOnFromTheTop() {
    ManualWindow w;
    QVERIFY(w.load(writeManual()));
    showActive(w);
    w.text->setFocus();
    QTest::keyClick(w.text, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), w.findBox);
    QTest::keyClicks(w.findBox, "list");
    // "lists" in the link, the heading "Lists", then "list" twice.
    int places[4];
    for (int& at : places) {
      QTest::keyClick(w.findBox, Qt::Key_Return);
      QCOMPARE(w.text->textCursor().selectedText().toLower(), QString("list"));
      at = w.text->textCursor().selectionStart();
    }
    QVERIFY(places[0] < places[1] && places[1] < places[2] && places[2] < places[3]);
    // After the last place, the first again.
    QTest::keyClick(w.findBox, Qt::Key_Return);
    QCOMPARE(w.text->textCursor().selectionStart(), places[0]);
    w.findBox->setText("nowhere");
    QVERIFY(!w.findNext());
  }

  void escapeCtrlWAndCloseClose() {
    for (int how = 0; how < 3; ++how) {
      ManualWindow w;
      QVERIFY(w.load(writeManual()));
      showActive(w);
      w.text->setFocus();
      if (how == 0) QTest::keyClick(w.text, Qt::Key_Escape);
      if (how == 1) QTest::keyClick(w.text, Qt::Key_W, Qt::ControlModifier);
      if (how == 2) QTest::keyClick(w.closeButton, Qt::Key_Space);
      QTRY_VERIFY2(!w.isVisible(), qPrintable(QString("way %1").arg(how)));
    }
  }
};

QTEST_MAIN(ManualViewerTest)
#include "manual_viewer_test.moc"
