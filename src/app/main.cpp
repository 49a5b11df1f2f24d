// Vantrel: a desktop catalogue for a collection. It works in the current
// directory: its settings, pick lists and default library are files there.
#include <QApplication>

#include "app/qt_application.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vantrel");
  QApplication::setQuitOnLastWindowClosed(false);
  vantrel::Application vantrel_app;
  QObject::connect(&vantrel_app, &vantrel::Application::finished, &app, &QApplication::quit);
  if (!vantrel_app.Start()) return 1;
  return app.exec();
}
