// SPDX-License-Identifier: GPL-3.0-or-later
// Printing on a real QPrinter into a PDF file, read back with pdftotext where it
// is installed: where the inches land on the paper, the fonts that stand in for
// Courier New and Arial, page breaks, and failures reported. Printer Setup works
// on the one printer the program keeps.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontInfo>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/printer.h"
#include "platform/qt_print_surface.h"
#include "support/temp_dir.h"

using namespace vantrel;

namespace {

struct Word {
  int page;
  double x, y;  // points from the paper's top left corner
  QString text;
};

// The words of a PDF with their places (pdftotext -bbox); empty without the tool.
QList<Word> PdfWords(const QString& pdf) {
  QProcess p;
  p.start("pdftotext", {"-bbox", pdf, "-"});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  QList<Word> words;
  int page = 0;
  static const QRegularExpression tag(
      R"re(<page |<word xMin="(-?[\d.]+)" yMin="(-?[\d.]+)" xMax="[^"]*" yMax="[^"]*">([^<]*)</word>)re");
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.captured(0) == "<page ") {
      ++page;
      continue;
    }
    words.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)});
  }
  return words;
}

const Word* Find(const QList<Word>& words, const QString& text, int page = 1) {
  for (const Word& w : words)
    if (w.text == text && w.page == page) return &w;
  return nullptr;
}

bool HavePdfToText() { return !QStandardPaths::findExecutable("pdftotext").isEmpty(); }

// Runs `act` on the modal dialog the next call shows, once it is up.
void OnNextDialog(std::function<void(QDialog*)> act) {
  QTimer::singleShot(0, [act] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d) {
      QTest::qFail("no dialog came up", __FILE__, __LINE__);
      return;
    }
    act(d);
  });
}

void PdfPrinter(QPrinter& printer, const QString& file, QPageSize::PageSizeId paper = QPageSize::Letter) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  printer.setPageSize(QPageSize(paper));
}

}  // namespace

class QtPrintSurfaceTest : public QObject {
  Q_OBJECT

 private slots:
  void courierNewAndArialHaveInstalledStandIns() {
    struct {
      const char* name;
      bool fixed_pitch;
      QStringList families;
    } cases[] = {
        {"Courier New", true, {"Courier New", "Liberation Mono", "DejaVu Sans Mono", "Nimbus Mono PS", "FreeMono"}},
        {"Arial", false, {"Arial", "Liberation Sans", "DejaVu Sans", "Nimbus Sans", "FreeSans"}},
    };
    for (auto& c : cases) {
      for (bool bold : {false, true}) {
        const QFontInfo info(PrinterFont({c.name, 10.5, bold}));
        QVERIFY2(c.families.contains(info.family()), qPrintable(QString(c.name) + " became " + info.family()));
        QCOMPARE(info.fixedPitch(), c.fixed_pitch);
        QCOMPARE(info.bold(), bold);
      }
    }
  }

  // The inventory report's head: an Arial title at the margins, then Courier New
  // columns 27 and 37; a second page; Windows-1252 text.
  void inchesLandOnThePaper() {
    if (!HavePdfToText()) QSKIP("pdftotext is not installed (scripts/install-deps.sh installs poppler-utils)");
    for (QPageSize::PageSizeId paper : {QPageSize::Letter, QPageSize::A4}) {
      testing::TempDir dir;
      const QString pdf = QString::fromStdString(dir.file("report.pdf"));
      QPrinter printer(QPrinter::HighResolution);
      PdfPrinter(printer, pdf, paper);
      QtPrintSurface surface(printer);
      QVERIFY(surface.SetPage({8.5, 11, 0.5, 0.75}));
      QVERIFY(surface.SetFont({"Arial", 20, true}));
      QVERIFY(surface.PrintLine("Inventory"));
      QVERIFY(surface.SetFont({"Courier New", 10.5, true}));
      surface.MoveToColumn(27);
      QVERIFY(surface.Print("Stock"));
      surface.MoveToColumn(37);
      QVERIFY(surface.PrintLine("Loan"));
      QVERIFY(surface.PrintLine("Caf\xe9"));
      QVERIFY(surface.NewPage());
      QCOMPARE(surface.page(), 2);
      QVERIFY(surface.PrintLine("Second"));
      QVERIFY(surface.EndDocument());

      const QList<Word> words = PdfWords(pdf);
      const Word* title = Find(words, "Inventory");
      const Word* stock = Find(words, "Stock");
      const Word* loan = Find(words, "Loan");
      const Word* cafe = Find(words, "Café");
      const Word* second = Find(words, "Second", 2);
      QVERIFY(title && stock && loan && cafe && second);
      // 0.5 in and 0.75 in are 36 and 54 points; a glyph's box starts a little
      // inside the line's.
      QVERIFY2(qAbs(title->x - 36) < 2, qPrintable(QString::number(title->x)));
      QVERIFY2(title->y >= 54 - 0.5 && title->y < 54 + 6, qPrintable(QString::number(title->y)));
      // Column 27 of a 10.5-point fixed-pitch font (0.6 em a character): 26 × 6.3 points in.
      QVERIFY2(qAbs(stock->x - (36 + 26 * 6.3)) < 1, qPrintable(QString::number(stock->x)));
      QVERIFY2(qAbs(loan->x - (36 + 36 * 6.3)) < 1, qPrintable(QString::number(loan->x)));
      QVERIFY(stock->y > title->y + 15);  // below the 20-point title line
      QCOMPARE(loan->y, stock->y);
      QVERIFY(cafe->y > stock->y + 9);
      QVERIFY2(qAbs(second->y - title->y) < 12, "page 2 starts at the top margin");
    }
  }

  void fullPagesGoOnTheNextOne() {
    if (!HavePdfToText()) QSKIP("pdftotext is not installed (scripts/install-deps.sh installs poppler-utils)");
    testing::TempDir dir;
    const QString pdf = QString::fromStdString(dir.file("list.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    PdfPrinter(printer, pdf);
    QtPrintSurface surface(printer);
    QVERIFY(surface.SetPage({8.5, 11, 0.5, 0.5}));
    QVERIFY(surface.SetFont({"Courier New", 12, false}));
    for (int i = 1; i <= 100; ++i) QVERIFY(surface.PrintLine("L" + std::to_string(i)));
    const int pages = surface.page();
    QVERIFY(surface.EndDocument());
    QCOMPARE(pages, 2);
    const QList<Word> words = PdfWords(pdf);
    // Every line is printed once, none below the bottom margin (as deep as the top).
    int last_on_first = 0;
    for (int i = 1; i <= 100; ++i) {
      const QString text = QString("L%1").arg(i);
      const Word* w = Find(words, text, 1);
      if (!w) w = Find(words, text, 2);
      QVERIFY2(w, qPrintable(text));
      QVERIFY2(w->y < 11 * 72 - 36, qPrintable(text));
      if (w->page == 1) last_on_first = i;
    }
    QVERIFY2(last_on_first > 40 && last_on_first < 100, qPrintable(QString::number(last_on_first)));
    QVERIFY(qAbs(Find(words, QString("L%1").arg(last_on_first + 1), 2)->y - Find(words, "L1", 1)->y) < 1);
  }

  void failuresAreReported() {
    struct {
      QString file;
      QString message;
    } cases[] = {
        {"", "No printer is set up.  Choose one (or a PDF file) in File > Printer Setup."},
        {"/nonexistent-folder/out.pdf", "Printing could not start on the PDF file /nonexistent-folder/out.pdf."},
    };
    for (auto& c : cases) {
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(c.file);
      QtPrintSurface surface(printer);
      Status s = surface.PrintLine("title");
      QCOMPARE(QString::fromStdString(s.message()), c.message);
      QVERIFY(!surface.PrintLine("more"));
      QCOMPARE(QString::fromStdString(surface.EndDocument().message()), c.message);
    }
  }

  // Printer Setup shows the system's dialog on the program's printer, so what the
  // user chooses there is what the next print uses.
  void setupWorksOnTheKeptPrinter() {
    Printer printer;
    for (bool accept : {false, true}) {
      QPrinter* shown = nullptr;
      QString title, ok;
      OnNextDialog([&](QDialog* d) {
        if (auto* print_dialog = qobject_cast<QPrintDialog*>(d)) shown = print_dialog->printer();
        title = d->windowTitle();
        if (auto* buttons = d->findChild<QDialogButtonBox*>()) ok = buttons->button(QDialogButtonBox::Ok)->text();
        accept ? d->accept() : d->reject();
      });
      QCOMPARE(printer.Setup(nullptr), accept);
      QCOMPARE(shown, &printer.qprinter());
      QCOMPARE(title, QString("Printer Setup"));
      QCOMPARE(ok, QString("OK"));
    }
    testing::TempDir dir;
    const QString pdf = QString::fromStdString(dir.file("kept.pdf"));
    PdfPrinter(printer.qprinter(), pdf);
    QVERIFY(printer.surface().PrintLine("kept"));
    QVERIFY(printer.surface().EndDocument());
    QVERIFY(QFileInfo(pdf).size() > 0);
    if (HavePdfToText()) QVERIFY(Find(PdfWords(pdf), "kept"));
  }
};

QTEST_MAIN(QtPrintSurfaceTest)
#include "qt_print_surface_test.moc"
