// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/header_editor_dialog.h"
#include "platform/ui_text.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

#include "lists/list_window.h"
#include "platform/accessible_names.h"
#include "platform/busy_window.h"
#include "storage/settings_file.h"

namespace vantrel {

namespace {

// Edits the columns of one list header through a grid of controls, working on a copy of the stored
// layout. Each button click or field choice changes layout_ and then calls refresh, which rewrites
// the labels from it, so the labels hold no state of their own. The constructor builds the columns
// first, then fills the drop-downs, then runs the first refresh. The settings stay untouched until
// save copies the layout into them, so quitting simply drops the edits.
QString Indexed(const char* name, int j) { return QString("%1(%2)").arg(name).arg(j); }

QLabel* NumberLabel(const QString& name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setAlignment(Qt::AlignCenter);
  l->setFrameShape(QFrame::StyledPanel);
  l->setFrameShadow(QFrame::Sunken);
  l->setMinimumWidth(36);
  return l;
}

}  // namespace

// Settings and prompts are kept by reference and must outlive the dialog. The layout is loaded
// once here; later changes to the stored header do not reach an open editor.
HeaderEditorDialog::HeaderEditorDialog(Settings& settings, int header, Prompts& prompts, std::string settings_dir,
                                       QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      prompts_(prompts),
      dir_(std::move(settings_dir)),
      layout_(HeaderLayout::Load(settings, header)) {
  setObjectName("HeaderForm");
  setWindowTitle("ZOR - Header Editor");
  // The dialog frees itself when it closes, so it has to be created with new and not used after
  // that.
  setAttribute(Qt::WA_DeleteOnClose);

  auto* column = new QVBoxLayout(this);
  header_panel_ = new QLabel(QString::fromStdString(layout_.PanelCaption()), this);
  header_panel_->setObjectName("Panel");
  header_panel_->setAlignment(Qt::AlignCenter);
  header_panel_->setFrameShape(QFrame::Panel);
  header_panel_->setFrameShadow(QFrame::Raised);
  QFont f = header_panel_->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 3);
  header_panel_->setFont(f);
  column->addWidget(header_panel_);

  auto* grid = new QGridLayout();
  // Two rows of four: j = 5 lands in row 1, column 1 of the grid.
  for (int j = 0; j < kListColumns; ++j) grid->addWidget(buildColumn(j), j / 4, j % 4);
  column->addLayout(grid);

  auto* totals = new QHBoxLayout();
  totals->addWidget(new QLabel("*NOTE: Total Width of Screen Viewing Area is 86.", this));
  totals->addStretch(1);
  auto* total_caption = new QLabel("TOTAL WIDTH >", this);
  totals->addWidget(total_caption);
  grand_total_ = NumberLabel("GrandTotal", this);
  NameValue(total_caption, grand_total_);
  totals->addWidget(grand_total_);
  column->addLayout(totals);

  auto* buttons = new QHBoxLayout();
  save_button_ = new QPushButton("&Save Changes", this);
  save_button_->setObjectName("SaveButton");
  quit_button_ = new QPushButton("&Quit", this);
  quit_button_->setObjectName("QuitButton");
  buttons->addStretch(1);
  buttons->addWidget(save_button_);
  buttons->addWidget(quit_button_);
  column->addLayout(buttons);

  // Filling the drop-downs is no user's choice: only `activated` runs the field rule.
  const std::vector<std::string> entries = HeaderLayout::FieldEntries(settings_);
  // Entries are in field code order, so a code is also its index in the box. A code outside the
  // list shows entry 0, but layout_ keeps it, and save writes it back unless the user picks a
  // field for that column.
  for (int j = 0; j < kListColumns; ++j) {
    QComboBox* box = columns_[j].field_box;
    for (const std::string& e : entries) box->addItem(UiText(e));
    box->setCurrentIndex(
        layout_.column(j).code >= 0 && layout_.column(j).code < kFieldEntryCount ? layout_.column(j).code : 0);
  }
  // Needs the filled boxes, since it may set a box to entry 0; it also gives the labels their
  // first text.
  refresh();

  NameControls(this);
  connect(save_button_, &QPushButton::clicked, this, &HeaderEditorDialog::save);
  connect(quit_button_, &QPushButton::clicked, this, &QDialog::reject);
  adjustSize();
  CenterOnScreen(this);
}

// Builds the controls of column j and records them in columns_[j]. The frame owns the widgets and
// the dialog owns the frame, so the pointers in columns_ are only borrowed. Called once for each
// column.
QWidget* HeaderEditorDialog::buildColumn(int j) {
  auto* frame = new QGroupBox(QString("Column #%1").arg(j + 1), this);
  frame->setObjectName(Indexed("Frame", j));
  auto* grid = new QGridLayout(frame);
  ColumnControls& c = columns_[j];

  auto arrow = [&](const char* name, Qt::ArrowType direction, const char* tip) {
    auto* b = new QToolButton(frame);
    b->setObjectName(Indexed(name, j));
    b->setToolTip(QString("%1 (column #%2)").arg(tip).arg(j + 1));
    // The style's own arrow: the theme's pale icons looked disabled.
    b->setArrowType(direction);
    // Holding the button down repeats its click, so the value moves one step at a time with a
    // refresh after each, until the layout refuses to go further.
    b->setAutoRepeat(true);
    b->setAccessibleName(QString("%1, column #%2").arg(tip).arg(j + 1));
    return b;
  };

  c.field_box = new QComboBox(frame);
  c.field_box->setObjectName(Indexed("FieldBox", j));
  auto* field_caption = new QLabel("Field", frame);
  field_caption->setBuddy(c.field_box);
  grid->addWidget(field_caption, 0, 0, 1, 3);
  grid->addWidget(c.field_box, 1, 0, 1, 3);

  c.field_box->setAccessibleName(QString("Field, column #%1").arg(j + 1));
  auto* width_caption = new QLabel("Column Width", frame);
  grid->addWidget(width_caption, 2, 0, 1, 3);
  c.narrower_button = arrow("CWdecrease", Qt::LeftArrow, "Narrower column");
  c.column_width = NumberLabel(Indexed("ColumnWidth", j), frame);
  c.wider_button = arrow("CWincrease", Qt::RightArrow, "Wider column");
  grid->addWidget(c.narrower_button, 3, 0);
  grid->addWidget(c.column_width, 3, 1);
  grid->addWidget(c.wider_button, 3, 2);
  // Each value is read by its own text, its caption and its column's frame through the relation.
  NameValue(width_caption, c.column_width);

  // True for columns 0 to 6. For column 7 the spaces label and both its buttons stay null, which
  // is why the code below and refresh test them before use.
  if (HeaderLayout::HasTrailingSpaces(j)) {
    auto* spaces_caption = new QLabel("Trailing Spaces", frame);
    grid->addWidget(spaces_caption, 4, 0, 1, 3);
    c.fewer_spaces_button = arrow("TSdecrease", Qt::LeftArrow, "Fewer trailing spaces");
    c.trailing_spaces = NumberLabel(Indexed("TrailingSpaces", j), frame);
    c.more_spaces_button = arrow("TSincrease", Qt::RightArrow, "More trailing spaces");
    grid->addWidget(c.fewer_spaces_button, 5, 0);
    grid->addWidget(c.trailing_spaces, 5, 1);
    grid->addWidget(c.more_spaces_button, 5, 2);
    NameValue(spaces_caption, c.trailing_spaces);
  } else {
    // The last column has no trailing spaces: their rows keep their room, so
    // its frame is laid out as the others are.
    auto* room = new QLabel("Trailing Spaces", frame);
    auto* arrow_room = new QToolButton(frame);
    arrow_room->setArrowType(Qt::LeftArrow);
    for (QWidget* w : std::initializer_list<QWidget*>{room, arrow_room}) {
      QSizePolicy keep = w->sizePolicy();
      // A layout gives a hidden widget no room unless its size policy asks for it.
      keep.setRetainSizeWhenHidden(true);
      w->setSizePolicy(keep);
      w->hide();
    }
    grid->addWidget(room, 4, 0, 1, 3);
    grid->addWidget(arrow_room, 5, 0);
  }

  auto* min_caption = new QLabel("MIN", frame);
  auto* max_caption = new QLabel("MAX", frame);
  grid->addWidget(min_caption, 6, 0);
  grid->addWidget(max_caption, 6, 2);
  c.min_width = NumberLabel(Indexed("MinWidth", j), frame);
  c.max_width = NumberLabel(Indexed("MaxWidth", j), frame);
  NameValue(min_caption, c.min_width);
  NameValue(max_caption, c.max_width);
  grid->addWidget(c.min_width, 7, 0);
  grid->addWidget(c.max_width, 7, 2);
  auto* total_caption = new QLabel("Total Width", frame);
  grid->addWidget(total_caption, 8, 0, 1, 3);
  c.total_width = NumberLabel(Indexed("TotalWidth", j), frame);
  NameValue(total_caption, c.total_width);
  grid->addWidget(c.total_width, 9, 1);

  // The index is passed on as the field code. ChooseField also resets the width to the field's
  // minimum and the trailing spaces to 1: entry 3 gives width 10, gap 1. The lambda holds j by
  // value because it outlives this call.
  connect(c.field_box, &QComboBox::activated, this, [this, j](int entry) {
    layout_.ChooseField(j, entry, settings_);
    refresh();
  });
  connect(c.narrower_button, &QToolButton::clicked, this, [this, j] {
    layout_.DecreaseWidth(j);
    refresh();
  });
  connect(c.wider_button, &QToolButton::clicked, this, [this, j] {
    layout_.IncreaseWidth(j);
    refresh();
  });
  // One test covers both buttons, as they are created together.
  if (c.fewer_spaces_button) {
    connect(c.fewer_spaces_button, &QToolButton::clicked, this, [this, j] {
      layout_.DecreaseTrailing(j);
      refresh();
    });
    connect(c.more_spaces_button, &QToolButton::clicked, this, [this, j] {
      layout_.IncreaseTrailing(j);
      refresh();
    });
  }
  return frame;
}

// Redraws every column from layout_, not just the changed one, which keeps the callers simple and
// the grand total in step. Call it after any change to layout_.
void HeaderEditorDialog::refresh() {
  for (int j = 0; j < kListColumns; ++j) {
    const HeaderColumn& col = layout_.column(j);
    ColumnControls& c = columns_[j];
    // A field taken out of use shows as NOT IN USE, the entry of code 0.
    if (col.code == 0 && c.field_box->currentIndex() != 0) c.field_box->setCurrentIndex(0);
    c.column_width->setText(QString::number(col.width));
    if (c.trailing_spaces) c.trailing_spaces->setText(QString::number(col.gap));
    c.min_width->setText(QString::number(HeaderLayout::MinWidth(col.code)));
    c.max_width->setText(QString::number(HeaderLayout::MaxWidth(col.code)));
    // Width plus trailing spaces, so 10 and 1 show 11; the last column counts its width alone.
    c.total_width->setText(QString::number(layout_.TotalWidth(j)));
  }
  grand_total_->setText(QString::number(layout_.GrandTotal()));
}

// Copies the layout into the settings in memory first, because both the file write and the
// callback work from them. A failed write is reported, but the new layout stays in force in
// memory, so the callback still runs and the dialog still closes.
void HeaderEditorDialog::save() {
  layout_.SaveTo(settings_);
  if (Status s = SaveSettings(settings_, dir_); !s) prompts_.inform(s.message(), Icon::Stop);
  // Runs before accept, while the dialog still exists, since accepting leads to its deletion.
  if (on_saved_) on_saved_();
  accept();
}

}  // namespace vantrel
