// The owner's manual in the program's viewer, as the build lays it out beside
// the program: the text and the pictures it shows.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

#include "platform/manual_viewer.h"

using namespace vantrel;

class ManualViewerTest : public QObject {
  Q_OBJECT

 private slots:
  void ShowsTheManualWithItsPictures() {
    // The program runs in its data folder, not beside the manual.
    QTemporaryDir elsewhere;
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    QVERIFY2(!FindManual().isEmpty(), "no manual.md beside the test program");
    QVERIFY(ShowManual(nullptr));
    QTextBrowser* viewer = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "ManualViewer") viewer = qobject_cast<QTextBrowser*>(w);
    QVERIFY(viewer);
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
    QCOMPARE(pictures, 6);
    viewer->close();
  }
};

QTEST_MAIN(ManualViewerTest)
#include "manual_viewer_test.moc"
