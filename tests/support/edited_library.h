// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A library being edited in a temporary folder, for the tests of commands
// that replace its records (the imports): `n` records titled "old 1",
// "old 2", ..., record 1 counting them and holding the edit lock. The bytes
// as written are kept, to show a refused or failed command changed nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "storage/library_file.h"
#include "support/record_bytes.h"
#include "support/temp_dir.h"

namespace vantrel::testing {

struct EditedLibrary {
  explicit EditedLibrary(int n, FileOpener opener = PosixFileOpener()) : library(std::move(opener)) {
    std::vector<std::string> records;
    for (int i = 1; i <= n; ++i) {
      RecordBytes r = RecordBytes::Blank().title("old " + std::to_string(i));
      if (i == 1) r.record_count(n).edit_lock(true);
      records.push_back(r);
    }
    before = LibraryBytes(records);
    WriteBytes(path, before);
    library.EditMode = true;
    EXPECT_TRUE(library.OpenLibraryFile(path));
  }

  // Writes a file beside the library; its path.
  std::string Source(const std::string& name, const std::string& bytes) const {
    WriteBytes(dir.file(name), bytes);
    return dir.file(name);
  }
  // The names of the files in the folder.
  std::set<std::string> Files() const {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) out.insert(e.path().filename().string());
    return out;
  }
  // The records' titles, trailing blanks cut.
  std::vector<std::string> Titles() {
    std::vector<std::string> out;
    ItemRecord r;
    for (int32_t n = 1; n <= library.record_count(); ++n) {
      EXPECT_EQ(library.ReadRecord(n, r), ReadResult::Ok);
      out.emplace_back(r.Title.trimmed_right());
    }
    return out;
  }

  TempDir dir;
  std::string path = dir.file("LIB.ZOR");
  std::string before;
  Library library;
};

}  // namespace vantrel::testing
