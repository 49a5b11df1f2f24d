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
  QDir exe(QCoreApplication::applicationDirPath());
  const QStringList candidates = {exe.filePath("manual.md"), exe.filePath("docs/manual.md"),
                                  exe.filePath("../docs/manual.md"), QStringLiteral(VANTREL_MANUAL_SOURCE)};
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
  viewer->setMarkdown(QString::fromUtf8(f.readAll()));
  viewer->showMaximized();
  viewer->raise();
  viewer->activateWindow();
  return true;
}

}  // namespace vantrel
