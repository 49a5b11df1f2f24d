// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PrintSurface on a QPrinter: the system's printer through CUPS, or a PDF file.
// The page's inches are inches of the real paper, counted from its corner.
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QString>
#include <optional>
#include <string>
#include <functional>

#include "common/print_surface.h"

namespace vantrel {

// The installed font closest to `font`: Courier New and Arial, or where they are
// missing their metric twins (Liberation Mono, Liberation Sans) or DejaVu.
QFont PrinterFont(const PrintFont& font);

class QtPrintSurface : public PrintSurface {
 public:
  explicit QtPrintSurface(QPrinter& printer);
  ~QtPrintSurface() override;

  // Starts a new page of the job and lets `paint` draw on it with the printer's
  // painter; `area` is the page inside its margins, in the painter's units.
  Status PaintNewPage(const std::function<void(QPainter& painter, const QRectF& area)>& paint);

 protected:
  Status BeginDocument() override;
  Status StartNextPage() override;
  Status FinishDocument() override;
  void UseFont(const PrintFont& font) override;
  double TextWidth(std::string_view text) const override;
  double LineHeight() const override;
  Status DrawText(double x, double y, std::string_view text) override;
  Status FillRect(double x, double y, double width, double height) override;
  double PaperHeight() const override;

 private:
  QString Describe() const;
  // The font's measures on the printer, made once per font rather than per line.
  void Measure() const;
  const QFontMetricsF& Metrics() const;
  // The text as Qt takes it; the piece just drawn is measured next, so the
  // last one converted is kept.
  const QString& Converted(std::string_view text) const;

  QPrinter& printer_;
  QPainter painter_;
  QFont font_;
  mutable std::optional<QFontMetricsF> metrics_;
  mutable double dpi_x_ = 0, dpi_y_ = 0, ascent_ = 0, line_height_ = 0;
  double paper_height_ = 0;  // during a job: the paper does not change within one
  mutable std::string last_text_;
  mutable QString last_converted_;
};

}  // namespace vantrel
