// SPDX-License-Identifier: GPL-3.0-or-later
// Barcode labels printed into a PDF, rendered by pdftoppm and read back by an
// independent reader (zbarimg, from zbar-tools), label by label: each row of
// bars found on the page is cut out alone and decoded.
#include <QCheckBox>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <cstring>
#include <filesystem>

#include "common/ansi_text.h"
#include "lists/label_dialog.h"
#include "platform/qt_print_surface.h"
#include "storage/item_fields.h"
#include "storage/label_extras.h"
#include "support/temp_dir.h"
#include "ui/ui_support.h"
#include "ui/window_rig.h"

using namespace vantrel;

namespace {

constexpr int kDpi = 400;

QString Run(const QString& program, const QStringList& args, int* exit_code = nullptr) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000)) qWarning() << program << "did not finish";
  if (exit_code) *exit_code = p.exitCode();
  return QString::fromUtf8(p.readAllStandardOutput());
}

void RequireTools() {
  for (const char* tool : {"pdftoppm", "zbarimg"})
    if (QStandardPaths::findExecutable(tool).isEmpty())
      QFAIL(qPrintable(
          QString("%1 is not installed (scripts/install-deps.sh installs poppler-utils and zbar-tools)").arg(tool)));
}

// The rows of the page that bars cross: at least 30 pixel rows in a row alike
// in every pixel and holding 20 dark runs or more (text lines are never alike
// for that long). Top to bottom, each as [first, last].
std::vector<std::pair<int, int>> BarBands(const QImage& page) {
  std::vector<std::pair<int, int>> bands;
  auto dark_runs = [&](int y) {
    int runs = 0;
    bool dark = false;
    const uchar* row = page.constScanLine(y);
    for (int x = 0; x < page.width(); ++x) {
      const bool d = row[x] < 128;
      if (d && !dark) ++runs;
      dark = d;
    }
    return runs;
  };
  auto alike = [&](int a, int b) {
    const uchar* ra = page.constScanLine(a);
    const uchar* rb = page.constScanLine(b);
    for (int x = 0; x < page.width(); ++x)
      if ((ra[x] < 128) != (rb[x] < 128)) return false;
    return true;
  };
  int start = 0;
  for (int y = 1; y <= page.height(); ++y) {
    if (y < page.height() && alike(y, start)) continue;
    if (y - start >= 30 && dark_runs(start) >= 20) bands.push_back({start, y - 1});
    start = y;
  }
  return bands;
}

// The codes side by side in one band, left to right, as [first, last] columns:
// a gap wider than 0.1 inch parts two (a code's widest space is four modules
// of at most 0.02 inch; its quiet zones are ten).
std::vector<std::pair<int, int>> CodesAcross(const QImage& page, int y) {
  std::vector<std::pair<int, int>> codes;
  const uchar* row = page.constScanLine(y);
  const int gap = kDpi / 10;
  for (int x = 0; x < page.width(); ++x) {
    if (row[x] >= 128) continue;
    if (codes.empty() || x - codes.back().second > gap) codes.push_back({x, x});
    codes.back().second = x;
  }
  return codes;
}

// Every barcode of the PDF, label by label (page by page, top to bottom, left
// to right): each cut out alone with a white margin and read alone.
QStringList DecodeLabels(const QString& pdf, const std::filesystem::path& dir) {
  const QString prefix = QString::fromStdString((dir / "page").string());
  int code = 0;
  Run("pdftoppm", {"-r", QString::number(kDpi), "-gray", "-png", pdf, prefix}, &code);
  if (code != 0) return {"pdftoppm failed"};
  QStringList pages = QDir(QString::fromStdString(dir.string())).entryList({"page-*.png"}, QDir::Files, QDir::Name);
  QStringList labels;
  int n = 0;
  for (const QString& name : pages) {
    const QImage page =
        QImage(QString::fromStdString(dir.string()) + "/" + name).convertToFormat(QImage::Format_Grayscale8);
    for (const auto& [top, bottom] : BarBands(page)) {
      for (const auto& [left, right] : CodesAcross(page, top)) {
        constexpr int kMargin = 60;
        QImage cut(right - left + 1 + 2 * kMargin, bottom - top + 1 + 2 * kMargin, QImage::Format_Grayscale8);
        cut.fill(255);
        for (int y = top; y <= bottom; ++y)
          std::memcpy(cut.scanLine(y - top + kMargin) + kMargin, page.constScanLine(y) + left,
                      static_cast<size_t>(right - left + 1));
        const QString file = QString::fromStdString((dir / ("label-" + std::to_string(++n) + ".png")).string());
        cut.save(file);
        QString text = Run("zbarimg", {"-q", "--raw", file}, &code);
        if (text.endsWith('\n')) text.chop(1);
        labels << (code == 0 ? text : QString("(unread label %1)").arg(n));
      }
    }
  }
  return labels;
}

struct Pdf {
  explicit Pdf(const std::filesystem::path& path) : printer(QPrinter::HighResolution), surface(printer) {
    file = QString::fromStdString(path.string());
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
  }
  QString file;
  QPrinter printer;
  QtPrintSurface surface;
};

// The catalog numbers a list's labels carry, in list order: blanks at the ends
// dropped, none for a record without one.
QStringList ExpectedNumbers(testing::WindowRig& rig) {
  QStringList out;
  for (const ListEntry& e : rig.record_list.entries()) {
    const ItemRecord r = rig.Read(e.record);
    const std::string_view number = Trim(Text(r, ItemField::Catalog_Number));
    if (!number.empty()) out << QString::fromLatin1(number.data(), static_cast<int>(number.size()));
  }
  return out;
}

}  // namespace

class LabelBarcodeTest : public QObject {
  Q_OBJECT

 private slots:
  // The SAMPLES library, all its records listed, on the initial layout (one
  // label across, tractor feed): every label with a number decodes to it.
  void samplesLabelsDecodeToTheirCatalogNumbers() {
    RequireTools();
    testing::WindowRig f;
    const auto library = f.dir.path() / "SAMPLES.ZOR";
    std::filesystem::copy_file(VANTREL_SAMPLES_PATH, library);
    QVERIFY(f.library.OpenLibraryFile(library.string()));
    QCOMPARE(f.library.RefreshRecordCount(), ReadResult::Ok);
    QVERIFY(f.record_list.BuildNew(f.library, f.settings, {}, f.progress, f.prompts));
    QVERIFY(f.record_list.entries().size() > 60);

    LabelDialog d(f.services);
    QVERIFY(!d.barcode_box_->isChecked());
    d.barcode_box_->setChecked(true);
    Pdf pdf(f.dir.path() / "labels.pdf");
    QVERIFY(d.printOn(pdf.surface));
    const QStringList expected = ExpectedNumbers(f);
    QVERIFY(expected.size() > 60);
    QCOMPARE(DecodeLabels(pdf.file, f.dir.path()), expected);

    // The choice is kept beside ZORLABEL.CFG, which keeps its 24 bytes.
    QCOMPARE(std::filesystem::file_size(f.dir.path() / kLabelSettingsFileName), uintmax_t{24});
    QCOMPARE(LoadLabelExtras(f.dir.path()), LabelExtras{true});
    LabelDialog again(f.services);
    QVERIFY(again.barcode_box_->isChecked());
  }

  // Numbers of letters, digits and blanks, the longest the field holds, with
  // blanks at the ends, and a record without one, three labels across.
  void numbersOfEveryKindDecodeAndARecordWithoutOneHasNoBarcode() {
    RequireTools();
    testing::WindowRig f;
    const char* numbers[] = {"AB 12 CD", "123456789012345", "ABCDEFGHIJKLMNO", "a1 b2 c3 d4 e5f", "", "  X-7  ", "Z",
                             "0"};
    std::vector<ItemRecord> records;
    for (const char* n : numbers) {
      ItemRecord r = ItemRecord::Blank();
      r.Title.set(std::string("Item ") + n);
      r.Catalog_Number.set(n);
      records.push_back(r);
    }
    f.OpenRecords("CODES.ZOR", records);
    QVERIFY(f.record_list.BuildNew(f.library, f.settings, {}, f.progress, f.prompts));
    LabelDialog d(f.services);
    d.barcode_box_->setChecked(true);
    d.columns_box_->setCurrentIndex(2);
    d.max_chars_box_->setText("22");
    Pdf pdf(f.dir.path() / "codes.pdf");
    QVERIFY(d.printOn(pdf.surface));
    const QStringList expected = {"AB 12 CD", "123456789012345", "ABCDEFGHIJKLMNO", "a1 b2 c3 d4 e5f", "X-7", "Z", "0"};
    QCOMPARE(ExpectedNumbers(f), expected);
    QCOMPARE(DecodeLabels(pdf.file, f.dir.path()), expected);
  }
};

QTEST_MAIN(LabelBarcodeTest)
#include "label_barcode_test.moc"
