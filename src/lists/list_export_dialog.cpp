// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/list_export_dialog.h"
#include "platform/ui_text.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "lists/list_window.h"
#include "platform/access_keys.h"
#include "platform/accessible_names.h"
#include "platform/busy_window.h"
#include "platform/picture_button.h"

namespace vantrel {

// Lets the user pick a style, fields and page breaks for the text export, then runs it. The
// constructor builds the controls and ends in styleChosen, which shows the field and page frames
// just for the multi-line style and fits the window to them. EXPORT leads to exportList, which
// takes the choices from options, asks for confirmation, writes the file and closes the dialog.
ListExportDialog::ListExportDialog(const RecordList& list, Library& library, const Settings& settings, Prompts& prompts,
                                   Progress& progress, std::string directory, QWidget* parent)
    : QDialog(parent),
      list_(list),
      library_(library),
      settings_(settings),
      prompts_(prompts),
      progress_(progress),
      dir_(std::move(directory)) {
  setObjectName("ExpListForm");
  setWindowTitle("EXPORT List to Text File  (LIST.TXT)");
  // Closing also deletes the dialog, so it has to be created with new, and a pointer to it is dead
  // once it has closed.
  setAttribute(Qt::WA_DeleteOnClose);

  auto* row = new QHBoxLayout(this);
  row->setSizeConstraint(QLayout::SetFixedSize);  // the dialog follows the frames shown

  auto* left = new QVBoxLayout();
  auto* style_frame = new QGroupBox("STYLE", this);
  auto* style_column = new QVBoxLayout(style_frame);
  single_line_option_ = new QRadioButton("SINGLE-LINE (as shown)", style_frame);
  single_line_option_->setObjectName("poption(1)");
  multi_line_option_ = new QRadioButton("CUSTOM MULTI-LINE", style_frame);
  multi_line_option_->setObjectName("poption(2)");
  // Ticked before toggled is connected below; otherwise styleChosen would run here while the two
  // frames it shows or hides are still null.
  single_line_option_->setChecked(true);
  style_column->addWidget(single_line_option_);
  style_column->addWidget(multi_line_option_);
  left->addWidget(style_frame);

  auto* buttons = new QHBoxLayout();
  export_button_ = new QPushButton("EXPORT", this);
  export_button_->setObjectName("Command1");
  quit_button_ = new QToolButton(this);
  quit_button_->setObjectName("Command2");
  quit_button_->setIcon(ThemeIcon("window-close", QStyle::SP_DialogCancelButton, this));
  quit_button_->setIconSize(QSize(24, 24));
  quit_button_->setToolTip("QUIT without exporting");
  buttons->addWidget(export_button_);
  buttons->addWidget(quit_button_);
  left->addLayout(buttons);
  left->addStretch(1);
  row->addLayout(left);

  fields_frame_ = new QGroupBox("Fields to include", this);
  fields_frame_->setObjectName("FieldsFrame");
  auto* grid = new QGridLayout(fields_frame_);
  // Nine boxes to a column: field 8 ends the first column, field 9 starts the second, and the
  // notes, field 16, land in row 7 of it. Hidden fields get a box as well, so the array index
  // stays the field index.
  for (int i = 0; i < kExportFieldCount; ++i) {
    field_checks_[i] = new QCheckBox(UiText(ExportFieldCaption(settings_, i)), fields_frame_);
    field_checks_[i]->setObjectName(QString("FTI(%1)").arg(i));
    field_checks_[i]->setChecked(i == 0);
    field_checks_[i]->setVisible(ExportFieldShown(settings_, i));
    grid->addWidget(field_checks_[i], i % 9, i / 9);
  }

  page_frame_ = new QGroupBox("Page Break", this);
  page_frame_->setObjectName("PageBreakFrame");
  auto* page_row = new QHBoxLayout(page_frame_);
  page_break_check_ = new QCheckBox("Include PAGE BREAK after every ", page_frame_);
  page_break_check_->setObjectName("pboption");
  records_per_page_box_ = new QComboBox(page_frame_);
  records_per_page_box_->setObjectName("PBCombo");
  for (int k = 1; k <= 20; ++k) records_per_page_box_->addItem(QString::number(k));
  // Index 2 is the entry "3", the default of ListExportOptions::records_per_page.
  records_per_page_box_->setCurrentIndex(2);
  page_row->addWidget(page_break_check_);
  page_row->addWidget(records_per_page_box_);
  page_row->addWidget(new QLabel("Record(s)", page_frame_));

  auto* right = new QVBoxLayout();
  right->addWidget(fields_frame_);
  right->addWidget(page_frame_);
  row->addLayout(right);

  records_per_page_box_->setAccessibleName("Records per page");
  // Narrowed to the single-line style, it still shows its whole title.
  style_frame->setMinimumWidth(TitleWidth(this) - row->contentsMargins().left() - row->contentsMargins().right());
  AddAccessKeys(this);
  NameControls(this);

  // One connection serves both buttons: they share a parent and so exclude each other, and
  // choosing either one toggles the first.
  connect(single_line_option_, &QRadioButton::toggled, this, &ListExportDialog::styleChosen);
  connect(export_button_, &QPushButton::clicked, this, &ListExportDialog::exportList);
  connect(quit_button_, &QToolButton::clicked, this, &QDialog::reject);
  // The initial tick came before the connection, so the frames are hidden and the window placed by
  // this direct call.
  styleChosen();
}

ListExportOptions ListExportDialog::options() const {
  ListExportOptions o;
  o.style = multi_line_option_->isChecked() ? ListFileStyle::MultiLine : ListFileStyle::SingleLine;
  // A hidden field cannot be ticked, whatever its box holds.
  for (int i = 0; i < kExportFieldCount; ++i)
    o.fields[i] = field_checks_[i]->isChecked() && ExportFieldShown(settings_, i);
  o.page_breaks = page_break_check_->isChecked();
  // Entry k sits at index k - 1, so the result stays within 1..20.
  o.records_per_page = records_per_page_box_->currentIndex() + 1;
  return o;
}

void ListExportDialog::styleChosen() {
  const bool multi = multi_line_option_->isChecked();
  fields_frame_->setVisible(multi);
  page_frame_->setVisible(multi);
  // Resized before it is centred, as the centre depends on the new size.
  adjustSize();
  CenterOnScreen(this);
}

void ListExportDialog::exportList() {
  // Taken before the question is asked, so the file follows the controls as they stood when EXPORT
  // was pressed.
  const ListExportOptions o = options();
  if (ConfirmListExport(prompts_)) {
    // Set after the confirmation, so the question keeps the normal cursor. Qt stacks override
    // cursors, so each one set needs its own restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    WriteListFileAndReport(dir_, list_, library_, settings_, o, progress_, prompts_);
    QApplication::restoreOverrideCursor();
  }
  // Closes the dialog whether the export was declined, written or failed.
  accept();
}

}  // namespace vantrel
