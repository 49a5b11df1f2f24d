// Vantrel: a desktop catalogue for a collection. It works in the current
// directory: its settings, pick lists and default library are files there.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSessionManager>

#include "app/qt_application.h"
#include "platform/quit_signals.h"

namespace {

// The shipped SAMPLES library: beside the program in the build tree, where the
// installation puts it otherwise (found from the program's own folder, so any
// prefix works).
std::filesystem::path SampleLibrarySource() {
  const QDir program(QCoreApplication::applicationDirPath());
  for (const QString& candidate : {program.filePath(QStringLiteral("SAMPLES.ZOR")),
                                   program.filePath(QStringLiteral(VANTREL_DATA_FROM_PROGRAM "/SAMPLES.ZOR"))}) {
    if (QFileInfo(candidate).isFile()) return QDir::cleanPath(candidate).toStdString();
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vantrel");
  QApplication::setQuitOnLastWindowClosed(false);
  vantrel::Application vantrel_app;
  vantrel_app.setSampleLibrary(SampleLibrarySource());
  bool finished = false;
  QObject::connect(&vantrel_app, &vantrel::Application::finished, &app, [&] {
    finished = true;
    QApplication::quit();
  });
  // Logout, shut-down and the signals end the program whatever is on screen:
  // nobody is there to mend a field or answer a message.
  vantrel::QuitSignals quit_signals([&] { vantrel_app.EndSession(); });
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &vantrel_app,
                   [&](QSessionManager&) { vantrel_app.EndSession(); });
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &vantrel_app, [&] {
    if (!finished) vantrel_app.EndSession();
  });
  if (!vantrel_app.Start()) return 1;
  return app.exec();
}
