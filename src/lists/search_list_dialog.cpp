// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/search_list_dialog.h"
#include "platform/ui_text.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include "lists/list_window.h"
#include "platform/access_keys.h"
#include "platform/accessible_names.h"
#include "platform/busy_window.h"
#include "platform/picture_button.h"
#include "platform/typed_combo.h"

namespace vantrel {

// Builds a dialog that turns three choices, a field, a lock type and a lock-on text, into search
// criteria for the listed records. Picking a field refills the lock-on box with that field's
// choices, so the constructor loads the entries and runs this step once before connecting any
// signal. The search button and Enter in the lock-on box both end in the same search step, which
// hands the criteria to the callback when one is set and closes the dialog otherwise.
SearchListDialog::SearchListDialog(const Settings& settings, const PickLists& lists, int current_year, Prompts& prompts,
                                   QWidget* parent)
    : QDialog(parent), lists_(lists), year_(current_year), prompts_(prompts) {
  setObjectName("SearchList");
  setWindowTitle("Vantrel");
  // Closing deletes the dialog, so it must be created with new, and no pointer to it may be used
  // after a close.
  setAttribute(Qt::WA_DeleteOnClose);

  auto* column = new QVBoxLayout(this);
  auto* heading = new QLabel("Search List", this);
  heading->setObjectName("Heading");
  heading->setAlignment(Qt::AlignCenter);
  QFont f = heading->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 4);
  heading->setFont(f);
  column->addWidget(heading);

  auto* frame = new QGroupBox("SEARCH CRITERIA", this);
  auto* grid = new QGridLayout(frame);
  search_box_ = new QComboBox(frame);
  search_box_->setObjectName("SearchBox");
  lock_type_box_ = new QComboBox(frame);
  lock_type_box_->setObjectName("LockTypeBox");
  lock_on_box_ = new TypedCombo("LockOnBox", frame);
  lock_on_box_->setMinimumWidth(220);
  auto caption = [frame](const char* text, QWidget* buddy) {
    auto* l = new QLabel(text, frame);
    l->setBuddy(buddy);
    return l;
  };
  grid->addWidget(caption("Search By:", search_box_), 0, 0);
  grid->addWidget(search_box_, 0, 1);
  grid->addWidget(caption("Lock Type:", lock_type_box_), 1, 0);
  grid->addWidget(lock_type_box_, 1, 1);
  grid->addWidget(caption("Lock on:", lock_on_box_), 2, 0);
  grid->addWidget(lock_on_box_, 2, 1);
  column->addWidget(frame);

  auto* note = new QLabel("*Note that SEARCH LIST only searches through the listed records.", this);
  note->setWordWrap(true);
  column->addWidget(note);

  auto* buttons = new QHBoxLayout();
  search_button_ = new QToolButton(this);
  search_button_->setObjectName("SearchButton");
  search_button_->setIcon(ThemeIcon("edit-find", QStyle::SP_DialogApplyButton, this));
  search_button_->setIconSize(QSize(28, 28));
  search_button_->setToolTip("SEARCH the listed records");
  quit_button_ = new QToolButton(this);
  quit_button_->setObjectName("Quitbutton");
  quit_button_->setIcon(ThemeIcon("window-close", QStyle::SP_DialogCancelButton, this));
  quit_button_->setIconSize(QSize(28, 28));
  quit_button_->setToolTip("QUIT without searching");
  buttons->addStretch(1);
  buttons->addWidget(search_button_);
  buttons->addWidget(quit_button_);
  buttons->addStretch(1);
  column->addLayout(buttons);

  entries_ = SearchByEntries(settings);
  // Entry 0 is left out, so row i of the box stands for entry i + 1; the lookups by row add the
  // one back.
  for (size_t i = 1; i < entries_.size(); ++i) search_box_->addItem(UiText(entries_[i].text));
  for (const std::string& t : LockTypeEntries()) lock_type_box_->addItem(UiText(t));
  search_box_->setCurrentIndex(0);
  lock_type_box_->setCurrentIndex(0);
  // Fills the lock-on box for the first row without moving focus. This needs entry 1 to exist,
  // since at() throws past the end.
  fieldChanged(0, false);

  // Typed keys reach the combo box, which hands them to its line edit directly.
  lock_on_box_->installEventFilter(this);
  lock_on_box_->lineEdit()->installEventFilter(this);
  // The activated signal comes from a user's choice only, so setting the index in code does not
  // run fieldChanged again.
  connect(search_box_, &QComboBox::activated, this, [this](int i) { fieldChanged(i, true); });
  connect(search_button_, &QToolButton::clicked, this, &SearchListDialog::search);
  connect(quit_button_, &QToolButton::clicked, this, &QDialog::close);

  AddAccessKeys(this);
  NameControls(this);
  adjustSize();
  CenterOnScreen(this);
}

// Only the search field's row is shifted: row 2 in both boxes gives SearchByAt(3) but
// LockTypeAt(2).
SearchCriteria SearchListDialog::criteria() const {
  return {SearchByAt(search_box_->currentIndex() + 1), LockTypeAt(lock_type_box_->currentIndex()),
          SearchText(lock_on_box_->currentText())};
}

void SearchListDialog::fieldChanged(int index, bool move_focus) {
  lock_on_box_->clear();
  lock_on_box_->setEditText(QString());
  if (!entries_.at(static_cast<size_t>(index) + 1).available) {
    prompts_.inform(kNotValidChoiceMessage, Icon::Exclamation);
    search_box_->setCurrentIndex(0);
    return;
  }
  LockOnChoices choices = LockOnChoicesFor(SearchByAt(index + 1), year_, lists_);
  for (const std::string& item : choices.items) lock_on_box_->addItem(UiText(item));
  // Set after the items are added, because the first item added to an empty editable combo box
  // becomes its text.
  lock_on_box_->setEditText(choices.set_text ? UiText(choices.text) : QString());
  if (!move_focus) return;
  // Pending events such as repaints run before focus moves; key presses are held back, not
  // dropped.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  lock_on_box_->setFocus(Qt::OtherFocusReason);
  lock_on_box_->lineEdit()->selectAll();  // typing replaces a preset ("10", "ANYONE")
}

void SearchListDialog::search() {
  if (on_search_) on_search_(criteria());
  else close();
}

bool SearchListDialog::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == lock_on_box_ || watched == lock_on_box_->lineEdit()) && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      search();
      // The key stops here, so neither the combo box nor the dialog acts on Enter as well. A close
      // in search() defers the deletion, so returning is still valid.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace vantrel
