// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A generated library of 32,000 varied records (the sort and list limit) for the
// benchmarks, made once per run in a temporary folder and removed at exit.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "storage/item_record.h"

namespace vantrel::bench {

inline constexpr int32_t kBenchRecords = 32000;

// Record i (1-based) of the generated library: titles, artists, media types and
// categories from realistic lists; catalog numbers "CAT-00001" upwards, every
// tenth number shared by a set of 3 records; values, ratings, dates; about one
// record in seven on loan, one in four lent before.
ItemRecord BenchRecord(int32_t i);

// Writes a library of `count` generated records to `path`; record 1 carries the
// count, `format_version` and no edit lock. Aborts the run on failure.
void WriteBenchLibrary(const std::string& path, int32_t count = kBenchRecords,
                       const char* format_version = kProgramVersion);

// Writes `bytes` as the whole file at `path`. Aborts the run on failure.
void WriteFile(const std::string& path, const std::string& bytes);

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"), or -1.
int64_t StatusKiB(const std::string& key);
// Resets the high-water mark VmHWM to the present resident set and returns
// that size in KiB; -1 when the system does not allow it.
int64_t ResetPeakKiB();
// The least an import writes: `count` slots, one write each, into a new file
// beside `target`, flushed and renamed over it. Aborts the run on failure.
void RawWriteSlots(const std::string& target, int32_t count);
// The same bytes written in spans of up to 128 KB (whole slots), as a rewrite
// of the library gathers them.
void RawWriteSpans(const std::string& target, int32_t count);

class BenchLibrary {
 public:
  // The shared pristine 32,000-record library; never write to path().
  static const BenchLibrary& Get();

  const std::string& path() const { return path_; }
  int32_t record_count() const { return kBenchRecords; }
  // A fresh path in the run's temporary folder.
  std::string Scratch(const std::string& name) const;
  // A byte copy of the pristine library at `dest` (replacing it), for benchmarks
  // that change the file.
  void CopyTo(const std::string& dest) const;

  ~BenchLibrary();

 private:
  BenchLibrary();
  std::filesystem::path dir_;
  std::string path_;
};

// Accumulates the wall time of code run outside the framework's timed region
// (the raw loop a benchmark compares itself with).
class Stopwatch {
 public:
  template <typename F>
  void time(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    total_ += std::chrono::steady_clock::now() - t0;
  }
  double seconds() const { return std::chrono::duration<double>(total_).count(); }

 private:
  std::chrono::steady_clock::duration total_{};
};

// Sets the counters "lib_ms", "raw_ms" (per iteration) and "ratio" (library
// time / raw time) and keeps the ratio for the summary printed on stderr when
// the run ends.
void ReportRatio(benchmark::State& state, const std::string& name, const Stopwatch& library, const Stopwatch& raw);

// For the scans: beside "ratio" (to the per-slot read loop `raw`), the counters
// "chunked_ratio" (to the whole file read in 128 KB chunks, the floor of a
// pass) and "sqlite_ratio" (to the same search done by SQLite in this process).
void ReportScan(benchmark::State& state, const std::string& name, const Stopwatch& library, const Stopwatch& raw,
                const Stopwatch& chunked, const Stopwatch& sqlite);

// The whole file in chunks of the size the library's batched reader uses.
class ChunkedReader {
 public:
  static constexpr size_t kChunk = 128 * 1024;
  explicit ChunkedReader(const std::string& path);
  ~ChunkedReader();
  void ReadAll();

 private:
  int fd_;
  std::vector<uint8_t> buf_;
  uint64_t sum_ = 0;
};

// The benchmark library's 32,000 records as rows of an in-memory SQLite table
// (trimmed texts, numbers as numbers): the tool a user would pick instead.
class SqliteAnchor {
 public:
  static SqliteAnchor& Get();
  // Steps through every row of the query, taking each column; the rows found.
  int64_t Run(const std::string& sql);
  // ALL FIELDS as SQLite does it: upper(every compared field joined) LIKE '%text%'.
  static std::string AllFieldsLike(const std::string& upper_text, const std::string& columns, bool first_only = false);
  ~SqliteAnchor();

 private:
  SqliteAnchor();
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> statements_;
};

// Ends the benchmark run with SQLite's message when `rc` is not `want`.
void CheckSqlite(int rc, sqlite3* db, int want = SQLITE_OK);

// Steps `stmt` to its end, taking every column of every row as a list line
// would, and resets it; the number of rows.
int64_t StepEveryRow(sqlite3* db, sqlite3_stmt* stmt);

// Creates the table "items" in `db` and fills it with the benchmark library's
// records (trimmed texts, numbers as numbers).
void FillItemsTable(sqlite3* db);

// The columns ALL FIELDS compares, as they are named in "items".
inline constexpr const char* kAllFieldsColumns =
    "title, artist, dated, personal_rating, notes, media_type, on_loan_to, catalog_number, rated, location, "
    "times_borrowed, category";

// What a user who chose SQLite would run: the same rows in a SQLite file on
// disk (its pages in the cache, as after any earlier query), searches written
// as `col LIKE ?` ORed over the searched columns with SQLite's own case
// folding, and for information an FTS5 trigram index over those columns.
class SqliteFileAnchor {
 public:
  static SqliteFileAnchor& Get();
  // Steps through every row, taking each column; `?1` is bound to `text` when
  // the statement has a parameter. The rows found.
  int64_t Run(const std::string& sql, const std::string& text = {});
  // SELECT rowid, `columns` FROM items WHERE c LIKE ?1 OR ... over the ALL
  // FIELDS columns; bind "%text%".
  static std::string OrLike(const std::string& columns, bool first_only = false);
  // The same through the trigram index; bind the text as an FTS5 phrase.
  static std::string Fts5(const std::string& columns, bool first_only = false);
  static std::string Phrase(const std::string& text) { return "\"" + text + "\""; }
  // How long building the trigram index took (once, when the anchor was made).
  double fts5_build_seconds() const { return fts5_build_seconds_; }
  ~SqliteFileAnchor();

 private:
  SqliteFileAnchor();
  sqlite3* db_ = nullptr;
  std::string path_;
  double fts5_build_seconds_ = 0;
  std::map<std::string, sqlite3_stmt*> statements_;
};

// Beside ReportScan's counters: "sqlite_file_ratio" (library time / the fair
// query's), and when `fts5` is given "fts5_ms" (its query per iteration) and
// "fts5_build_ms".
void ReportFairAnchor(benchmark::State& state, const std::string& name, const Stopwatch& library,
                      const Stopwatch& sqlite_file, const Stopwatch* fts5);

}  // namespace vantrel::bench
