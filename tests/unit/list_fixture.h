// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small library in a temporary directory, built from records given in code,
// for the tests of the search criteria, the record list and its export.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/item_record.h"
#include "storage/library_file.h"
#include "support/temp_dir.h"

namespace vantrel::testing {

inline ItemRecord Item(std::string_view title, std::string_view artist = "") {
  ItemRecord r = ItemRecord::Blank();
  r.Title.set(title);
  r.Artist.set(artist);
  return r;
}

class ListLibrary {
 public:
  explicit ListLibrary(const std::vector<ItemRecord>& records) { Write(records); }

  void Write(const std::vector<ItemRecord>& records) {
    library.Close();
    path_ = dir.file("LISTS" + std::to_string(++generation_) + ".ZOR");
    Status s = library.OpenLibraryFile(path_);
    if (!s) ADD_FAILURE() << s.message();
    for (size_t i = 0; i < records.size(); ++i) {
      ItemRecord r = records[i];
      if (i == 0) r.RecordCount = static_cast<int32_t>(records.size());
      Status w = library.WriteRecord(static_cast<int32_t>(i + 1), r);
      if (!w) ADD_FAILURE() << w.message();
    }
    EXPECT_EQ(library.RefreshRecordCount(), ReadResult::Ok);
  }

  TempDir dir;
  Library library;

 private:
  std::string path_;
  int generation_ = 0;
};

}  // namespace vantrel::testing
