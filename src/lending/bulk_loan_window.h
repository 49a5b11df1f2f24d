// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bulk loan window (BulkForm): a list of catalog numbers, a borrower's name,
// and LOAN / RECEIVE over every record whose number is listed. Modal: the caller
// runs it with exec() or open() and shows the current record again afterwards.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <string>

#include "common/loan_date.h"
#include "common/progress.h"
#include "common/prompts.h"
#include "lending/bulk_lending.h"
#include "platform/services.h"
#include "storage/library_file.h"
#include "storage/settings.h"

namespace vantrel {

// The bulk loan window's launcher: opens it over `main` (with a catalog number
// already listed when one is given) and returns when it closes.
void OpenBulkLoanWindow(Services& services, QWidget* main, const std::string* catalog_ansi);

class BulkLoanWindow : public QDialog {
  Q_OBJECT
 public:
  explicit BulkLoanWindow(Services& services, QWidget* parent = nullptr);

  // Puts a number into the list as ADD would (the single-item loan passes the
  // current record's catalog number as stored).
  void addCatalogNumber(const std::string& catalog_ansi);

  const BulkLendingList& list() const { return list_; }

  QLineEdit* catalog_number_box_ = nullptr;
  QLineEdit* borrower_box_ = nullptr;
  QPushButton* add_button_ = nullptr;
  QListWidget* catalog_number_list_ = nullptr;
  QPushButton* loan_button_ = nullptr;
  QPushButton* receive_button_ = nullptr;
  QPushButton* quit_button_ = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  void AddCatalogNumber();
  void RemoveCatalogNumber(int row);
  void LendListedItems();
  void ReceiveListedItems();
  void afterRun(const BulkRunResult& result);
  void refreshList();

  Services& services_;
  Library& library_;
  Settings& settings_;
  Prompts& prompts_;
  Progress& progress_;
  const Clock& clock_;
  BulkLendingList list_;
  bool centred_ = false;
};

}  // namespace vantrel
