// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small library of loan records for the lending tests: each record given by
// its catalog number and loan state, everything else blank.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "storage/item_record.h"
#include "storage/library_file.h"
#include "support/failing_file.h"
#include "support/temp_dir.h"

namespace vantrel::testing {

struct LoanRow {
  std::string catalog = {};
  std::string on_loan_to = {};
  std::string loaned_on = {};
  std::string last_loaned_to = {};
  std::string date_last = {};
  int32_t times = 0;
};

inline ItemRecord MakeLoanRecord(const LoanRow& row, const std::string& title) {
  ItemRecord r = ItemRecord::Blank();
  r.Title.set(title);
  r.Catalog_Number.set(row.catalog);
  r.On_Loan_To.set(row.on_loan_to);
  r.Loaned_On.set(row.loaned_on);
  r.Last_Loaned_To.set(row.last_loaned_to);
  r.Date_Last_Borrowed.set(row.date_last);
  r.Times_Borrowed = row.times;
  return r;
}

// A library file in a temporary directory whose writes can be made to fail.
class LoanLibrary {
 public:
  LoanLibrary() : budget_(std::make_shared<WriteBudget>()), library_(FailingOpener(budget_)) {}

  // Writes the rows as records 1..n (titles "item 1".."item n") and opens the file.
  Status Build(const std::vector<LoanRow>& rows) {
    library_.Close();
    path_ = dir_.file("LOANS.ZOR");
    std::filesystem::remove(path_);
    if (Status s = library_.OpenLibraryFile(path_); !s) return s;
    for (size_t i = 0; i < rows.size(); ++i) {
      ItemRecord r = MakeLoanRecord(rows[i], "item " + std::to_string(i + 1));
      if (i == 0) r.RecordCount = static_cast<int32_t>(rows.size());
      if (Status s = library_.WriteRecord(static_cast<int32_t>(i + 1), r); !s) return s;
    }
    library_.Close();
    return library_.OpenLibraryFile(path_);
  }

  ItemRecord Read(int32_t n) {
    ItemRecord r;
    // Shared with the window tests (no GoogleTest there): a record not read is all zero.
    if (library_.ReadRecord(n, r) != ReadResult::Ok) r = ItemRecord::Zero();
    return r;
  }
  std::vector<ItemRecord> ReadAll() {
    std::vector<ItemRecord> all;
    for (int32_t n = 1; n <= library_.record_count(); ++n) all.push_back(Read(n));
    return all;
  }

  // From now on only `n` more writes succeed.
  void AllowWrites(int n) { budget_->writes_left = n; }

  Library& library() { return library_; }
  const std::string& path() const { return path_; }

 private:
  TempDir dir_;
  std::shared_ptr<WriteBudget> budget_;
  Library library_;
  std::string path_;
};

}  // namespace vantrel::testing
