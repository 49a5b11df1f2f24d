// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/list_window.h"
#include "platform/ui_text.h"
#include "platform/accessible_names.h"
#include "platform/busy_window.h"
#include "platform/picture_button.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QStyle>
#include <QVBoxLayout>

#include "common/ansi_text.h"
#include "common/timing_marks.h"
#include "lists/header_editor_dialog.h"
#include "lists/label_dialog.h"
#include "lists/list_export_dialog.h"
#include "lists/list_print_dialog.h"
#include "lists/search_list_dialog.h"

namespace vantrel {

namespace {

// Shows the shared record list in a window and turns clicks, keys and menu choices into operations
// on it. The window owns no lines: the model reads them straight from the list held by the
// services, so sorting, removing, searching and reformatting run inside busy(), which reloads the
// model afterwards, and UpdateListCaption() then brings the title and the header up to date. Menu
// items mostly click the matching button, so both take one path. Opening a record and leaving the
// window are only signalled; the receiver of the signal acts on them.
constexpr const char* kHelpText =
    "Double-Click on an item to VIEW it's FULL record from the main screen.\n\n"
    "Click ONCE on an item to HIGHLIGHT it.  If you've highlighted items, click the right mouse "
    "button for the HIGHLIGHT menu.";

// The list view whose right button only opens the highlight menu: a right press
// on an entry that is not highlighted would otherwise replace the highlights with
// that entry, and the menu would then act on it alone.
class ListBoxView : public QListView {
 public:
  using QListView::QListView;

 protected:
  // Both button() and buttons() are tested because a release names its button only in button(),
  // while a move names the held ones only in buttons(). NoUpdate leaves the highlights exactly as
  // they were for the whole right-button gesture.
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override {
    // The event is null when the selection is changed from code or without an input event; the
    // type is tested before the cast below, which is valid for mouse events only.
    if (event && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
                  event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseMove)) {
      const auto* mouse = static_cast<const QMouseEvent*>(event);
      if ((mouse->button() | mouse->buttons()) & Qt::RightButton) return QItemSelectionModel::NoUpdate;
    }
    return QListView::selectionCommand(index, event);
  }
};

}  // namespace

// Takes the first of the two named families that is installed, otherwise the system's fixed-pitch
// font. The header box and the list both use it, so that their characters have the same width.
QFont ListFont() {
  const QStringList families = QFontDatabase::families();
  for (const char* name : {"Courier New", "Liberation Mono"}) {
    if (families.contains(name)) {
      QFont f(name);
      f.setStyleHint(QFont::Monospace);
      return f;
    }
  }
  return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

// The list is flat: Qt asks for the children of a row by passing that row as parent, and the
// answer has to be 0.
int RecordListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(list_.size());
}

// The row is checked against the list as it is now, because busy() changes the list before it
// reloads the model, and a row from before may by then lie past the end. A screen reader gets the
// line as read under the current header; until setHeader() has supplied the settings it gets the
// same text as the screen.
QVariant RecordListModel::data(const QModelIndex& index, int role) const {
  if ((role != Qt::DisplayRole && role != Qt::AccessibleTextRole) || !index.isValid() ||
      index.row() >= static_cast<int>(list_.size()))
    return {};
  const std::string_view line = list_.entries()[static_cast<size_t>(index.row())].line;
  if (role == Qt::AccessibleTextRole && settings_) return UiText(ReadListLine(*settings_, header_index_, line));
  return UiText(line);
}

ListWindow::ListWindow(Services& services, QWidget* parent)
    : QMainWindow(parent),
      services_(services),
      library_(services.library),
      settings_(services.settings),
      prompts_(services.prompts),
      progress_(services.progress),
      list_(services.record_list) {
  setObjectName("ListForm");
  setWindowTitle(kInitialListCaption);

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(4);

  auto* top = new QHBoxLayout();
  header_box_ = new QComboBox(central);
  header_box_->setObjectName("HeaderBox");
  header_box_->setToolTip("HEADER Type - (Click and choose) - Edit from Options Menu");
  header_box_->setFont(ListFont());
  // The header lines come from the settings and can be any length: the box takes the
  // window's width rather than forcing the window to the longest line.
  header_box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  header_box_->setMinimumContentsLength(20);
  header_box_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  top->addWidget(header_box_, 1);
  search_list_button_ = pictureButton("Command3D1", "SEARCH Listed Records (new list created from results)",
                                      "edit-find", QStyle::SP_FileDialogContentsView);
  sort_list_button_ = pictureButton("SortListButton", "SORT List Alphabetically", "view-sort-ascending",
                                    QStyle::SP_ToolBarVerticalExtensionButton);
  print_button_ =
      pictureButton("PrintButton", "PRINT Listed Records", "document-print", QStyle::SP_FileDialogDetailedView);
  print_labels_button_ = pictureButton("PrintLabelsButton", "Print Media Labels for Listed Records",
                                       "x-office-address-book", QStyle::SP_FileDialogInfoView);
  quit_button_ = pictureButton("QuitButton", "EXIT to Main Screen", "window-close", QStyle::SP_DialogCloseButton);
  for (QToolButton* b : {search_list_button_, sort_list_button_, print_button_, print_labels_button_, quit_button_})
    top->addWidget(b);
  column->addLayout(top);

  model_ = new RecordListModel(list_, this);
  list_view_ = new ListBoxView(central);
  list_view_->setObjectName("ListBox");
  list_view_->setModel(model_);
  list_view_->setFont(ListFont());
  list_view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_view_->setUniformItemSizes(true);  // 32,000 lines lay out without measuring each
  list_view_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Both need the filter: mouse and paint events of a scrolling view arrive at its viewport, key
  // and focus events at the view itself.
  list_view_->viewport()->installEventFilter(this);
  list_view_->installEventFilter(this);
  column->addWidget(list_view_, 1);
  setCentralWidget(central);

  // A window of 86 fixed-pitch characters.
  QFontMetrics fm(ListFont());
  // The width follows the font: at 8 pixels a character it is 86 * 8 + 80 = 768 pixels.
  resize(fm.horizontalAdvance(QString(86, 'M')) + 80, 480);
  FitOnScreen(this);

  // activated comes from the user's choice only, not from setCurrentIndex(), so putting the box on
  // a header from code does not reformat the list.
  connect(header_box_, &QComboBox::activated, this, &ListWindow::onHeaderChosen);
  // Arrow keys and the wheel step through the headers one activation at a
  // time; the list is formatted again once the choice rests.
  header_box_->installEventFilter(this);
  // Each further step restarts the single shot, so only the last one of a quick series gets
  // through. By the time it fires header_stepping_ is false again, and onHeaderChosen() does the
  // real work.
  header_settle_ = new QTimer(this);
  header_settle_->setSingleShot(true);
  header_settle_->setInterval(kHeaderSettleMs);
  connect(header_settle_, &QTimer::timeout, this, [this] { onHeaderChosen(header_box_->currentIndex()); });
  connect(list_view_, &QListView::clicked, this, &ListWindow::onListClicked);
  // popup_ does not exist yet; buildMenus() makes it below, and the lambda reads the member only
  // when the menu is asked for.
  connect(list_view_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { popup_->popup(list_view_->viewport()->mapToGlobal(pos)); });
  connect(search_list_button_, &QToolButton::clicked, this, &ListWindow::onSearchList);
  connect(sort_list_button_, &QToolButton::clicked, this, &ListWindow::SortListLines);
  connect(print_button_, &QToolButton::clicked, this, &ListWindow::onPrint);
  connect(print_labels_button_, &QToolButton::clicked, this, &ListWindow::onPrintLabels);
  connect(quit_button_, &QToolButton::clicked, this, &ListWindow::onExit);

  buildMenus();
  FillHeaderBox();
  model_->setHeader(&settings_, list_.current_header());
  list_view_->setAccessibleName("Listed records");
  NameControls(this);
}

// The fallback picture travels as a plain int and must be a QStyle::StandardPixmap value, since it
// is cast back to one here.
QToolButton* ListWindow::pictureButton(const QString& name, const QString& tooltip, const QString& theme_icon,
                                       int fallback_icon) {
  return PictureButton(this, name, tooltip, theme_icon, static_cast<QStyle::StandardPixmap>(fallback_icon), 24, 34);
}

// Going through click() means that a disabled button also makes its menu item do nothing, without
// the item having to be disabled for it.
void ListWindow::buildMenus() {
  auto add = [this](QMenu* menu, const QString& name, const QString& caption, auto slot) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  QMenu* options = menuBar()->addMenu("&Options");
  options->setObjectName("obar");
  items_.sort = add(options, "osbar", "S&ort List", [this] { sort_list_button_->click(); });
  items_.search = add(options, "oslbar", "&Search List", [this] { search_list_button_->click(); });
  items_.print = add(options, "opbar", "&Print List", [this] { print_button_->click(); });
  items_.print_labels = add(options, "olbar", "Print &Labels", [this] { print_labels_button_->click(); });
  options->addSeparator();
  items_.edit_header = add(options, "ohbar", "Edit Current &Header", [this] { onEditHeader(); });
  items_.export_list = add(options, "oebar", "&Export List (LIST.TXT)", [this] { onExport(); });
  options->addSeparator();
  items_.exit = add(options, "oxbar", "E&xit", [this] { quit_button_->click(); });

  QMenu* help = menuBar()->addMenu("&Help");
  help->setObjectName("hbar");
  items_.help = add(help, "hwbar", "&Working with items in the LIST", [this] { onHelp(); });

  popup_ = new QMenu(this);
  popup_->setObjectName("PopupMenu");
  items_.show_only_highlighted = add(popup_, "pobar", "Show ONLY highlighted items", [this] { KeepOnlyHighlighted(); });
  items_.remove_highlighted = add(popup_, "prbar", "Remove Highlighted Items", [this] { RemoveHighlighted(); });
  popup_->addSeparator();
  items_.quit_popup = add(popup_, "pqbar", "&Quit", [this] { popup_->close(); });
}

// The inner block ends the busy state before the model is reloaded. Whatever `work` needs from the
// view, such as the highlighted rows, has to be read before calling this, while the view's rows
// still match the list.
template <typename F>
void ListWindow::busy(F&& work) {
  {
    BusyScope scope(this);
    work();
  }
  model_->reload();
}

// A success says nothing. Callers report after busy() has returned, so the message does not come
// up while the window is still marked busy.
void ListWindow::report(const Status& status) {
  if (!status) prompts_.inform(status.message(), Icon::Stop);
}

// One flag for each entry, by its position in the list: with five entries and rows 1 and 3
// highlighted, the result is false, true, false, true, false. Rows outside the list are skipped.
std::vector<bool> ListWindow::highlighted() const {
  std::vector<bool> lit(list_.size(), false);
  for (const QModelIndex& i : list_view_->selectionModel()->selectedIndexes())
    if (i.row() >= 0 && static_cast<size_t>(i.row()) < lit.size()) lit[static_cast<size_t>(i.row())] = true;
  return lit;
}

// To be called once the new lines are already in the list, since everything here is read back from
// it.
void ListWindow::listReplaced() {
  model_->reload();
  // A list may come under another header (the long loans do): shown without
  // reformatting it again.
  {
    const QSignalBlocker quiet(header_box_);
    header_box_->setCurrentIndex(list_.current_header());
  }
  UpdateListCaption();
}

// Clearing the box loses its current index, so the index is set again from the list, which holds
// the header in force.
void ListWindow::FillHeaderBox() {
  header_box_->clear();
  for (const std::string& line : HeaderTitleLines(settings_)) header_box_->addItem(UiText(line));
  header_box_->setCurrentIndex(list_.current_header());
}

// The header goes to the model as well because the text for screen readers is read from a line by
// header; a stale one would split the line by the wrong columns.
void ListWindow::UpdateListCaption() {
  model_->setHeader(&settings_, list_.current_header());
  list_view_->viewport()->update();
  setWindowTitle(QString::fromStdString(list_.CaptionText()));
}

void ListWindow::SortListLines() {
  if (list_.size() < 2) return;
  busy([&] { list_.Sort(progress_); });
  UpdateListCaption();
}

void ListWindow::RemoveHighlighted() {
  std::vector<bool> lit = highlighted();
  busy([&] { list_.RemoveHighlighted(lit, progress_); });
  UpdateListCaption();
}

void ListWindow::KeepOnlyHighlighted() {
  std::vector<bool> lit = highlighted();
  busy([&] { list_.KeepOnlyHighlighted(lit, progress_); });
  UpdateListCaption();
}

// The status is carried out of the work by reference and told last, so that the window already
// shows the list as the operation left it, even after a failure.
void ListWindow::ReformatListLines() {
  Status s;
  busy([&] { s = list_.Reformat(library_, settings_, progress_); });
  UpdateListCaption();
  report(s);
}

void ListWindow::SearchWithinList(const SearchCriteria& criteria) {
  Status s;
  busy([&] { s = list_.NarrowBySearch(library_, criteria, progress_); });
  UpdateListCaption();
  report(s);
}

// While a key or wheel step is being handled, this only restarts the timer. Stepping from header 2
// to 5 with three quick presses thus formats the list once, for 5; stepping away and back to 2
// formats nothing.
void ListWindow::onHeaderChosen(int index) {
  if (header_stepping_) {
    header_settle_->start();
    return;
  }
  // A direct choice from the open drop-down replaces a step still waiting, which would otherwise
  // fire later and run this again.
  header_settle_->stop();
  // A refused choice puts the box back on the list's own header. That includes any choice while
  // the list is empty, so box and list do not drift apart.
  if (index == list_.current_header() || list_.empty() || index < 0 || index >= kListHeaders) {
    header_box_->setCurrentIndex(list_.current_header());
    return;
  }
  // Set before the reformatting, which is not handed the index.
  list_.set_current_header(index);
  ReformatListLines();
}

// A Ctrl+click that takes a highlight away does not count: the row is remembered only if the click
// left it highlighted.
void ListWindow::onListClicked(const QModelIndex& index) {
  if (index.isValid() && list_view_->selectionModel()->isSelected(index)) last_clicked_ = index.row();
}

// Picks the entry in order of preference: the one under the point, the current one if it is
// highlighted, the first in the selection, and last the row clicked most recently. A double-click
// below the last line, for example, has no entry under it and falls through to the others.
void ListWindow::onListDoubleClick(const QPoint& pos) {
  if (list_.empty()) return;
  int row = -1;
  QModelIndex at = list_view_->indexAt(pos);
  QModelIndex current = list_view_->currentIndex();
  QModelIndexList selected = list_view_->selectionModel()->selectedIndexes();
  if (at.isValid()) row = at.row();
  else if (current.isValid() && list_view_->selectionModel()->isSelected(current)) row = current.row();
  else if (!selected.isEmpty()) row = selected.first().row();
  else row = last_clicked_;
  // last_clicked_ is a bare row number that outlives changes to the list: with row 40 remembered
  // and the list since cut to 10 entries, nothing is opened.
  if (row < 0 || static_cast<size_t>(row) >= list_.size()) return;
  emit recordChosen(list_.entries()[static_cast<size_t>(row)].record);
}

// Returns true only for events fully dealt with here; the paint, focus and double-click cases act
// on the event and still let the widget have it.
bool ListWindow::eventFilter(QObject* watched, QEvent* event) {
  // The lines drawn: when the user sees the list (marked as the drawing begins).
  if (watched == list_view_->viewport() && event->type() == QEvent::Paint) TimingMark("list painted");
  // With the drop-down open the keys only move within it, and the final choice should take effect
  // at once, so those events are left alone.
  if (watched == header_box_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::Wheel) &&
      !header_box_->view()->isVisible()) {
    // The box handles the step itself; an activation it makes meanwhile waits
    // for the choice to rest.
    header_stepping_ = true;
    // Calling event() directly bypasses the event filters, so this filter is not entered again.
    // Returning its result keeps a handled event from being delivered to the box a second time,
    // which would step two headers.
    const bool handled = static_cast<QObject*>(header_box_)->event(event);
    header_stepping_ = false;
    return handled;
  }
  if (watched == list_view_ && event->type() == QEvent::FocusIn && QAccessible::isActive()) {
    // Qt tells a screen reader of the list alone; the line the keyboard is on is
    // what the user needs to hear, so it is told as the focus too.
    QTimer::singleShot(0, this, [this] {
      const QModelIndex current = list_view_->currentIndex();
      if (!list_view_->hasFocus() || !current.isValid()) return;
      QAccessibleEvent focus(list_view_, QAccessible::Focus);
      focus.setChild(current.row());
      QAccessible::updateAccessibility(&focus);
    });
  }
  if (watched == list_view_ && event->type() == QEvent::KeyPress) {
    // Enter and Space open the entry as a double-click does.
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool opens = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
    // Enter on the number pad carries the keypad modifier, so that one is masked out. With Ctrl or
    // Shift held the key goes on to the view, which uses such combinations for selecting.
    if (opens && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      onListDoubleClick(QPoint(-1, -1));
      return true;
    }
  }
  if (watched == list_view_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Positions in the viewport's events are in viewport coordinates, which is what indexAt()
    // expects.
    if (mouse->button() == Qt::LeftButton) onListDoubleClick(mouse->position().toPoint());
  }
  return QMainWindow::eventFilter(watched, event);
}

void ListWindow::keyPressEvent(QKeyEvent* event) {
  // Escape leaves the list as EXIT does. It comes here only when no part of the
  // window took it: an open drop-down closes on it and keeps it (a shortcut
  // would have closed the window too).
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    quit_button_->click();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

// Coming back to a window that still has a current line and a highlight keeps both; the first line
// is chosen only when either is missing.
void ListWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The keyboard starts in the list, on a line that is current and highlighted,
  // so that Down and Enter work at once.
  list_view_->setFocus(Qt::OtherFocusReason);
  if (list_.empty()) return;
  if (!list_view_->currentIndex().isValid() || list_view_->selectionModel()->selectedIndexes().isEmpty()) {
    const QModelIndex first = model_->index(0, 0);
    list_view_->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
    list_view_->scrollTo(first);
  }
}

// Ignoring the event stops Qt from closing the window by itself; taking it off the screen is left
// to the receiver of returnRequested.
void ListWindow::closeEvent(QCloseEvent* event) {
  // The window lives for the whole run; closing it goes back to the main window.
  event->ignore();
  onExit();
}

// open() returns at once, and the search runs later from the callback. The reset of the main
// criteria, if set, is requested before the search, and the dialog is raised so that it stays in
// front until the search is done.
void ListWindow::onSearchList() {
  auto* dialog = new SearchListDialog(settings_, services_.pick_lists, services_.clock.today().year, prompts_, this);
  dialog->setOnSearch([this, dialog](const SearchCriteria& criteria) {
    if (settings_.ResetAfterSearchList) emit resetMainCriteriaRequested();
    dialog->raise();
    SearchWithinList(criteria);
    dialog->close();
  });
  dialog->open();
}

void ListWindow::onPrint() {
  if (list_.empty()) {
    prompts_.inform("Nothing to print...", Icon::Exclamation);
    return;
  }
  OpenListPrintDialog(services_, this);
}

void ListWindow::onPrintLabels() {
  if (list_.empty()) {
    prompts_.inform("Nothing to print...", Icon::Exclamation);
    return;
  }
  OpenLabelDialog(services_, this);
}

void ListWindow::onEditHeader() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The editor is given the header's number counted from 1, while the list counts from 0: header 0
  // is passed as 1.
  auto* dialog =
      new HeaderEditorDialog(settings_, list_.current_header() + 1, prompts_, services_.working_folder.string(), this);
  dialog->setOnSaved([this] {
    FillHeaderBox();
    // Lets the refilled box be drawn before the reformatting starts. User input is held back, so
    // that no click or key can change the list in between.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ReformatListLines();
  });
  // Runs however the dialog ends, so the caption and the model's header are refreshed even when
  // nothing was saved.
  connect(dialog, &QDialog::finished, this, [this] { UpdateListCaption(); });
  dialog->open();
  // open() does not wait for the dialog, so the wait cursor covers only its construction. Override
  // cursors stack, and each one set needs its own restore.
  QApplication::restoreOverrideCursor();
}

void ListWindow::onExport() {
  if (list_.empty()) {
    prompts_.inform("Nothing to Export...", Icon::Exclamation);
    return;
  }
  auto* dialog =
      new ListExportDialog(list_, library_, settings_, prompts_, progress_, services_.working_folder.string(), this);
  dialog->open();
}

void ListWindow::onHelp() { prompts_.inform(kHelpText, Icon::Information); }

// The button, the menu item, Escape and the window's close box all end up here.
void ListWindow::onExit() { emit returnRequested(); }

}  // namespace vantrel
