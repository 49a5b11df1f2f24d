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

ListExportDialog::ListExportDialog(const RecordList& list, Library& library, const Settings& settings,
                                   Prompts& prompts, Progress& progress, std::string directory, QWidget* parent)
    : QDialog(parent),
      list_(list),
      library_(library),
      settings_(settings),
      prompts_(prompts),
      progress_(progress),
      dir_(std::move(directory)) {
  setObjectName("ExpListForm");
  setWindowTitle("EXPORT List to Text File  (LIST.TXT)");
  setAttribute(Qt::WA_DeleteOnClose);

  auto* row = new QHBoxLayout(this);
  row->setSizeConstraint(QLayout::SetFixedSize);  // the dialog follows the frames shown

  auto* left = new QVBoxLayout();
  auto* style_frame = new QGroupBox("STYLE", this);
  auto* style_column = new QVBoxLayout(style_frame);
  poption1 = new QRadioButton("SINGLE-LINE (as shown)", style_frame);
  poption1->setObjectName("poption(1)");
  poption2 = new QRadioButton("CUSTOM MULTI-LINE", style_frame);
  poption2->setObjectName("poption(2)");
  poption1->setChecked(true);
  style_column->addWidget(poption1);
  style_column->addWidget(poption2);
  left->addWidget(style_frame);

  auto* buttons = new QHBoxLayout();
  Command1 = new QPushButton("EXPORT", this);
  Command1->setObjectName("Command1");
  Command2 = new QToolButton(this);
  Command2->setObjectName("Command2");
  Command2->setIcon(ThemeIcon("window-close", QStyle::SP_DialogCancelButton, this));
  Command2->setIconSize(QSize(24, 24));
  Command2->setToolTip("QUIT without exporting");
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  left->addLayout(buttons);
  left->addStretch(1);
  row->addLayout(left);

  fields_frame_ = new QGroupBox("Fields to include", this);
  fields_frame_->setObjectName("FieldsFrame");
  auto* grid = new QGridLayout(fields_frame_);
  for (int i = 0; i < kExportFieldCount; ++i) {
    FTI[i] = new QCheckBox(UiText(ExportFieldCaption(settings_, i)), fields_frame_);
    FTI[i]->setObjectName(QString("FTI(%1)").arg(i));
    FTI[i]->setChecked(i == 0);
    FTI[i]->setVisible(ExportFieldShown(settings_, i));
    grid->addWidget(FTI[i], i % 9, i / 9);
  }

  page_frame_ = new QGroupBox("Page Break", this);
  page_frame_->setObjectName("PageBreakFrame");
  auto* page_row = new QHBoxLayout(page_frame_);
  pboption = new QCheckBox("Include PAGE BREAK after every ", page_frame_);
  pboption->setObjectName("pboption");
  PBCombo = new QComboBox(page_frame_);
  PBCombo->setObjectName("PBCombo");
  for (int k = 1; k <= 20; ++k) PBCombo->addItem(QString::number(k));
  PBCombo->setCurrentIndex(2);
  page_row->addWidget(pboption);
  page_row->addWidget(PBCombo);
  page_row->addWidget(new QLabel("Record(s)", page_frame_));

  auto* right = new QVBoxLayout();
  right->addWidget(fields_frame_);
  right->addWidget(page_frame_);
  row->addLayout(right);

  PBCombo->setAccessibleName("Records per page");
  // Narrowed to the single-line style, it still shows its whole title.
  style_frame->setMinimumWidth(TitleWidth(this) - row->contentsMargins().left() - row->contentsMargins().right());
  AddAccessKeys(this);
  NameControls(this);

  connect(poption1, &QRadioButton::toggled, this, &ListExportDialog::styleChosen);
  connect(Command1, &QPushButton::clicked, this, &ListExportDialog::exportList);
  connect(Command2, &QToolButton::clicked, this, &QDialog::reject);
  styleChosen();
}

ListExportOptions ListExportDialog::options() const {
  ListExportOptions o;
  o.style = poption2->isChecked() ? ListFileStyle::MultiLine : ListFileStyle::SingleLine;
  // A hidden field cannot be ticked, whatever its box holds.
  for (int i = 0; i < kExportFieldCount; ++i) o.fields[i] = FTI[i]->isChecked() && ExportFieldShown(settings_, i);
  o.page_breaks = pboption->isChecked();
  o.records_per_page = PBCombo->currentIndex() + 1;
  return o;
}

void ListExportDialog::styleChosen() {
  const bool multi = poption2->isChecked();
  fields_frame_->setVisible(multi);
  page_frame_->setVisible(multi);
  adjustSize();
  CenterOnScreen(this);
}

void ListExportDialog::exportList() {
  const ListExportOptions o = options();
  if (ConfirmListExport(prompts_)) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    WriteListFileAndReport(dir_, list_, library_, settings_, o, progress_, prompts_);
    QApplication::restoreOverrideCursor();
  }
  accept();
}

}  // namespace vantrel
