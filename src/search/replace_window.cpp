// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/replace_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

#include "common/ansi_text.h"
#include "platform/access_keys.h"
#include "platform/accessible_names.h"
#include "platform/busy_window.h"
#include "platform/picture_button.h"
#include "platform/tooltip_switch.h"
#include "platform/ui_text.h"
#include "search/search_replace.h"

namespace vantrel {

// Replaces one value of a chosen field by another across the library, in a modal window that lives
// on the stack until exec() returns. The index of the field box steers the rest: it selects the
// suggestions, the length limit, the field read from the current record and the field the run
// works on. The names in the box and kReplaceFields must therefore keep the same order. The window
// gathers the input, while the search itself is done by the free function RunSearchAndReplace, and
// it closes by itself once that reports a change.
void OpenReplaceWindow(Services& services, QWidget* main, const ItemRecord& current) {
  ReplaceWindow window(services, current, main);
  window.exec();
}

// The record is copied into current_, whereas `services` is held by reference and must outlive the
// window.
ReplaceWindow::ReplaceWindow(Services& services, const ItemRecord& current, QWidget* parent)
    : QDialog(parent), services_(services), current_(current) {
  setObjectName("ReplaceForm");
  setWindowTitle("Vantrel");
  setModal(true);

  auto* column = new QVBoxLayout(this);
  auto* field_row = new QHBoxLayout();
  auto* within = new QLabel("WITHIN THE", this);
  field_box_ = new QComboBox(this);
  field_box_->setObjectName("FieldBox");
  field_box_->setToolTip("Field to Search");
  for (const char* name : kReplaceFieldNames) field_box_->addItem(name);
  within->setBuddy(field_box_);
  // The caption reads around the box: "WITHIN THE [Title] FIELD".
  within->setAccessibleName("WITHIN THE FIELD");
  field_row->addWidget(within);
  field_row->addWidget(field_box_, 1);
  field_row->addWidget(new QLabel("FIELD", this));
  column->addLayout(field_row);

  // Each call appends its frame to the column at once, so the order of the calls is the order on
  // screen; that is how CURRENT ends up between the two boxes.
  auto value_box = [this, column](const char* frame_caption, const char* name, const char* tip) {
    auto* frame = new QGroupBox(frame_caption, this);
    auto* box = new TypedCombo(name, frame);
    box->setToolTip(tip);
    box->setMinimumContentsLength(30);
    (new QVBoxLayout(frame))->addWidget(box);
    column->addWidget(frame);
    return box;
  };
  search_for_box_ =
      value_box("SEARCH FOR", "SearchForBox", "Within the chosen field, if a record matches this, it will be replaced");
  take_current_button_ = new QPushButton("CURRENT", this);
  take_current_button_->setObjectName("GFCRbutton");
  take_current_button_->setToolTip("Take the chosen field's value from the current record");
  take_current_button_->setAutoDefault(false);
  column->addWidget(take_current_button_, 0, Qt::AlignRight);
  replace_box_ = value_box("REPLACE WITH", "ReplaceBox", "Any search matches will be replaced with this");

  auto* buttons = new QHBoxLayout();
  // The doubled ampersand shows as a single one; alone it would mark a shortcut letter.
  replace_button_ = new QPushButton("Start SEARCH && REPLACE", this);
  replace_button_->setObjectName("ReplaceButton");
  replace_button_->setAutoDefault(false);
  quit_button_ = PictureButton(this, "QuitButton", "EXIT back to main screen", "window-close",
                               QStyle::SP_DialogCloseButton, 24, 36);
  buttons->addWidget(replace_button_, 1);
  buttons->addWidget(quit_button_);
  column->addLayout(buttons);

  connect(field_box_, &QComboBox::activated, this, [this](int) { FillReplaceLists(); });
  connect(take_current_button_, &QPushButton::clicked, this, &ReplaceWindow::TakeCurrentValue);
  connect(replace_button_, &QPushButton::clicked, this, &ReplaceWindow::RunSearchAndReplace);
  connect(quit_button_, &QToolButton::clicked, this, &QDialog::reject);
  AddAccessKeys(this);
  NameControls(this);
  field_box_->setCurrentIndex(0);
  // Called by hand because setCurrentIndex does not emit activated, the signal that refills the
  // lists when the user picks a field.
  FillReplaceLists();
}

void ReplaceWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The set-up below runs for the first real show alone, so a window the user has moved is not
  // centred again.
  if (event->spontaneous() || centred_) return;
  centred_ = true;
  services_.tooltips.setEnabled(services_.settings.PopupHelp);
  CenterOnScreen(this);
  search_for_box_->setFocus();
}

void ReplaceWindow::FillReplaceLists() {
  // A combo without a selection gives -1, which is treated as the first field to keep the array
  // index in range.
  const int index = std::max(0, field_box_->currentIndex());
  // Stays null for a field with no pick list, and both boxes then start without suggestions.
  const std::vector<std::string>* entries = nullptr;
  if (index == 0) entries = &services_.pick_lists.media_types;
  if (index == 1) entries = &services_.pick_lists.categories;
  for (TypedCombo* box : {search_for_box_, replace_box_}) {
    box->clear();
    if (entries)
      for (const std::string& e : *entries) box->addItem(UiText(e));
    // Adding to an empty combo selects its first item; blanking the text keeps that from standing
    // as a value the user chose. Changing the field thus discards both typed values.
    box->setEditText(QString());
    // What the field can hold; a longer replacement would be cut without a word.
    box->lineEdit()->setMaxLength(static_cast<int>(FieldWidth(kReplaceFields[index])));
  }
  search_for_box_->setFocus();
}

void ReplaceWindow::TakeCurrentValue() {
  const ItemField field = kReplaceFields[std::max(0, field_box_->currentIndex())];
  // The trailing blanks of the stored field are trimmed off; the replacement box is left alone.
  search_for_box_->setEditText(UiText(TrimRight(Text(current_, field))));
}

void ReplaceWindow::RunSearchAndReplace() {
  bool changed = false;
  {
    BusyScope busy(this);
    // The qualifier is needed, since the member of the same name hides the free function. The
    // enclosing block ends the busy state before the window may close.
    changed = vantrel::RunSearchAndReplace(
        services_.library, field_box_->currentIndex(), search_for_box_->currentText().toStdString(),
        replace_box_->currentText().toStdString(), services_.progress, services_.prompts);
  }
  // With nothing changed the window stays open, its values in place for another try.
  if (changed) accept();
}

}  // namespace vantrel
