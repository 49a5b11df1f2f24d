// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/bulk_loan_window.h"

#include <QClipboard>
#include <QGuiApplication>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include "common/ansi_text.h"
#include "lending/lending.h"
#include "platform/access_keys.h"
#include "platform/accessible_names.h"
#include "platform/busy_window.h"
#include "platform/tooltip_switch.h"

namespace vantrel {
namespace {

// Builds the bulk loan dialog and turns its clicks and keys into calls on a BulkLendingList. That
// list holds the real data: when it changes, its callback runs refreshList, which refills the list
// box, so a row number can serve as an index into the entries. Typed text is converted from UTF-8
// to the library's ANSI text on the way in and back again for display. LOAN and RECEIVE run inside
// a BusyScope and end in afterRun, which reports a failure and closes the window once nothing is
// left over.
constexpr const char* kDirections =
    "If lending, enter the name of whoever is borrowing. Hit TAB, then enter the catalog number "
    "for each item, one by one, hitting the ENTER key after each, to create a list. Then,  click "
    "the LOAN or RECEIVE button and ZOR will take care of the rest, marking the appropriate "
    "records.";

// The parent owns the new button, so callers keep the pointer but never delete it.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* tip) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setToolTip(QString::fromUtf8(tip));
  // Only ADD ever takes ENTER (see the catalog number box), so no button may become default by focus.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

void OpenBulkLoanWindow(Services& services, QWidget* main, const std::string* catalog_ansi) {
  BulkLoanWindow window(services, main);
  // Runs before exec, so the number is already in the list box when the window appears. A null
  // pointer opens the window with an empty list.
  if (catalog_ansi) window.addCatalogNumber(*catalog_ansi);
  window.exec();
}

// The members are references into services, which therefore has to outlive the window.
BulkLoanWindow::BulkLoanWindow(Services& services, QWidget* parent)
    : QDialog(parent),
      services_(services),
      library_(services.library),
      settings_(services.settings),
      prompts_(services.prompts),
      progress_(services.progress),
      clock_(services.clock) {
  setObjectName("BulkForm");
  setWindowTitle("Vantrel");
  setModal(true);
  buildControls();
  AddAccessKeys(this);
  NameControls(this);
  // Set only after buildControls, because refreshList uses the list box and buttons, which are
  // null until then. Capturing this is sound since list_ is a member and goes away with the
  // window.
  list_.set_on_change([this] { refreshList(); });
  refreshList();
}

void BulkLoanWindow::buildControls() {
  // No buddy, so the ampersand shows as it is.
  auto* heading = new QLabel("Loan & Receive Transactions", this);
  heading->setObjectName("HeadingLabel");
  heading->setAlignment(Qt::AlignCenter);
  QFont big = heading->font();
  big.setBold(true);
  // Scales the font the label already has instead of fixing a size: 10 points become 13.
  big.setPointSizeF(big.pointSizeF() * 1.3);
  heading->setFont(big);

  borrower_box_ = new QLineEdit(this);
  borrower_box_->setObjectName("Text2");
  borrower_box_->setToolTip("Name of person borrowing");
  auto* borrower_label = new QLabel("Who's Borrowing?", this);
  // A label cannot take typing itself, so its shortcut key moves the focus to its buddy.
  borrower_label->setBuddy(borrower_box_);

  catalog_number_box_ = new QLineEdit(this);
  catalog_number_box_->setObjectName("Text1");
  catalog_number_box_->setToolTip("Type catalog numbers here (hit ENTER to add to list)");
  auto* catalog_label = new QLabel("Catalog Number", this);
  catalog_label->setBuddy(catalog_number_box_);

  add_button_ = MakeButton(this, "AddButton", "<<  ADD to List",
                           "ADDs catalog number(above) to the list.  Same as hitting ENTER above.");

  catalog_number_list_ = new QListWidget(this);
  catalog_number_list_->setObjectName("bulklist");
  catalog_number_list_->setToolTip("List of catalog numbers to LOAN or RECEIVE");
  auto* list_label = new QLabel("Catalog #'s to LOAN or RECEIVE", this);
  auto* list_hint = new QLabel(" Double-Click to REMOVE from List", this);

  loan_button_ = MakeButton(this, "LoanButton", "LOAN", "Marks all records in the list as being ON LOAN");
  receive_button_ = MakeButton(this, "ReceiveButton", "RECEIVE", "Marks all records in the list as being RETURNED");
  quit_button_ = MakeButton(this, "QuitButton", "QUIT", "EXIT back to main screen");

  auto* directions = new QGroupBox("Directions", this);
  directions->setObjectName("DirectionsFrame");
  auto* directions_text = new QLabel(kDirections, directions);
  directions_text->setObjectName("DirectionsLabel");
  directions_text->setWordWrap(true);
  (new QVBoxLayout(directions))->addWidget(directions_text);

  auto* entry = new QGridLayout;
  entry->addWidget(borrower_label, 0, 0);
  entry->addWidget(borrower_box_, 1, 0);
  entry->addWidget(catalog_label, 2, 0);
  entry->addWidget(catalog_number_box_, 3, 0);
  entry->addWidget(add_button_, 4, 0);
  entry->addWidget(directions, 5, 0);
  // The directions row takes the spare height, so the boxes above it stay together when the window
  // grows.
  entry->setRowStretch(5, 1);
  entry->addWidget(list_label, 0, 1);
  // Spans rows 1 to 5, which makes the list as tall as the boxes, the ADD button and the
  // directions beside it.
  entry->addWidget(catalog_number_list_, 1, 1, 5, 1);
  entry->addWidget(list_hint, 6, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(loan_button_);
  buttons->addWidget(receive_button_);
  buttons->addStretch(1);
  buttons->addWidget(quit_button_);

  auto* top = new QVBoxLayout(this);
  top->addWidget(heading);
  top->addLayout(entry);
  top->addLayout(buttons);

  // Each call links one pair, so the calls have to follow the chain from start to end. The name
  // leads straight to the number box, as the directions tell the user.
  setTabOrder(borrower_box_, catalog_number_box_);
  setTabOrder(catalog_number_box_, add_button_);
  setTabOrder(add_button_, catalog_number_list_);
  setTabOrder(catalog_number_list_, loan_button_);
  setTabOrder(loan_button_, receive_button_);
  setTabOrder(receive_button_, quit_button_);

  // Typing a number makes ADD the default button, so ENTER adds it.
  connect(catalog_number_box_, &QLineEdit::textEdited, this, [this] { add_button_->setDefault(true); });
  // ENTER on the default button arrives as a click too, so both ways of adding go through here.
  connect(add_button_, &QPushButton::clicked, this, [this] { AddCatalogNumber(); });
  // The item is turned into a row before the call, because removing the entry refills the list box
  // and deletes the item.
  connect(catalog_number_list_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { RemoveCatalogNumber(catalog_number_list_->row(item)); });
  // Delete and BackSpace remove the entry at the cursor, as a double-click does.
  catalog_number_list_->installEventFilter(this);
  connect(loan_button_, &QPushButton::clicked, this, [this] { LendListedItems(); });
  connect(receive_button_, &QPushButton::clicked, this, [this] { ReceiveListedItems(); });
  connect(quit_button_, &QPushButton::clicked, this, &QDialog::reject);
}

void BulkLoanWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous event comes from the window system, for example when a minimised window is
  // restored. Together with centred_ this keeps the setup below to the first showing, so a window
  // the user has moved is not pulled back to the centre.
  if (event->spontaneous() || centred_) return;
  centred_ = true;
  // The main window's pop-up help setting holds here too.
  services_.tooltips.setEnabled(settings_.PopupHelp);
  CenterOnScreen(this);
  borrower_box_->setFocus();
}

// The text is in the library's encoding already, so it skips the conversion that typed text needs.
// A blank number leaves the list as it was.
void BulkLoanWindow::addCatalogNumber(const std::string& catalog_ansi) { list_.Add(catalog_ansi); }

void BulkLoanWindow::AddCatalogNumber() {
  std::string bad;
  std::optional<std::string> typed = Utf8ToAnsi(catalog_number_box_->text().toStdString(), &bad);
  if (!typed) {
    // The box keeps its text here, so the user can correct the character instead of typing the
    // number again.
    prompts_.inform(UnstorableTextMessage("catalog number", bad), Icon::Exclamation);
  } else if (list_.Add(*typed)) {
    catalog_number_box_->clear();
  }
  // Clicking ADD moves the focus to the button; bringing it back lets the next number be typed at
  // once.
  catalog_number_box_->setFocus();
}

bool BulkLoanWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == catalog_number_list_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // currentRow is -1 when no entry is current; the key then goes on to the base class.
    if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && catalog_number_list_->currentRow() >= 0) {
      RemoveCatalogNumber(catalog_number_list_->currentRow());
      return true;
    }
    // Ctrl+C copies the listed numbers, one a line in list order (a scanned
    // batch can be kept or checked elsewhere).
    if (key->matches(QKeySequence::Copy)) {
      QStringList numbers;
      // Reads the entries, not the selection, so the whole list is copied whichever row is
      // current.
      for (const BulkEntry& e : list_.entries()) numbers << QString::fromStdString(AnsiToUtf8(e.catalog));
      QGuiApplication::clipboard()->setText(numbers.join('\n'));
      // Returning true keeps the key from the list box, whose own copy would put just the current
      // item on the clipboard.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void BulkLoanWindow::RemoveCatalogNumber(int row) {
  // A row of -1 would turn into a huge index in the cast below.
  if (row < 0) return;
  // The change callback has refilled the list box by the time this returns.
  list_.Remove(static_cast<size_t>(row));
  // Emptying the list by hand switches LOAN and RECEIVE off until a number is added.
  if (list_.empty()) {
    // refreshList leaves the buttons alone when the list is empty, so they are switched off here;
    // the next number added makes it switch them on again.
    loan_button_->setEnabled(false);
    receive_button_->setEnabled(false);
    catalog_number_box_->setFocus();  // nothing left to click: the next number is typed
  }
}

void BulkLoanWindow::LendListedItems() {
  std::string bad;
  std::optional<std::string> borrower = Utf8ToAnsi(borrower_box_->text().toStdString(), &bad);
  // With an empty list the run itself says what is missing first.
  if (!borrower && !list_.empty()) {
    prompts_.inform(UnstorableTextMessage("borrower's name", bad), Icon::Exclamation);
    borrower_box_->setFocus();
    return;
  }
  BulkRunResult result;
  {
    // The braces end the busy state before afterRun shows a failure or closes the window.
    BusyScope busy(this);
    // The empty string stands in only when the name could not be converted and the list is empty.
    // Lend then stops at its check for numbers and never looks at the name.
    result = list_.Lend(library_, borrower.value_or(std::string()), clock_, progress_, prompts_);
  }
  afterRun(result);
}

void BulkLoanWindow::ReceiveListedItems() {
  BulkRunResult result;
  {
    BusyScope busy(this);
    result = list_.Receive(library_, progress_, prompts_);
  }
  afterRun(result);
}

void BulkLoanWindow::afterRun(const BulkRunResult& result) {
  // The main window is raised first and the dialog after it, so the dialog ends up on top.
  if (parentWidget()) parentWidget()->window()->raise();
  raise();
  activateWindow();
  // A failed run has close_window false, so the window stays open after this message with the
  // remaining entries listed.
  if (!result.status) prompts_.message(result.status.message(), Icon::Stop, Buttons::Ok, kProgramTitle);
  if (result.close_window) accept();
}

void BulkLoanWindow::refreshList() {
  // Rebuilding from nothing keeps row n equal to entry n: after entry 1 of 0, 1, 2 is removed, the
  // old entry 2 shows in row 1.
  catalog_number_list_->clear();
  for (const BulkEntry& e : list_.entries())
    catalog_number_list_->addItem(QString::fromStdString(AnsiToUtf8(e.catalog)));
  // With an empty list the buttons stay as they are: a window opened without a
  // number still offers LOAN and RECEIVE, which then ask for numbers.
  if (!list_.empty()) {
    loan_button_->setEnabled(true);
    receive_button_->setEnabled(true);
  }
}

}  // namespace vantrel
