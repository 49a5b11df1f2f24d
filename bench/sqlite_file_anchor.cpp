// SPDX-License-Identifier: GPL-3.0-or-later
// SQLite asked the way its users would: see SqliteFileAnchor.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "bench_library.h"

namespace vantrel::bench {
namespace {

// Keeps one SQLite database file with the benchmark items in a table and a trigram full-text index
// over it, to be queried as a yardstick. The constructor fills the table, builds the index under a
// stopwatch and then reads both once. OrLike and Fts5 only compose SQL for the two ways of
// searching; Run prepares that text on first use, keeps the statement for later calls, binds the
// search text and steps through the rows.
void Check(int rc, sqlite3* db, int want = SQLITE_OK) { CheckSqlite(rc, db, want); }

void Exec(sqlite3* db, const std::string& sql) { Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db); }

// Joins one test per column: "Title, Artist" with " LIKE ?1" gives "Title LIKE ?1 OR Artist LIKE
// ?1". As ?1 is the same parameter throughout, a single bind serves all the columns.
std::string OrOver(const std::string& columns, const std::string& test) {
  std::stringstream in(columns);
  std::string column, out;
  while (std::getline(in, column, ',')) {
    column.erase(0, column.find_first_not_of(' '));
    out += (out.empty() ? "" : " OR ") + column + test;
  }
  return out;
}

}  // namespace

SqliteFileAnchor::SqliteFileAnchor() : path_(BenchLibrary::Get().Scratch("ANCHOR.sqlite")) {
  // A file left by an earlier run would already hold the tables, and creating them again would
  // fail.
  std::filesystem::remove(path_);
  Check(sqlite3_open(path_.c_str(), &db_), db_);
  FillItemsTable(db_);
  Stopwatch build;
  build.time([&] {
    Exec(db_, std::string("CREATE VIRTUAL TABLE items_fts USING fts5(") + kAllFieldsColumns +
                  ", content='items', content_rowid='rowid', tokenize='trigram')");
    // With content='items' the index keeps no copy of the text and does not fill itself from rows
    // already there; 'rebuild' reads them from items, so the table must be filled first.
    Exec(db_, "INSERT INTO items_fts(items_fts) VALUES('rebuild')");
  });
  fts5_build_seconds_ = build.seconds();
  // Warm: every page of the table and of the index read once.
  Run("SELECT * FROM items");
  Run("SELECT count(*) FROM items_fts WHERE items_fts MATCH ?1", Phrase("zzz"));
}

SqliteFileAnchor::~SqliteFileAnchor() {
  // Statements go before the connection: sqlite3_close refuses with SQLITE_BUSY while any is left,
  // and the file would stay open.
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
  std::filesystem::remove(path_);
}

SqliteFileAnchor& SqliteFileAnchor::Get() {
  static SqliteFileAnchor anchor;
  return anchor;
}

std::string SqliteFileAnchor::OrLike(const std::string& columns, bool first_only) {
  return "SELECT rowid, " + columns + " FROM items WHERE " + OrOver(kAllFieldsColumns, " LIKE ?1") +
         (first_only ? " LIMIT 1" : "");
}

// The limit sits inside the subquery, so the index search itself can stop at the first match.
std::string SqliteFileAnchor::Fts5(const std::string& columns, bool first_only) {
  return "SELECT rowid, " + columns +
         " FROM items WHERE rowid IN (SELECT rowid FROM items_fts WHERE items_fts MATCH ?1" +
         (first_only ? " LIMIT 1)" : ")");
}

int64_t SqliteFileAnchor::Run(const std::string& sql, const std::string& text) {
  // A reference into the map: a new key starts as null, and preparing through it stores the
  // statement for the next call with the same text.
  sqlite3_stmt*& stmt = statements_[sql];
  if (!stmt) Check(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), db_);
  // Plain queries such as "SELECT * FROM items" have no parameter, and binding one would fail with
  // SQLITE_RANGE.
  if (sqlite3_bind_parameter_count(stmt) > 0)
    Check(sqlite3_bind_text(stmt, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT), db_);
  return StepEveryRow(db_, stmt);
}

}  // namespace vantrel::bench
