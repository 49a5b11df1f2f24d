// SPDX-License-Identifier: GPL-3.0-or-later
// The owner's manual against the program it describes: every picture it shows
// is there, and every item of the main window's menus is named in it by the
// caption the menu shows.
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>

#include "mainwin/main_window.h"
#include "ui/window_rig.h"

using namespace vantrel;
using namespace vantrel::testing;

namespace {

const QString kDocs = QStringLiteral(VANTREL_SOURCE_DIR "/docs");

QString ReadManual() {
  QFile f(kDocs + "/manual.md");
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

// The caption as the menu shows it: access-key marks out, "&&" a single "&".
QString Shown(QString caption) {
  caption.replace("&&", "\x01");
  caption.remove('&');
  caption.replace("\x01", "&");
  return caption;
}

// Every item under `menu`, submenus included (as "File > EXPORT to > ...").
void Collect(QMenu* menu, const QString& path, QStringList& items) {
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    // The recent libraries are the user's own files, not the program's items.
    if (a->objectName().startsWith("frbar") && a->objectName() != "frbar") continue;
    const QString caption = Shown(a->text());
    items << path + " > " + caption;
    if (a->menu()) Collect(a->menu(), path + " > " + caption, items);
  }
}

}  // namespace

class ManualTest : public QObject, public MainWindowRig {
  Q_OBJECT

 private slots:
  void init() { Reset(); }
  void cleanup() { Close(); }

  void everyPictureItShowsIsThere() {
    const QString manual = ReadManual();
    QVERIFY2(!manual.isEmpty(), qPrintable("cannot read " + kDocs + "/manual.md"));
    const QRegularExpression picture(R"(!\[[^\]]*\]\(([^)]+)\))");
    int pictures = 0;
    QStringList missing;
    for (const QRegularExpressionMatch& m : picture.globalMatch(manual)) {
      ++pictures;
      if (!QFile::exists(kDocs + "/" + m.captured(1))) missing << m.captured(1);
    }
    QVERIFY2(pictures > 0, "the manual shows no picture");
    QVERIFY2(missing.isEmpty(), qPrintable("pictures named but missing: " + missing.join(", ")));
  }

  void everyMenuItemIsNamedInIt() {
    // Line breaks of the text fall anywhere in a caption.
    const QString manual = ReadManual().simplified();
    QVERIFY(!manual.isEmpty());
    Open({"One"});
    QStringList items;
    for (QAction* top : window->menuBar()->actions())
      if (top->menu()) {
        items << Shown(top->text());
        Collect(top->menu(), Shown(top->text()), items);
      }
    QVERIFY2(items.size() > 60, qPrintable(QString("only %1 menu items found").arg(items.size())));
    QStringList unnamed;
    for (const QString& item : items) {
      const QString caption = item.section(" > ", -1);
      if (!manual.contains(caption)) unnamed << item;
    }
    for (const QString& item : unnamed) qInfo("not named in the manual: %s", qPrintable(item));
    QVERIFY2(unnamed.isEmpty(), qPrintable(QString("%1 menu items the manual does not name").arg(unnamed.size())));
  }
};

QTEST_MAIN(ManualTest)
#include "manual_test.moc"
