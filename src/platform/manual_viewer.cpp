// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/manual_viewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

namespace vantrel {

// Finds manual.md, loads it into a text browser and lets the reader search it. ShowManual drives
// the rest: it asks FindManual for the path, makes the window if none is alive, loads the file
// anew on each call and only then shows the window. Searching works from the browser's text
// cursor, so the place last found is where the next search starts.
QString FindManual() {
  const QDir program(QCoreApplication::applicationDirPath());
  // The order matters: the first file that exists wins, so a manual beside the program hides an
  // installed one.
  const QStringList candidates = {program.filePath("manual.md"),
                                  program.filePath(QStringLiteral(VANTREL_MANUAL_FROM_PROGRAM "/manual.md"))};
  for (const QString& c : candidates)
    if (QFileInfo(c).isFile()) return QFileInfo(c).absoluteFilePath();
  return {};
}

ManualWindow::ManualWindow() {
  setObjectName("ManualWindow");
  setWindowTitle("Vantrel - Owner's Manual");
  text = new QTextBrowser(this);
  text->setObjectName("ManualViewer");
  // Web links go to the desktop's browser; without this the viewer would try to load them itself.
  text->setOpenExternalLinks(true);
  text->setAccessibleName("Owner's Manual");
  auto* find_label = new QLabel("&Find:", this);
  findBox = new QLineEdit(this);
  findBox->setObjectName("FindBox");
  // The label's Alt+F only works through its buddy: it moves the keyboard to the box.
  find_label->setBuddy(findBox);
  findBox->setAccessibleName("Find");
  findButton = new QPushButton("Find &Next", this);
  findButton->setObjectName("FindButton");
  closeButton = new QPushButton("&Close", this);
  closeButton->setObjectName("CloseButton");

  auto* row = new QHBoxLayout;
  row->addWidget(find_label);
  row->addWidget(findBox, 1);
  row->addWidget(findButton);
  row->addStretch(1);
  row->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text, 1);
  layout->addLayout(row);

  connect(findBox, &QLineEdit::returnPressed, this, [this] { findNext(); });
  connect(findButton, &QPushButton::clicked, this, [this] { findNext(); });
  connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
    connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
  connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] {
    findBox->setFocus(Qt::ShortcutFocusReason);
    findBox->selectAll();
  });
}

bool ManualWindow::load(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  // The manual's pictures (screenshots/...) are found beside it.
  text->setSearchPaths({QFileInfo(path).absolutePath()});
  // Comes after the search paths, which the browser needs to resolve the relative picture names in
  // the text.
  text->setMarkdown(QString::fromUtf8(f.readAll()));
  return true;
}

// find() starts at the cursor and selects what it finds, so pressing Enter again moves on. With
// two matches, the third call fails from the second match, goes back to the start and selects the
// first again.
bool ManualWindow::findNext() {
  const QString wanted = findBox->text();
  if (wanted.isEmpty()) return false;
  if (text->find(wanted)) return true;
  // Past the last place: on from the top.
  QTextCursor top = text->textCursor();
  top.movePosition(QTextCursor::Start);
  text->setTextCursor(top);
  return text->find(wanted);
}

bool ShowManual(QWidget*) {
  // The window deletes itself on closing, which sets this pointer to null, so the next call makes
  // a new window instead of using a dead one.
  static QPointer<ManualWindow> viewer;
  QString path = FindManual();
  if (path.isEmpty()) return false;
  if (!viewer) {
    viewer = new ManualWindow();
    viewer->setAttribute(Qt::WA_DeleteOnClose);
  }
  if (!viewer->load(path)) return false;
  viewer->showMaximized();
  viewer->raise();
  viewer->activateWindow();
  // Puts the keyboard in the text, so the arrow and page keys scroll at once.
  viewer->text->setFocus();
  return true;
}

}  // namespace vantrel
