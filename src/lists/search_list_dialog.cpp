/*
 * Gathers one search criterion from three combo boxes and hands it to a callback. Choosing a field
 * in Search By refills Lock on with the values and preset for that field, drawn from the pick
 * lists and year given at construction. The search button and Enter in Lock on both lead to
 * search(), which reads the controls afresh through criteria(). The callback has to be set with
 * setOnSearch before then; with none set, a search just closes the dialog.
 */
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

// The pick lists and prompts are kept by reference and must outlive the dialog, while the settings
// are read only during construction. Closing deletes the dialog, so create it with new and drop
// the pointer once it closes.
SearchListDialog::SearchListDialog(const Settings& settings, const PickLists& lists, int current_year, Prompts& prompts,
                                   QWidget* parent)
    : QDialog(parent), lists_(lists), year_(current_year), prompts_(prompts) {
  setObjectName("SearchList");
  setWindowTitle("Vantrel");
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
  SearchBox = new QComboBox(frame);
  SearchBox->setObjectName("SearchBox");
  LockTypeBox = new QComboBox(frame);
  LockTypeBox->setObjectName("LockTypeBox");
  LockOnBox = new TypedCombo("LockOnBox", frame);
  LockOnBox->setMinimumWidth(220);
  auto caption = [frame](const char* text, QWidget* buddy) {
    auto* l = new QLabel(text, frame);
    l->setBuddy(buddy);
    return l;
  };
  grid->addWidget(caption("Search By:", SearchBox), 0, 0);
  grid->addWidget(SearchBox, 0, 1);
  grid->addWidget(caption("Lock Type:", LockTypeBox), 1, 0);
  grid->addWidget(LockTypeBox, 1, 1);
  grid->addWidget(caption("Lock on:", LockOnBox), 2, 0);
  grid->addWidget(LockOnBox, 2, 1);
  column->addWidget(frame);

  auto* note = new QLabel("*Note that SEARCH LIST only searches through the listed records.", this);
  note->setWordWrap(true);
  column->addWidget(note);

  auto* buttons = new QHBoxLayout();
  SearchButton = new QToolButton(this);
  SearchButton->setObjectName("SearchButton");
  SearchButton->setIcon(ThemeIcon("edit-find", QStyle::SP_DialogApplyButton, this));
  SearchButton->setIconSize(QSize(28, 28));
  SearchButton->setToolTip("SEARCH the listed records");
  Quitbutton = new QToolButton(this);
  Quitbutton->setObjectName("Quitbutton");
  Quitbutton->setIcon(ThemeIcon("window-close", QStyle::SP_DialogCancelButton, this));
  Quitbutton->setIconSize(QSize(28, 28));
  Quitbutton->setToolTip("QUIT without searching");
  buttons->addStretch(1);
  buttons->addWidget(SearchButton);
  buttons->addWidget(Quitbutton);
  buttons->addStretch(1);
  column->addLayout(buttons);

  std::vector<std::string> entries = SearchByEntries(settings);
  // Entry 0 is left out, so row 0 shows entry 1. A lookup by row has to add the 1 back, as
  // criteria() and fieldChanged do.
  for (size_t i = 1; i < entries.size(); ++i) SearchBox->addItem(UiText(entries[i]));
  for (const std::string& t : LockTypeEntries()) LockTypeBox->addItem(UiText(t));
  SearchBox->setCurrentIndex(0);
  LockTypeBox->setCurrentIndex(0);
  // activated reports only the user's own choices, so the first field's values are loaded by hand.
  // The focus stays put, as the dialog is not on screen yet.
  fieldChanged(0, false);

  // Typed keys reach the combo box, which hands them to its line edit directly.
  LockOnBox->installEventFilter(this);
  LockOnBox->lineEdit()->installEventFilter(this);
  connect(SearchBox, &QComboBox::activated, this, [this](int i) { fieldChanged(i, true); });
  connect(SearchButton, &QToolButton::clicked, this, &SearchListDialog::search);
  connect(Quitbutton, &QToolButton::clicked, this, &QDialog::close);

  AddAccessKeys(this);
  NameControls(this);
  adjustSize();
  CenterOnScreen(this);
}

SearchCriteria SearchListDialog::criteria() const {
  return {SearchByAt(SearchBox->currentIndex() + 1), LockTypeAt(LockTypeBox->currentIndex()),
          SearchText(LockOnBox->currentText())};
}

void SearchListDialog::fieldChanged(int index, bool move_focus) {
  // Emptied before the check below, so that a refused choice leaves no values of the former field
  // behind.
  LockOnBox->clear();
  LockOnBox->setEditText(QString());
  if (SearchBox->itemText(index) == kNotApplicableEntry) {
    prompts_.inform(kNotValidChoiceMessage, Icon::Exclamation);
    SearchBox->setCurrentIndex(0);
    return;
  }
  LockOnChoices choices = LockOnChoicesFor(SearchByAt(index + 1), year_, lists_);
  for (const std::string& item : choices.items) LockOnBox->addItem(UiText(item));
  // Set after the items, because the first item added to an empty combo box becomes current and
  // fills the edit text.
  LockOnBox->setEditText(choices.set_text ? UiText(choices.text) : QString());
  if (!move_focus) return;
  // Pending events other than input are handled before the focus moves; keys typed meanwhile stay
  // queued.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  LockOnBox->setFocus(Qt::OtherFocusReason);
  LockOnBox->lineEdit()->selectAll();  // typing replaces a preset ("10", "ANYONE")
}

void SearchListDialog::search() {
  if (on_search_) on_search_(criteria());
  else close();
}

// Enter is used up here by returning true, so a press that reaches the combo box first is not also
// passed to its line edit, which would search a second time.
bool SearchListDialog::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == LockOnBox || watched == LockOnBox->lineEdit()) && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      search();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace vantrel
