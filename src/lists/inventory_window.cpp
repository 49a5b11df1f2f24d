// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/inventory_window.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QVBoxLayout>

#include "common/ansi_text.h"
#include "common/number_text.h"
#include "lists/list_print_dialog.h"
#include "platform/access_keys.h"
#include "platform/accessible_names.h"
#include "platform/busy_window.h"
#include "platform/qt_print_surface.h"
#include "platform/tooltip_switch.h"
#include "platform/ui_text.h"
#include "storage/item_fields.h"

namespace vantrel {
namespace {

// Shows a modal window that totals the library by media type or category, and a second dialog that
// prints the result. The chosen texts go through types() into CalculateInventory, which fills
// totals_; showResults writes totals_ to the cells and charts, and printReport hands the same
// totals_ to the print dialog in a job. Cells and totals_ are reset together, because an empty
// TOTAL cell in the totals row is what tells printReport that nothing has been calculated. The
// print dialog adds title, margins and date, and checks the margins before it prints or previews.
constexpr const char* kReportByTexts[] = {"MEDIA TYPES", "CATEGORIES"};
constexpr const char* kHelpText =
    "HOW TO GENERATE AN INVENTORY REPORT:\r\n\r\nStep 1> Choose a REPORT BY field (upper left)\r\n"
    "Step 2> Choose TYPE(S) from the 10 blue lists\r\nStep 3> Hit the CALCULATE button";

std::string Ansi(const QString& text) { return SearchText(text); }

}  // namespace

void OpenInventoryWindow(Services& services, QWidget* main) {
  main->setEnabled(false);
  // A window of its own, not a child of `main`: a child would be disabled with it.
  InventoryWindow window(services, nullptr);
  window.setGeometry(main->geometry());
  main->hide();
  // exec() runs its own event loop until the window closes, so the steps that bring `main` back
  // wait here.
  window.exec();
  // A minimized or maximized main window keeps its place; otherwise it follows the spot to which
  // the user moved this window.
  if (!main->isMinimized() && !main->isMaximized()) main->move(window.pos());
  main->show();
  main->setEnabled(true);
}

InventoryWindow::InventoryWindow(Services& services, QWidget* parent) : QDialog(parent), services_(services) {
  setObjectName("iform");
  setWindowTitle("ZOR Inventory");
  setModal(true);
  services_.tooltips.setEnabled(services_.settings.PopupHelp);

  auto* column = new QVBoxLayout(this);
  auto* menus = new QMenuBar(this);
  QMenu* options = menus->addMenu("&Options");
  options->setObjectName("obar");
  // `slot` may be any callable. It is connected with the window as context, so the connection ends
  // with the window.
  auto add = [this](QMenu* menu, const char* name, const char* text, auto slot) {
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, slot);
  };
  // The buttons do not exist yet when the menu is built. The lambdas capture `this` and read the
  // pointer when the entry is chosen, and clicking the button keeps menu and button on one path.
  add(options, "ocbar", "&Calculate", [this] { calc_button_->click(); });
  add(options, "opbar", "&Print", [this] { print_button_->click(); });
  add(options, "oqbar", "&Quit", [this] { quit_button_->click(); });
  QMenu* help_menu = menus->addMenu("&Help");
  help_menu->setObjectName("hbar");
  add(help_menu, "hhbar", "&Help", [this] { help(); });
  column->setMenuBar(menus);

  auto* heading = new QLabel("INVENTORY TOTALS", this);
  heading->setObjectName("HeadingLabel");
  QFont big = heading->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.4);
  heading->setFont(big);
  heading->setAlignment(Qt::AlignCenter);
  // The table takes the room the main window's size gives, not the heading.
  heading->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  column->addWidget(heading);

  auto* grid = new QGridLayout();
  auto* by_label = new QLabel("Report by:", this);
  report_by_box_ = new QComboBox(this);
  report_by_box_->setObjectName("ReportByBox");
  for (const char* t : kReportByTexts) report_by_box_->addItem(t);
  by_label->setBuddy(report_by_box_);
  grid->addWidget(by_label, 0, 0);
  grid->addWidget(report_by_box_, 1, 0);
  value_heading_ = new QLabel(UiText(std::string(services_.settings.CurrencySymbol.stored())) + " Value", this);
  value_heading_->setObjectName("ValueHeading");
  const QString headings[] = {"TOTAL", "ON LOAN", "IN STOCK", "PIECES"};
  for (int c = 0; c < 4; ++c) grid->addWidget(new QLabel(headings[c], this), 1, c + 1, Qt::AlignRight);
  grid->addWidget(value_heading_, 1, 5, Qt::AlignRight);
  // Makes one sunken result cell named after its column and row, such as "OnLoan(3)". Grid rows 0
  // and 1 hold the captions, so result row 0 lands in grid row 2.
  auto result = [this, grid](const char* name, int r, int c) {
    auto* l = new QLabel(this);
    l->setObjectName(QString("%1(%2)").arg(name).arg(r));
    l->setMinimumWidth(70);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    grid->addWidget(l, r + 2, c);
    return l;
  };
  // The loop runs on past the type rows to the totals row, which has a caption in place of a
  // drop-down but the same five cells.
  for (int r = 0; r <= kInventoryTotalsRow; ++r) {
    if (r < kInventoryTypeRows) {
      type_boxes_[r] = new TypedCombo(QString("Combo1(%1)").arg(r), this);
      type_boxes_[r]->setStyleSheet("QComboBox { color: blue; }");
      type_boxes_[r]->setToolTip("MEDIA TYPE to calculate");
      type_boxes_[r]->setMinimumContentsLength(20);
      type_boxes_[r]->setAccessibleName(QString("Type %1 to calculate").arg(r + 1));
      grid->addWidget(type_boxes_[r], r + 2, 0);
    } else {
      auto* totals = new QLabel("TOTALS >", this);
      totals->setObjectName("TotalsLabel");
      totals->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grid->addWidget(totals, r + 2, 0);
    }
    titles_cells_[r] = result("Total", r, 1);
    on_loan_cells_[r] = result("OnLoan", r, 2);
    in_stock_cells_[r] = result("InStock", r, 3);
    pieces_cells_[r] = result("pieces", r, 4);
    value_cells_[r] = result("dvalue", r, 5);
  }
  // The charts start hidden, but showResults fills them whether they are visible or not, so
  // ticking the box later shows the current totals without a new calculation.
  charts_ = new InventoryCharts(this);
  charts_->setVisible(false);
  auto* beside = new QHBoxLayout();
  beside->addLayout(grid);
  beside->addWidget(charts_, 1);
  // The table keeps its rows' height beside the taller charts.
  beside->setAlignment(grid, Qt::AlignTop);
  column->addLayout(beside);
  column->addStretch(1);

  auto* buttons = new QHBoxLayout();
  calc_button_ = new QPushButton("&Calculate", this);
  calc_button_->setObjectName("CalcButton");
  calc_button_->setToolTip("Calculates Totals ( choose from blue boxes first )");
  print_button_ = new QPushButton("Print Report", this);
  print_button_->setObjectName("PrintButton");
  quit_button_ = new QPushButton("EXIT to Main Screen", this);
  quit_button_->setObjectName("Quitbutton");
  charts_box_ = new QCheckBox("Show as char&ts", this);
  charts_box_->setObjectName("ChartsBox");
  charts_box_->setToolTip("Shows the totals as bar charts beside the table, and prints them with the report");
  for (QPushButton* b : {calc_button_, print_button_, quit_button_}) {
    // In a dialog, Enter would otherwise press an auto-default button, so finishing a typed type
    // with Enter could set one off.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addWidget(charts_box_);
  column->addLayout(buttons);
  connect(charts_box_, &QCheckBox::toggled, charts_, &QWidget::setVisible);

  // activated fires only when the user picks an entry, not when code changes the index. It also
  // fires when the same entry is picked again, which reportByChosen ignores.
  connect(report_by_box_, &QComboBox::activated, this, &InventoryWindow::reportByChosen);
  connect(calc_button_, &QPushButton::clicked, this, &InventoryWindow::calculate);
  connect(print_button_, &QPushButton::clicked, this, &InventoryWindow::printReport);
  connect(quit_button_, &QPushButton::clicked, this, &QDialog::reject);
  AddAccessKeys(this);
  NameControls(this);
  // Comes after the cells and drop-downs exist. The drop-downs are still empty here, so the rows
  // are named by their place.
  nameCells();

  {
    BusyScope busy(parent);
    ProgressScope loading(services_.progress, "Loading...");
    fillTypes();
  }
  blankResults();
  // Typing goes into the first blue box, where the user starts.
  type_boxes_[0]->setFocus();
}

// Gives each drop-down the same list, chosen by by_, so by_ must be set before the call. Texts
// already typed in the drop-downs are lost.
void InventoryWindow::fillTypes() {
  const bool media = by_ == ReportBy::MediaTypes;
  const std::vector<std::string>& entries = media ? services_.pick_lists.media_types : services_.pick_lists.categories;
  const ItemField field = media ? ItemField::Media_Type : ItemField::Category;
  QStringList items;
  for (const std::string& e : entries) items << UiText(e);
  for (int i = 0; i < kInventoryTypeRows; ++i) {
    // Multiplying before dividing matters in whole numbers: with 10 rows the first gives 1 * 100 /
    // 10 = 10 and the last 100, while (i + 1) / 10 would stay 0 until the last row.
    services_.progress.set_percent((i + 1) * 100 / kInventoryTypeRows);
    type_boxes_[i]->clear();
    type_boxes_[i]->addItems(items);
    // Adding items to an empty drop-down selects the first of them. Clearing the text leaves the
    // row without a type, so it does not count as chosen.
    type_boxes_[i]->setEditText(QString());
    // A longer text could match no record.
    type_boxes_[i]->lineEdit()->setMaxLength(static_cast<int>(FieldWidth(field)));
  }
}

// Text i belongs to row i, and empty rows keep their place, so the results can be matched to the
// drop-downs by index.
InventoryTypes InventoryWindow::types() const {
  InventoryTypes t;
  for (int i = 0; i < kInventoryTypeRows; ++i) t[i] = Ansi(type_boxes_[i]->currentText());
  return t;
}

// Empties the cells and the charts but leaves totals_ alone; the callers that discard a result
// reset totals_ themselves.
void InventoryWindow::blankResults() {
  for (auto* column : {&titles_cells_, &on_loan_cells_, &in_stock_cells_, &pieces_cells_, &value_cells_})
    for (QLabel* l : *column) l->clear();
  charts_->clear();
}

void InventoryWindow::reportByChosen(int index) {
  // Follows the order of kReportByTexts: index 1 is CATEGORIES, and any other index counts as
  // media types.
  const ReportBy chosen = index == 1 ? ReportBy::Categories : ReportBy::MediaTypes;
  // Picking the current entry again must not go on, since the steps below would wipe the typed
  // types and the results.
  if (chosen == by_) return;
  // Set before fillTypes, which reads by_ to pick the list and the field width.
  by_ = chosen;
  blankResults();
  totals_ = {};
  const bool media = by_ == ReportBy::MediaTypes;
  {
    BusyScope busy(this);
    ProgressScope loading(services_.progress, media ? "Loading Media Types..." : "Loading Categories...");
    for (TypedCombo* c : type_boxes_) c->setToolTip(media ? "MEDIA TYPES to calculate" : "CATEGORIES to calculate");
    fillTypes();
  }
}

// Checks the choice, drops the old result, calculates, and shows the new result only if that
// succeeded.
void InventoryWindow::calculate() {
  const InventoryTypes chosen = types();
  // This return comes before the blanking, so an earlier result stays on screen when no type is
  // chosen.
  if (NothingChosen(chosen)) {
    services_.prompts.inform(NothingToCalculateText(report_by_box_->currentText().toStdString()), Icon::Exclamation);
    return;
  }
  // Blanked before the calculation starts: if it fails, the cells stay empty and printReport
  // refuses, whatever totals_ holds by then.
  blankResults();
  totals_ = {};
  Status s;
  {
    // The inner block destroys both scope objects before a failure is told or the results are
    // shown.
    BusyScope busy(this);
    ProgressScope calculating(services_.progress, "Calculating...");
    s = CalculateInventory(services_.library, by_, chosen, services_.progress, totals_);
  }
  if (!s) {
    TellPrintFailure(services_.prompts, s);
    return;
  }
  showResults();
}

// Row r of totals_ goes to row r of each column, the totals row included. The currency is read
// once, so the value cells and the charts carry the same symbol.
void InventoryWindow::showResults() {
  const std::string currency(services_.settings.CurrencySymbol.stored());
  for (int r = 0; r <= kInventoryTotalsRow; ++r) {
    const InventoryRow& row = totals_[r];
    titles_cells_[r]->setText(UiText(InventoryCountText(row.titles)));
    on_loan_cells_[r]->setText(UiText(InventoryCountText(row.on_loan)));
    in_stock_cells_[r]->setText(UiText(InventoryCountText(row.in_stock)));
    pieces_cells_[r]->setText(UiText(InventoryCountText(row.pieces)));
    value_cells_[r]->setText(UiText(InventoryValueText(row.value, currency)));
  }
  charts_->showRows(InventoryChartRows(types(), totals_), currency);
  // The accessible names include the type texts and the cell values, so they are renewed after the
  // cells have been filled.
  nameCells();
}

void InventoryWindow::nameCells() {
  // Each cell is read by its row's type and its column with the value ("Audio CD,
  // TOTAL 7"); a row with no type chosen yet by its place ("type 3, ON LOAN").
  static const char* const headings[] = {"TOTAL", "ON LOAN", "IN STOCK", "PIECES", "VALUE"};
  for (int r = 0; r <= kInventoryTotalsRow; ++r) {
    QString row = r < kInventoryTypeRows ? type_boxes_[r]->currentText().trimmed() : QString("TOTALS");
    // Only a type row can be empty here. Its place is counted from 1, so row index 2 is read as
    // "type 3".
    if (row.isEmpty()) row = QString("type %1").arg(r + 1);
    QLabel* cells[] = {titles_cells_[r], on_loan_cells_[r], in_stock_cells_[r], pieces_cells_[r], value_cells_[r]};
    // Both texts go in with one arg call, so a type that itself contains "%2" is not taken for a
    // place to fill.
    for (int c = 0; c < 5; ++c) NameValue(QString("%1, %2").arg(row, headings[c]), cells[c]);
  }
}

void InventoryWindow::printReport() {
  // showResults is the only place that fills this cell, and blankResults empties it, so its text
  // tells whether a result is on screen.
  if (titles_cells_[kInventoryTotalsRow]->text().isEmpty()) {
    services_.prompts.inform(kNothingToPrint, Icon::Exclamation);
    return;
  }
  InventoryPrintJob job;
  job.report_by_text = report_by_box_->currentText().toStdString();
  job.types = types();
  // Trailing blanks are dropped in the job's copy alone; the drop-downs and the texts given to the
  // calculation keep them.
  for (std::string& t : job.types) t = std::string(TrimRight(t));
  job.totals = totals_;
  job.currency = std::string(services_.settings.CurrencySymbol.stored());
  InventoryPrintDialog dialog(services_, job, this);
  // The dialog keeps a plain pointer to this window's charts. That holds because exec() returns,
  // and the dialog ends, before the window can go. Without the call the pointer stays null and the
  // table prints alone.
  if (charts_box_->isChecked()) dialog.setCharts(charts_);
  dialog.exec();
}

void InventoryWindow::help() { services_.prompts.message(kHelpText, Icon::Question, Buttons::Ok, kProgramTitle); }

InventoryPrintDialog::InventoryPrintDialog(Services& services, InventoryPrintJob job, QWidget* parent)
    : QDialog(parent), services_(services), job_(std::move(job)) {
  setObjectName("PIForm");
  setWindowTitle("Print Inventory Report");
  setModal(true);
  auto* grid = new QGridLayout(this);
  // Adds one row of caption, box and unit. A null unit leaves the third column empty, as for the
  // title.
  auto field = [this, grid](int row, const char* caption, const char* name, const char* text, const char* unit) {
    auto* label = new QLabel(caption, this);
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(name);
    // The whole text fits, and a longer one shows its start, not its end.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(text)) + 24);
    edit->setCursorPosition(0);
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    if (unit) grid->addWidget(new QLabel(unit, this), row, 2);
    return edit;
  };
  top_margin_box_ = field(0, "Top Margin", "TopMargin", ".5", "Inches");
  report_title_box_ = field(1, "Title of Report", "ReportTitle", "Inventory Totals Report", nullptr);
  left_margin_box_ = field(2, "Left Margin", "LeftMargin", ".5", "Inches");
  auto* buttons = new QHBoxLayout();
  print_button_ = new QPushButton("&Print", this);
  print_button_->setObjectName("PrintButton");
  preview_button_ = new QPushButton("Pre&view", this);
  preview_button_->setObjectName("PreviewButton");
  cancel_button_ = new QPushButton("&Cancel", this);
  cancel_button_->setObjectName("CancelButton");
  for (QPushButton* b : {print_button_, preview_button_, cancel_button_}) buttons->addWidget(b);
  grid->addLayout(buttons, 3, 0, 1, 3);
  connect(print_button_, &QPushButton::clicked, this, &InventoryPrintDialog::print);
  connect(preview_button_, &QPushButton::clicked, this, &InventoryPrintDialog::preview);
  connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
  AddAccessKeys(this);
  NameControls(this);
  CenterOnScreen(this);
}

// Works on a copy of job_ and reads the boxes and the clock on each call, so the result follows
// what is typed now and job_ keeps just the table data. A margin typed as ".5" arrives as the
// number 0.5.
InventoryPrintJob InventoryPrintDialog::job() const {
  InventoryPrintJob j = job_;
  j.title = Ansi(report_title_box_->text());
  j.top_margin = NumericValue(top_margin_box_->text().toStdString());
  j.left_margin = NumericValue(left_margin_box_->text().toStdString());
  j.date = LoanDateText(services_.clock);
  return j;
}

// Tests the margins as typed now against the paper chosen now. It tells the user of a failure
// itself, so callers just stop on false.
bool InventoryPrintDialog::checked() {
  const InventoryPrintJob j = job();
  const QSizeF paper = ChosenPaper(services_);
  if (Status s = CheckPrintMargins(j.left_margin, j.top_margin, 20, paper.width(), paper.height()); !s) {
    TellPrintFailure(services_.prompts, s);
    return false;
  }
  return true;
}

Status InventoryPrintDialog::printJob(PrintSurface& surface, const InventoryPrintJob& job) const {
  const InventoryCharts* charts = charts_;
  // No charts were passed, or they hold no rows: the table is printed without the extra step.
  if (!charts || charts->empty()) return PrintInventory(surface, job);
  return PrintInventory(surface, job, [charts](PrintSurface& s) {
    // Only a real printer draws pictures; a text device prints the table alone.
    auto* printer = dynamic_cast<QtPrintSurface*>(&s);
    // Reports success, so that a surface without pictures does not turn a printed table into a
    // failure.
    if (!printer) return Status::Ok();
    return printer->PaintNewPage([charts](QPainter& painter, const QRectF& area) { charts->paint(painter, area); });
  });
}

// Prints straight to the given surface, with no printer dialog. Returns false if the margins fail
// or the printing does.
bool InventoryPrintDialog::printOn(PrintSurface& surface) {
  if (!checked()) return false;
  Status s;
  {
    BusyScope busy(this);
    s = printJob(surface, job());
  }
  TellPrintFailure(services_.prompts, s);
  return s.ok();
}

void InventoryPrintDialog::print() {
  if (!checked()) return;
  // The job is taken once and copied into the lambda, so the pages are made from these values. The
  // margin check handed over beside it reads the boxes and the paper afresh.
  const InventoryPrintJob j = job();
  if (PrintThroughDialog(
          services_, this, report_title_box_->text(), [this] { return checked(); },
          [this, j](PrintSurface& surface) { return printJob(surface, j); }))
    accept();
}

// Uses the same printJob as print(), charts included, but leaves the dialog open afterwards so
// that margins can be changed and tried again.
void InventoryPrintDialog::preview() {
  if (!checked()) return;
  const InventoryPrintJob j = job();
  PreviewPrint(services_, this, report_title_box_->text(),
               [this, j](PrintSurface& surface) { return printJob(surface, j); });
}

}  // namespace vantrel
