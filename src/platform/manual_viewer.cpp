#include "platform/manual_viewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>

namespace vantrel {

QString FindManual() {
  const QDir program(QCoreApplication::applicationDirPath());
  const QStringList candidates = {program.filePath("manual.md"),
                                  program.filePath(QStringLiteral(VANTREL_MANUAL_FROM_PROGRAM "/manual.md"))};
  for (const QString& c : candidates)
    if (QFileInfo(c).isFile()) return QFileInfo(c).absoluteFilePath();
  return {};
}

bool ShowManual(QWidget*) {
  static QPointer<QTextBrowser> viewer;
  QString path = FindManual();
  if (path.isEmpty()) return false;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  if (!viewer) {
    viewer = new QTextBrowser();
    viewer->setObjectName("ManualViewer");
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setOpenExternalLinks(true);
    viewer->setWindowTitle("Vantrel - Owner's Manual");
  }
  // The manual's pictures (screenshots/...) are found beside it.
  viewer->setSearchPaths({QFileInfo(path).absolutePath()});
  viewer->setMarkdown(QString::fromUtf8(f.readAll()));
  viewer->showMaximized();
  viewer->raise();
  viewer->activateWindow();
  return true;
}

}  // namespace vantrel
