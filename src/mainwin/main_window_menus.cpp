// The main window's menu tree: names, captions, access keys, shortcuts, separators.
#include <QMenuBar>

#include "mainwin/main_window.h"

namespace vantrel {

QAction* MainWindow::addItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut) {
  auto* a = menu->addAction(caption);
  a->setObjectName(name);
  if (!shortcut.isEmpty()) {
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WindowShortcut);
  }
  actions_.insert(name, a);
  return a;
}

QMenu* MainWindow::addMenu(QMenu* parent, const QString& name, const QString& caption) {
  QMenu* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
  m->setObjectName(name);
  m->menuAction()->setObjectName(name);
  menus_.insert(name, m);
  actions_.insert(name, m->menuAction());
  return m;
}

void MainWindow::buildMenus() {
  QMenu* f = addMenu(nullptr, "fbar", "&File");
  addItem(f, "fobar", "&OPEN Library");
  addItem(f, "fnbar", "Create &NEW Library");
  addItem(f, "fmbar", "&MERGE Records from...");
  addItem(f, "fcbar", "&COPY Library to...");
  f->addSeparator();
  QMenu* fi = addMenu(f, "fibar", "&IMPORT from");
  addItem(fi, "fiabar", "&ASCII (comma delimited)");
  addItem(fi, "fivbar", "&VCRBASE.DAT or MYVIDEOS.DAT");
  addItem(fi, "fisbar", "&SONGBASE.DAT or MYMUSIC.DAT");
  QMenu* fe = addMenu(f, "febar", "&EXPORT to");
  addItem(fe, "fembar", "Microsoft Access (v2.0)");
  addItem(fe, "feabar", "&ASCII (comma delimited)");
  addItem(fe, "feubar", "&Comma delimited, UTF-8 with field names");
  f->addSeparator();
  addItem(f, "fpbar", "&Printer Setup");
  f->addSeparator();
  addItem(f, "fxbar", "E&xit ZOR", QKeySequence(Qt::Key_F12));

  QMenu* e = addMenu(nullptr, "ebar", "&Edit");
  addItem(e, "ecopybar", "COPY Current Record", QKeySequence(Qt::CTRL | Qt::Key_C));
  addItem(e, "epasteoverbar", "PASTE OVER Current Record", QKeySequence(Qt::CTRL | Qt::Key_V));
  addItem(e, "epastebar", "PASTE to NEW Record", QKeySequence(Qt::CTRL | Qt::Key_B));
  e->addSeparator();
  addItem(e, "egbar", "&GOTO Record", QKeySequence(Qt::CTRL | Qt::Key_G));
  addItem(e, "eebar", "&EDIT Current Record", QKeySequence(Qt::CTRL | Qt::Key_E));
  addItem(e, "eubar", "&UNDO Changes", QKeySequence(Qt::CTRL | Qt::Key_U));
  addItem(e, "ekbar", "&KILL Current Record", QKeySequence(Qt::SHIFT | Qt::Key_Delete));
  e->addSeparator();
  addItem(e, "eabar", "&ADD New Record", QKeySequence(Qt::CTRL | Qt::Key_A));
  QMenu* ew = addMenu(e, "ewbar", "Ne&w Record SPEED OPTIONS");
  for (auto [name, caption] : {std::pair{"ewmbar", "Use Previous &MEDIA TYPE"},
                               std::pair{"ewcbar", "Use Previous &CATEGORY"},
                               std::pair{"ewlbar", "Use Previous &LOCATION"}}) {
    addItem(ew, name, caption)->setCheckable(true);
  }
  e->addSeparator();
  addItem(e, "efbar", "&FIRST Record", QKeySequence(Qt::Key_F5));
  addItem(e, "epbar", "&PREVIOUS Record", QKeySequence(Qt::Key_F6));
  addItem(e, "enbar", "&NEXT Record", QKeySequence(Qt::Key_F7));
  addItem(e, "elbar", "&LAST Record", QKeySequence(Qt::Key_F8));
  e->addSeparator();
  addItem(e, "eobar", "Loan &Out");
  addItem(e, "erbar", "&Receive Back");

  QMenu* r = addMenu(nullptr, "rbar", "&Reports");
  addItem(r, "rtbar", "INVENTORY &Totals Report");
  addItem(r, "rlbar", "&LIST Criteria Matches");
  addItem(r, "rabar", "LIST &ALL Records");
  r->addSeparator();
  buildQuickLists(r);

  QMenu* t = addMenu(nullptr, "tbar", "&Tools");
  addItem(t, "tsbar", "&SORT Library");
  QMenu* tc = addMenu(t, "tcbar", "&COMPRESS Library");
  addItem(tc, "tccbar", "&COMPRESS");
  addItem(tc, "tcebar", "&Explain Compress");
  addItem(t, "tlbar", "&LOAN OUT / RECEIVE BACK");
  addItem(t, "trbar", "SEARCH && &REPLACE Maintenance");
  t->addSeparator();
  addItem(t, "tbbar", "&BACKUP / RESTORE Library");
  t->addSeparator();
  addItem(t, "tabar", "CONFIGURE &ZOR Preferences");

  QMenu* n = addMenu(nullptr, "nbar", "&Network Mode");
  addItem(n, "nebar", "&Edit Mode");
  addItem(n, "nvbar", "&View Mode");

  QMenu* h = addMenu(nullptr, "hbar", "&Help");
  addItem(h, "hobar", "&Owner's Manual", QKeySequence(Qt::Key_F1));
  h->addSeparator();
  addItem(h, "hpbar", "&Pop-up Help")->setCheckable(true);
  h->addSeparator();
  addItem(h, "habar", "&About ZOR");
}

void MainWindow::buildQuickLists(QMenu* reports) {
  QMenu* q = addMenu(reports, "rqbar", "&QUICK LISTS");
  addItem(q, "rqlbar", "Items ON &LOAN");
  QMenu* p = addMenu(q, "rqpbar", "&Personal Favorites");
  addItem(p, "rqp1bar", "Rated &10");
  addItem(p, "rqp9bar", "Rated &9 or above");
  addItem(p, "rqp8bar", "Rated &8 or above");
  QMenu* i = addMenu(q, "rqibar", "&Industry Rated");
  addItem(i, "rqigbar", "G");
  addItem(i, "rqipgbar", "PG or PG-13");
  addItem(i, "rqilightbar", "PG-13 or lighter");
  addItem(i, "rqirbar", "R");
  addItem(i, "rqinbar", "NC-17");
  addItem(i, "rqixbar", "X or XXX (Adult)");
  QMenu* w = addMenu(q, "rqwbar", "Items &Worth");
  addItem(w, "rqwl10bar", "Less t&han $10");
  addItem(w, "rqwl20bar", "Less &than $20");
  addItem(w, "rqwl50bar", "Le&ss than $50");
  addItem(w, "rqwl100bar", "&Less than $100");
  w->addSeparator();
  addItem(w, "rqwm10bar", "&More than $10");
  addItem(w, "rqwm20bar", "M&ore than $20");
  addItem(w, "rqwm50bar", "Mo&re than $50");
  addItem(w, "rqwm100bar", "Mor&e than $100");
}

}  // namespace vantrel
