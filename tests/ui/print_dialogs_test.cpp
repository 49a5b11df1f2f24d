// SPDX-License-Identifier: GPL-3.0-or-later
// The three print commands on the offscreen platform, each printed into a PDF
// file and read back with pdftotext and pdfinfo.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QtTest>
#include <filesystem>

#include "lists/inventory_window.h"
#include "lists/label_dialog.h"
#include "lists/list_print_dialog.h"
#include "platform/printer.h"
#include "platform/qt_print_surface.h"
#include "platform/tooltip_switch.h"
#include "support/recording_print_surface.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "ui/ui_support.h"
#include "ui/window_rig.h"

using namespace vantrel;

namespace {

// Fills a small library with three known records, sets up the print dialogs by their controls and
// calls printOn directly, without showing them. Most prints go to a PDF file that outside tools
// turn back into text and page counts; where fonts or saved settings matter, a recording surface
// takes the output instead. A refused print is recognised by its scripted message, a false result
// and the absence of any document. This helper returns what such a tool wrote to standard output,
// which is empty if the tool could not be started.
QString Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// A printer that writes to one PDF file, with the surface the dialogs print on. Building it
// creates no file: that happens when printing begins, which lets a test prove a refusal by the
// file's absence.
struct Pdf {
  explicit Pdf(const std::filesystem::path& path) : printer(QPrinter::HighResolution), surface(printer) {
    file = QString::fromStdString(path.string());
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
  }
  // The layout option keeps the columns of a row on one line, which the patterns over whole rows
  // rely on; "-" sends the text to standard output.
  QString text() const { return Run("pdftotext", {"-layout", file, "-"}); }
  QString info() const { return Run("pdfinfo", {file}); }
  QString file;
  // Stays above surface: members are built in the order they are declared, and surface is built on
  // this printer.
  QPrinter printer;
  QtPrintSurface surface;
};

}  // namespace

// There is no init or cleanup here: a test makes its own Fixture, so library, prompts and files
// are fresh even within a loop.
class PrintDialogsTest : public QObject {
  Q_OBJECT

  struct Fixture : testing::WindowRig {
    Fixture() {
      const char* titles[] = {"One", "Two", "Three"};
      std::vector<ItemRecord> records;
      for (int i = 0; i < 3; ++i) {
        ItemRecord r = ItemRecord::Blank();
        r.Title.set(titles[i]);
        r.Media_Type.set("CD");
        // The quantities 1, 2 and 1 give 4 pieces, and the values 10, 5.5 and 0 add up to 15.50.
        // With "Two" lent to Ann, 1 title is on loan and 2 are in stock. The inventory test counts
        // on these sums.
        r.Qty_in_Set = static_cast<int16_t>(i == 1 ? 2 : 1);
        r.Value = i == 0 ? 10 : i == 1 ? 5.5 : 0;
        if (i == 1) r.On_Loan_To.set("Ann");
        records.push_back(r);
      }
      OpenRecords("PRINT.ZOR", records);
      // The list is built from the records in the library, so they have to be opened first. A
      // failure here leaves the constructor but does not stop the test that made the fixture.
      QVERIFY(record_list.BuildNew(library, settings, {}, progress, prompts));
      pick_lists.media_types = {"CD", "DVD"};
    }
  };

 private slots:
  // Printing before a calculation, and calculating before a type is chosen, are each refused with
  // a message of their own.
  void inventoryCalculatesAndPrints() {
    Fixture f;
    InventoryWindow w(f.services);
    QCOMPARE(w.windowTitle(), QString("ZOR Inventory"));
    QCOMPARE(w.type_boxes_[0]->count(), 2);
    f.prompts.expect_message("Nothing to print...");
    w.print_button_->click();
    f.prompts.expect_message("Nothing to Calculate...  Choose MEDIA TYPES, then Calculate...");
    w.calc_button_->click();
    // Typed in small letters with a space at the end, this still matches the records' "CD".
    w.type_boxes_[0]->setEditText("cd ");
    w.calc_button_->click();
    // Index 10 is the totals row; the chosen types fill the rows from 0 on. A row without a type
    // stays empty and does not show a zero.
    QCOMPARE(w.titles_cells_[10]->text(), QString("3"));
    QCOMPARE(w.on_loan_cells_[0]->text(), QString("1"));
    QCOMPARE(w.in_stock_cells_[0]->text(), QString("2"));
    QCOMPARE(w.pieces_cells_[0]->text(), QString("4"));
    QCOMPARE(w.value_cells_[10]->text(), QString("$ 15.50"));
    QVERIFY(w.titles_cells_[1]->text().isEmpty());

    InventoryPrintJob job;
    job.types = w.types();
    job.totals = w.totals();
    InventoryPrintDialog d(f.services, job, &w);
    QCOMPARE(d.windowTitle(), QString("Print Inventory Report"));
    Pdf pdf(f.dir.path() / "totals.pdf");
    QVERIFY(d.printOn(pdf.surface));
    const QString text = pdf.text();
    QVERIFY2(text.contains("Inventory Totals Report"), qPrintable(text));
    // The columns of the report are in stock, on loan, titles, value and pieces, in that order.
    QVERIFY2(text.contains(QRegularExpression("TOTALS >\\s+2\\s+1\\s+3\\s+\\$ 15\\.50\\s+4")), qPrintable(text));
    QVERIFY(text.contains("Reported: 10-25-1995"));
    QVERIFY(pdf.info().contains(QRegularExpression("Pages:\\s+1")));

    d.top_margin_box_->setText("6");
    f.prompts.expect_message_starting("The margins leave no room");
    // A new file name, because totals.pdf already exists and could not show that nothing was
    // printed.
    Pdf none(f.dir.path() / "none.pdf");
    QVERIFY(!d.printOn(none.surface));
    QVERIFY(!std::filesystem::exists(f.dir.path() / "none.pdf"));
  }

  // The margins are checked against the chosen paper: A4 is 8.27 inches wide, so
  // a left margin of 8.3 inches would print nothing on it, while on Letter it
  // leaves room for a few characters.
  void marginsAreCheckedOnTheChosenPaper() {
    struct Case {
      QPageSize::PageSizeId paper;
      const char* left;
      bool prints;
    };
    // The last case is the near miss: 8.2 inches leaves about 0.07 inch of A4's width, and that
    // still prints.
    for (const Case c :
         {Case{QPageSize::A4, "8.3", false}, Case{QPageSize::Letter, "8.3", true}, Case{QPageSize::A4, "8.2", true}}) {
      Fixture f;
      Printer printer;
      const auto file = f.dir.path() / "paper.pdf";
      printer.qprinter().setOutputFormat(QPrinter::PdfFormat);
      printer.qprinter().setOutputFileName(QString::fromStdString(file.string()));
      printer.qprinter().setPageSize(QPageSize(c.paper));
      // The dialogs learn the paper from the printer in the services, so it is set, with its page
      // size, before they are built.
      f.services.printer = &printer;
      if (!c.prints)
        f.prompts.expect_message("The margins leave no room to print on the page.  Give margins of 0 "
                                 "or more inches that leave room on a page of 8.27 by 11 inches.");

      InventoryWindow w(f.services);
      w.type_boxes_[0]->setEditText("CD");
      w.calc_button_->click();
      InventoryPrintJob job;
      job.types = w.types();
      job.totals = w.totals();
      InventoryPrintDialog inventory(f.services, job, &w);
      inventory.left_margin_box_->setText(c.left);
      QCOMPARE(inventory.printOn(printer.surface()), c.prints);
      QCOMPARE(std::filesystem::exists(file), c.prints);
      // Removed so that the check after the list print sees that print's file and not this one;
      // removing a file that was never made is no error.
      std::filesystem::remove(file);

      if (!c.prints) f.prompts.expect_message_starting("The margins leave no room");
      ListPrintDialog list(f.services);
      list.left_margin_box_->setText(c.left);
      QCOMPARE(list.printOn(printer.surface()), c.prints);
      QCOMPARE(std::filesystem::exists(file), c.prints);
      std::filesystem::remove(file);
    }
  }

  void listPrintsBothStyles() {
    Fixture f;
    ListPrintDialog d(f.services);
    QCOMPARE(d.windowTitle(), QString("Print List"));
    // The dialog is never shown, so isVisible would be false in both styles; isVisibleTo tells
    // whether the frame would appear along with the dialog.
    QVERIFY(!d.fields_frame_->isVisibleTo(&d));
    Pdf single(f.dir.path() / "single.pdf");
    QVERIFY(d.printOn(single.surface));
    const QString text = single.text();
    QVERIFY2(text.contains("Media List") && text.contains("One") && text.contains("Three"), qPrintable(text));

    d.multi_line_option_->setChecked(true);
    QVERIFY(d.fields_frame_->isVisibleTo(&d));
    d.page_break_check_->setChecked(true);
    // The first entry stands for one record a page, so the three records take three pages.
    d.records_per_page_box_->setCurrentIndex(0);
    Pdf multi(f.dir.path() / "multi.pdf");
    QVERIFY(d.printOn(multi.surface));
    QVERIFY2(multi.text().contains(QRegularExpression("TITLE:\\s+Two")), qPrintable(multi.text()));
    QVERIFY(multi.info().contains(QRegularExpression("Pages:\\s+3")));

    // The font size is checked before anything is printed, so the surface already used can be
    // passed again.
    d.title_font_box_->setEditText("2");
    f.prompts.expect_message("invalid font sizes.  must be greater than 3.");
    QVERIFY(!d.printOn(multi.surface));
  }

  void labelsSaveTheirSettingsAndPrint() {
    Fixture f;
    const auto cfg = f.dir.path() / kLabelSettingsFileName;
    LabelDialog d(f.services);
    QVERIFY(!std::filesystem::exists(cfg));  // opening creates nothing
    QCOMPARE(d.max_chars_box_->text(), QString("30"));
    // The box's index is what gets stored: index 2 is saved as 2 and prints three labels side by
    // side.
    d.columns_box_->setCurrentIndex(2);
    d.max_chars_box_->setText("20");
    Pdf pdf(f.dir.path() / "labels.pdf");
    QVERIFY(d.printOn(pdf.surface));
    QCOMPARE(std::filesystem::file_size(cfg), uintmax_t{24});
    QVERIFY2(pdf.text().contains(QRegularExpression("One\\s+Two\\s+Three")), qPrintable(pdf.text()));
    // A second dialog reads the file the first one saved, so equal settings prove both the writing
    // and the reading.
    LabelDialog again(f.services);
    QCOMPARE(again.labelSettings(), d.labelSettings());
    QVERIFY(testing::UnnamedControls(&again).isEmpty());
  }

  // A settings file of fewer than 5 bytes holds no settings: opening the dialog
  // deletes it and shows the initial values; a longer one is left where it is.
  void labelsOpeningDeletesASettingsFileTooShortToHoldAnything() {
    // Lengths 0, 1 and 4 are deleted, 5 and 23 are kept. Even 23 bytes are one short of the full
    // 24, so the initial values are shown in all five cases.
    for (const size_t length : {0, 1, 4, 5, 23}) {
      Fixture f;
      const auto cfg = f.dir.path() / kLabelSettingsFileName;
      testing::WriteBytes(cfg.string(), std::string(length, '\x03'));
      LabelDialog d(f.services);
      QCOMPARE(d.labelSettings(), LabelSettings{});
      QVERIFY2(std::filesystem::exists(cfg) == (length >= 5), qPrintable(QString::number(length)));
    }
  }

  // 0 asks for the smallest size: saved as 0 for the other stations that read
  // the file, printed (and checked) at 1 point, and shown as 8 when the dialog
  // opens on it again.
  void labelsFontSizeZeroIsSavedAsZeroAndPrintedAtOnePoint() {
    Fixture f;
    const auto cfg = f.dir.path() / kLabelSettingsFileName;
    LabelDialog d(f.services);
    d.font_box_->setEditText("0");
    testing::RecordingPrintSurface surface;
    QVERIFY(d.printOn(surface));
    // The font size is the last two bytes of the 24-byte file, from offset 22.
    QCOMPARE(testing::ReadBytes(cfg.string()).substr(22), std::string(2, '\0'));
    QCOMPARE(surface.documents.at(0).at(0).texts.at(0).font, (PrintFont{"Courier New", 1, false}));
    LabelDialog again(f.services);
    QCOMPARE(again.font_box_->currentText(), QString("8"));

    // At 1 point, 99 spaces, three labels of 255 characters and 99 spaces
    // between them take 8.85 inches: too wide for the page.
    d.columns_box_->setCurrentIndex(2);
    // The line is 99 + 3 x 255 + 2 x 99 = 1062 characters. Courier New is 0.6 of its size wide, so
    // at 1 point that is 637.2 points, or 8.85 inches.
    d.max_chars_box_->setText("255");
    d.from_left_box_->setText("99");
    d.between_columns_box_->setText("99");
    f.prompts.expect_message_starting("The labels do not fit across the paper");
    // A surface of its own, since the first one already holds a document.
    testing::RecordingPrintSurface wide;
    QVERIFY(!d.printOn(wide));
    QVERIFY(wide.documents.empty());
  }

  // Too wide for the paper: refused, but the settings are saved first, as they
  // are before every print.
  void labelsTooWideAreRefusedAfterTheirSettingsAreSaved() {
    Fixture f;
    const auto cfg = f.dir.path() / kLabelSettingsFileName;
    LabelDialog d(f.services);
    d.columns_box_->setCurrentIndex(2);
    d.max_chars_box_->setText("60");
    f.prompts.expect_message_starting("The labels do not fit across the paper");
    testing::RecordingPrintSurface surface;
    QVERIFY(!d.printOn(surface));
    QVERIFY(surface.documents.empty());
    QVERIFY(std::filesystem::exists(cfg));
    // Starts from the initial values and changes just the two fields set above, so the comparison
    // also shows that the refusal altered nothing else in the file.
    LabelSettings saved;
    saved.columns = 2;
    saved.max_chars = 60;
    QCOMPARE(testing::ReadBytes(cfg.string()), EncodeLabelSettings(saved));
  }
};

QTEST_MAIN(PrintDialogsTest)
#include "print_dialogs_test.moc"
