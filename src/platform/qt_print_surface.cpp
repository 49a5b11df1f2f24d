// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt_print_surface.h"

#include <QFontMetricsF>
#include <QPageLayout>

#include "common/ansi_text.h"

namespace vantrel {

namespace {

// Carries out a print job with a QPainter on a QPrinter. Callers give positions in inches and text
// in ANSI bytes; the drawing methods multiply by the printer's dots per inch and convert the text
// first. BeginDocument must have started the painter before anything is drawn, and FinishDocument
// ends it. The font's measures and the last converted text are caches that the const measuring
// methods fill too.
QString FromAnsi(std::string_view text) { return QString::fromStdString(AnsiToUtf8(text)); }

Status Error(const QString& message) { return Status::Error(message.toStdString()); }

}  // namespace

// The name is compared in lower case: by its beginning for Courier and Times, but whole for Arial
// and Helvetica. So "Courier New" gets the monospaced list, while "Arial Narrow" drops to the last
// branch. The name asked for stays first in each list, the others being tried in turn.
QFont PrinterFont(const PrintFont& font) {
  const QString name = QString::fromStdString(font.name);
  const QString key = name.toLower();
  QFont f;
  if (key.startsWith("courier")) {
    f.setFamilies(
        {name, "Courier New", "Liberation Mono", "DejaVu Sans Mono", "Nimbus Mono PS", "FreeMono", "Courier"});
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
  } else if (key == "arial" || key == "helvetica") {
    f.setFamilies({name, "Arial", "Liberation Sans", "DejaVu Sans", "Nimbus Sans", "FreeSans", "Helvetica"});
    f.setStyleHint(QFont::SansSerif);
  } else if (key.startsWith("times")) {
    f.setFamilies({name, "Times New Roman", "Liberation Serif", "DejaVu Serif", "Nimbus Roman", "FreeSerif"});
    f.setStyleHint(QFont::Serif);
  } else {
    f.setFamilies({name, "DejaVu Sans"});
  }
  f.setPointSizeF(font.points);
  f.setBold(font.bold);
  // Columns are counted in characters, so widths must not be rounded to pixels.
  f.setHintingPreference(QFont::PreferNoHinting);
  // Without kerning a letter's advance does not depend on its neighbours, so equal character
  // counts in a fixed-pitch font give equal widths.
  f.setKerning(false);
  return f;
}

// Keeps a reference only, so the printer must outlive the surface. Printer::Chosen ensures it by
// declaring the printer first, as members are destroyed in reverse order.
QtPrintSurface::QtPrintSurface(QPrinter& printer) : printer_(printer) {}

QtPrintSurface::~QtPrintSurface() {
  if (painter_.isActive()) painter_.end();
}

QString QtPrintSurface::Describe() const {
  if (printer_.outputFormat() == QPrinter::PdfFormat)
    return printer_.outputFileName().isEmpty() ? QString("the PDF file (no file name is set)")
                                               : QString("the PDF file %1").arg(printer_.outputFileName());
  return printer_.printerName().isEmpty() ? QString("the printer")
                                          : QString("the printer %1").arg(printer_.printerName());
}

Status QtPrintSurface::BeginDocument() {
  if (printer_.outputFormat() == QPrinter::PdfFormat && printer_.outputFileName().isEmpty())
    return Status::Error("No printer is set up.  Choose one (or a PDF file) in File > Printer Setup.");
  // The origin at the paper's corner: margins are the page's own.
  printer_.setFullPage(true);
  printer_.setCreator("Vantrel");
  if (!painter_.begin(&printer_)) return Error(QString("Printing could not start on %1.").arg(Describe()));
  // begin() resets the painter to its defaults, so a font chosen before the job has to be set
  // again here.
  painter_.setFont(font_);
  // The printer's resolution may have changed since the font was last measured.
  Measure();
  paper_height_ = printer_.pageLayout().fullRect(QPageLayout::Inch).height();
  return Status::Ok();
}

Status QtPrintSurface::StartNextPage() {
  if (!printer_.newPage()) return Error(QString("A new page could not be started on %1.").arg(Describe()));
  return Status::Ok();
}

Status QtPrintSurface::FinishDocument() {
  // The painter is ended before the state is read, since ending is what completes the job and can
  // still fail.
  const bool ended = painter_.end();
  if (!ended || printer_.printerState() == QPrinter::Error)
    return Error(QString("Printing on %1 failed.").arg(Describe()));
  if (printer_.printerState() == QPrinter::Aborted)
    return Error(QString("Printing on %1 was cancelled.").arg(Describe()));
  return Status::Ok();
}

// Works outside a job too: the font is then only kept and measured, and BeginDocument hands it to
// the painter.
void QtPrintSurface::UseFont(const PrintFont& font) {
  font_ = PrinterFont(font);
  if (painter_.isActive()) painter_.setFont(font_);
  Measure();
}

// Ascent stays in printer units, as DrawText adds it to a scaled position, but line height is
// turned into inches: a spacing of 120 units at 600 dpi gives 0.2.
void QtPrintSurface::Measure() const {
  metrics_.emplace(font_, &printer_);
  dpi_x_ = printer_.logicalDpiX();
  dpi_y_ = printer_.logicalDpiY();
  ascent_ = metrics_->ascent();
  line_height_ = metrics_->lineSpacing() / dpi_y_;
}

// The reference is good until a different text is converted. Empty text at the start matches the
// empty cache and gives an empty string.
const QString& QtPrintSurface::Converted(std::string_view text) const {
  if (text != last_text_) {
    last_text_.assign(text);
    last_converted_ = FromAnsi(text);
  }
  return last_converted_;
}

const QFontMetricsF& QtPrintSurface::Metrics() const {
  if (!metrics_) Measure();
  return *metrics_;
}

double QtPrintSurface::TextWidth(std::string_view text) const {
  // The advance is in printer units: 1200 of them at 600 dpi are 2 inches.
  return Metrics().horizontalAdvance(Converted(text)) / dpi_x_;
}

double QtPrintSurface::LineHeight() const {
  Metrics();
  return line_height_;
}

Status QtPrintSurface::DrawText(double x, double y, std::string_view text) {
  Metrics();
  // Here y is the top of the line while Qt draws from the baseline, hence the ascent. At 600 dpi,
  // x = 1 and y = 2 give the point (600, 1200 + ascent).
  painter_.drawText(QPointF(x * dpi_x_, y * dpi_y_ + ascent_), Converted(text));
  if (printer_.printerState() == QPrinter::Error) return Error(QString("Printing on %1 failed.").arg(Describe()));
  return Status::Ok();
}

Status QtPrintSurface::PaintNewPage(const std::function<void(QPainter&, const QRectF&)>& paint) {
  if (Status s = NewPage(); !s) return s;
  const double dx = printer_.logicalDpiX(), dy = printer_.logicalDpiY();
  const PageInches& page = page_setup();
  // The shorter of page and paper counts, with the top margin taken off at both ends: an 11 inch
  // page on 11.69 inch paper with a 0.5 inch margin leaves 10. The left margin serves for both
  // sides in the same way.
  const double height = std::min(page.height, PaperHeight()) - 2 * page.top;
  const QRectF area(page.left * dx, page.top * dy, (page.width - 2 * page.left) * dx, height * dy);
  // Whatever pen, font or transform the callback sets is undone after it, so later text prints as
  // before.
  painter_.save();
  paint(painter_, area);
  painter_.restore();
  if (printer_.printerState() == QPrinter::Error) return Error(QString("Printing on %1 failed.").arg(Describe()));
  return Status::Ok();
}

Status QtPrintSurface::FillRect(double x, double y, double width, double height) {
  const double dx = printer_.logicalDpiX(), dy = printer_.logicalDpiY();
  painter_.fillRect(QRectF(x * dx, y * dy, width * dx, height * dy), Qt::black);
  if (printer_.printerState() == QPrinter::Error) return Error(QString("Printing on %1 failed.").arg(Describe()));
  return Status::Ok();
}

// Outside a job the printer is asked each time, so a paper size just chosen in Printer Setup
// counts at once.
double QtPrintSurface::PaperHeight() const {
  return painter_.isActive() ? paper_height_ : printer_.pageLayout().fullRect(QPageLayout::Inch).height();
}

}  // namespace vantrel
