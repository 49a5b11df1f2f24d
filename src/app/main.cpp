// Vantrel: a desktop catalogue for a collection. It works in the current
// directory: its settings, pick lists and default library are files there.
#include <QApplication>

#include "app/qt_application.h"
#include "mainwin/main_window.h"
#include "platform/quit_signals.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vantrel");
  QApplication::setQuitOnLastWindowClosed(false);
  vantrel::Application vantrel_app;
  QObject::connect(&vantrel_app, &vantrel::Application::finished, &app, &QApplication::quit);
  vantrel::QuitSignals quit_signals([&] {
    // Closing the main window saves everything; if it cannot (a field to mend), the
    // program stays open, as it does for the Exit command.
    if (vantrel_app.mainWindow())
      vantrel_app.mainWindow()->close();
    else
      QApplication::quit();
  });
  if (!vantrel_app.Start()) return 1;
  return app.exec();
}
