/*
 * Builds and runs the modal form on which labels are laid out, previewed and printed. The controls
 * hold the layout while the form is open: setLabelSettings() fills them from a LabelSettings,
 * labelSettings() reads them back, and both pass the values through Sanitized. Printing saves the
 * layout, checks that it fits, and then gives a copy of the settings to PrintLabels, while a
 * preview skips the save. Printer, record list, library, prompts and progress come from the shared
 * Services, which must outlive the dialog.
 */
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

const char* const kFontSizes[] = {"2", "4", "6", "8", "10", "12", "14", "18", "24", "36"};
const char* const kColumns[] = {"Single", "Double", "Triple"};
const char* const kLineTips[] = {"What will be displayed on FIRST line of each label",
                                 "What will be displayed on the SECOND line each label",
                                 "What will be displayed on the THIRD line of each label"};

// Drops the fraction: with bounds 0 and 50, the value 50.9 gives 50, while 51 gives -1, one below
// the lowest. The test is a negation because NaN fails both comparisons and so takes the
// out-of-range branch too.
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

// The controls must exist before setLabelSettings() runs near the end, since it writes through the
// member pointers without a null check.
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
    // Items go in by content index, so a box's current index is itself the value kept in
    // LabelSettings::lines; index 3, for instance, is the catalog number.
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
  // Each call takes the next grid row. The counter is captured by reference, so the order of the
  // calls is the order on screen.
  auto labelled = [this, grid, &row](const char* caption, QWidget* w, const char* tip) {
    auto* l = new QLabel(caption, this);
    l->setBuddy(w);
    w->setToolTip(tip);
    grid->addWidget(l, row, 0);
    grid->addWidget(w, row, 1);
    ++row;
  };
  // The listed sizes are only suggestions. Another size can be typed, which is why the box is
  // filled with setEditText() and read with currentText() instead of by index.
  FontBox = new TypedCombo("FontBox", this);
  for (const char* s : kFontSizes) FontBox->addItem(s);
  // 0 prints at the smallest size.
  FontBox->setValidator(new QIntValidator(0, kMaxLabelFont, FontBox));
  labelled("Font Size:", FontBox, "Size of Font on label.  (Note that font size affects ALL other spacing values)");
  // A validator lets an unfinished entry stand while the user types, such as an empty field or a 0
  // where the lowest is 1. The text can therefore still be out of range when it is read, and
  // Whole() has to cope with it.
  auto number = [this](const char* name, int low, int high) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setValidator(new QIntValidator(low, high, e));
    e->setMaxLength(3);
    return e;
  };
  MaxCharsBox = number("MaxCharsBox", 1, kMaxLabelChars);
  labelled("Max. Chars. in label", MaxCharsBox, "Maximum characters that will fit across label");
  FromLeftBox = number("FromLeftBox", 0, kMaxLabelSpacing);
  labelled("Spaces from left", FromLeftBox, "How far to indent for printing on left column of labels");
  BetweenColumnsBox = number("BetweenColumnsBox", 0, kMaxLabelSpacing);
  labelled("Spaces between columns", BetweenColumnsBox, "Amount of spaces between columns of labels");
  FromTopBox = number("FromTopBox", 0, kMaxLabelSpacing);
  labelled("Line feeds from top", FromTopBox, "How far from top of page that first label starts");
  BetweenRowsBox = number("BetweenRowsBox", 0, kMaxLabelSpacing);
  labelled("Line feeds between rows", BetweenRowsBox, "How far to come down between each row");
  column->addLayout(grid);

  auto* frames = new QHBoxLayout();
  auto* rows_frame = new QGroupBox("Rows", this);
  RowsBox = new QComboBox(rows_frame);
  RowsBox->setObjectName("RowsBox");
  RowsBox->setToolTip("Amount of rows in a single page of labels");
  RowsBox->setAccessibleName("Rows");
  // Index 0 shows 1, so the index kept in rows_index is one less than the number of rows on
  // screen.
  for (int r = 1; r <= kMaxLabelRows; ++r) RowsBox->addItem(QString::number(r));
  (new QVBoxLayout(rows_frame))->addWidget(RowsBox);
  auto* columns_frame = new QGroupBox("Columns", this);
  ColumnsBox = new QComboBox(columns_frame);
  ColumnsBox->setObjectName("ColumnsBox");
  ColumnsBox->setToolTip("Amount of columns across in sheet of labels");
  ColumnsBox->setAccessibleName("Columns");
  for (const char* c : kColumns) ColumnsBox->addItem(c);
  (new QVBoxLayout(columns_frame))->addWidget(ColumnsBox);
  auto* type_frame = new QGroupBox("Type", this);
  auto* type_column = new QVBoxLayout(type_frame);
  // Sharing type_frame as parent makes the two buttons exclude each other. Position 0 is single
  // sheets, matching the 0 that labelSettings() puts in sheet_type.
  SheetOption[0] = new QRadioButton("Single Sheets", type_frame);
  SheetOption[1] = new QRadioButton("Tractor Feed", type_frame);
  for (int i = 0; i < 2; ++i) {
    SheetOption[i]->setObjectName(QString("SheetOption(%1)").arg(i));
    type_column->addWidget(SheetOption[i]);
  }
  frames->addWidget(rows_frame);
  frames->addWidget(columns_frame);
  frames->addWidget(type_frame);
  column->addLayout(frames);

  auto* buttons = new QHBoxLayout();
  PrintButton = new QPushButton("&Print", this);
  PrintButton->setObjectName("PrintButton");
  PrintButton->setToolTip("Print Labels (Setup Automatically Saved)");
  PreviewButton = new QPushButton("Pre&view", this);
  PreviewButton->setObjectName("PreviewButton");
  QuitButton = new QPushButton("&Quit", this);
  QuitButton->setObjectName("QuitButton");
  QuitButton->setToolTip("Exit back to LIST screen (Abandon Setup Changes)");
  for (QPushButton* b : {PrintButton, PreviewButton, QuitButton}) {
    // Push buttons in a QDialog are auto-default, so Enter in a number field could otherwise press
    // one of them and start a print.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  column->addLayout(buttons);

  AddAccessKeys(this);
  NameControls(this);
  connect(PrintButton, &QPushButton::clicked, this, &LabelDialog::print);
  connect(PreviewButton, &QPushButton::clicked, this, &LabelDialog::preview);
  // Closing this way bypasses save(), so changes made since the last save are dropped.
  connect(QuitButton, &QPushButton::clicked, this, &QDialog::reject);

  // Opening never creates or rewrites the file; one too short to hold settings is deleted.
  setLabelSettings(OpenLabelSettings(services_.working_folder / kLabelSettingsFileName));
  CenterOnScreen(this);
}

// Sanitizes first because the values may come straight from a file and several of them are used as
// combo box indexes.
void LabelDialog::setLabelSettings(const LabelSettings& given) {
  const LabelSettings s = Sanitized(given);
  for (int k = 0; k < 3; ++k) line_content_boxes_[k]->setCurrentIndex(s.lines[k]);
  SheetOption[s.single_sheets() ? 0 : 1]->setChecked(true);
  ColumnsBox->setCurrentIndex(s.columns);
  RowsBox->setCurrentIndex(s.rows_index);
  FromLeftBox->setText(QString::number(s.from_left));
  FromTopBox->setText(QString::number(s.from_top));
  BetweenRowsBox->setText(QString::number(s.between_rows));
  BetweenColumnsBox->setText(QString::number(s.between_columns));
  MaxCharsBox->setText(QString::number(s.max_chars));
  FontBox->setEditText(QString::number(s.font));
}

// Mirrors setLabelSettings(). Numbers that Whole() marked as out of range are replaced on return,
// so the settings used can differ from the text still on screen.
LabelSettings LabelDialog::labelSettings() const {
  LabelSettings s;
  s.sheet_type = SheetOption[0]->isChecked() ? 0 : 1;
  s.columns = static_cast<int16_t>(ColumnsBox->currentIndex());
  s.rows_index = static_cast<int16_t>(RowsBox->currentIndex());
  s.from_left = Whole(FromLeftBox->text(), 0, kMaxLabelSpacing);
  s.from_top = Whole(FromTopBox->text(), 0, kMaxLabelSpacing);
  s.between_rows = Whole(BetweenRowsBox->text(), 0, kMaxLabelSpacing);
  s.between_columns = Whole(BetweenColumnsBox->text(), 0, kMaxLabelSpacing);
  s.max_chars = Whole(MaxCharsBox->text(), 1, kMaxLabelChars);
  for (int k = 0; k < 3; ++k) s.lines[k] = static_cast<int16_t>(line_content_boxes_[k]->currentIndex());
  s.font = Whole(FontBox->currentText(), 0, kMaxLabelFont);
  return Sanitized(s);
}

// Without a printer the check uses the nominal font measure and the full page size. Only the first
// failure is told, because the records are checked only once the layout fits.
bool LabelDialog::layoutFits() {
  const LabelSettings s = labelSettings();
  const int points = LabelPrintPoints(s);
  LabelFontMeasure measure = NominalMeasure(points);
  double width = kPageWidth, height = kPageHeight;
  if (services_.printer) {
    // The printer's own measures of the font and its paper, where they are known.
    QPrinter& printer = services_.printer->qprinter();
    const QFontMetricsF metrics(PrinterFont({"Courier New", static_cast<double>(points), false}), &printer);
    // The metrics are in printer dots, and dividing by the dots per inch gives inches: an advance
    // of 50 dots at 600 per inch is about 0.083.
    measure = {metrics.horizontalAdvance('0') / printer.logicalDpiX(), metrics.lineSpacing() / printer.logicalDpiY()};
    const QRectF paper = printer.pageLayout().fullRect(QPageLayout::Inch);
    // Larger paper does not widen the limit, since PrintLabels sets a page of kPageWidth by
    // kPageHeight; smaller paper does reduce it.
    width = std::min(width, paper.width());
    height = std::min(height, paper.height());
  }
  Status fits = CheckLabelLayout(s, measure, width, height);
  if (fits) fits = CheckListRecords(services_.record_list, services_.library);
  TellPrintFailure(services_.prompts, fits);
  return fits.ok();
}

// Returns nothing, so callers carry on whether or not the file could be written.
void LabelDialog::save() {
  TellPrintFailure(services_.prompts,
                   SaveLabelSettings(services_.working_folder / kLabelSettingsFileName, labelSettings()));
}

bool LabelDialog::printOn(PrintSurface& surface) {
  save();
  if (!layoutFits()) return false;
  Status s;
  {
    // The inner block ends the busy state before a failure is told.
    BusyScope busy(this);
    s = PrintLabels(surface, services_.record_list, services_.library, labelSettings(), services_.progress);
  }
  TellPrintFailure(services_.prompts, s);
  return s.ok();
}

// Saving comes before the check, so a layout that does not fit is stored as well. The form closes
// only after a successful print and otherwise stays open for corrections.
void LabelDialog::print() {
  save();
  if (!layoutFits()) return;
  const LabelSettings s = labelSettings();
  Services& sv = services_;
  // The settings are captured by value, so the job prints the layout read above. The check is
  // passed as a callback and looks at services_.printer afresh on each call, so it measures
  // whichever printer is set by then.
  if (PrintThroughDialog(
          sv, this, "Labels", [this] { return layoutFits(); },
          [&sv, s](PrintSurface& surface) { return PrintLabels(surface, sv.record_list, sv.library, s, sv.progress); }))
    accept();
}

void LabelDialog::preview() {
  if (!layoutFits()) return;
  const LabelSettings s = labelSettings();
  Services& sv = services_;
  PreviewPrint(sv, this, "Labels", [&sv, s](PrintSurface& surface) {
    // Each rendering of the preview gets its own silent progress in place of the shared one that a
    // real print reports to.
    SilentProgress quiet;
    return PrintLabels(surface, sv.record_list, sv.library, s, quiet);
  });
}

}  // namespace vantrel
