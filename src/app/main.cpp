// SPDX-License-Identifier: GPL-3.0-or-later
// Vantrel: a desktop catalogue for a collection. It works in one folder: its
// settings, pick lists and default library are files there (see --help).
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QSessionManager>
#include <cstdlib>
#include <iostream>

#include "app/command_line.h"
#include "app/qt_application.h"
#include "app/sample_library.h"
#include "common/timing_marks.h"
#include "platform/accessible_names.h"
#include "platform/quit_signals.h"
#include "storage/item_record.h"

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

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addFile(QStringLiteral(":/icons/%1x%1.png").arg(size));
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  vantrel::TimingMark("start");
  // Read before any window is thought of, so that --help, --version and a
  // misuse answer on the terminal without a display too.
  const std::vector<std::string> given(argv + 1, argv + argc);
  vantrel::CommandLine early = vantrel::ParseCommandLine(given);
  if (early.action == vantrel::CommandLine::Action::Help) {
    std::cout << vantrel::HelpText();
    return 0;
  }
  if (early.action == vantrel::CommandLine::Action::Version) {
    std::cout << vantrel::VersionText();
    return 0;
  }
  if (early.action == vantrel::CommandLine::Action::Misuse) {
    std::cerr << "vantrel: " << early.misuse << " (try: vantrel --help)\n";
    return 2;
  }
  if (!early.display_given &&
      !vantrel::DisplayNamed(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM"))) {
    std::cerr << "vantrel: " << vantrel::kNoDisplayText << "\n";
    return 1;
  }

  QApplication app(argc, argv);
  // Before the first widget: an interface Qt makes for a widget before the
  // program's own factory is there stays a plain one for the widget's life.
  vantrel::InstallAccessibleNames();
  QApplication::setApplicationName("Vantrel");
  QApplication::setApplicationVersion(vantrel::kProgramVersion);
  QApplication::setDesktopFileName("org.vantrel.Vantrel");
  QApplication::setWindowIcon(ProgramIcon());
  QApplication::setQuitOnLastWindowClosed(false);

  // What the toolkit has left of the arguments is what they mean.
  std::vector<std::string> rest;
  for (const QString& a : QCoreApplication::arguments().mid(1)) rest.push_back(a.toStdString());
  vantrel::CommandLine line = vantrel::ParseCommandLine(rest);
  if (line.action == vantrel::CommandLine::Action::Misuse) {
    std::cerr << "vantrel: " << line.misuse << " (try: vantrel --help)\n";
    return 2;
  }
  const char* home = std::getenv("HOME");
  std::error_code ec;
  const std::filesystem::path started_in = std::filesystem::current_path(ec);
  const std::filesystem::path folder = vantrel::ChooseDataFolder(line.data_folder, started_in, home ? home : "");
  vantrel::Status ready = vantrel::PrepareDataFolder(folder);
  if (ready) {
    std::filesystem::current_path(folder, ec);
    if (ec) ready = vantrel::Status::Error("Vantrel cannot work in " + folder.string() + ": " + ec.message() + ".");
  }
  if (!ready) {
    std::cerr << "vantrel: " << ready.message() << "\n";
    QMessageBox::critical(nullptr, "Vantrel", QString::fromStdString(ready.message()));
    return 1;
  }

  vantrel::Application vantrel_app;
  vantrel_app.setSampleLibrary(SampleLibrarySource());
  if (line.library) vantrel_app.setLibraryToOpen(vantrel::LibraryToOpen(*line.library, started_in));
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
