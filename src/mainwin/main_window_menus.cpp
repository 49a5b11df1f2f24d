// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menu tree: names, captions, access keys, shortcuts, separators.
#include <QMenuBar>

#include "common/timing_marks.h"
#include "mainwin/main_window.h"

namespace vantrel {

// Builds the menu tree and leaves a pointer to each entry the rest of the window needs in items_.
// buildMenus walks the menus in display order and hands Reports to buildQuickLists, which pairs
// each preset with its item. The two helpers create and name an entry and append its action to
// menu_actions_. Apart from the timing mark and the ON LOAN longer than… item, nothing is
// connected to a command here: connectMenuItems does that from items_, so the tree has to be built
// first.
QAction* MainWindow::addItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut) {
  auto* a = menu->addAction(caption);
  a->setObjectName(name);
  // Connected before the command itself, so the mark comes first.
  connect(a, &QAction::triggered, this, [mark = "menu " + name.toStdString()] { TimingMark(mark); });
  // An item given an empty sequence stays without a key. With Qt::WindowShortcut the key works
  // from whichever child of the active window has the focus, with the menu closed, though a
  // focused field that accepts the key in its ShortcutOverride event takes it first.
  if (!shortcut.isEmpty()) {
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WindowShortcut);
  }
  // Kept in creation order, submenus among the items. Separators are not recorded, and
  // connectDesktopHabits later appends the RECENT submenu at the end, so the order here is not
  // strictly the order on screen.
  menu_actions_.push_back(a);
  return a;
}

// A null parent puts the menu on the menu bar, any other parent makes it a submenu at the point
// reached so far. The name goes on both the QMenu and its menuAction(), since they are separate
// objects and a search by name and type may ask for either.
QMenu* MainWindow::addMenu(QMenu* parent, const QString& name, const QString& caption) {
  QMenu* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
  m->setObjectName(name);
  m->menuAction()->setObjectName(name);
  menu_actions_.push_back(m->menuAction());
  return m;
}

// The order of the calls is the order on screen, so moving a line moves the entry. Items are
// appended to the menu passed in, which lets a submenu be filled before its parent continues: the
// three import items go into fi, then EXPORT to is added to f.
void MainWindow::buildMenus() {
  QMenu* f = addMenu(nullptr, "fbar", "&File");
  items_.file = f;
  items_.open = addItem(f, "fobar", "&OPEN Library");
  // Also the anchor for the RECENT Libraries submenu, which connectDesktopHabits inserts just
  // before this item. It must exist in this menu by then.
  items_.create_new = addItem(f, "fnbar", "Create &NEW Library");
  items_.merge = addItem(f, "fmbar", "&MERGE Records from...");
  items_.copy_library = addItem(f, "fcbar", "&COPY Library to...");
  f->addSeparator();
  QMenu* fi = addMenu(f, "fibar", "&IMPORT from");
  items_.import_from = fi;
  items_.import_ascii = addItem(fi, "fiabar", "&ASCII (comma delimited)");
  items_.import_video_file = addItem(fi, "fivbar", "&VCRBASE.DAT or MYVIDEOS.DAT");
  items_.import_music_file = addItem(fi, "fisbar", "&SONGBASE.DAT or MYMUSIC.DAT");
  QMenu* fe = addMenu(f, "febar", "&EXPORT to");
  items_.export_to = fe;
  items_.export_access = addItem(fe, "fembar", "Microsoft Access (v2.0)");
  items_.export_ascii = addItem(fe, "feabar", "&ASCII (comma delimited)");
  items_.export_utf8 = addItem(fe, "feubar", "&Comma delimited, UTF-8 with field names");
  f->addSeparator();
  items_.printer_setup = addItem(f, "fpbar", "&Printer Setup");
  f->addSeparator();
  // connectDesktopHabits sets this item's keys again as a list, F12 first and Ctrl+Q second. That
  // list replaces the key given here, so a change of key has to be made in both places.
  items_.exit = addItem(f, "fxbar", "E&xit ZOR", QKeySequence(Qt::Key_F12));

  QMenu* e = addMenu(nullptr, "ebar", "&Edit");
  items_.copy_record = addItem(e, "ecopybar", "COPY Current Record", QKeySequence(Qt::CTRL | Qt::Key_C));
  items_.paste_over = addItem(e, "epasteoverbar", "PASTE OVER Current Record", QKeySequence(Qt::CTRL | Qt::Key_V));
  items_.paste_new = addItem(e, "epastebar", "PASTE to NEW Record", QKeySequence(Qt::CTRL | Qt::Key_B));
  e->addSeparator();
  items_.go_to = addItem(e, "egbar", "&GOTO Record", QKeySequence(Qt::CTRL | Qt::Key_G));
  items_.edit_record = addItem(e, "eebar", "&EDIT Current Record", QKeySequence(Qt::CTRL | Qt::Key_E));
  items_.undo = addItem(e, "eubar", "&UNDO Changes", QKeySequence(Qt::CTRL | Qt::Key_U));
  items_.kill_record = addItem(e, "ekbar", "&KILL Current Record", QKeySequence(Qt::SHIFT | Qt::Key_Delete));
  e->addSeparator();
  items_.add_record = addItem(e, "eabar", "&ADD New Record", QKeySequence(Qt::CTRL | Qt::Key_A));
  QMenu* ew = addMenu(e, "ewbar", "Ne&w Record SPEED OPTIONS");
  items_.speed_options = ew;
  items_.speed_media_type = addItem(ew, "ewmbar", "Use Previous &MEDIA TYPE");
  items_.speed_category = addItem(ew, "ewcbar", "Use Previous &CATEGORY");
  items_.speed_location = addItem(ew, "ewlbar", "Use Previous &LOCATION");
  // Only a checkable action can show a tick. The tick is set from what ToggleSpeedOption returns,
  // in connectMenuItems.
  for (QAction* a : {items_.speed_media_type, items_.speed_category, items_.speed_location}) a->setCheckable(true);
  e->addSeparator();
  items_.first = addItem(e, "efbar", "&FIRST Record", QKeySequence(Qt::Key_F5));
  items_.previous = addItem(e, "epbar", "&PREVIOUS Record", QKeySequence(Qt::Key_F6));
  items_.next = addItem(e, "enbar", "&NEXT Record", QKeySequence(Qt::Key_F7));
  items_.last = addItem(e, "elbar", "&LAST Record", QKeySequence(Qt::Key_F8));
  e->addSeparator();
  items_.loan_out = addItem(e, "eobar", "Loan &Out");
  items_.receive_back = addItem(e, "erbar", "&Receive Back");

  QMenu* r = addMenu(nullptr, "rbar", "&Reports");
  items_.totals = addItem(r, "rtbar", "INVENTORY &Totals Report");
  items_.list_matches = addItem(r, "rlbar", "&LIST Criteria Matches");
  items_.list_all = addItem(r, "rabar", "LIST &ALL Records");
  r->addSeparator();
  // Called at this point so that QUICK LISTS lands below the separator, as the last entry of
  // Reports.
  buildQuickLists(r);

  QMenu* t = addMenu(nullptr, "tbar", "&Tools");
  items_.tools = t;
  items_.sort = addItem(t, "tsbar", "&SORT Library");
  QMenu* tc = addMenu(t, "tcbar", "&COMPRESS Library");
  items_.compress = addItem(tc, "tccbar", "&COMPRESS");
  items_.explain_compress = addItem(tc, "tcebar", "&Explain Compress");
  items_.bulk_loan = addItem(t, "tlbar", "&LOAN OUT / RECEIVE BACK");
  // The doubled ampersand shows as one, and the single one marks the access key: the item reads
  // SEARCH & REPLACE Maintenance with R underlined.
  items_.search_replace = addItem(t, "trbar", "SEARCH && &REPLACE Maintenance");
  t->addSeparator();
  items_.backup = addItem(t, "tbbar", "&BACKUP / RESTORE Library");
  t->addSeparator();
  items_.configure = addItem(t, "tabar", "CONFIGURE &ZOR Preferences");

  QMenu* n = addMenu(nullptr, "nbar", "&Network Mode");
  items_.network = n;
  items_.edit_mode = addItem(n, "nebar", "&Edit Mode");
  items_.view_mode = addItem(n, "nvbar", "&View Mode");

  QMenu* h = addMenu(nullptr, "hbar", "&Help");
  items_.manual = addItem(h, "hobar", "&Owner's Manual", QKeySequence(Qt::Key_F1));
  h->addSeparator();
  items_.popup_help = addItem(h, "hpbar", "&Pop-up Help");
  items_.popup_help->setCheckable(true);
  h->addSeparator();
  items_.about = addItem(h, "habar", "&About ZOR");
}

// Adds the QUICK LISTS submenu to the menu given. The local add makes the item and stores it with
// a copy of its preset in items_.quick_lists; connectMenuItems later loops over that vector, so a
// new preset needs only one more add line here.
void MainWindow::buildQuickLists(QMenu* reports) {
  using namespace quick_lists;
  // Each item takes its name from its preset and is held with it, so none can be
  // left without the criteria it lists by.
  auto add = [this](QMenu* menu, const QuickListPreset& preset, const QString& caption) {
    items_.quick_lists.push_back({addItem(menu, QString::fromLatin1(preset.menu_name), caption), preset});
  };
  QMenu* q = addMenu(reports, "rqbar", "&QUICK LISTS");
  add(q, kOnLoan, "Items ON &LOAN");
  // Has no preset, so it stays out of items_.quick_lists and the loop in connectMenuItems does not
  // reach it. That is why it is connected on the spot.
  items_.loans_by_age = addItem(q, "rqloldbar", "ON LOAN lon&ger than…");
  connect(items_.loans_by_age, &QAction::triggered, this, &MainWindow::onLoansByAge);
  QMenu* p = addMenu(q, "rqpbar", "&Personal Favorites");
  items_.personal_favorites = p;
  add(p, kRated10, "Rated &10");
  add(p, kRated9Up, "Rated &9 or above");
  add(p, kRated8Up, "Rated &8 or above");
  QMenu* i = addMenu(q, "rqibar", "&Industry Rated");
  items_.industry_rated = i;
  add(i, kG, "G");
  add(i, kPG, "PG or PG-13");
  add(i, kPG13OrLighter, "PG-13 or lighter");
  add(i, kR, "R");
  add(i, kNC17, "NC-17");
  add(i, kAdult, "X or XXX (Adult)");
  QMenu* w = addMenu(q, "rqwbar", "Items &Worth");
  // The eight captions differ by little, so the access key moves along the word to stay unique in
  // this submenu: H, T, S and L for the Less items, then M, O, R and E for the More items. A new
  // item here needs a letter outside these.
  add(w, kWorthUnder10, "Less t&han $10");
  add(w, kWorthUnder20, "Less &than $20");
  add(w, kWorthUnder50, "Le&ss than $50");
  add(w, kWorthUnder100, "&Less than $100");
  w->addSeparator();
  add(w, kWorthOver10, "&More than $10");
  add(w, kWorthOver20, "M&ore than $20");
  add(w, kWorthOver50, "Mo&re than $50");
  add(w, kWorthOver100, "Mor&e than $100");
}

}  // namespace vantrel
