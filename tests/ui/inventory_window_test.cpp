// SPDX-License-Identifier: GPL-3.0-or-later
// The inventory totals window as the user meets it: it takes the main window's
// place and gives it back however it is closed, switches between media types and
// categories, and its print dialog's preview draws the report.
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QPrinter>
#include <QProcess>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "lists/inventory_window.h"
#include "lists/record_list.h"
#include "platform/qt_print_surface.h"
#include "platform/tooltip_switch.h"
#include "storage/item_fields.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "ui/ui_support.h"
#include "ui/window_rig.h"

using namespace vantrel;

namespace {

// Runs `act` on the first modal window of `type` once it is shown, from inside
// the modal loop that shows it.
template <typename Window>
void WhenShown(std::function<void(Window*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* found = qobject_cast<Window*>(w);
      if (found && found->isVisible()) {
        timer->stop();
        timer->deleteLater();
        act(found);
        return;
      }
    }
  });
  timer->start();
}

}  // namespace

class InventoryWindowTest : public QObject {
  Q_OBJECT

  struct Fixture : testing::WindowRig {
    Fixture() {
      clock.set({2026, 12, 22});
      struct Item {
        const char* media;
        const char* category;
        int qty;
        const char* loan;
      } items[] = {{"CD", "Jazz", 1, ""}, {"DVD", "Jazz", 3, "Ann"}, {"CD", "Rock", 2, ""}, {"LP", "Jazz", 1, ""}};
      std::vector<ItemRecord> records;
      for (const Item& it : items) {
        ItemRecord r = ItemRecord::Blank();
        r.Media_Type.set(it.media);
        r.Category.set(it.category);
        r.Qty_in_Set = static_cast<int16_t>(it.qty);
        r.On_Loan_To.set(it.loan);
        r.Value = 2.5;
        records.push_back(r);
      }
      OpenRecords("TOTALS.ZOR", records);
      pick_lists.media_types = {"CD", "DVD", "LP"};
      pick_lists.categories = {"Classical", "Jazz", "Rock"};
    }
  };

 private slots:
  // However the window is left (its quit button, the title bar's close, Escape),
  // the main window comes back shown and enabled, where the window stood.
  void theMainWindowComesBackHoweverTheWindowIsClosed() {
    const std::pair<const char*, std::function<void(InventoryWindow*)>> ways[] = {
        {"quit button", [](InventoryWindow* w) { w->quit_button_->click(); }},
        {"title bar", [](InventoryWindow* w) { w->close(); }},
        // Escape where the user is typing: the first blue box has the focus.
        {"Escape",
         [](InventoryWindow* w) {
           QWidget* typing = QApplication::focusWidget();
           QTest::keyClick(typing ? typing : w, Qt::Key_Escape);
         }},
    };
    for (const auto& [name, leave] : ways) {
      Fixture f;
      QWidget main;
      main.setGeometry(100, 100, 640, 480);
      main.show();
      QVERIFY(QTest::qWaitForWindowExposed(&main));
      bool main_hidden_meanwhile = false;
      bool window_enabled = false;
      QString title;
      WhenShown<InventoryWindow>([&, leave = leave](InventoryWindow* w) {
        main_hidden_meanwhile = !main.isVisible() && !main.isEnabled();
        title = w->windowTitle();
        window_enabled = w->isEnabled() && w->calc_button_->isEnabled();
        leave(w);
      });
      OpenInventoryWindow(f.services, &main);
      QCOMPARE(title, QString("ZOR Inventory"));
      QVERIFY2(main_hidden_meanwhile, name);
      QVERIFY2(window_enabled, name);  // the user can work in it
      QVERIFY2(main.isVisible() && main.isEnabled(), name);
    }
  }

  // Switching to categories offers the category list in all ten boxes and throws
  // away the totals of media types; the typed text is what is counted.
  void reportByCategoriesCountsCategories() {
    Fixture f;
    InventoryWindow w(f.services);
    QVERIFY(testing::UnnamedControls(&w).isEmpty());
    w.type_boxes_[0]->setEditText("CD");
    w.calc_button_->click();
    QCOMPARE(w.titles_cells_[kInventoryTotalsRow]->text(), QString("2"));

    w.report_by_box_->setCurrentIndex(1);
    w.reportByChosen(1);
    QCOMPARE(w.reportBy(), ReportBy::Categories);
    QVERIFY(w.titles_cells_[kInventoryTotalsRow]->text().isEmpty());
    QVERIFY(w.titles_cells_[0]->text().isEmpty());
    for (TypedCombo* c : w.type_boxes_) {
      QCOMPARE(c->count(), 3);
      QCOMPARE(c->itemText(0), QString("Classical"));
      QVERIFY(c->currentText().isEmpty());
      QCOMPARE(c->toolTip(), QString("CATEGORIES to calculate"));
      QCOMPARE(c->lineEdit()->maxLength(), static_cast<int>(FieldWidth(ItemField::Category)));
    }
    f.prompts.expect_message("Nothing to print...");
    w.print_button_->click();

    w.type_boxes_[0]->setEditText("Jazz");
    w.type_boxes_[1]->setEditText("Rock");
    w.calc_button_->click();
    // Jazz: 3 titles, 1 on loan, 5 pieces, 3 x 2.50.
    QCOMPARE(w.titles_cells_[0]->text(), QString("3"));
    QCOMPARE(w.on_loan_cells_[0]->text(), QString("1"));
    QCOMPARE(w.in_stock_cells_[0]->text(), QString("2"));
    QCOMPARE(w.pieces_cells_[0]->text(), QString("5"));
    QCOMPARE(w.titles_cells_[1]->text(), QString("1"));
    QCOMPARE(w.titles_cells_[kInventoryTotalsRow]->text(), QString("4"));
    QCOMPARE(w.pieces_cells_[kInventoryTotalsRow]->text(), QString("7"));
    QCOMPARE(w.value_cells_[kInventoryTotalsRow]->text(), QString("$ 10.00"));
    // A screen reader reads each cell by its row's type, its column and its value.
    QCOMPARE(testing::AccessibleName(w.titles_cells_[0]), QString("Jazz, TOTAL 3"));
    QCOMPARE(testing::AccessibleName(w.on_loan_cells_[0]), QString("Jazz, ON LOAN 1"));
    QCOMPARE(testing::AccessibleName(w.titles_cells_[1]), QString("Rock, TOTAL 1"));
    QCOMPARE(testing::AccessibleName(w.value_cells_[kInventoryTotalsRow]), QString("TOTALS, VALUE $ 10.00"));
    // Nothing the user typed was replaced by a list entry.
    QCOMPARE(w.type_boxes_[1]->currentText(), QString("Rock"));
    QVERIFY(w.type_boxes_[2]->currentText().isEmpty());
  }

  // With "Show as charts" ticked the rows show as bars beside the table, whose
  // cells stay as they were; the report then prints them on a second page.
  void chartsPictureTheRowsAndPrintAfterTheTable() {
    Fixture f;
    InventoryWindow w(f.services);
    QVERIFY(!w.charts_->isVisibleTo(&w));
    w.charts_box_->setChecked(true);
    QVERIFY(w.charts_->isVisibleTo(&w));
    w.type_boxes_[0]->setEditText("CD");
    w.type_boxes_[2]->setEditText("DVD");
    w.calc_button_->click();
    QCOMPARE(w.titles_cells_[0]->text(), QString("2"));
    QCOMPARE(w.titles_cells_[kInventoryTotalsRow]->text(), QString("3"));

    auto bars = [](QChartView* view) {
      QList<QList<qreal>> out;
      for (QAbstractSeries* series : view->chart()->series())
        for (QBarSet* set : static_cast<QBarSeries*>(series)->barSets()) {
          QList<qreal> values;
          for (int i = 0; i < set->count(); ++i) values << set->at(i);
          out << values;
        }
      return out;
    };
    // CD: 2 items, none on loan; DVD: 1, on loan. The blank second box is left out.
    QCOMPARE(bars(w.charts_->counts_view_), (QList<QList<qreal>>{{2, 1}, {0, 1}, {2, 0}}));
    QCOMPARE(bars(w.charts_->values_view_), (QList<QList<qreal>>{{5.0, 2.5}}));
    auto* across = static_cast<QBarCategoryAxis*>(w.charts_->counts_view_->chart()->axes(Qt::Horizontal).at(0));
    QCOMPARE(across->categories(), (QStringList{"CD", "DVD"}));
    QCOMPARE(w.charts_->counts_view_->accessibleDescription(),
             QString("CD: 2 in all, 0 on loan, 2 in stock; DVD: 1 in all, 1 on loan, 0 in stock"));
    QVERIFY(testing::UnnamedControls(&w).isEmpty());

    for (const bool charts : {false, true}) {
      InventoryPrintJob job;
      job.types = w.types();
      job.totals = w.totals();
      InventoryPrintDialog d(f.services, job, &w);
      if (charts) d.setCharts(w.charts_);
      const QString pdf = QString::fromStdString(f.dir.file(charts ? "charts.pdf" : "table.pdf"));
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      QtPrintSurface surface(printer);
      QVERIFY(d.printOn(surface));
      QProcess info;
      info.start("pdfinfo", {pdf});
      QVERIFY(info.waitForFinished(30000));
      QVERIFY2(
          QString(info.readAllStandardOutput()).contains(QRegularExpression(charts ? "Pages:\\s+2" : "Pages:\\s+1")),
          charts ? "charts" : "table");
      if (!charts) continue;
      QProcess text;
      text.start("pdftotext", {"-f", "2", "-l", "2", pdf, "-"});
      QVERIFY(text.waitForFinished(30000));
      const QString page2 = QString::fromUtf8(text.readAllStandardOutput());
      for (const char* word : {"Items per type", "ON LOAN", "IN STOCK", "DVD", "Value per type"})
        QVERIFY2(page2.contains(word), qPrintable(word + QString(" not on page 2: ") + page2));
    }

    w.charts_box_->setChecked(false);
    QVERIFY(!w.charts_->isVisibleTo(&w));
  }

  // The preview draws the report on its pages, and closing it prints nothing
  // and says nothing.
  void thePreviewShowsTheReport() {
    Fixture f;
    InventoryWindow w(f.services);
    w.type_boxes_[0]->setEditText("CD");
    w.calc_button_->click();
    InventoryPrintJob job;
    job.types = w.types();
    job.totals = w.totals();
    InventoryPrintDialog d(f.services, job, &w);
    int pages = -1;
    WhenShown<QPrintPreviewDialog>([&pages](QPrintPreviewDialog* preview) {
      auto* view = preview->findChild<QPrintPreviewWidget*>();
      if (view) {
        view->updatePreview();
        pages = view->pageCount();
      }
      preview->reject();
    });
    d.preview_button_->click();
    QCOMPARE(pages, 1);
  }
};

QTEST_MAIN(InventoryWindowTest)
#include "inventory_window_test.moc"
