// SPDX-License-Identifier: GPL-3.0-or-later
// What today's desktops have taught users to expect, beside the menu's own keys:
// the window comes back where it was left, Ctrl+O opens a library, Ctrl+Q ends
// the program, and the File menu offers the libraries opened last. The rules
// are in desktop_habits; here is only their wiring into the window.
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include "exchange/library_commands.h"
#include "mainwin/main_window.h"

namespace vantrel {

void MainWindow::connectDesktopHabits() {
  // Neither key is taken by the menu tree; F12 stays Exit's own (shown) key.
  QAction* open = items_.open;
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  open->setShortcutVisibleInContextMenu(true);
  items_.exit->setShortcuts({QKeySequence(Qt::Key_F12), QKeySequence(Qt::CTRL | Qt::Key_Q)});

  auto* recent = new QMenu("&RECENT Libraries", items_.file);
  recent->setObjectName("frbar");
  recent->menuAction()->setObjectName("frbar");
  items_.file->insertMenu(items_.create_new, recent);
  items_.recent = recent;
  menu_actions_.push_back(recent->menuAction());
}

// Replaces the centring of the window's load when a place is remembered and
// some screen of today still shows it.
void MainWindow::restorePlacement() {
  // Only the libraries the user opened count as recent: the default library the
  // program opens at every start would otherwise push them down each run.
  Result<DesktopHabits> loaded = LoadDesktopHabits(services_.working_folder);
  // Only a habit is lost when this fails: the window opens where it would anyway.
  if (!loaded.status) qWarning("Vantrel: %s", loaded.status.message().c_str());
  habits_ = std::move(loaded.outcome);
  fillRecentMenu();
  if (!habits_.window) return;
  std::vector<ScreenRect> screens;
  for (QScreen* s : QGuiApplication::screens()) {
    const QRect a = s->availableGeometry();
    screens.push_back({a.x(), a.y(), a.width(), a.height()});
  }
  const std::optional<ScreenRect> placed = PlaceOnScreens(*habits_.window, screens);
  if (!placed) return;
  resize(placed->width, placed->height);
  move(placed->x, placed->y);
  if (habits_.maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::saveDesktopHabits() {
  // A maximised or minimised window keeps the place it had before.
  if (isVisible() && !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
    habits_.window = ScreenRect{x(), y(), width(), height()};
  if (isVisible()) habits_.maximized = (windowState() & Qt::WindowMaximized) != 0;
  // Only a habit is lost when this fails; the program's own files do not depend on it.
  if (Status s = SaveDesktopHabits(services_.working_folder, habits_); !s) qWarning("Vantrel: %s", s.message().c_str());
}

void MainWindow::rememberOpenLibrary() {
  RememberLibrary(habits_.recent, NormaliseLibraryPath(services_.library.LibraryPath(), services_.working_folder));
  saveDesktopHabits();
  fillRecentMenu();
}

void MainWindow::fillRecentMenu() {
  QMenu* recent = items_.recent;
  // The entry being triggered may be among them: deleted once its signal is done.
  for (QAction* old : recent->actions()) {
    recent->removeAction(old);
    old->deleteLater();
  }
  for (size_t i = 0; i < habits_.recent.size(); ++i) {
    const std::string path = habits_.recent[i];
    QString shown = QFile::decodeName(path.c_str());
    shown.replace("&", "&&");
    QAction* a = recent->addAction(QString("&%1  %2").arg(i + 1).arg(shown));
    a->setObjectName(QString("frbar%1").arg(i + 1));
    connect(a, &QAction::triggered, this, [this, path] { openRecentLibrary(path); });
  }
  recent->setEnabled(!habits_.recent.empty());
  recent->menuAction()->setEnabled(!habits_.recent.empty());
}

void MainWindow::openRecentLibrary(const std::string& path) {
  if (openNamedLibrary(path)) return;
  if (LibraryFileGone(path)) {
    ForgetLibrary(habits_.recent, path);
    saveDesktopHabits();
    fillRecentMenu();
  }
}

}  // namespace vantrel
