// SPDX-License-Identifier: GPL-3.0-or-later
// The 32,000-line list printed to a PDF file through the program's own surface
// (QtPrintSurface on a high-resolution QPrinter, as File > Printer Setup makes
// it), beside a plain Qt loop drawing the same lines with the same font on the
// same kind of printer: the least a PDF of that list can cost through Qt.
#include <QApplication>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_library.h"
#include "common/progress.h"
#include "common/prompts.h"
#include "lists/list_print.h"
#include "lists/record_list.h"
#include "platform/qt_print_surface.h"
#include "storage/library_file.h"
#include "storage/settings.h"

namespace vantrel::bench {
namespace {

class QuietPrompts : public Prompts {
 public:
  Answer message(const std::string&, Icon, Buttons, const std::string&) override { return Answer::Ok; }
  std::string input(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::string file_dialog(const FileDialogRequest&) override { return {}; }
};

// Qt wants its application object before any font or printer; fonts are
// measured offscreen, as the window tests do.
void EnsureQt() {
  static std::unique_ptr<QApplication> app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "vantrel_bench";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
  }();
}

void PdfPrinter(QPrinter& printer, const std::string& path) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(path));
  printer.setFullPage(true);
}

void BM_PrintListToPdf(benchmark::State& state) {
  EnsureQt();
  Library lib;
  if (!lib.OpenLibraryFile(BenchLibrary::Get().path())) std::abort();
  Settings settings;
  SilentProgress progress;
  QuietPrompts prompts;
  RecordList list;
  if (!list.BuildNew(lib, settings, {}, progress, prompts)) std::abort();
  const std::string ours = BenchLibrary::Get().Scratch("LIST.PDF");
  const std::string plain = BenchLibrary::Get().Scratch("PLAIN.PDF");
  const ListPrintOptions options;
  Stopwatch lib_time, plain_time;
  for (auto _ : state) {
    lib_time.time([&] {
      QPrinter printer(QPrinter::HighResolution);
      PdfPrinter(printer, ours);
      QtPrintSurface surface(printer);
      if (!PrintList(surface, list, lib, settings, options, progress)) std::abort();
    });
    state.PauseTiming();
    // The same lines at the same places: a painter, the font's measures taken
    // once, a new page when the next line would not fit.
    plain_time.time([&] {
      QPrinter printer(QPrinter::HighResolution);
      PdfPrinter(printer, plain);
      QPainter painter;
      if (!painter.begin(&printer)) std::abort();
      const QFont font = PrinterFont(PrintFont{"Courier New", options.list_points, false});
      painter.setFont(font);
      const QFontMetricsF metrics(font, &printer);
      const double dpi_x = printer.logicalDpiX(), dpi_y = printer.logicalDpiY();
      const double left = options.left_margin * dpi_x, top = options.top_margin * dpi_y;
      const double bottom = printer.pageLayout().fullRect(QPageLayout::Inch).height() * dpi_y - top;
      double y = top;
      for (const ListEntry& e : list.entries()) {
        if (y + metrics.lineSpacing() > bottom) {
          printer.newPage();
          y = top;
        }
        painter.drawText(QPointF(left, y + metrics.ascent()), QString::fromLatin1(e.line.data(), e.line.size()));
        y += metrics.lineSpacing();
      }
      painter.end();
    });
    state.ResumeTiming();
  }
  state.counters["entries"] = static_cast<double>(list.size());
  state.counters["pdf_kb"] = static_cast<double>(std::filesystem::file_size(ours)) / 1024;
  state.counters["plain_pdf_kb"] = static_cast<double>(std::filesystem::file_size(plain)) / 1024;
  state.counters["seconds"] = lib_time.seconds() / static_cast<double>(state.iterations());
  ReportRatio(state, "print 32,000 lines to PDF", lib_time, plain_time);
}
BENCHMARK(BM_PrintListToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vantrel::bench
