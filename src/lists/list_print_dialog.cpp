// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/list_print_dialog.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include "common/ansi_text.h"
#include "common/number_text.h"
#include "common/timing_marks.h"
#include "platform/access_keys.h"
#include "platform/accessible_names.h"
#include "platform/busy_window.h"
#include "platform/printer.h"
#include "platform/qt_print_surface.h"
#include "platform/tooltip_switch.h"
#include "platform/ui_text.h"

namespace vantrel {
namespace {

// Collects the title, font sizes, margins, style and fields of a printed list, checks them, and
// prints or previews the result. Both buttons go through checked first and then pass a snapshot of
// the options to PrintList. PrintThroughDialog and PreviewPrint know nothing of lists: they take a
// document name and a callback that draws on a surface. Printing uses the program's shared
// printer, while the preview makes its own.
constexpr const char* kNoPrinter = "No printer is set up.  Choose one (or a PDF file) in File > Printer Setup.";
const char* const kFontSizes[] = {"3", "4", "6", "8", "10", "12", "14", "16", "18", "20", "24", "36", "72"};

// Does no range check; sizes and margins typed by the user are judged later, in checked.
double Numeric(const QString& text) { return NumericValue(text.toStdString()); }

}  // namespace

// Stays silent for a status already marked as told, so the user does not get the same failure
// twice.
void TellPrintFailure(Prompts& prompts, const Status& status) {
  if (status.ok() || status.told()) return;
  prompts.inform(status.message(), Icon::Exclamation);
}

// The whole sheet in inches, with its unprinted edges, or the letter page when no printer is set
// up.
QSizeF ChosenPaper(const Services& services) {
  if (!services.printer) return {kPageWidth, kPageHeight};
  return services.printer->qprinter().pageLayout().fullRect(QPageLayout::Inch).size();
}

// Returns false when there is no printer, the dialog is cancelled or the checks refuse. Returns
// true once the work has run, even if it failed, because the failure has been reported by then.
bool PrintThroughDialog(Services& services, QWidget* parent, const QString& document,
                        const std::function<bool()>& checks, const PrintWork& work) {
  if (!services.printer) {
    TellPrintFailure(services.prompts, Status::Error(kNoPrinter));
    return false;
  }
  services.printer->qprinter().setDocName(document);
  QPrintDialog dialog(&services.printer->qprinter(), parent);
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  {
    // The braces end this object as soon as the dialog is answered, before the checks and the
    // printing start.
    TimingWait answered("print dialog");
    if (dialog.exec() != QDialog::Accepted) return false;
  }
  // Run after the dialog because the user may have picked another paper there, and margins that
  // fitted the old one may not fit the new.
  if (!checks()) return false;
  Status s;
  {
    // Ends before the failure message is shown, so the window is no longer marked busy while the
    // user reads it.
    BusyScope busy(parent);
    s = work(services.printer->surface());
  }
  TellPrintFailure(services.prompts, s);
  return true;
}

void PreviewPrint(Services& services, QWidget* parent, const QString& document, const PrintWork& work) {
  // A printer of its own, on the chosen paper: the preview must not change the
  // program's printer. Its print button offers the file name set here when the
  // output is a PDF file.
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(document);
  QString pdf_file;
  if (services.printer) {
    QPrinter& chosen = services.printer->qprinter();
    if (chosen.outputFormat() == QPrinter::NativeFormat) printer.setPrinterName(chosen.printerName());
    // Brings over paper size, orientation and page margins, so that the preview shows the sheet
    // the program's printer would use.
    printer.setPageLayout(chosen.pageLayout());
    pdf_file = chosen.outputFileName();
  }
  if (printer.outputFormat() == QPrinter::PdfFormat) {
    // An output file already set on the chosen printer wins. Otherwise the name comes from the
    // document title: "Films/Series" gives "Films-Series.pdf" in the working folder.
    if (pdf_file.isEmpty()) {
      QString name = document.trimmed().replace('/', '-');  // one file name, never a path
      // Covers an empty title, and one such as ".list", which would name a hidden file on Unix.
      if (name.isEmpty() || name.startsWith('.')) name = "Vantrel" + name;
      pdf_file = QDir(QString::fromStdString(services.working_folder.string())).absoluteFilePath(name + ".pdf");
    }
    printer.setOutputFileName(pdf_file);
  }
  QPrintPreviewDialog preview(&printer, parent);
  preview.setWindowTitle("Print Preview");
  Status failure;
  // Qt may ask for the pages more than once while the preview is open, so the work has to be
  // repeatable, and each run gets a new surface. The captured locals stay alive because exec
  // returns before they go.
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* p) {
    QtPrintSurface surface(*p);
    Status s = work(surface);
    // Keeps the first failure of all the runs; it is told once, after the preview closes, rather
    // than from within painting.
    if (!s && failure.ok()) failure = s;
  });
  preview.exec();
  TellPrintFailure(services.prompts, failure);
}

void OpenListPrintDialog(Services& services, QWidget* list_window) {
  ListPrintDialog dialog(services, list_window);
  dialog.exec();
}

ListPrintDialog::ListPrintDialog(Services& services, QWidget* parent) : QDialog(parent), services_(services) {
  setObjectName("plform");
  setWindowTitle("Print List");
  setModal(true);
  services_.tooltips.setEnabled(services_.settings.PopupHelp);
  const Settings& settings = services_.settings;

  auto* row = new QHBoxLayout(this);
  row->setSizeConstraint(QLayout::SetFixedSize);  // the dialog follows the frames shown
  auto* left = new QGridLayout();
  // Places a caption and its control in one grid row. Making the control the caption's buddy lets
  // an access key on the caption move the focus to it.
  auto label = [this, left](int r, const char* text, QWidget* w) {
    auto* l = new QLabel(text, this);
    l->setBuddy(w);
    left->addWidget(l, r, 0);
    left->addWidget(w, r, 1);
  };
  title_box_ = new QLineEdit("Media List", this);
  title_box_->setObjectName("TitleBox");
  title_box_->setToolTip("Title that will be placed at top of report");
  label(0, "Title of Report:", title_box_);
  // The listed sizes are suggestions: the box also takes typed text, so its value can be anything
  // until it is checked.
  auto sizes = [this](const char* name, const char* initial, const char* tip) {
    auto* box = new TypedCombo(name, this);
    for (const char* s : kFontSizes) box->addItem(s);
    box->setEditText(initial);
    box->setToolTip(tip);
    return box;
  };
  title_font_box_ = sizes("TitleFont", "18", "Font size to be used for Title");
  label(1, "Size of TITLE Font:", title_font_box_);
  font_box_ = sizes("FontBox", "10", "Font size to be used for the List portion of the report");
  label(2, "Size of LIST Font:", font_box_);
  // Returns the frame for the layout and the edit for the member, since the two are used in
  // different places.
  auto margin = [this](const char* frame, const char* name, const char* tip) {
    auto* box = new QGroupBox(frame, this);
    auto* edit = new QLineEdit("0.5", box);
    edit->setObjectName(name);
    edit->setToolTip(tip);
    auto* r = new QHBoxLayout(box);
    r->addWidget(edit);
    r->addWidget(new QLabel("Inches", box));
    return std::pair{box, edit};
  };
  auto [left_frame, left_edit] =
      margin("Left Margin", "LeftMargin", "Where to begin printing from the LEFT edge of the paper");
  auto [top_frame, top_edit] =
      margin("Top Margin", "TopMargin", "Where to begin printing from the TOP edge of the paper");
  left_margin_box_ = left_edit;
  top_margin_box_ = top_edit;
  left->addWidget(left_frame, 3, 0);
  left->addWidget(top_frame, 3, 1);
  single_line_option_ = new QRadioButton("SINGLE-LINE (as listed)", this);
  single_line_option_->setObjectName("poption(1)");
  single_line_option_->setToolTip("Prints the listed records exactly as they are shown in the list");
  multi_line_option_ = new QRadioButton("CUSTOM MULTI-LINE", this);
  multi_line_option_->setObjectName("poption(2)");
  multi_line_option_->setToolTip("Prints the listed records using selected fields in a Multi-line format");
  // Ticked before the toggled signal is connected, as styleChosen needs fields_frame_, which does
  // not exist yet.
  single_line_option_->setChecked(true);
  left->addWidget(single_line_option_, 4, 0, 1, 2);
  left->addWidget(multi_line_option_, 5, 0, 1, 2);
  auto* buttons = new QHBoxLayout();
  print_button_ = new QPushButton("&Print", this);
  print_button_->setObjectName("Command1");
  print_button_->setToolTip("Print the listed records as specified");
  preview_button_ = new QPushButton("Pre&view", this);
  preview_button_->setObjectName("PreviewButton");
  cancel_button_ = new QPushButton("&Cancel", this);
  cancel_button_->setObjectName("Command2");
  cancel_button_->setToolTip("Quit without Printing");
  for (QPushButton* b : {print_button_, preview_button_, cancel_button_}) {
    // In a QDialog, push buttons are auto-default, so Enter in a text box would press one of them
    // and could start a print.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  left->addLayout(buttons, 6, 0, 1, 2);
  // Beside the taller field list the room left over goes below the buttons, not
  // into the margin frames.
  left->setRowStretch(7, 1);
  row->addLayout(left);

  fields_frame_ = new QGroupBox("CUSTOM-MULTI-LINE Settings  (Fields to Include)", this);
  fields_frame_->setObjectName("Frame3D2");
  auto* grid = new QGridLayout(fields_frame_);
  // Nine rows to a column, with a box for hidden fields too, so that the box index remains the
  // field index in options.
  for (int i = 0; i < kExportFieldCount; ++i) {
    // Some captions come padded to their stored width; the padding is cut here, as each caption
    // stands by itself.
    field_checks_[i] = new QCheckBox(UiText(std::string(Trim(ExportFieldCaption(settings, i)))), fields_frame_);
    field_checks_[i]->setObjectName(QString("FTI(%1)").arg(i));
    field_checks_[i]->setChecked(i == 0);
    field_checks_[i]->setVisible(ExportFieldShown(settings, i));
    grid->addWidget(field_checks_[i], i % 9, i / 9);
  }
  auto* page_row = new QHBoxLayout();
  page_break_check_ = new QCheckBox("Include PAGE BREAK after every ", fields_frame_);
  page_break_check_->setObjectName("pboption");
  records_per_page_box_ = new QComboBox(fields_frame_);
  records_per_page_box_->setObjectName("PBCombo");
  records_per_page_box_->setToolTip("Amount of records to be printed on each page");
  for (int k = 1; k <= 20; ++k) records_per_page_box_->addItem(QString::number(k));
  // Index 2 is the entry "3", matching the default in ListPrintOptions.
  records_per_page_box_->setCurrentIndex(2);
  records_per_page_box_->setAccessibleName("Records per page");
  page_row->addWidget(page_break_check_);
  page_row->addWidget(records_per_page_box_);
  page_row->addWidget(new QLabel("Record(s)", fields_frame_));
  // Row 9 is the first one free below the field boxes, which take rows 0 to 8.
  grid->addLayout(page_row, 9, 0, 1, 2);
  row->addWidget(fields_frame_);

  AddAccessKeys(this);
  NameControls(this);
  connect(single_line_option_, &QRadioButton::toggled, this, &ListPrintDialog::styleChosen);
  connect(print_button_, &QPushButton::clicked, this, &ListPrintDialog::print);
  connect(preview_button_, &QPushButton::clicked, this, &ListPrintDialog::preview);
  connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
  // Called once by hand, because the first tick was made before the connection; this hides the
  // field frame at the start.
  styleChosen();
}

void ListPrintDialog::styleChosen() {
  fields_frame_->setVisible(multi_line_option_->isChecked());
  adjustSize();
  CenterOnScreen(this);
}

ListPrintOptions ListPrintDialog::options() const {
  ListPrintOptions o;
  o.title = SearchText(title_box_->text());
  o.title_points = Numeric(title_font_box_->currentText());
  o.list_points = Numeric(font_box_->currentText());
  o.left_margin = Numeric(left_margin_box_->text());
  o.top_margin = Numeric(top_margin_box_->text());
  o.style = multi_line_option_->isChecked() ? ListPrintStyle::MultiLine : ListPrintStyle::SingleLine;
  // A hidden field cannot be ticked, whatever its box holds.
  for (int i = 0; i < kExportFieldCount; ++i)
    o.fields[i] = field_checks_[i]->isChecked() && ExportFieldShown(services_.settings, i);
  o.page_breaks = page_break_check_->isChecked();
  // The entries start at 1 and the index at 0, so this yields 1..20.
  o.records_per_page = records_per_page_box_->currentIndex() + 1;
  return o;
}

// True when printing may go ahead. Otherwise the user has been told why, and in the
// nothing-to-print case the dialog has been closed as well.
bool ListPrintDialog::checked() {
  const ListPrintOptions o = options();
  Status s = CheckListPrint(o, services_.record_list, services_.library);
  // The letter page has passed, so now the margins are held against the chosen paper. A left
  // margin of 8.3 inches fits the 8.5 of letter but not the 8.27 of A4.
  if (s) {
    const QSizeF paper = ChosenPaper(services_);
    s = CheckPrintMargins(o.left_margin, o.top_margin, std::max(o.title_points, o.list_points), paper.width(),
                          paper.height());
  }
  if (s) return true;
  // CheckListPrint marks this case by its message alone, so both places must go on using the same
  // constant.
  if (s.message() == kNothingToPrint) {
    // As after printing: there was nothing to print, and the dialog is done.
    services_.prompts.inform(kNothingToPrint, Icon::Exclamation);
    accept();
    return false;
  }
  TellPrintFailure(services_.prompts, s);
  return false;
}

// Prints straight to the given surface, with no printer dialog, and leaves this dialog open on
// success. False means that a check or the job itself failed.
bool ListPrintDialog::printOn(PrintSurface& surface) {
  if (!checked()) return false;
  Status s;
  {
    BusyScope busy(this);
    s = PrintList(surface, services_.record_list, services_.library, services_.settings, options(), services_.progress);
  }
  TellPrintFailure(services_.prompts, s);
  return s.ok();
}

void ListPrintDialog::print() {
  TimingMark("button print");
  // Bad input is refused here, before the printer dialog opens; the same check runs again once
  // that is answered.
  if (!checked()) return;
  // A copy taken now and captured by value, so the job prints these choices and does not read the
  // controls again.
  const ListPrintOptions o = options();
  Services& sv = services_;
  // Closes this dialog once the work has run, whether it succeeded or not. After a cancelled
  // printer dialog it stays open for another try.
  if (PrintThroughDialog(
          sv, this, title_box_->text(), [this] { return checked(); },
          [&sv, o](PrintSurface& surface) {
            return PrintList(surface, sv.record_list, sv.library, sv.settings, o, sv.progress);
          }))
    accept();
}

// Leaves this dialog open afterwards, so the settings can be changed and previewed again.
void ListPrintDialog::preview() {
  if (!checked()) return;
  const ListPrintOptions o = options();
  Services& sv = services_;
  PreviewPrint(sv, this, title_box_->text(), [&sv, o](PrintSurface& surface) {
    // The pages may be drawn several times over, so these runs get a progress object of their own
    // instead of the program's.
    SilentProgress quiet;
    return PrintList(surface, sv.record_list, sv.library, sv.settings, o, quiet);
  });
}

}  // namespace vantrel
