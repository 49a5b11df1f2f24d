// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwin/main_window.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "lists/list_window.h"
#include "mainwin/criteria_panel.h"
#include "mainwin/loan_panel.h"
#include "mainwin/navigation_bar.h"
#include "mainwin/record_panel.h"
#include "mainwin/toolbar.h"
#include "platform/accessible_names.h"
#include "platform/busy_window.h"
#include "platform/tooltip_switch.h"

namespace vantrel {

// Builds the window from its menus and panels, and carries out MainView by passing texts and
// states on to those panels. User actions reach commands_, which reads the screen through
// read_fields and draws results through show_record and the other MainView calls. commands_ gets a
// reference to this window in the initializer list, while the panel pointers are still null, so
// those calls work only once the body has made the panels. A list search runs from the criteria
// panel through commands_ into services_.record_list; the list window then takes this window's
// place until returnFromListWindow brings it back.
MainWindow::MainWindow(Services& services, QWidget* parent)
    : QMainWindow(parent),
      services_(services),
      commands_(services.library, services.settings, services.prompts, services.progress, *this) {
  setObjectName("Form1");
  setWindowTitle("Vantrel");
  auto* central = new QWidget(this);
  // The menus before the toolbar, whose buttons share their items (and after
  // the central widget, which comes first among the window's children).
  buildMenus();
  auto* v = new QVBoxLayout(central);
  v->setContentsMargins(4, 4, 4, 4);
  v->setSpacing(4);
  toolbar_ = new Toolbar({.go_to = items_.go_to,
                          .sort = items_.sort,
                          .totals = items_.totals,
                          .backup = items_.backup,
                          .configure = items_.configure,
                          .manual = items_.manual,
                          .exit = items_.exit},
                         central);
  v->addWidget(toolbar_);

  auto* main_panel = new QFrame(central);
  main_panel->setObjectName("MainPanel");
  main_panel->setFrameShape(QFrame::Panel);
  main_panel->setFrameShadow(QFrame::Raised);
  auto* grid = new QGridLayout(main_panel);
  grid->setContentsMargins(4, 4, 4, 4);
  record_ = new RecordPanel(main_panel);
  loan_ = new LoanPanel(main_panel);
  criteria_ = new CriteriaPanel(services_.prompts, services_.clock, services_.pick_lists, main_panel);
  // The record fills the left column over both rows, with the loan panel above the criteria on the
  // right. The 3 to 2 stretch gives the record about 600 of every 1000 pixels of width; spare
  // height goes to the criteria row.
  grid->addWidget(record_, 0, 0, 2, 1);
  grid->addWidget(loan_, 0, 1);
  grid->addWidget(criteria_, 1, 1);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 2);
  grid->setRowStretch(1, 1);
  // Below its comfortable size (a small screen, a large scale factor) the record
  // scrolls rather than pushing the window, and its navigation bar, off the screen.
  auto* scroller = new QScrollArea(central);
  scroller->setObjectName("MainPanelScroller");
  scroller->setFrameShape(QFrame::NoFrame);
  // Lets the panel grow with the window; without it the panel would keep its own size inside the
  // scroller.
  scroller->setWidgetResizable(true);
  scroller->setWidget(main_panel);
  v->addWidget(scroller, 1);
  navigation_ = new NavigationBar(central);
  v->addWidget(navigation_);
  setCentralWidget(central);

  // The menu shortcuts run their items even from a text field.
  for (QAction* a : menu_actions_)
    if (!a->shortcut().isEmpty()) a->setShortcutVisibleInContextMenu(true);
  // Routes the events of the typing controls through eventFilter before the controls see them,
  // which the menu shortcuts depend on.
  for (const auto& controls : {record_->typingControls(), criteria_->typingControls()})
    for (QWidget* w : controls) w->installEventFilter(this);

  connectPanels();
  connectMenuItems();

  // What the window's load does.
  resize(1040, 680);
  // Keeps the window 20 pixels narrower and 40 lower than the usable screen. With 1024 by 728
  // usable, the width becomes 1004 and the height stays 680, since 688 would fit.
  if (QScreen* s = screen()) {
    QRect avail = s->availableGeometry();
    resize(std::min(1040, avail.width() - 20), std::min(680, avail.height() - 40));
  }
  // Centering comes first, so that restorePlacement has the last word on where the window goes.
  CenterOnScreen(this);
  restorePlacement();
  items_.export_access->setText(QString("Microsoft") + QChar(0xAE) + " Access (v2.0)");
  commands_.ForgetRecordList();
  services_.tooltips.setEnabled(services_.settings.PopupHelp);
  // The check mark must agree with the setting from the start, because onPopupHelp takes the new
  // state from the mark. If help were on and the mark missing, the first click would only store
  // "on" again.
  items_.popup_help->setChecked(services_.settings.PopupHelp);
  items_.speed_media_type->setChecked(services_.settings.ReuseMediaType);
  items_.speed_category->setChecked(services_.settings.ReuseCategory);
  items_.speed_location->setChecked(services_.settings.ReuseLocation);
  // Nothing has been copied yet; this matches the initial paste_enabled_ of commands_.
  set_paste_enabled(false);
  NameControls(this);
}

MainWindow::~MainWindow() = default;

// Takes null to let go of the list window. Call it once for each window: connections add up, so a
// second call with the same one would run its handlers twice.
void MainWindow::setListWindow(ListWindow* list) {
  list_window_ = list;
  if (!list) return;
  connect(list, &ListWindow::recordChosen, this, [this](int32_t record) {
    // The chosen record must become current before the return, since returnFromListWindow draws
    // whichever record is current.
    commands_.GoToListedRecord(record);
    returnFromListWindow();
  });
  connect(list, &ListWindow::returnRequested, this, &MainWindow::returnFromListWindow);
  connect(list, &ListWindow::resetMainCriteriaRequested, this, &MainWindow::resetCriteria);
}

void MainWindow::initMainWindow() {
  const Settings& s = services_.settings;
  record_->setChoices(s, pickLists());
  // A submenu is shown or hidden in its parent through its menuAction, not through the QMenu
  // widget itself.
  items_.personal_favorites->menuAction()->setVisible(!s.HidePersonalRatingField);
  items_.industry_rated->menuAction()->setVisible(!s.HideRatedField);
  criteria_->setEntries(s);
  items_.network->menuAction()->setVisible(s.NetworkMode);
}

SearchCriteria MainWindow::criteria() const { return criteria_->criteria(); }

// Qt sends ShortcutOverride before the key press, and a control that accepts it gets the key as
// typing. Returning true with the event ignored keeps the control from claiming it, so the key
// stays available to the menu.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // Line edits claim Ctrl+A, Ctrl+C, Ctrl+V, Shift+Del and others; the menu wins.
    auto* key = static_cast<QKeyEvent*>(event);
    // Filled on the first such event, when the menus are complete. A shortcut given to an item
    // after that is not picked up.
    if (menu_shortcuts_.isEmpty()) {
      for (QAction* a : menu_actions_)
        if (!a->shortcut().isEmpty()) menu_shortcuts_.append(a->shortcut());
    }
    if (menu_shortcuts_.contains(QKeySequence(key->keyCombination()))) {
      event->ignore();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// --- MainView -----------------------------------------------------------------

RecordFields MainWindow::read_fields() const { return record_->fields(); }

void MainWindow::show_record(const RecordDisplay& d) {
  record_->show(d.fields);
  loan_->show(d.loan);
  navigation_->showPosition(QString::fromStdString(d.counter), d.percent);
  // While the list window stands in for this one, a redraw must not bring this one forward.
  if (isVisible()) raise();
}

void MainWindow::set_index_text(const std::string& text) { navigation_->setCounterText(QString::fromStdString(text)); }

// Sets everything that depends on the mode in one place, in both directions, so it can be called
// repeatedly. The two mode items are opposites: just the mode not in force can be chosen, until
// onNetworkMenuShown checks Edit Mode again.
void MainWindow::apply_mode(bool edit_mode, bool lending_available) {
  // The speed options are named too: their items must refuse even when triggered
  // without the menu.
  QAction* const edit_items[] = {items_.copy_record,    items_.edit_record,    items_.add_record,
                                 items_.kill_record,    items_.undo,           items_.speed_media_type,
                                 items_.speed_category, items_.speed_location, items_.create_new,
                                 items_.merge,          items_.copy_library};
  for (QAction* a : edit_items) a->setEnabled(edit_mode);
  for (QMenu* m : {items_.tools, items_.speed_options, items_.export_to, items_.import_from}) {
    // A submenu's widget follows its window's enabled state and drags its menu item
    // along, so one disabled only through the item comes back whenever the window is
    // disabled and enabled again (busy window, list build). Disabled itself, it stays.
    m->setEnabled(edit_mode);
    m->menuAction()->setEnabled(edit_mode);
  }
  items_.view_mode->setEnabled(edit_mode);
  items_.edit_mode->setEnabled(!edit_mode);
  record_->setEditable(edit_mode);
  toolbar_->setViewMode(!edit_mode);
  // Lending can outlive editing: with edit_mode false and lending_available true, the loan items
  // work while the record fields stay locked.
  bool lend = edit_mode || lending_available;
  loan_->setLendingShown(lend);
  for (QAction* a : {items_.bulk_loan, items_.loan_out, items_.receive_back}) a->setEnabled(lend);
}

void MainWindow::set_paste_enabled(bool enabled) {
  items_.paste_new->setEnabled(enabled);
  items_.paste_over->setEnabled(enabled);
}

void MainWindow::set_new_record_texts(const std::string* media_type, const std::string* category,
                                      const std::string* location) {
  record_->setNewRecordTexts(media_type, category, location);
}

void MainWindow::focus_media_type() { record_->editMediaType(); }

void MainWindow::set_list_exists(bool exists) { criteria_->setListExists(exists); }

// --- search criteria and lists ----------------------------------------------

void MainWindow::resetCriteria() { criteria_->reset(); }

// The preset goes through the criteria panel, because runListButton reads its criteria back from
// there; the user also sees what was searched.
void MainWindow::runQuickList(const QuickListPreset& preset) {
  criteria_->setPreset(preset);
  runListButton();
}

void MainWindow::runListButton() { listMatches(criteria_->criteria()); }

// Makes the window on first use. The QPointer turns null if the window is destroyed, so the next
// call makes another. The result is still null when no maker is set, which callers must check.
ListWindow* MainWindow::listWindow() {
  if (!list_window_ && make_list_window_) make_list_window_();
  return list_window_;
}

void MainWindow::listMatches(const SearchCriteria& criteria) {
  if (!listWindow()) return;
  bool built = false;
  {
    // The inner block ends the busy state before the list window is shown and this one hidden.
    BusyScope busy(this);
    built = commands_.ListButton(criteria, services_.record_list);
  }
  // False means the typing could not be stored, so the user stays on the record. A failure while
  // reading still gives true, and the partial list is shown.
  if (!built) return;
  // services_.record_list was refilled in place, so the list window must be told before it
  // appears.
  list_window_->listReplaced();
  showListWindow();
}

// The list window opens at this window's position and is shown before this one hides, so the
// program does not vanish from the screen in between.
void MainWindow::showListWindow() {
  if (!listWindow()) return;
  list_window_->move(pos());
  services_.tooltips.setEnabled(services_.settings.PopupHelp);
  list_window_->show();
  list_window_->raise();
  list_window_->activateWindow();
  hide();
}

void MainWindow::returnFromListWindow() {
  // Follows the list window if the user moved it; a minimized or maximized window keeps its state
  // instead.
  if (list_window_ && !isMinimized() && !isMaximized()) move(list_window_->pos());
  setEnabled(true);
  show();
  // Comes after show(), because show_record raises the window only when it is visible, and reads
  // the record afresh in case it changed meanwhile.
  commands_.ShowCurrentRecord();
  raise();
  activateWindow();
  record_->focusMediaType();
  if (services_.settings.ResetOnListReturn) resetCriteria();
  if (list_window_) list_window_->hide();
}

}  // namespace vantrel
