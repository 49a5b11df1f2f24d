// Construction of the main window's controls.
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

#include "mainwin/index_bar.h"
#include "mainwin/main_window.h"

#include "platform/accessible_names.h"
#include "platform/picture_button.h"
#include "platform/typed_combo.h"
#include "storage/item_fields.h"

namespace vantrel {

namespace {

// A bold caption; `buddy` is the control it names for a screen reader.
QLabel* Caption(const QString& text, QWidget* parent, const QString& name = QString(), QWidget* buddy = nullptr) {
  // The parent owns the label, so callers may drop the pointer. A buddy has to exist before its
  // caption is made, which is why the builders below create the control first.
  auto* l = new QLabel(text, parent);
  if (!name.isEmpty()) l->setObjectName(name);
  if (buddy) l->setBuddy(buddy);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // font() gives a copy to work on, so the bold flag reaches the label only through setFont.
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  return l;
}

// Makes a display field that cannot be typed in, though its text can be selected with the mouse
// for copying. The minimum width keeps the sunken frame visible while the value is empty.
QLabel* ValueLabelOf(const QString& name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setFrameShape(QFrame::StyledPanel);
  l->setFrameShadow(QFrame::Sunken);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  l->setMinimumWidth(80);
  return l;
}

// The name goes through the TypedCombo constructor instead of a setObjectName call here. The
// drop-down shows up to 20 rows before it scrolls.
TypedCombo* EditableCombo(const QString& name, QWidget* parent) {
  auto* c = new TypedCombo(name, parent);
  c->setMaxVisibleItems(20);
  return c;
}

QLineEdit* TextBox(const QString& name, int limit, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  // A limit of 0 or less leaves QLineEdit's own default maximum in force.
  if (limit > 0) e->setMaxLength(limit);
  return e;
}

// A box for a text field takes no more than the field holds.
QLineEdit* TextBox(const QString& name, ItemField field, QWidget* parent) {
  return TextBox(name, static_cast<int>(FieldWidth(field)), parent);
}

}  // namespace

// Parents the button to tool_strip_, so the strip must already exist. The fallback icon arrives as
// a plain int and is cast back to the QStyle enumeration here; pass only QStyle::StandardPixmap
// values.
QToolButton* MainWindow::toolButton(const QString& name, const QString& tooltip, const QString& theme_icon,
                                    int fallback_icon) {
  QToolButton* b =
      PictureButton(tool_strip_, name, tooltip, theme_icon, static_cast<QStyle::StandardPixmap>(fallback_icon), 28, 40);
  b->setFocusPolicy(Qt::NoFocus);  // covered buttons must not be reachable by Tab in view mode
  return b;
}

// Builds in a fixed order: the strip, then the buttons that are its children, then the banner. The
// strip is returned for the caller to place, while the buttons and the banner stay reachable
// through members.
QWidget* MainWindow::buildToolbar() {
  tool_strip_ = new QWidget(this);
  tool_strip_->setObjectName("ToolStrip");
  auto* row = new QHBoxLayout(tool_strip_);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(2);
  GotoButton = toolButton("GotoButton", "Go To Specific Record Number", "go-jump", QStyle::SP_ArrowRight);
  UndoButton = toolButton("UndoButton", "Undo Changes", "edit-undo", QStyle::SP_BrowserReload);
  AddRecordButton = toolButton("AddRecordButton", "Add New Record", "list-add", QStyle::SP_FileIcon);
  KillRecordButton = toolButton("KillRecordButton", "Delete Current Record", "edit-delete", QStyle::SP_TrashIcon);
  SortRecordsButton = toolButton("SortRecordsButton", "Sort Library", "view-sort-descending",
                                 QStyle::SP_ToolBarVerticalExtensionButton);
  BulkLoanButton = toolButton("BulkLoanButton", "Loan & Receive Transactions", "mail-send-receive",
                              QStyle::SP_FileDialogContentsView);
  TotalsButton = toolButton("TotalsButton", "Inventory Totals Report", "accessories-calculator",
                            QStyle::SP_FileDialogDetailedView);
  BackupButton = toolButton("BackupButton", "BACKUP or RESTORE Library", "media-floppy", QStyle::SP_DriveFDIcon);
  ConfigButton =
      toolButton("ConfigButton", "Configure Preferences", "preferences-system", QStyle::SP_FileDialogListView);
  OwnersManualButton =
      toolButton("OwnersManualButton", "Load Owners Manual", "help-contents", QStyle::SP_DialogHelpButton);
  QuitButton =
      toolButton("QuitButton", "EXIT ZOR (work saved automatically)", "application-exit", QStyle::SP_DialogCloseButton);
  for (QToolButton* b : {GotoButton, UndoButton, AddRecordButton, KillRecordButton, SortRecordsButton, BulkLoanButton,
                         TotalsButton, BackupButton, ConfigButton, OwnersManualButton, QuitButton})
    row->addWidget(b);
  row->addStretch(1);

  // The banner is a child of the strip but is not added to the row, so the layout neither moves it
  // nor reserves room for it. layoutModePanel gives it its geometry.
  mode_panel_ = new QLabel("VIEW    MODE", tool_strip_);
  mode_panel_->setObjectName("TopPanel");
  mode_panel_->setAlignment(Qt::AlignCenter);
  mode_panel_->setFrameShape(QFrame::Panel);
  mode_panel_->setFrameShadow(QFrame::Raised);
  // A label normally lets what lies behind it show through; the filled background makes the banner
  // opaque, so it really covers any button it is stacked above.
  mode_panel_->setAutoFillBackground(true);
  QFont f = mode_panel_->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 6);
  mode_panel_->setFont(f);
  // A child created last lies on top of its siblings, so without this the banner would start out
  // covering the buttons.
  mode_panel_->lower();
  tool_strip_->installEventFilter(this);  // keeps the banner over the whole strip
  return tool_strip_;
}

// Stretches the banner over the whole strip and uses margins to centre its caption between two
// buttons. It is called when the window or the strip is resized, and must run again whenever those
// buttons move.
void MainWindow::layoutModePanel() {
  // A resize can arrive before the toolbar is built. The banner is created after the buttons, so
  // once it exists GotoButton and QuitButton can be used below.
  if (!mode_panel_ || !tool_strip_) return;
  mode_panel_->setGeometry(tool_strip_->rect());
  // The caption sits between Go To and Exit, which stay in front of the banner.
  int left = GotoButton->geometry().right() + 1;
  // The margin is measured from the strip's right edge. With a strip 900 wide, Go To ending at x
  // 43 and Exit starting at 420, left is 44 and right is 480, which leaves 376 for the caption.
  int right = tool_strip_->width() - QuitButton->geometry().left();
  mode_panel_->setContentsMargins(left, 0, right, 0);
}

// Lays the fields out on four columns, caption and field twice over; a field with a line to itself
// spans columns 1 to 3. At the end the controls are listed in enter_order_, which fixes how the
// keyboard moves through them.
QWidget* MainWindow::buildRecordFields() {
  auto* box = new QWidget(this);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(5);

  auto* media_frame = new QGroupBox("Media Type", box);
  media_type_box_ = EditableCombo("MTCombo", media_frame);
  media_type_box_->setToolTip("MEDIA TYPE(format).  Choose from list or enter your own.");
  (new QVBoxLayout(media_frame))->addWidget(media_type_box_);
  auto* catalog_frame = new QGroupBox("Catalog Number", box);
  CatalogNumberBox = TextBox("CatalogNumberBox", ItemField::Catalog_Number, catalog_frame);
  CatalogNumberBox->setToolTip("CATALOG NUMBER (read Owners Manual for details)");
  (new QVBoxLayout(catalog_frame))->addWidget(CatalogNumberBox);
  grid->addWidget(media_frame, 0, 0, 1, 2);
  grid->addWidget(catalog_frame, 0, 2, 1, 2);

  CategoryBox = EditableCombo("CategoryBox", box);
  CategoryBox->setToolTip("CATEGORY.  Choose from list or enter your own.");
  grid->addWidget(Caption("CATEGORY:", box, QString(), CategoryBox), 1, 0);
  grid->addWidget(CategoryBox, 1, 1, 1, 3);

  TitleBox = TextBox("TitleBox", ItemField::Title, box);
  TitleLabel = Caption("TITLE:", box, "TitleLabel", TitleBox);
  TitleBox->setToolTip("Descriptive name of item");
  grid->addWidget(TitleLabel, 2, 0);
  grid->addWidget(TitleBox, 2, 1, 1, 3);

  ArtistBox = TextBox("ArtistBox", ItemField::Artist, box);
  ArtistLabel = Caption("ARTIST(S):", box, "ArtistLabel", ArtistBox);
  ArtistBox->setToolTip("Artist(s), Creator, Author, Manufacturer, or any contributors to title");
  grid->addWidget(ArtistLabel, 3, 0);
  grid->addWidget(ArtistBox, 3, 1, 1, 3);

  RatedBox = EditableCombo("RatedBox", box);
  RatedBox->setToolTip("INDUSTRY RATING. Choose from list or enter your own. (may not apply)");
  RatedLabel = Caption("RATED:", box, "RatedLabel", RatedBox);
  RatingBox = EditableCombo("RatingBox", box);
  RatingLabel = Caption("PERSONAL RATING:", box, "RatingLabel", RatingBox);
  RatingBox->setToolTip("Your PERSONAL RATING (scale from 1-10)");
  grid->addWidget(RatedLabel, 4, 0);
  grid->addWidget(RatedBox, 4, 1);
  grid->addWidget(RatingLabel, 4, 2);
  grid->addWidget(RatingBox, 4, 3);

  // The 0 sets no length limit here, and likewise for ValueBox; the boxes made with an ItemField
  // are capped at that field's width.
  QuantityInSetBox = TextBox("QuantityInSetBox", 0, box);
  QuantityInSetBox->setToolTip("QUANTITY of MEDIA for this TITLE. (Example:  a double CD set would be 2)");
  ValueBox = TextBox("ValueBox", 0, box);
  ValueBox->setToolTip("VALUE of this item");
  ValueLabel = Caption("VALUE $:", box, "ValueLabel", ValueBox);
  grid->addWidget(Caption("QUANTITY IN SET:", box, QString(), QuantityInSetBox), 5, 0);
  grid->addWidget(QuantityInSetBox, 5, 1);
  grid->addWidget(ValueLabel, 5, 2);
  grid->addWidget(ValueBox, 5, 3);

  DatedBox = TextBox("DatedBox", ItemField::Dated, box);
  DatedBox->setToolTip("DATE RELEASED or copyright year. (suggested formats:  MM-DD-YYYY or YYYY)");
  LocationBox = TextBox("LocationBox", ItemField::Location, box);
  LocationBox->setToolTip("Storage LOCATION. (where it is kept)");
  grid->addWidget(Caption("DATED:", box, QString(), DatedBox), 6, 0);
  grid->addWidget(DatedBox, 6, 1);
  grid->addWidget(Caption("LOCATION:", box, QString(), LocationBox), 6, 2);
  grid->addWidget(LocationBox, 6, 3);

  NotesBox = new QPlainTextEdit(box);
  NotesBox->setObjectName("NotesBox");
  NotesBox->setToolTip("Additional NOTES (synopsis, list of songs, keywords to search later, etc...)");
  NotesBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab leaves the notes instead of typing a tab character, so keyboard users are not caught in
  // this box. Enter still starts a new line.
  NotesBox->setTabChangesFocus(true);
  auto* notes_caption = Caption("NOTES:", box, QString(), NotesBox);
  // Replaces the vertical centring set by Caption, which would put the text halfway down this tall
  // box.
  notes_caption->setAlignment(Qt::AlignRight | Qt::AlignTop);
  grid->addWidget(notes_caption, 7, 0);
  grid->addWidget(NotesBox, 7, 1, 1, 3);
  // Row 7 alone has a stretch, so extra window height goes to the notes. Columns 1 and 3 share
  // extra width equally, and the caption columns keep to their needs.
  grid->setRowStretch(7, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  // This one list drives both Enter, in eventFilter, and Tab, below, so a new field has to be put
  // in here at its place. NotesBox must stay last: the filter moves on from every entry but the
  // last, and Enter in the notes has to reach the editor.
  enter_order_ = {media_type_box_, CatalogNumberBox, CategoryBox, TitleBox, ArtistBox,   RatedBox,
                  RatingBox,       QuantityInSetBox, ValueBox,    DatedBox, LocationBox, NotesBox};
  for (QWidget* w : enter_order_) {
    w->installEventFilter(this);
    // The line edit inside an editable combo is a widget of its own, so a filter on the combo does
    // not see events sent to it. eventFilter maps it back to the combo through its parent.
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) c->lineEdit()->installEventFilter(this);
  }
  // setTabOrder links two widgets at a time, so the chain is made from neighbours: 12 entries give
  // 11 links, with i running from 0 to 10.
  for (int i = 0; i + 1 < static_cast<int>(enter_order_.size()); ++i)
    QWidget::setTabOrder(enter_order_[i], enter_order_[i + 1]);
  return box;
}

// Puts the present loan at the top and the loan history below it. The borrower's name and "NO ONE"
// share one cell, so switching between them takes no more than hiding or showing OnLoanToBox.
QWidget* MainWindow::buildLoanPanel() {
  auto* panel = new QGroupBox("ON LOAN TO", this);
  panel->setObjectName("Panel3D1");
  auto* grid = new QGridLayout(panel);

  // "NO ONE" shows wherever the borrower's name is hidden.
  auto* holder = new QWidget(panel);
  auto* stack = new QStackedLayout(holder);
  // StackAll keeps both labels visible at once, with the current one in front; the default mode
  // would show only the current one, and hiding the name would reveal nothing.
  stack->setStackingMode(QStackedLayout::StackAll);
  no_one_panel_ = new QLabel("NO ONE", holder);
  no_one_panel_->setObjectName("Panel3D2");
  no_one_panel_->setAlignment(Qt::AlignCenter);
  no_one_panel_->setFrameShape(QFrame::Panel);
  no_one_panel_->setFrameShadow(QFrame::Sunken);
  OnLoanToBox = new QLabel(holder);
  OnLoanToBox->setObjectName("OnLoanToBox");
  OnLoanToBox->setToolTip("Shows to whom this item is ON LOAN");
  OnLoanToBox->setAlignment(Qt::AlignCenter);
  // Needed for the overlap: without a filled background "NO ONE" would show through behind the
  // borrower's name.
  OnLoanToBox->setAutoFillBackground(true);
  OnLoanToBox->setFrameShape(QFrame::Panel);
  OnLoanToBox->setFrameShadow(QFrame::Sunken);
  QFont big = OnLoanToBox->font();
  big.setBold(true);
  big.setPointSize(big.pointSize() + 2);
  OnLoanToBox->setFont(big);
  no_one_panel_->setFont(big);
  stack->addWidget(no_one_panel_);
  stack->addWidget(OnLoanToBox);
  // The first widget added becomes the current one, which would leave "NO ONE" in front, so the
  // name is brought forward explicitly.
  stack->setCurrentWidget(OnLoanToBox);
  holder->setMinimumHeight(30);
  grid->addWidget(holder, 0, 0, 1, 3);

  date_loaned_label_ = Caption("Date Loaned:", panel, "DLLabel");
  LoanedOnBox = ValueLabelOf("LoanedOnBox", panel);
  LoanedOnBox->setToolTip("Shows that this item has been on loan since this date");
  grid->addWidget(date_loaned_label_, 1, 0);
  grid->addWidget(LoanedOnBox, 1, 1, 1, 2);

  LoanOutButton = new QToolButton(panel);
  LoanOutButton->setObjectName("LoanOutButton");
  LoanOutButton->setToolTip("LOAN OUT current record");
  LoanOutButton->setIcon(ThemeIcon("mail-forward", QStyle::SP_ArrowUp, this));
  ReceiveBackButton = new QToolButton(panel);
  ReceiveBackButton->setObjectName("ReceiveBackButton");
  ReceiveBackButton->setToolTip("Return Current Record");
  ReceiveBackButton->setIcon(ThemeIcon("mail-reply-sender", QStyle::SP_ArrowDown, this));
  for (QToolButton* b : {LoanOutButton, ReceiveBackButton}) {
    b->setIconSize(QSize(24, 24));
    b->setMinimumSize(44, 36);
  }
  auto* buttons = new QHBoxLayout();
  // Equal stretches on both sides keep the pair of buttons centred in the panel.
  buttons->addStretch(1);
  buttons->addWidget(LoanOutButton);
  buttons->addWidget(ReceiveBackButton);
  buttons->addStretch(1);
  grid->addLayout(buttons, 2, 0, 1, 3);
  // Shown only for an item on loan, or in Edit mode: their space stays, so nothing
  // below them moves from one record or mode to the next.
  for (QWidget* w : std::initializer_list<QWidget*>{OnLoanToBox, date_loaned_label_, LoanedOnBox, LoanOutButton,
                                                    ReceiveBackButton}) {
    // sizePolicy() returns a copy, so the flag counts only once the policy is set back. Another
    // widget that gets hidden in this panel belongs in this list too, or the rows below it will
    // jump.
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
  }

  auto* l15 = Caption("Total Times Borrowed:", panel, "Label15");
  TimesBorrowedBox = ValueLabelOf("TimesBorrowedBox", panel);
  TimesBorrowedBox->setToolTip("How many times this item has been borrowed");
  auto* l8 = Caption("Last borrowed:", panel, "Label8");
  DateLastBorrowedBox = ValueLabelOf("DateLastBorrowedBox", panel);
  DateLastBorrowedBox->setToolTip("Date that the item was last borrowed");
  auto* l14 = Caption("By:", panel, "Label14");
  LastLoanedToBox = ValueLabelOf("LastLoanedToBox", panel);
  LastLoanedToBox->setToolTip("The person(s) who last borrowed this item");
  grid->addWidget(l15, 3, 0);
  grid->addWidget(TimesBorrowedBox, 3, 1, 1, 2);
  grid->addWidget(l8, 4, 0);
  grid->addWidget(DateLastBorrowedBox, 4, 1, 1, 2);
  // The input fields are tied to their captions as buddies, but these value labels were made
  // without one, so each is paired with its caption here. Both labels of a pair must exist by now.
  NameValue("ON LOAN TO", OnLoanToBox);
  NameValue(date_loaned_label_, LoanedOnBox);
  NameValue(l15, TimesBorrowedBox);
  NameValue(l8, DateLastBorrowedBox);
  NameValue(l14, LastLoanedToBox);
  grid->addWidget(l14, 5, 0);
  grid->addWidget(LastLoanedToBox, 5, 1, 1, 2);
  grid->setColumnStretch(1, 1);
  return panel;
}

// Stacks the choice of search field, the lock frame and the list buttons from top to bottom. The
// combos get no entries here, so they stay empty until other code fills them.
QWidget* MainWindow::buildCriteriaPanel() {
  auto* panel = new QGroupBox("SEARCH CRITERIA", this);
  panel->setObjectName("Panel3D3");
  auto* v = new QVBoxLayout(panel);

  auto* row = new QHBoxLayout();
  // A plain QComboBox, so the user can only pick from its list, as with LockTypeBox; LockOnBox is
  // the one that also takes typed text.
  SearchBox = new QComboBox(panel);
  auto* l10 = Caption("Search By:", panel, "Label10", SearchBox);
  SearchBox->setObjectName("SearchBox");
  SearchBox->setToolTip("FIELD(part of record) that will be searched");
  SearchBox->setMaxVisibleItems(15);
  ResetButton = new QPushButton("Reset", panel);
  ResetButton->setObjectName("ResetButton");
  ResetButton->setToolTip("RESETs to NO CRITERIA");
  row->addWidget(l10);
  row->addWidget(SearchBox, 1);
  row->addWidget(ResetButton);
  v->addLayout(row);

  // Both lock controls and their captions are children of this frame, so hiding or disabling the
  // frame acts on all of them together.
  LockFrame = new QFrame(panel);
  LockFrame->setObjectName("LockFrame");
  LockFrame->setFrameShape(QFrame::StyledPanel);
  auto* lock = new QGridLayout(LockFrame);
  LockTypeBox = new QComboBox(LockFrame);
  LockTypeBox->setObjectName("LockTypeBox");
  LockTypeBox->setToolTip("SHOW and IF an item meets the search criteria by how it compares to the LOCK ON text");
  LockOnBox = EditableCombo("LockOnBox", LockFrame);
  LockOnBox->setToolTip("TEXT or VALUE to search for   (enter your own, or, if available, choose from list)");
  // LockOnBox is not in enter_order_, so it needs its own filter. With it, Enter here calls
  // ListButton() instead of moving the focus to another field.
  LockOnBox->installEventFilter(this);
  if (LockOnBox->lineEdit()) LockOnBox->lineEdit()->installEventFilter(this);
  lock->addWidget(Caption("Lock Type:", LockFrame, "Label12", LockTypeBox), 0, 0);
  lock->addWidget(LockTypeBox, 0, 1);
  lock->addWidget(Caption("Lock on:", LockFrame, "Label11", LockOnBox), 1, 0);
  lock->addWidget(LockOnBox, 1, 1);
  lock->setColumnStretch(1, 1);
  v->addWidget(LockFrame);

  SearchButton = new QPushButton("LIST ALL RECORDS", panel);
  SearchButton->setObjectName("SearchButton");
  SearchButton->setToolTip("Create LIST (of search criteria matches)");
  return_to_list_button_ = new QPushButton("RETURN TO EXISTING LIST", panel);
  return_to_list_button_->setObjectName("RTLButton");
  v->addWidget(SearchButton);
  v->addWidget(return_to_list_button_);
  // Takes up the spare height, so the controls stay together at the top of a tall panel.
  v->addStretch(1);
  return panel;
}

// Places two buttons on each side of the index bar, in the order first, previous, next, last.
QWidget* MainWindow::buildNavigationBar() {
  auto* bar = new QFrame(this);
  bar->setObjectName("Panel3D4");
  bar->setFrameShape(QFrame::Panel);
  bar->setFrameShadow(QFrame::Raised);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 4, 4, 4);
  auto button = [bar](const QString& name, const QString& caption, const QString& tip) {
    auto* b = new QPushButton(caption, bar);
    b->setObjectName(name);
    b->setToolTip(tip);
    // Clicking one of these buttons leaves the keyboard focus in the field being edited, and Tab
    // passes them by.
    b->setFocusPolicy(Qt::NoFocus);
    // The caption's length picks the width: "PREVIOUS" has 8 characters and gets at least 110,
    // while "<<" has 2 and gets 44.
    b->setMinimumWidth(caption.size() > 2 ? 110 : 44);
    return b;
  };
  BeginningOfRecordsButton = button("BeginningOfRecordsButton", "<<", "FIRST Record");
  PreviousRecordButton = button("PreviousRecordButton", "PREVIOUS", "PREVIOUS Record (that meets search criteria)");
  RecordNumberBox = new IndexBar(bar);
  RecordNumberBox->setToolTip("INDEX BAR  (Click for relative position)");
  NextRecordButton = button("NextRecordButton", "NEXT", "NEXT Record (that meets search criteria)");
  EndOfRecordsButton = button("EndOfRecordsButton", ">>", "LAST Record");
  row->addWidget(BeginningOfRecordsButton);
  row->addWidget(PreviousRecordButton);
  // The index bar is the only entry with a stretch, so it takes all the width the buttons leave.
  row->addWidget(RecordNumberBox, 1);
  row->addWidget(NextRecordButton);
  row->addWidget(EndOfRecordsButton);
  return bar;
}

}  // namespace vantrel
