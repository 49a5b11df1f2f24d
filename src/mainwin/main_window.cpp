/*
 * Builds the main window, wires its buttons and menu items to the commands object, and copies
 * texts between that object and the controls. Control runs in a circle: a click calls a command,
 * and the command works back through the MainView methods, which read the fields, show a record or
 * switch the mode. Search settings live only in the criteria controls and are read afresh for each
 * step or listing. The main window and the list window take turns on screen, one being hidden when
 * the other is shown. Construction must come first, then InitMainWindow to fill captions and pick
 * lists, and the list window must be set before any listing can work.
 */
#include "mainwin/main_window.h"
#include "platform/ui_text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "common/ansi_text.h"
#include "lending/bulk_loan_window.h"
#include "lending/lending.h"
#include "lists/list_window.h"
#include "mainwin/index_bar.h"
#include "platform/accessible_names.h"
#include "platform/busy_window.h"
#include "platform/manual_viewer.h"
#include "platform/read_only_look.h"
#include "platform/tooltip_switch.h"
#include "search/replace_window.h"

namespace vantrel {

// commands_ receives this window as its view before a single control exists. The control pointers
// are set by the build functions in the body, so nothing may call back through the view until
// those have run.
MainWindow::MainWindow(Services& services, QWidget* parent)
    : QMainWindow(parent),
      services_(services),
      commands_(services.library, services.settings, services.prompts, services.progress, *this) {
  setObjectName("Form1");
  setWindowTitle("Vantrel");

  auto* central = new QWidget(this);
  auto* v = new QVBoxLayout(central);
  v->setContentsMargins(4, 4, 4, 4);
  v->setSpacing(4);
  v->addWidget(buildToolbar());

  auto* main_panel = new QFrame(central);
  main_panel->setObjectName("MainPanel");
  main_panel->setFrameShape(QFrame::Panel);
  main_panel->setFrameShadow(QFrame::Raised);
  auto* grid = new QGridLayout(main_panel);
  grid->setContentsMargins(4, 4, 4, 4);
  // The record fields span both rows of the left column, with the loan panel above the criteria
  // panel on the right. Spare width is shared 3 to 2 between the columns, and spare height goes to
  // the criteria row.
  grid->addWidget(buildRecordFields(), 0, 0, 2, 1);
  grid->addWidget(buildLoanPanel(), 0, 1);
  grid->addWidget(buildCriteriaPanel(), 1, 1);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 2);
  grid->setRowStretch(1, 1);
  v->addWidget(main_panel, 1);
  v->addWidget(buildNavigationBar());
  setCentralWidget(central);
  buildMenus();

  // The menu shortcuts run their items even from a text field.
  for (QAction* a : std::as_const(actions_))
    if (!a->shortcut().isEmpty()) a->setShortcutVisibleInContextMenu(true);

  // press copies the button pointer at the moment of connecting, so the toolbar must already be
  // built. Going through click() gives the menu item the same path as the button, and a disabled
  // button ignores it.
  auto press = [](QAbstractButton* b) { return [b] { b->click(); }; };
  connect(GotoButton, &QToolButton::clicked, this, [this] { commands_.GoTo(); });
  connect(UndoButton, &QToolButton::clicked, this, [this] { commands_.UndoChanges(); });
  connect(AddRecordButton, &QToolButton::clicked, this, [this] { commands_.AddRecord(); });
  connect(KillRecordButton, &QToolButton::clicked, this, [this] { commands_.DeleteRecord(); });
  connect(SortRecordsButton, &QToolButton::clicked, this, &MainWindow::onSortButton);
  connect(BulkLoanButton, &QToolButton::clicked, this, &MainWindow::onBulkLoan);
  connect(TotalsButton, &QToolButton::clicked, this, &MainWindow::onTotalsButton);
  connect(BackupButton, &QToolButton::clicked, this, &MainWindow::onBackupButton);
  connect(ConfigButton, &QToolButton::clicked, this, &MainWindow::onConfigButton);
  connect(OwnersManualButton, &QToolButton::clicked, this, &MainWindow::onOwnersManual);
  connect(QuitButton, &QToolButton::clicked, this, &QWidget::close);

  connect(items_.exit, &QAction::triggered, this, &QWidget::close);
  connect(items_.printer_setup, &QAction::triggered, this, &MainWindow::onPrinterSetup);
  connectFileCommands();
  connectExportCommands();
  connectProgramImportCommands();
  connectImportCommands();
  connectDesktopHabits();
  connect(items_.copy_record, &QAction::triggered, this, [this] { commands_.CopyRecord(); });
  connect(items_.paste_over, &QAction::triggered, this, [this] { commands_.PasteOverRecord(); });
  connect(items_.paste_new, &QAction::triggered, this, [this] { commands_.PasteToNewRecord(); });
  connect(items_.go_to, &QAction::triggered, this, [this] { commands_.GoTo(); });
  connect(items_.edit_record, &QAction::triggered, this, [this] { commands_.EditRecord(); });
  connect(items_.undo, &QAction::triggered, this, [this] { commands_.UndoChanges(); });
  connect(items_.kill_record, &QAction::triggered, this, press(KillRecordButton));
  connect(items_.add_record, &QAction::triggered, this, press(AddRecordButton));
  QAction* const speed[] = {items_.speed_media_type, items_.speed_category, items_.speed_location};
  for (int i = 0; i < 3; ++i) {
    QAction* a = speed[i];
    // The position in speed[] is the option number handed to the command: 0 media type, 1
    // category, 2 location. A checkable action flips itself before triggered arrives, so the mark
    // is set again from the state the command returns.
    connect(a, &QAction::triggered, this, [this, a, i] { a->setChecked(commands_.ToggleSpeedOption(i)); });
  }
  auto first = [this] { commands_.First(); };
  auto last = [this] { commands_.Last(); };
  // The criteria are read inside the lambda, at each press, so a lock changed since the last step
  // takes effect at once. The menu item and the button share the same lambda.
  auto next = [this] { commands_.Next(criteria()); };
  auto previous = [this] { commands_.Previous(criteria()); };
  connect(items_.first, &QAction::triggered, this, first);
  connect(BeginningOfRecordsButton, &QPushButton::clicked, this, first);
  connect(items_.last, &QAction::triggered, this, last);
  connect(EndOfRecordsButton, &QPushButton::clicked, this, last);
  connect(items_.next, &QAction::triggered, this, next);
  connect(NextRecordButton, &QPushButton::clicked, this, next);
  connect(items_.previous, &QAction::triggered, this, previous);
  connect(PreviousRecordButton, &QPushButton::clicked, this, previous);
  connect(RecordNumberBox, &IndexBar::pressedAt, this, [this](double x, double w) { commands_.IndexBarPress(x, w); });
  connect(LoanOutButton, &QToolButton::clicked, this, &MainWindow::onLoanOut);
  connect(items_.loan_out, &QAction::triggered, this, &MainWindow::onLoanOut);
  connect(ReceiveBackButton, &QToolButton::clicked, this, &MainWindow::onReceiveBack);
  connect(items_.receive_back, &QAction::triggered, this, &MainWindow::onReceiveBack);

  connect(items_.totals, &QAction::triggered, this, press(TotalsButton));
  connect(items_.list_matches, &QAction::triggered, this, &MainWindow::ListButton);
  // The reset must come first, because ListButton lists by whatever the criteria controls hold at
  // that moment.
  connect(items_.list_all, &QAction::triggered, this, [this] {
    ResetCriteria();
    ListButton();
  });
  // The preset is copied into the lambda, so the connection does not depend on the quick_lists
  // container afterwards.
  for (const QuickListItem& q : items_.quick_lists) {
    connect(q.action, &QAction::triggered, this, [this, p = q.preset] { RunQuickList(p.s, p.t, p.lock_on); });
  }
  connect(items_.sort, &QAction::triggered, this, press(SortRecordsButton));
  connect(items_.bulk_loan, &QAction::triggered, this, press(BulkLoanButton));
  // What was typed is stored before the replace window opens, and a failed store cancels the
  // command. The current record is shown again afterwards, so that the fields do not keep texts
  // from before a replacement.
  connect(items_.search_replace, &QAction::triggered, this, [this] {
    if (!commands_.StoreScreenToRecord()) return;
    OpenReplaceWindow(services_, this, commands_.current());
    commands_.ShowCurrentRecord();
  });
  connect(items_.backup, &QAction::triggered, this, press(BackupButton));
  connect(items_.configure, &QAction::triggered, this, press(ConfigButton));
  connect(items_.network, &QMenu::aboutToShow, this, &MainWindow::onNetworkMenuShown);
  connect(items_.edit_mode, &QAction::triggered, this, [this] { commands_.EditModeCommand(); });
  connect(items_.view_mode, &QAction::triggered, this, [this] { commands_.ViewModeCommand(); });
  // Unlike a direct press of the toolbar button, the menu item first stores the screen, and it
  // stops there if that fails.
  connect(items_.manual, &QAction::triggered, this, [this] {
    if (commands_.StoreScreenToRecord()) OwnersManualButton->click();
  });
  connect(items_.popup_help, &QAction::triggered, this, &MainWindow::onPopupHelp);
  connect(items_.about, &QAction::triggered, this, &MainWindow::onAbout);

  connect(ResetButton, &QPushButton::clicked, this, &MainWindow::ResetCriteria);
  // activated is emitted for the user's choices only, not for setCurrentIndex. Code that changes
  // the entry must therefore go through SetSearchBy, which calls the handler itself.
  connect(SearchBox, &QComboBox::activated, this, &MainWindow::onSearchByActivated);
  connect(SearchButton, &QPushButton::clicked, this, &MainWindow::ListButton);
  connect(return_to_list_button_, &QPushButton::clicked, this, [this] {
    // The main window is left for the list: what was typed is kept, as on every other way out.
    if (commands_.StoreScreenToRecord()) showListWindow();
  });
  // Sizes are compared in UTF-8 bytes, and an equal size is taken to mean that nothing was cut.
  // Otherwise the shortened text replaces the typed one with signals blocked, or setPlainText
  // would enter this handler again. setPlainText also puts the cursor at the start, hence the move
  // to the end.
  connect(NotesBox, &QPlainTextEdit::textChanged, this, [this] {
    const std::string typed = NotesBox->toPlainText().toStdString();
    std::string fits = NotesWithinLimit(typed);
    if (fits.size() == typed.size()) return;
    QSignalBlocker block(NotesBox);
    NotesBox->setPlainText(QString::fromStdString(fits));
    NotesBox->moveCursor(QTextCursor::End);
  });

  // What the window's load does.
  resize(1040, 680);
  // The default size is reduced on small screens. With 1024 x 700 available, the width becomes
  // min(1040, 1004) = 1004 and the height min(680, 660) = 660.
  if (QScreen* s = screen()) {
    QRect avail = s->availableGeometry();
    resize(std::min(1040, avail.width() - 20), std::min(680, avail.height() - 40));
  }
  CenterOnScreen(this);
  // This comes after the default size and the centring, which would otherwise overwrite a restored
  // place.
  restorePlacement();
  items_.export_access->setText(QString("Microsoft") + QChar(0xAE) + " Access (v2.0)");
  commands_.ForgetRecordList();
  // From here the stored settings are put on the menu items. setChecked does not emit triggered,
  // so the handlers connected above do not run and no option is toggled by loading it.
  services_.tooltips.setEnabled(services_.settings.PopupHelp);
  items_.popup_help->setChecked(services_.settings.PopupHelp);
  items_.speed_media_type->setChecked(services_.settings.ReuseMediaType);
  items_.speed_category->setChecked(services_.settings.ReuseCategory);
  items_.speed_location->setChecked(services_.settings.ReuseLocation);
  set_paste_enabled(false);
  RecordNumberBox->setAccessibleName("INDEX BAR");
  NameControls(this);
}

MainWindow::~MainWindow() = default;

// Null is accepted and leaves the window without a list, in which case ListButton does nothing.
// Call this once for each list window: a second call with the same one would connect the lambda
// again and handle each chosen record twice.
void MainWindow::setListWindow(ListWindow* list) {
  list_window_ = list;
  if (!list) return;
  // The record is made current before the return, because ReturnFromListWindow shows whichever
  // record is current.
  connect(list, &ListWindow::recordChosen, this, [this](int32_t record) {
    commands_.GoToListedRecord(record);
    ReturnFromListWindow();
  });
  connect(list, &ListWindow::returnRequested, this, &MainWindow::ReturnFromListWindow);
  connect(list, &ListWindow::resetMainCriteriaRequested, this, &MainWindow::ResetCriteria);
}

// Each list is cleared before it is filled, so running this again does not double the entries. It
// leaves the record fields blank, so a record has to be shown afterwards.
void MainWindow::InitMainWindow() {
  const Settings& s = services_.settings;
  TitleLabel->setText(UiText(AnsiUpper(s.TitleCaption.trimmed())) + ":");
  ArtistLabel->setText(UiText(AnsiUpper(s.ArtistCaption.trimmed())) + ":");
  items_.personal_favorites->menuAction()->setVisible(!s.HidePersonalRatingField);
  items_.industry_rated->menuAction()->setVisible(!s.HideRatedField);

  media_type_box_->clear();
  for (const std::string& m : pickLists().media_types) media_type_box_->addItem(UiText(m));
  CategoryBox->clear();
  for (const std::string& c : pickLists().categories) CategoryBox->addItem(UiText(c));

  RatingBox->clear();
  for (int r = 10; r >= 1; --r) RatingBox->addItem(QString::number(r));
  // Hiding affects only what is seen. show_record still fills a hidden box and read_fields still
  // reads it, so the field's text is carried along when the record is stored.
  RatingBox->setVisible(!s.HidePersonalRatingField);
  RatingLabel->setVisible(!s.HidePersonalRatingField);
  RatedBox->clear();
  for (const std::string& r : pickLists().rated) RatedBox->addItem(UiText(r));
  RatedBox->setVisible(!s.HideRatedField);
  RatedLabel->setVisible(!s.HideRatedField);

  LockTypeBox->clear();
  for (const std::string& t : LockTypeEntries()) LockTypeBox->addItem(UiText(t));
  SearchBox->clear();
  for (const std::string& e : SearchByEntries(s)) SearchBox->addItem(UiText(e));
  // This must follow the filling of SearchBox, since the handler looks at the entry's text. It
  // also brings the lock frame and the button captions into their unlocked state.
  SetSearchBy(0);

  items_.network->menuAction()->setVisible(s.NetworkMode);
  ValueLabel->setText("VALUE " + UiText(s.CurrencySymbol.stored()) + ":");
  // The captions come from the settings; the boxes are announced by them.
  for (QLabel* caption : {TitleLabel, ArtistLabel, ValueLabel}) {
    // The name is the caption without its colon, so "VALUE $:" is announced as "VALUE $". Each of
    // the three labels must have its box set as buddy by the layout code.
    QString name = caption->text().simplified();
    if (name.endsWith(':')) name.chop(1);
    caption->buddy()->setAccessibleName(name);
  }
  // Until record 1 is shown the fields stand empty, not on a list's first entry.
  for (QComboBox* c : {media_type_box_, CategoryBox, RatingBox, RatedBox}) {
    // Adding entries to an empty combo box selects the first one, so both the selection and the
    // edit text are cleared.
    c->setCurrentIndex(-1);
    c->setEditText(QString());
  }
}

// An empty combo box reports index -1, which max turns into entry 0. The lock text is taken from
// what stands in the box, whether typed or picked, and not from an index.
SearchCriteria MainWindow::criteria() const {
  SearchCriteria c;
  c.search_by = SearchByAt(std::max(0, SearchBox->currentIndex()));
  c.lock_type = LockTypeAt(std::max(0, LockTypeBox->currentIndex()));
  c.lock_on = SearchText(LockOnBox->currentText());
  return c;
}

// --- MainView -----------------------------------------------------------------

RecordFields MainWindow::read_fields() const {
  // The texts are handed over as they stand, without checks or conversion of numbers and dates.
  // Combo boxes give their edit text, so a value outside the pick list is kept. A new record field
  // has to be added both here and in show_record.
  RecordFields f;
  f.media_type = media_type_box_->currentText().toStdString();
  f.catalog_number = CatalogNumberBox->text().toStdString();
  f.category = CategoryBox->currentText().toStdString();
  f.title = TitleBox->text().toStdString();
  f.artist = ArtistBox->text().toStdString();
  f.rated = RatedBox->currentText().toStdString();
  f.rating = RatingBox->currentText().toStdString();
  f.quantity = QuantityInSetBox->text().toStdString();
  f.value = ValueBox->text().toStdString();
  f.dated = DatedBox->text().toStdString();
  f.location = LocationBox->text().toStdString();
  f.notes = NotesBox->toPlainText().toStdString();
  return f;
}

void MainWindow::show_record(const RecordDisplay& d) {
  const RecordFields& f = d.fields;
  auto q = [](const std::string& s) { return QString::fromStdString(s); };
  media_type_box_->setEditText(q(f.media_type));
  CatalogNumberBox->setText(q(f.catalog_number));
  CategoryBox->setEditText(q(f.category));
  TitleBox->setText(q(f.title));
  ArtistBox->setText(q(f.artist));
  RatedBox->setEditText(q(f.rated));
  RatingBox->setEditText(q(f.rating));
  QuantityInSetBox->setText(q(f.quantity));
  ValueBox->setText(q(f.value));
  DatedBox->setText(q(f.dated));
  LocationBox->setText(q(f.location));
  {
    // With signals on, the length check connected to textChanged would run on a text that is
    // merely being shown, and could shorten it before the user had typed anything.
    QSignalBlocker block(NotesBox);
    NotesBox->setPlainText(q(f.notes));
  }
  // setText leaves the cursor at the end, which would scroll a long text so that its beginning is
  // out of sight.
  for (QLineEdit* e : {CatalogNumberBox, TitleBox, ArtistBox, QuantityInSetBox, ValueBox, DatedBox, LocationBox})
    e->setCursorPosition(0);
  OnLoanToBox->setVisible(d.loan.on_loan);
  LoanedOnBox->setVisible(d.loan.on_loan);
  date_loaned_label_->setVisible(d.loan.on_loan);
  OnLoanToBox->setText(q(d.loan.on_loan_to));
  LoanedOnBox->setText(q(d.loan.loaned_on));
  LastLoanedToBox->setText(q(d.loan.last_loaned_to));
  DateLastBorrowedBox->setText(q(d.loan.date_last_borrowed));
  TimesBorrowedBox->setText(q(d.loan.times_borrowed));
  RecordNumberBox->setText(q(d.counter));
  RecordNumberBox->setPercent(d.percent);
  // While the list window is in front the main window is hidden, and it then only takes the new
  // texts.
  if (isVisible()) raise();
}

void MainWindow::set_index_text(const std::string& text) { RecordNumberBox->setText(QString::fromStdString(text)); }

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
  // Exactly one of these two items is enabled, so the mode already in force cannot be chosen
  // again.
  items_.view_mode->setEnabled(edit_mode);
  items_.edit_mode->setEnabled(!edit_mode);
  // View mode stores nothing, so it takes no typing either; the texts stay selectable.
  for (QLineEdit* e : {CatalogNumberBox, TitleBox, ArtistBox, QuantityInSetBox, ValueBox, DatedBox, LocationBox}) {
    e->setReadOnly(!edit_mode);
    SetReadOnlyLook(e, !edit_mode);
  }
  for (TypedCombo* c : {media_type_box_, CategoryBox, RatedBox, RatingBox}) {
    c->setReadOnly(!edit_mode);
    SetReadOnlyLook(c, !edit_mode);
  }
  NotesBox->setReadOnly(!edit_mode);
  SetReadOnlyLook(NotesBox, !edit_mode);
  // setReadOnly sets the interaction flags itself, so this has to come after it; the flags add
  // selection by keyboard. Edit mode needs no counterpart, because setReadOnly(false) brings back
  // the full editing flags.
  if (!edit_mode) NotesBox->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  if (edit_mode) {
    GotoButton->lower();
    mode_panel_->hide();
    mode_panel_->lower();
  } else {
    // The order matters: the panel is placed, shown and raised first, and then the go-to and quit
    // buttons are raised above it, so that it cannot cover them in view mode.
    layoutModePanel();
    mode_panel_->show();
    mode_panel_->raise();
    GotoButton->raise();
    QuitButton->raise();
  }
  // Lending is always offered in edit mode, and in view mode only when lending_available is true.
  // With both false the two buttons disappear and the three menu items are disabled.
  bool lend = edit_mode || lending_available;
  LoanOutButton->setVisible(lend);
  ReceiveBackButton->setVisible(lend);
  for (QAction* a : {items_.bulk_loan, items_.loan_out, items_.receive_back}) a->setEnabled(lend);
}

void MainWindow::set_paste_enabled(bool enabled) {
  items_.paste_new->setEnabled(enabled);
  items_.paste_over->setEnabled(enabled);
}

// A pointer to an empty text is not the same as null: it blanks the box.
void MainWindow::set_new_record_texts(const std::string* media_type, const std::string* category,
                                      const std::string* location) {
  if (media_type) media_type_box_->setEditText(QString::fromStdString(*media_type));
  if (category) CategoryBox->setEditText(QString::fromStdString(*category));
  if (location) LocationBox->setText(QString::fromStdString(*location));
}

// The text is selected so that typing replaces it, for instance one filled in by a speed option.
void MainWindow::focus_media_type() {
  media_type_box_->setFocus(Qt::OtherFocusReason);
  if (media_type_box_->lineEdit()) media_type_box_->lineEdit()->selectAll();
}

// The pixel heights are the twips divided by 15: 615 / 15 = 41 and 345 / 15 = 23.
void MainWindow::set_list_exists(bool exists) {
  // 615 twips tall alone, 345 with RETURN TO EXISTING LIST below it.
  SearchButton->setFixedHeight(exists ? 23 : 41);
  return_to_list_button_->setVisible(exists);
}

// --- search criteria and lists ----------------------------------------------

void MainWindow::SetSearchBy(int s) {
  SearchBox->setCurrentIndex(s);
  onSearchByActivated(s);
}

// Brings the lock controls, button captions and colours into line with entry s. The caller must
// have made s the current entry already, since this reads the entry's text but does not select it.
void MainWindow::onSearchByActivated(int s) {
  LockOnBox->clear();
  // This entry is only a placeholder. ResetCriteria comes back into this handler with entry 0, so
  // entry 0 must never carry this text, or the two would call each other without end.
  if (SearchBox->itemText(s) == "-- N/A --") {
    services_.prompts.inform("Not A Valid Choice", Icon::Exclamation);
    ResetCriteria();
    return;
  }
  // Entry 0 means no lock, so the captions and colours set by an earlier choice are taken back and
  // the lock frame is hidden.
  if (s <= 0) {
    LockFrame->hide();
    SearchButton->setText("LIST ALL RECORDS");
    PreviousRecordButton->setText("PREVIOUS");
    NextRecordButton->setText("NEXT");
    PreviousRecordButton->setStyleSheet(QString());
    NextRecordButton->setStyleSheet(QString());
    return;
  }
  SearchButton->setText("LIST RECORDS THAT MATCH CRITERIA");
  PreviousRecordButton->setText("PREV LOCK");
  NextRecordButton->setText("NEXT LOCK");
  PreviousRecordButton->setStyleSheet("color: rgb(255, 0, 0);");
  NextRecordButton->setStyleSheet("color: rgb(255, 0, 0);");
  LockFrame->show();
  LockTypeBox->setCurrentIndex(0);
  LockOnBox->setEditText(QString());
  LockOnChoices choices = LockOnChoicesFor(SearchByAt(s), services_.clock.today().year, pickLists());
  for (const std::string& item : choices.items) LockOnBox->addItem(UiText(item));
  // This has to follow the loop, because the first entry added to an empty box becomes its text.
  // Without a preset the box is blanked instead.
  LockOnBox->setEditText(choices.set_text ? UiText(choices.text) : QString());
  LockOnBox->setFocus(Qt::OtherFocusReason);
  LockOnBox->lineEdit()->selectAll();  // typing replaces a preset ("10", "ANYONE")
}

// SetSearchBy must come first: it sets the lock type back to entry 0 and refills the lock text, so
// values set before it would be lost.
void MainWindow::RunQuickList(SearchBy s, LockType t, const std::string& lock_on_ansi) {
  SetSearchBy(EntryIndex(s));
  LockTypeBox->setCurrentIndex(EntryIndex(t));
  LockOnBox->setEditText(UiText(lock_on_ansi));
  ListButton();
}

// Without a list window nothing is built. If the command returns false, the main window simply
// stays in front.
void MainWindow::ListButton() {
  if (!list_window_) return;
  bool built = false;
  {
    // The inner block ends the busy state before the list window is refreshed and shown.
    BusyScope busy(this);
    built = commands_.ListButton(criteria(), services_.record_list);
  }
  if (!built) return;
  list_window_->listReplaced();
  showListWindow();
}

void MainWindow::showListWindow() {
  if (!list_window_) return;
  // The list opens where the main window stands, and ReturnFromListWindow copies the place back,
  // so the two seem to be one window. Hiding comes last, so that one of them is on screen
  // throughout.
  list_window_->move(pos());
  services_.tooltips.setEnabled(services_.settings.PopupHelp);
  list_window_->show();
  list_window_->raise();
  list_window_->activateWindow();
  hide();
}

void MainWindow::ReturnFromListWindow() {
  // A minimized or maximized window keeps its place, since a move is only meaningful in its normal
  // state.
  if (list_window_ && !isMinimized() && !isMaximized()) move(list_window_->pos());
  setEnabled(true);
  // The window is shown before the record, because show_record raises it only when it is visible.
  show();
  commands_.ShowCurrentRecord();
  raise();
  activateWindow();
  media_type_box_->setFocus(Qt::OtherFocusReason);
  // The reset does not take the focus from the media type box: with entry 0 the handler returns
  // before it reaches its own setFocus.
  if (services_.settings.ResetOnListReturn) ResetCriteria();
  if (list_window_) list_window_->hide();
}

}  // namespace vantrel
