// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/sort_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include "common/ansi_text.h"
#include "common/timing_marks.h"
#include "platform/access_keys.h"
#include "platform/accessible_names.h"
#include "platform/busy_window.h"
#include "platform/tooltip_switch.h"
#include "platform/ui_text.h"

namespace vantrel {
namespace {

// Shows a modal dialog that gathers a primary key, an optional secondary key and a direction, then
// sorts the library with them. The constructor builds the controls before it gives them access
// keys and accessible names. Start SORT reads the radio buttons through keys(), passes the result
// to SortLibrary and closes the dialog only when the sort succeeds; the other outcomes show a
// message and leave it open. The press itself is kept in a flag apart from the dialog's result,
// and that flag is what the launcher returns.
constexpr const char* kAttention =
    "On networks, make sure that no other stations are accessing the library file that is about to be "
    "sorted.  DO NOT sort from a floppy.";

// A caption taken from the settings: an ampersand there is a character, not an
// access key.
QString SettingsCaption(std::string_view ansi) { return UiText(Trim(ansi)).replace('&', "&&"); }

// The caption becomes button text, where a single ampersand marks an access key, so text from the
// settings has to go through SettingsCaption first. The parent owns the button and also groups it:
// radio buttons with the same parent exclude each other.
QRadioButton* MakeOption(QWidget* parent, const char* name, const QString& caption, const char* tip) {
  auto* b = new QRadioButton(caption, parent);
  b->setObjectName(name);
  b->setToolTip(QString::fromUtf8(tip));
  return b;
}

}  // namespace

// The result of exec() is not used, because it tells only how the dialog closed. After a failed
// sort followed by QUIT, exec() reports a rejection while startPressed() is still true.
bool OpenSortWindow(Services& services, QWidget* main) {
  SortWindow window(services, main);
  window.exec();
  return window.startPressed();
}

SortWindow::SortWindow(Services& services, QWidget* parent) : QDialog(parent), services_(services) {
  setObjectName("SortForm");
  // Titled by what it does, as the program's other windows are ("ZOR Inventory").
  setWindowTitle("ZOR Sort Library");
  setModal(true);
  buildControls();
  AddAccessKeys(this);
  // The two columns offer the same fields, told apart on screen by their frames
  // and letter case; a screen reader names them apart ("Primary: Title").
  auto caption = [](const QAbstractButton* b) {
    // A doubled ampersand stands for a real one, a single one for an access key. The doubles are
    // parked as character 1 so that removing the singles spares them: "R&&B &Title" ends as "R&B
    // Title".
    QString t = b->text();
    return t.replace("&&", QString(QChar(1))).remove('&').replace(QChar(1), '&');
  };
  for (QRadioButton* b : primary_) b->setAccessibleName("Primary: " + caption(b));
  for (QRadioButton* b : secondary_) b->setAccessibleName("Secondary: " + caption(b));
  NameControls(this);
}

// Qt's default Tab order follows the order in which widgets are created, so moving a block here
// also changes how the keyboard travels through the window.
void SortWindow::buildControls() {
  const Settings& settings = services_.settings;
  primary_frame_ = new QGroupBox("SORT BY  (primary)", this);
  primary_frame_->setObjectName("Frame3D2");
  title_option_ =
      MakeOption(primary_frame_, "tioption", SettingsCaption(settings.TitleCaption.stored()), "Sort by TITLE");
  artist_option_ =
      MakeOption(primary_frame_, "aroption", SettingsCaption(settings.ArtistCaption.stored()), "Sort by ARTIST");
  category_option_ = MakeOption(primary_frame_, "catoption", "Category", "Sort by CATEGORY");
  rating_option_ = MakeOption(primary_frame_, "raoption", "Personal Rating", "Sort by PERSONAL RATING");
  media_type_option_ = MakeOption(primary_frame_, "meoption", "Media Type", "Sort by MEDIA TYPE");
  catalog_number_option_ = MakeOption(primary_frame_, "caoption", "Catalog Number", "Sort by CATALOG NUMBER");
  title_option_->setChecked(true);
  // A disabled option cannot be chosen by the user, and Title is the one checked at the start, so
  // a hidden rating field does not become the primary key.
  rating_option_->setEnabled(!HiddenBySettings(settings, ItemField::Personal_Rating));
  // keys() maps position i here to kSortPrimaryFields[i], so both orders must change together. The
  // array takes its size from that list: a field added there without a button here leaves a null
  // pointer that the loops would follow.
  primary_ = {title_option_,  artist_option_,     category_option_,
              rating_option_, media_type_option_, catalog_number_option_};
  auto* primary = new QVBoxLayout(primary_frame_);
  for (QRadioButton* b : primary_) primary->addWidget(b);

  secondary_sort_check_ = new QCheckBox("Use SECONDARY SORT for primary duplicates", this);
  secondary_sort_check_->setObjectName("SSoption");
  secondary_sort_check_->setToolTip(
      "If CHECKED, and sort encounters matches in primary field, it will 'sub-sort' them by the secondary field");

  secondary_frame_ = new QGroupBox("SECONDARY SORT", this);
  secondary_frame_->setObjectName("SSframe");
  // The caption is uppercased while it is still stored ANSI text, before SettingsCaption converts
  // it for display.
  secondary_title_option_ = MakeOption(secondary_frame_, "SToption",
                                       SettingsCaption(AnsiUpper(settings.TitleCaption.stored())), "Sub-Sort by TITLE");
  secondary_artist_option_ = MakeOption(
      secondary_frame_, "SAoption", SettingsCaption(AnsiUpper(settings.ArtistCaption.stored())), "Sub-Sort by ARTIST");
  secondary_media_type_option_ = MakeOption(secondary_frame_, "SMoption", "MEDIA TYPE", "Sub-Sort by MEDIA TYPE");
  // Title is the preset primary key, so presetting Artist here gives two different keys as soon as
  // the check box is ticked.
  secondary_artist_option_->setChecked(true);
  // toggled fires only on a change, so the disabled state that matches the cleared check box has
  // to be set by hand.
  secondary_frame_->setEnabled(false);
  secondary_ = {secondary_title_option_, secondary_artist_option_, secondary_media_type_option_};
  auto* secondary = new QVBoxLayout(secondary_frame_);
  for (QRadioButton* b : secondary_) secondary->addWidget(b);

  // Two options in a frame of their own exclude each other: exactly one order.
  order_frame_ = new QGroupBox("SORT ORDER", this);
  order_frame_->setObjectName("Frame3D1");
  forward_option_ = MakeOption(order_frame_, "aoption", "Forward", "Sorts Alphabetically FORWARD (A to Z)");
  reverse_option_ = MakeOption(order_frame_, "doption", "Reverse", "Sorts Alphabetically REVERSE (Z to A)");
  forward_option_->setChecked(true);
  auto* order = new QVBoxLayout(order_frame_);
  order->addWidget(forward_option_);
  order->addWidget(reverse_option_);

  start_button_ = new QPushButton("Start SORT", this);
  start_button_->setObjectName("Sort");
  cancel_button_ = new QPushButton("QUIT back to MAIN Screen", this);
  cancel_button_->setObjectName("CancelButton");
  // Buttons in a dialog are auto-default and would take Enter while focused. With that off, Enter
  // starts the sort even when QUIT has the focus; Space still presses the focused button.
  for (QPushButton* b : {start_button_, cancel_button_}) b->setAutoDefault(false);
  // Enter starts the sort from wherever the keys were chosen; Escape is QUIT.
  start_button_->setDefault(true);

  attention_frame_ = new QGroupBox("ATTENTION", this);
  attention_frame_->setObjectName("Frame3D3");
  auto* attention = new QLabel(kAttention, attention_frame_);
  attention->setObjectName("AttentionLabel");
  attention->setWordWrap(true);
  (new QVBoxLayout(attention_frame_))->addWidget(attention);

  auto* right = new QVBoxLayout;
  right->addWidget(secondary_sort_check_);
  right->addWidget(secondary_frame_);
  right->addWidget(order_frame_);
  right->addStretch(1);
  auto* keys = new QHBoxLayout;
  keys->addWidget(primary_frame_);
  keys->addLayout(right);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(start_button_);
  buttons->addStretch(1);
  buttons->addWidget(cancel_button_);
  auto* top = new QVBoxLayout(this);
  top->addLayout(keys);
  top->addWidget(attention_frame_);
  top->addLayout(buttons);

  // Disabling the frame keeps its checked option, so keys() must test the check box and not the
  // radio buttons alone.
  connect(secondary_sort_check_, &QCheckBox::toggled, secondary_frame_, &QWidget::setEnabled);
  connect(start_button_, &QPushButton::clicked, this, [this] { StartSort(); });
  connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
}

void SortWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for instance on restoring a minimised
  // window. Skipping them and later shows leaves the window where the user moved it.
  if (event->spontaneous() || centred_) return;
  centred_ = true;
  // The main window's pop-up help setting holds here too.
  services_.tooltips.setEnabled(services_.settings.PopupHelp);
  CenterOnScreen(this);
}

// With the check box cleared, k.secondary keeps the value SortKeys starts with.
SortKeys SortWindow::keys() const {
  SortKeys k;
  for (size_t i = 0; i < primary_.size(); ++i)
    if (primary_[i]->isChecked()) k.primary = kSortPrimaryFields[i];
  if (secondary_sort_check_->isChecked())
    for (size_t i = 0; i < secondary_.size(); ++i)
      if (secondary_[i]->isChecked()) k.secondary = kSortSecondaryFields[i];
  k.reverse = reverse_option_->isChecked();
  return k;
}

void SortWindow::StartSort() {
  TimingMark("button sort");
  // Pressing Start SORT forgets the record list, whatever the sort comes to.
  start_pressed_ = true;
  // Declared outside the block so that it outlives the busy scope, which ends before a message is
  // shown or the dialog closes.
  Result<SortOutcome> result;
  {
    // A quit asked for now waits until the new library is in place.
    BusyScope busy(this);
    result = SortLibrary(services_.library, keys(), services_.progress);
  }
  // Only Sorted closes the window. After the others the user can change the keys and press again,
  // and start_pressed_ stays true even if they then quit.
  switch (result.outcome) {
    case SortOutcome::Sorted: accept(); return;
    case SortOutcome::OverLimit: services_.prompts.inform(result.status.message(), Icon::Exclamation); return;
    case SortOutcome::KeysMatch:
    case SortOutcome::Failed: services_.prompts.inform(result.status.message(), Icon::Stop); return;
  }
}

}  // namespace vantrel
