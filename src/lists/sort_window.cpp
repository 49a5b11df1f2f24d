#include "lists/sort_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include "common/ansi_text.h"
#include "platform/access_keys.h"
#include "platform/accessible_names.h"
#include "platform/busy_window.h"
#include "platform/tooltip_switch.h"
#include "platform/ui_text.h"

namespace vantrel {
namespace {

constexpr const char* kAttention =
    "On networks, make sure that no other stations are accessing the library file that is about to be "
    "sorted.  DO NOT sort from a floppy.";

// A caption taken from the settings: an ampersand there is a character, not an
// access key.
QString SettingsCaption(std::string_view ansi) { return UiText(Trim(ansi)).replace('&', "&&"); }

QRadioButton* MakeOption(QWidget* parent, const char* name, const QString& caption, const char* tip) {
  auto* b = new QRadioButton(caption, parent);
  b->setObjectName(name);
  b->setToolTip(QString::fromUtf8(tip));
  return b;
}

}  // namespace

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
  NameControls(this);
}

void SortWindow::buildControls() {
  const Settings& settings = services_.settings;
  Frame3D2 = new QGroupBox("SORT BY  (primary)", this);
  Frame3D2->setObjectName("Frame3D2");
  tioption = MakeOption(Frame3D2, "tioption", SettingsCaption(settings.TitleCaption.stored()), "Sort by TITLE");
  aroption = MakeOption(Frame3D2, "aroption", SettingsCaption(settings.ArtistCaption.stored()), "Sort by ARTIST");
  catoption = MakeOption(Frame3D2, "catoption", "Category", "Sort by CATEGORY");
  raoption = MakeOption(Frame3D2, "raoption", "Personal Rating", "Sort by PERSONAL RATING");
  meoption = MakeOption(Frame3D2, "meoption", "Media Type", "Sort by MEDIA TYPE");
  caoption = MakeOption(Frame3D2, "caoption", "Catalog Number", "Sort by CATALOG NUMBER");
  tioption->setChecked(true);
  raoption->setEnabled(!HiddenBySettings(settings, ItemField::Personal_Rating));
  primary_ = {tioption, aroption, catoption, raoption, meoption, caoption};
  auto* primary = new QVBoxLayout(Frame3D2);
  for (QRadioButton* b : primary_) primary->addWidget(b);

  SSoption = new QCheckBox("Use SECONDARY SORT for primary duplicates", this);
  SSoption->setObjectName("SSoption");
  SSoption->setToolTip(
      "If CHECKED, and sort encounters matches in primary field, it will 'sub-sort' them by the secondary field");

  SSframe = new QGroupBox("SECONDARY SORT", this);
  SSframe->setObjectName("SSframe");
  SToption = MakeOption(SSframe, "SToption", SettingsCaption(AnsiUpper(settings.TitleCaption.stored())),
                        "Sub-Sort by TITLE");
  SAoption = MakeOption(SSframe, "SAoption", SettingsCaption(AnsiUpper(settings.ArtistCaption.stored())),
                        "Sub-Sort by ARTIST");
  SMoption = MakeOption(SSframe, "SMoption", "MEDIA TYPE", "Sub-Sort by MEDIA TYPE");
  SAoption->setChecked(true);
  SSframe->setEnabled(false);
  secondary_ = {SToption, SAoption, SMoption};
  auto* secondary = new QVBoxLayout(SSframe);
  for (QRadioButton* b : secondary_) secondary->addWidget(b);

  // Two options in a frame of their own exclude each other: exactly one order.
  Frame3D1 = new QGroupBox("SORT ORDER", this);
  Frame3D1->setObjectName("Frame3D1");
  aoption = MakeOption(Frame3D1, "aoption", "Forward", "Sorts Alphabetically FORWARD (A to Z)");
  doption = MakeOption(Frame3D1, "doption", "Reverse", "Sorts Alphabetically REVERSE (Z to A)");
  aoption->setChecked(true);
  auto* order = new QVBoxLayout(Frame3D1);
  order->addWidget(aoption);
  order->addWidget(doption);

  Sort = new QPushButton("Start SORT", this);
  Sort->setObjectName("Sort");
  CancelButton = new QPushButton("QUIT back to MAIN Screen", this);
  CancelButton->setObjectName("CancelButton");
  for (QPushButton* b : {Sort, CancelButton}) b->setAutoDefault(false);
  // Enter starts the sort from wherever the keys were chosen; Escape is QUIT.
  Sort->setDefault(true);

  Frame3D3 = new QGroupBox("ATTENTION", this);
  Frame3D3->setObjectName("Frame3D3");
  auto* attention = new QLabel(kAttention, Frame3D3);
  attention->setObjectName("AttentionLabel");
  attention->setWordWrap(true);
  (new QVBoxLayout(Frame3D3))->addWidget(attention);

  auto* right = new QVBoxLayout;
  right->addWidget(SSoption);
  right->addWidget(SSframe);
  right->addWidget(Frame3D1);
  right->addStretch(1);
  auto* keys = new QHBoxLayout;
  keys->addWidget(Frame3D2);
  keys->addLayout(right);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Sort);
  buttons->addStretch(1);
  buttons->addWidget(CancelButton);
  auto* top = new QVBoxLayout(this);
  top->addLayout(keys);
  top->addWidget(Frame3D3);
  top->addLayout(buttons);

  connect(SSoption, &QCheckBox::toggled, SSframe, &QWidget::setEnabled);
  connect(Sort, &QPushButton::clicked, this, [this] { StartSort(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void SortWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous() || centred_) return;
  centred_ = true;
  // The main window's pop-up help setting holds here too.
  services_.tooltips.setEnabled(services_.settings.PopupHelp);
  CenterOnScreen(this);
}

SortKeys SortWindow::keys() const {
  SortKeys k;
  for (size_t i = 0; i < primary_.size(); ++i)
    if (primary_[i]->isChecked()) k.primary = kSortPrimaryFields[i];
  if (SSoption->isChecked())
    for (size_t i = 0; i < secondary_.size(); ++i)
      if (secondary_[i]->isChecked()) k.secondary = kSortSecondaryFields[i];
  k.reverse = doption->isChecked();
  return k;
}

void SortWindow::StartSort() {
  // Pressing Start SORT forgets the record list, whatever the sort comes to.
  start_pressed_ = true;
  Result<SortOutcome> result;
  {
    // A quit asked for now waits until the new library is in place.
    BusyScope busy(this);
    result = SortLibrary(services_.library, keys(), services_.progress);
  }
  switch (result.outcome) {
    case SortOutcome::Sorted:
      accept();
      return;
    case SortOutcome::OverLimit:
      services_.prompts.inform(result.status.message(), Icon::Exclamation);
      return;
    case SortOutcome::KeysMatch:
    case SortOutcome::Failed:
      services_.prompts.inform(result.status.message(), Icon::Stop);
      return;
  }
}

}  // namespace vantrel
