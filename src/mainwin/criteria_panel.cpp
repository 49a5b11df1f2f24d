// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwin/criteria_panel.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/form_controls.h"
#include "platform/ui_text.h"

namespace vantrel {

// Holds the main window's search controls and turns what they show into SearchCriteria.
// setEntries() has to fill the boxes first, and from then on a row in Search By is also an index
// into entries_. A choice from the list, a preset, a reset and a keyboard step all go through
// chooseSearchBy(), which shows or hides the lock fields and refills Lock On. The panel does not
// search: it emits signals that carry the criteria or tell that a criterion was set.
CriteriaPanel::CriteriaPanel(Prompts& prompts, const Clock& clock, const PickLists& lists, QWidget* parent)
    : QGroupBox("SEARCH CRITERIA", parent), prompts_(prompts), clock_(clock), lists_(lists) {
  setObjectName("Panel3D3");
  auto* v = new QVBoxLayout(this);

  auto* row = new QHBoxLayout();
  search_by_ = new QComboBox(this);
  auto* search_by_caption = Caption("Search By:", this, "Label10", search_by_);
  search_by_->setObjectName("SearchBox");
  search_by_->setToolTip("FIELD(part of record) that will be searched");
  search_by_->setMaxVisibleItems(15);
  reset_ = new QPushButton("Reset", this);
  reset_->setObjectName("ResetButton");
  reset_->setToolTip("RESETs to NO CRITERIA");
  row->addWidget(search_by_caption);
  row->addWidget(search_by_, 1);
  row->addWidget(reset_);
  v->addLayout(row);

  lock_frame_ = new QFrame(this);
  lock_frame_->setObjectName("LockFrame");
  lock_frame_->setFrameShape(QFrame::StyledPanel);
  auto* lock = new QGridLayout(lock_frame_);
  lock_type_ = new QComboBox(lock_frame_);
  lock_type_->setObjectName("LockTypeBox");
  lock_type_->setToolTip("SHOW and IF an item meets the search criteria by how it compares to the LOCK ON text");
  lock_on_ = EditableCombo("LockOnBox", lock_frame_);
  lock_on_->setToolTip("TEXT or VALUE to search for   (enter your own, or, if available, choose from list)");
  // The combo box and its line edit are both watched, so Enter is caught whichever of them
  // receives the key.
  for (QWidget* w : typingControls()) w->installEventFilter(this);
  search_by_->installEventFilter(this);
  lock->addWidget(Caption("Lock Type:", lock_frame_, "Label12", lock_type_), 0, 0);
  lock->addWidget(lock_type_, 0, 1);
  lock->addWidget(Caption("Lock on:", lock_frame_, "Label11", lock_on_), 1, 0);
  lock->addWidget(lock_on_, 1, 1);
  lock->setColumnStretch(1, 1);
  v->addWidget(lock_frame_);

  list_ = new QPushButton("LIST ALL RECORDS", this);
  list_->setObjectName("SearchButton");
  list_->setToolTip("Create LIST (of search criteria matches)");
  return_to_list_ = new QPushButton("RETURN TO EXISTING LIST", this);
  return_to_list_->setObjectName("RTLButton");
  v->addWidget(list_);
  v->addWidget(return_to_list_);
  v->addStretch(1);

  connect(reset_, &QPushButton::clicked, this, &CriteriaPanel::reset);
  // activated reports the user's choices and not setCurrentIndex(), so chooseSearchBy() can move
  // the box without being called again. It also fires when the same entry is picked again, which
  // clears Lock On and presets it afresh.
  connect(search_by_, &QComboBox::activated, this, [this](int s) { chooseSearchBy(SearchByAt(s)); });
  connect(list_, &QPushButton::clicked, this, [this] { emit listRequested(criteria()); });
  connect(return_to_list_, &QPushButton::clicked, this, &CriteriaPanel::returnToListRequested);
}

std::vector<QWidget*> CriteriaPanel::typingControls() const {
  std::vector<QWidget*> out{lock_on_};
  if (lock_on_->lineEdit()) out.push_back(lock_on_->lineEdit());
  return out;
}

// Can be called again after the settings change, but the closing reset then drops the criterion
// the user had chosen. entries_ and the box are filled in the same order, since rows are used as
// indexes into entries_.
void CriteriaPanel::setEntries(const Settings& settings) {
  lock_type_->clear();
  for (const std::string& t : LockTypeEntries()) lock_type_->addItem(UiText(t));
  entries_ = SearchByEntries(settings);
  search_by_->clear();
  for (const SearchByEntry& e : entries_) search_by_->addItem(UiText(e.text));
  reset();
}

// An empty box has index -1, which is read here as row 0. With no criterion chosen, Lock Type
// still reports its last row although its frame is hidden.
SearchCriteria CriteriaPanel::criteria() const {
  SearchCriteria c;
  c.search_by = SearchByAt(std::max(0, search_by_->currentIndex()));
  c.lock_type = LockTypeAt(std::max(0, lock_type_->currentIndex()));
  c.lock_on = SearchText(lock_on_->currentText());
  return c;
}

void CriteriaPanel::chooseSearchBy(SearchBy s) {
  const int index = EntryIndex(s);
  search_by_->setCurrentIndex(index);
  // Done before the early returns, so that no text from the previous field stays behind in the
  // hidden frame for criteria() to read.
  lock_on_->clear();
  // This reset() calls the method again with NoCriteria, so that entry must itself be available or
  // the calls would not end. An index of -1 skips the check and is treated as no criteria below.
  if (index >= 0 && static_cast<size_t>(index) < entries_.size() && !entries_[static_cast<size_t>(index)].available) {
    prompts_.inform(kNotValidChoiceMessage, Icon::Exclamation);
    reset();
    return;
  }
  if (index <= 0) {
    lock_frame_->hide();
    list_->setText("LIST ALL RECORDS");
    emit criterionSet(false);
    return;
  }
  list_->setText("LIST RECORDS THAT MATCH CRITERIA");
  // Emitted before the lock fields are preset: a directly connected slot that calls criteria()
  // sees the new Search By with the old Lock Type row and an empty Lock On.
  emit criterionSet(true);
  lock_frame_->show();
  lock_type_->setCurrentIndex(0);
  lock_on_->setEditText(QString());
  LockOnChoices choices = LockOnChoicesFor(s, clock_.today().year, lists_);
  for (const std::string& item : choices.items) lock_on_->addItem(UiText(item));
  // Must follow the loop, because Qt selects the first item added to an empty box and puts its
  // text in the edit line.
  lock_on_->setEditText(choices.set_text ? UiText(choices.text) : QString());
  if (stepping_) return;  // stepping through Search By: the keyboard stays there
  lock_on_->setFocus(Qt::OtherFocusReason);
  lock_on_->lineEdit()->selectAll();  // typing replaces a preset ("10", "ANYONE")
}

// Search By goes first, since choosing it sets Lock Type to row 0 and refills Lock On, which would
// overwrite the preset's values.
void CriteriaPanel::setPreset(const QuickListPreset& preset) {
  chooseSearchBy(preset.s);
  lock_type_->setCurrentIndex(EntryIndex(preset.t));
  lock_on_->setEditText(UiText(preset.lock_on));
}

// At 15 twips to the pixel, 615 / 15 = 41 and 345 / 15 = 23.
void CriteriaPanel::setListExists(bool exists) {
  // 615 twips tall alone, 345 with RETURN TO EXISTING LIST below it.
  list_->setFixedHeight(exists ? 23 : 41);
  return_to_list_->setVisible(exists);
}

void CriteriaPanel::focusSearchBy() { search_by_->setFocus(Qt::ShortcutFocusReason); }

bool CriteriaPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_by_ && event->type() == QEvent::KeyPress && !search_by_->view()->isVisible()) {
    // Up, Down, Home, End and the page keys step through the entries and keep the
    // keyboard in the box (a choice from the open list moves on to Lock On);
    // entries the settings hide are stepped over.
    auto* key = static_cast<QKeyEvent*>(event);
    const int count = search_by_->count();
    const int now = search_by_->currentIndex();
    int step = 0, from = now;
    // Home and End start just outside the list so that the first step lands on an end row: with 5
    // entries, End starts at 5 and tries row 4.
    switch (key->key()) {
      case Qt::Key_Up: step = -1; break;
      case Qt::Key_Down: step = 1; break;
      case Qt::Key_PageUp:
      case Qt::Key_Home: step = 1, from = -1; break;
      case Qt::Key_PageDown:
      case Qt::Key_End: step = -1, from = count; break;
      default: break;
    }
    // Arrow keys on the number pad carry KeypadModifier, so it is masked out. Other modifiers
    // leave the key to the box.
    if (step != 0 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      int to = from + step;
      // From row 1 with row 2 hidden, Down tries 2 and settles on 3. If no available row is left,
      // the index runs off the list and the box stays put.
      while (to >= 0 && to < count && static_cast<size_t>(to) < entries_.size() &&
             !entries_[static_cast<size_t>(to)].available)
        to += step;
      if (to >= 0 && to < count && to != now) {
        stepping_ = true;
        chooseSearchBy(SearchByAt(to));
        stepping_ = false;
      }
      // The key is consumed even when nothing moved; otherwise the combo box would handle it
      // itself and could land on a hidden entry.
      return true;
    }
  }
  if (watched != search_by_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      emit listRequested(criteria());
      // Consumed so that the same Enter is not handled a second time further on.
      return true;
    }
  }
  return QGroupBox::eventFilter(watched, event);
}

}  // namespace vantrel
