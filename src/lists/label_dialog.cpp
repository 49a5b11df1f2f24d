// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/label_dialog.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QPageLayout>
#include <QVBoxLayout>

#include "common/number_text.h"
#include "lists/list_print.h"
#include "lists/list_print_dialog.h"
#include "platform/access_keys.h"
#include "platform/accessible_names.h"
#include "platform/busy_window.h"
#include "platform/printer.h"
#include "platform/qt_print_surface.h"
#include "platform/tooltip_switch.h"
#include "platform/ui_text.h"

namespace vantrel {
namespace {

// Sets up and prints sheets of media labels for the records of the current list. The constructor
// builds the controls and then loads the saved setup from the working folder; setLabelSettings and
// labelSettings carry it to and from the controls, both through Sanitized. Before pages are made,
// layoutFits checks the layout against the page and then the records. print and printOn save the
// setup first, while preview and Quit leave the saved files as they are.
const char* const kFontSizes[] = {"2", "4", "6", "8", "10", "12", "14", "18", "24", "36"};
// The position in this list is the stored value: labelSettings saves the drop-down's index, so 0
// means Single.
const char* const kColumns[] = {"Single", "Double", "Triple"};
const char* const kLineTips[] = {"What will be displayed on FIRST line of each label",
                                 "What will be displayed on the SECOND line each label",
                                 "What will be displayed on the THIRD line of each label"};

int16_t Whole(const QString& text, int low, int high) {
  const double v = NumericValue(text.toStdString());
  // Out of range (or not a number) becomes a value Sanitized replaces.
  if (!(v >= low && v < high + 1)) return static_cast<int16_t>(low - 1);
  return static_cast<int16_t>(v);
}

}  // namespace

void OpenLabelDialog(Services& services, QWidget* list_window) {
  LabelDialog dialog(services, list_window);
  dialog.exec();
}

LabelDialog::LabelDialog(Services& services, QWidget* parent) : QDialog(parent), services_(services) {
  setObjectName("PLabelForm");
  setWindowTitle("Vantrel");
  setModal(true);
  services_.tooltips.setEnabled(services_.settings.PopupHelp);

  auto* column = new QVBoxLayout(this);
  auto* heading = new QLabel("Print Media Labels", this);
  heading->setObjectName("HeadingLabel");
  QFont big = heading->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.3);
  heading->setFont(big);
  heading->setAlignment(Qt::AlignCenter);
  column->addWidget(heading);

  auto* display = new QGroupBox("Label Display", this);
  auto* display_grid = new QGridLayout(display);
  for (int k = 0; k < 3; ++k) {
    line_content_boxes_[k] = new QComboBox(display);
    line_content_boxes_[k]->setObjectName(QString("PrintCombo(%1)").arg(k));
    line_content_boxes_[k]->setToolTip(kLineTips[k]);
    // Entry i stands for content number i, and that index is what the settings store for the line,
    // so the entries must stay in number order.
    for (int i = 0; i < kLabelLineContents; ++i)
      line_content_boxes_[k]->addItem(UiText(LabelLineContentName(services_.settings, i)));
    auto* l = new QLabel(QString("Line %1").arg(k + 1), display);
    l->setBuddy(line_content_boxes_[k]);
    display_grid->addWidget(l, k, 0);
    display_grid->addWidget(line_content_boxes_[k], k, 1);
  }
  column->addWidget(display);

  auto* grid = new QGridLayout();
  int row = 0;
  // Adds one captioned row and moves `row` on by reference, so the order of the calls is the order
  // on screen.
  auto labelled = [this, grid, &row](const char* caption, QWidget* w, const char* tip) {
    auto* l = new QLabel(caption, this);
    l->setBuddy(w);
    w->setToolTip(tip);
    grid->addWidget(l, row, 0);
    grid->addWidget(w, row, 1);
    ++row;
  };
  // The sizes listed are suggestions; another whole number can be typed, and the validator sets
  // its limits.
  font_box_ = new TypedCombo("FontBox", this);
  for (const char* s : kFontSizes) font_box_->addItem(s);
  // 0 prints at the smallest size.
  font_box_->setValidator(new QIntValidator(0, kMaxLabelFont, font_box_));
  labelled("Font Size:", font_box_, "Size of Font on label.  (Note that font size affects ALL other spacing values)");
  auto number = [this](const char* name, int low, int high) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    // A validator still lets a box stand empty or half typed. What such a text means is settled in
    // labelSettings, by Whole and Sanitized.
    e->setValidator(new QIntValidator(low, high, e));
    e->setMaxLength(3);
    return e;
  };
  max_chars_box_ = number("MaxCharsBox", 1, kMaxLabelChars);
  labelled("Max. Chars. in label", max_chars_box_, "Maximum characters that will fit across label");
  from_left_box_ = number("FromLeftBox", 0, kMaxLabelSpacing);
  labelled("Spaces from left", from_left_box_, "How far to indent for printing on left column of labels");
  between_columns_box_ = number("BetweenColumnsBox", 0, kMaxLabelSpacing);
  labelled("Spaces between columns", between_columns_box_, "Amount of spaces between columns of labels");
  from_top_box_ = number("FromTopBox", 0, kMaxLabelSpacing);
  labelled("Line feeds from top", from_top_box_, "How far from top of page that first label starts");
  between_rows_box_ = number("BetweenRowsBox", 0, kMaxLabelSpacing);
  labelled("Line feeds between rows", between_rows_box_, "How far to come down between each row");
  column->addLayout(grid);

  auto* frames = new QHBoxLayout();
  auto* rows_frame = new QGroupBox("Rows", this);
  rows_box_ = new QComboBox(rows_frame);
  rows_box_->setObjectName("RowsBox");
  rows_box_->setToolTip("Amount of rows in a single page of labels");
  rows_box_->setAccessibleName("Rows");
  // Index 0 shows "1", so rows_index is one less than the number of rows.
  for (int r = 1; r <= kMaxLabelRows; ++r) rows_box_->addItem(QString::number(r));
  (new QVBoxLayout(rows_frame))->addWidget(rows_box_);
  auto* columns_frame = new QGroupBox("Columns", this);
  columns_box_ = new QComboBox(columns_frame);
  columns_box_->setObjectName("ColumnsBox");
  columns_box_->setToolTip("Amount of columns across in sheet of labels");
  columns_box_->setAccessibleName("Columns");
  for (const char* c : kColumns) columns_box_->addItem(c);
  (new QVBoxLayout(columns_frame))->addWidget(columns_box_);
  auto* type_frame = new QGroupBox("Type", this);
  auto* type_column = new QVBoxLayout(type_frame);
  sheet_options_[0] = new QRadioButton("Single Sheets", type_frame);
  sheet_options_[1] = new QRadioButton("Tractor Feed", type_frame);
  // Option 0 is single sheets and option 1 tractor feed, the same numbers labelSettings puts in
  // sheet_type. Sharing one parent makes the two buttons exclude each other.
  for (int i = 0; i < 2; ++i) {
    sheet_options_[i]->setObjectName(QString("SheetOption(%1)").arg(i));
    type_column->addWidget(sheet_options_[i]);
  }
  frames->addWidget(rows_frame);
  frames->addWidget(columns_frame);
  frames->addWidget(type_frame);
  column->addLayout(frames);

  barcode_box_ = new QCheckBox("&Barcode of the catalog number", this);
  barcode_box_->setObjectName("BarcodeBox");
  barcode_box_->setToolTip("Print the catalog number as a Code 128 barcode under each label's lines");
  column->addWidget(barcode_box_);

  auto* buttons = new QHBoxLayout();
  print_button_ = new QPushButton("&Print", this);
  print_button_->setObjectName("PrintButton");
  print_button_->setToolTip("Print Labels (Setup Automatically Saved)");
  preview_button_ = new QPushButton("Pre&view", this);
  preview_button_->setObjectName("PreviewButton");
  quit_button_ = new QPushButton("&Quit", this);
  quit_button_->setObjectName("QuitButton");
  quit_button_->setToolTip("Exit back to LIST screen (Abandon Setup Changes)");
  for (QPushButton* b : {print_button_, preview_button_, quit_button_}) {
    // Keeps Enter in a number box from pressing one of these buttons, which could start a print
    // run.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  column->addLayout(buttons);

  AddAccessKeys(this);
  NameControls(this);
  connect(print_button_, &QPushButton::clicked, this, &LabelDialog::print);
  connect(preview_button_, &QPushButton::clicked, this, &LabelDialog::preview);
  connect(quit_button_, &QPushButton::clicked, this, &QDialog::reject);

  // Opening never creates or rewrites the file; one too short to hold settings is deleted.
  setLabelSettings(OpenLabelSettings(services_.working_folder / kLabelSettingsFileName));
  // The barcode choice is kept apart from the label settings and has its own load and save.
  barcode_box_->setChecked(LoadLabelExtras(services_.working_folder).barcode);
  CenterOnScreen(this);
}

void LabelDialog::setLabelSettings(const LabelSettings& given) {
  // Settings read from a file pass through Sanitized before any of them is used as an index into
  // the drop-downs or the line boxes.
  const LabelSettings s = Sanitized(given);
  for (int k = 0; k < 3; ++k) line_content_boxes_[k]->setCurrentIndex(s.lines[k]);
  // Checking one button unchecks the other, so one call sets both.
  sheet_options_[s.single_sheets() ? 0 : 1]->setChecked(true);
  columns_box_->setCurrentIndex(s.columns);
  rows_box_->setCurrentIndex(s.rows_index);
  from_left_box_->setText(QString::number(s.from_left));
  from_top_box_->setText(QString::number(s.from_top));
  between_rows_box_->setText(QString::number(s.between_rows));
  between_columns_box_->setText(QString::number(s.between_columns));
  max_chars_box_->setText(QString::number(s.max_chars));
  // Set as text rather than by index, since a saved size such as 11 need not be in the list.
  font_box_->setEditText(QString::number(s.font));
}

// The reverse of setLabelSettings: reads the controls as they stand now, so each call can give a
// different result while the dialog is open.
LabelSettings LabelDialog::labelSettings() const {
  LabelSettings s;
  s.sheet_type = sheet_options_[0]->isChecked() ? 0 : 1;
  s.columns = static_cast<int16_t>(columns_box_->currentIndex());
  s.rows_index = static_cast<int16_t>(rows_box_->currentIndex());
  s.from_left = Whole(from_left_box_->text(), 0, kMaxLabelSpacing);
  s.from_top = Whole(from_top_box_->text(), 0, kMaxLabelSpacing);
  s.between_rows = Whole(between_rows_box_->text(), 0, kMaxLabelSpacing);
  s.between_columns = Whole(between_columns_box_->text(), 0, kMaxLabelSpacing);
  // The lowest value here is 1, so a number out of range comes back from Whole as 0; for the
  // spacings, which start at 0, it is -1.
  s.max_chars = Whole(max_chars_box_->text(), 1, kMaxLabelChars);
  for (int k = 0; k < 3; ++k) s.lines[k] = static_cast<int16_t>(line_content_boxes_[k]->currentIndex());
  s.font = Whole(font_box_->currentText(), 0, kMaxLabelFont);
  // Replaces the out-of-range marks left by Whole, so callers never see them.
  return Sanitized(s);
}

LabelExtras LabelDialog::labelExtras() const { return {barcode_box_->isChecked()}; }

// Checks in inches whether the labels fit the page, then whether the records can be printed. The
// user is told of a failure here, so callers just stop on false.
bool LabelDialog::layoutFits() {
  const LabelSettings s = labelSettings();
  const int points = LabelPrintPoints(s);
  // Nominal character sizes and the standard page serve when there is no printer to ask.
  LabelFontMeasure measure = NominalMeasure(points);
  double width = kPageWidth, height = kPageHeight;
  if (services_.printer) {
    // The printer's own measures of the font and its paper, where they are known.
    QPrinter& printer = services_.printer->qprinter();
    const QFontMetricsF metrics(PrinterFont({"Courier New", static_cast<double>(points), false}), &printer);
    // Dots divided by dots per inch give inches: a character 60 dots wide at 600 dots per inch
    // measures 0.1. One digit is enough, because Courier New gives each character the same width.
    measure = {metrics.horizontalAdvance('0') / printer.logicalDpiX(), metrics.lineSpacing() / printer.logicalDpiY()};
    const QRectF paper = printer.pageLayout().fullRect(QPageLayout::Inch);
    // The smaller size counts, so larger paper does not widen the page beyond kPageWidth and
    // kPageHeight.
    width = std::min(width, paper.width());
    height = std::min(height, paper.height());
  }
  Status fits = CheckLabelLayout(s, measure, width, height, labelExtras());
  // The records are looked at only once the layout fits, so one failure is told at a time, the
  // layout's first.
  if (fits) fits = CheckListRecords(services_.record_list, services_.library);
  TellPrintFailure(services_.prompts, fits);
  return fits.ok();
}

// Stores the setup in the working folder. A failure is told to the user, but nothing is returned,
// so print and printOn carry on with the values in the controls.
void LabelDialog::save() {
  Status s = SaveLabelSettings(services_.working_folder / kLabelSettingsFileName, labelSettings());
  // Written only when the choice changes: a folder whose labels carry no
  // barcodes gets no file of it.
  if (s && labelExtras() != LoadLabelExtras(services_.working_folder))
    s = SaveLabelExtras(services_.working_folder, labelExtras());
  TellPrintFailure(services_.prompts, s);
}

// Saves, checks and prints straight to the given surface, without the printer dialog. Returns
// false if the check or the printing fails.
bool LabelDialog::printOn(PrintSurface& surface) {
  save();
  if (!layoutFits()) return false;
  Status s;
  {
    BusyScope busy(this);
    s = PrintLabels(surface, services_.record_list, services_.library, labelSettings(), services_.progress,
                    labelExtras());
  }
  TellPrintFailure(services_.prompts, s);
  return s.ok();
}

void LabelDialog::print() {
  // Saving comes first, so the setup is kept even when the layout does not fit or no print
  // follows.
  save();
  if (!layoutFits()) return;
  // Settings and barcode choice are copied into the print step by value, so the labels come out as
  // they were set at this moment.
  const LabelSettings s = labelSettings();
  const LabelExtras x = labelExtras();
  Services& sv = services_;
  // layoutFits is handed over as well, so the check can be repeated with the printer's measures as
  // they are then. The dialog closes only when PrintThroughDialog returns true; otherwise it stays
  // open with its values.
  if (PrintThroughDialog(
          sv, this, "Labels", [this] { return layoutFits(); },
          [&sv, s, x](PrintSurface& surface) {
            return PrintLabels(surface, sv.record_list, sv.library, s, sv.progress, x);
          }))
    accept();
}

void LabelDialog::preview() {
  // No save here: trying out a layout leaves the stored setup untouched, so Quit can still abandon
  // the changes.
  if (!layoutFits()) return;
  const LabelSettings s = labelSettings();
  const LabelExtras x = labelExtras();
  Services& sv = services_;
  PreviewPrint(sv, this, "Labels", [&sv, s, x](PrintSurface& surface) {
    // Takes the place of the shared progress display, so making preview pages does not move it.
    // Each run of the lambda gets a new one.
    SilentProgress quiet;
    return PrintLabels(surface, sv.record_list, sv.library, s, quiet, x);
  });
}

}  // namespace vantrel
