// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The inventory totals window (iform) and its print dialog (PIForm). The window
// stands in for the main window while it is open.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "lists/inventory.h"
#include "lists/inventory_window_charts.h"
#include "platform/services.h"
#include "platform/typed_combo.h"

namespace vantrel {

// Hides `main`, shows the window in its place, and returns when it closes; `main`
// is then shown again where the window was.
void OpenInventoryWindow(Services& services, QWidget* main);

class InventoryWindow : public QDialog {
  Q_OBJECT
 public:
  InventoryWindow(Services& services, QWidget* parent = nullptr);

  void reportByChosen(int index);
  void calculate();
  void printReport();
  void help();

  ReportBy reportBy() const { return by_; }
  const InventoryTotals& totals() const { return totals_; }
  // The drop-down texts in Windows-1252.
  InventoryTypes types() const;

  QComboBox* report_by_box_ = nullptr;
  std::array<TypedCombo*, kInventoryTypeRows> type_boxes_{};
  // The result columns, one cell per type row and one for the totals.
  std::array<QLabel*, kInventoryTypeRows + 1> titles_cells_{}, on_loan_cells_{}, in_stock_cells_{}, pieces_cells_{},
      value_cells_{};
  QLabel* value_heading_ = nullptr;
  QPushButton* calc_button_ = nullptr;
  QPushButton* print_button_ = nullptr;
  QPushButton* quit_button_ = nullptr;
  // Beside the table: its rows as bar charts, shown while the box is ticked
  // and printed after the table then.
  QCheckBox* charts_box_ = nullptr;
  InventoryCharts* charts_ = nullptr;

 private:
  void fillTypes();
  void blankResults();
  void showResults();
  void nameCells();

  Services& services_;
  ReportBy by_ = ReportBy::MediaTypes;
  InventoryTotals totals_{};
};

class InventoryPrintDialog : public QDialog {
  Q_OBJECT
 public:
  // `job` holds the table; the dialog adds title, margins and date.
  InventoryPrintDialog(Services& services, InventoryPrintJob job, QWidget* parent = nullptr);

  InventoryPrintJob job() const;
  bool printOn(PrintSurface& surface);
  // Charts to print on a page after the table (none: the table alone).
  void setCharts(const InventoryCharts* charts) { charts_ = charts; }

  QLineEdit* top_margin_box_ = nullptr;
  QLineEdit* report_title_box_ = nullptr;
  QLineEdit* left_margin_box_ = nullptr;
  QPushButton* print_button_ = nullptr;
  QPushButton* preview_button_ = nullptr;
  QPushButton* cancel_button_ = nullptr;

 private:
  bool checked();
  void print();
  void preview();

  // The table, then the charts on a page of their own when a printer draws them.
  Status printJob(PrintSurface& surface, const InventoryPrintJob& job) const;

  Services& services_;
  InventoryPrintJob job_;
  const InventoryCharts* charts_ = nullptr;
};

}  // namespace vantrel
