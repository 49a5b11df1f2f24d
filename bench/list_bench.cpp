// SPDX-License-Identifier: GPL-3.0-or-later
// The record list over the 32,000-record library: building with and without
// criteria, NEXT LOCK across the whole file, sorting, re-formatting and LIST.TXT,
// each beside a plain pread loop over the same slots.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "bench_library.h"
#include "common/progress.h"
#include "common/prompts.h"
#include "lists/list_export.h"
#include "lists/record_list.h"
#include "search/search_criteria.h"
#include "storage/library_file.h"
#include "storage/settings.h"

namespace vantrel::bench {
namespace {

constexpr size_t kRec = ItemRecord::kSize;

// Answers the list limit message (a full 32,000-record list reaches it).
class OkPrompts : public Prompts {
 public:
  Answer message(const std::string&, Icon, Buttons buttons, const std::string&) override {
    // Yes lets a yes/no question go ahead, and Ok closes every other message, so a build runs
    // through unattended.
    return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
  }
  std::string input(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::string file_dialog(const FileDialogRequest&) override { return {}; }
};

// Holds one descriptor open for its whole life, so that the timed reads do not include opening the
// file.
class RawReader {
 public:
  explicit RawReader(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) std::abort();
  }
  ~RawReader() { ::close(fd_); }
  // Every slot read once; the byte sum keeps the reads from being optimised away.
  void ReadAll(int32_t count) {
    uint8_t buf[kRec];
    for (int32_t n = 1; n <= count; ++n) {
      // A short read aborts as well as an error, so count must not go beyond the slots the file
      // really has.
      if (::pread(fd_, buf, kRec, SlotOffset(n)) != static_cast<ssize_t>(kRec)) std::abort();
      sum_ += buf[item_offset::Title];
    }
    benchmark::DoNotOptimize(sum_);
  }

 private:
  int fd_;
  uint64_t sum_ = 0;
};

// Creates or empties the file, then writes it in blocks of at most 64 KB and syncs it. For 150,000
// bytes that is two blocks of 65,536 and a last one of 18,928. The sync is inside the function, so
// the caller's stopwatch includes it.
void RawWrite(const std::string& path, size_t bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  static const std::string chunk(1 << 16, 'x');
  for (size_t done = 0; done < bytes;) {
    size_t n = std::min(chunk.size(), bytes - done);
    if (::write(fd, chunk.data(), n) != static_cast<ssize_t>(n)) std::abort();
    done += n;
  }
  if (::fsync(fd) != 0) std::abort();
  ::close(fd);
}

// Opens the shared library on the first call and hands the same object to every later caller, so
// the benchmarks in this process do not pay for opening it again. A failure to open ends the
// program, because no benchmark here could go on without it.
Library& OpenBenchLibrary() {
  static Library lib;
  if (!lib.is_open()) {
    if (Status s = lib.OpenLibraryFile(BenchLibrary::Get().path()); !s) {
      std::fprintf(stderr, "%s\n", s.message().c_str());
      std::abort();
    }
  }
  return lib;
}

// Resident memory of the process, in bytes.
double ResidentBytes() {
  // The first two numbers in statm are the total and the resident size, both in pages, hence the
  // multiplication by the page size. If the file cannot be read, both stay 0 and so does the
  // result.
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// The columns of the default first header, as a list line takes them.
constexpr const char* kListColumns = "title, artist, media_type, catalog_number";

// The fair SQLite query of a scan: `sql` on the file with ?1 bound to `bind`,
// and the trigram index's `fts_sql` with `match` (none for a plain list).
struct FairQuery {
  // An empty fts_sql means there is no index query: FairTimes::Run then skips it and Report passes
  // no stopwatch for it.
  std::string sql, bind, fts_sql, match;
};

// Prepares one search text for both queries: "cat-" is bound as "%cat-%" for the LIKE query and
// goes to the index as a phrase. With first_only set, both are built in their first-match form, to
// compare with a search that stops at its first find.
FairQuery FairSearch(const std::string& text, const std::string& columns, bool first_only = false) {
  return {SqliteFileAnchor::OrLike(columns, first_only), "%" + text + "%", SqliteFileAnchor::Fts5(columns, first_only),
          SqliteFileAnchor::Phrase(text)};
}

// Times the fair query and the trigram index beside a scan; the rows each found.
struct FairTimes {
  // Both stopwatches gather time over every call of Run, so one FairTimes has to serve all
  // iterations of a benchmark.
  Stopwatch file, fts5;
  // Returns the rows of the file query and puts those of the index query in fts_rows. Without an
  // index query fts_rows is left untouched, so a caller that checks it must set it to the expected
  // count first, and one that does not may pass null.
  int64_t Run(const FairQuery& q, int64_t* fts_rows) {
    SqliteFileAnchor& anchor = SqliteFileAnchor::Get();
    int64_t rows = 0;
    file.time([&] { rows = anchor.Run(q.sql, q.bind); });
    if (!q.fts_sql.empty()) fts5.time([&] { *fts_rows = anchor.Run(q.fts_sql, q.match); });
    return rows;
  }
  void Report(benchmark::State& state, const std::string& name, const Stopwatch& library, const FairQuery& q) {
    ReportFairAnchor(state, name, library, file, q.fts_sql.empty() ? nullptr : &fts5);
  }
};

// Common body of the BM_BuildList benchmarks. Each iteration times one library build, then, with
// the benchmark's clock paused, the raw reads and the SQLite queries. Both sql and fair must
// select the same records as criteria, since any difference in the row counts aborts the run.
void RunBuild(benchmark::State& state, const std::string& name, const SearchCriteria& criteria, bool self_sorting,
              const std::string& sql, const FairQuery& fair, bool one_thread = false) {
  Library& lib = OpenBenchLibrary();
  RawReader raw(lib.LibraryPath());
  ChunkedReader chunked(lib.LibraryPath());
  SqliteAnchor& sqlite = SqliteAnchor::Get();
  Stopwatch chunked_time, sqlite_time;
  Settings settings;
  SilentProgress progress;
  OkPrompts prompts;
  Stopwatch lib_time, raw_time;
  FairTimes fair_time;
  size_t entries = 0;
  // One list built again and again, as the program keeps one list for its
  // list window: each build takes the blocks the one before gave back.
  RecordList list;
  list.set_self_sorting(self_sorting);
  // The threshold is set to the largest int32_t, more than the library's record count, which keeps
  // the build on one thread.
  if (one_thread) list.force_two_threads_from(std::numeric_limits<int32_t>::max());
  for (auto _ : state) {
    lib_time.time([&] {
      if (!list.BuildNew(lib, settings, criteria, progress, prompts)) std::abort();
    });
    entries = list.size();
    // From here to ResumeTiming the benchmark's own clock stands still; the comparisons are
    // measured by their stopwatches alone.
    state.PauseTiming();
    raw_time.time([&] { raw.ReadAll(lib.record_count()); });
    chunked_time.time([&] { chunked.ReadAll(); });
    int64_t rows = 0;
    sqlite_time.time([&] { rows = sqlite.Run(sql); });
    if (rows != static_cast<int64_t>(entries)) std::abort();  // the same search
    // Starting from rows lets the check below pass when there is no index query to overwrite it.
    int64_t fts_rows = rows;
    if (fair_time.Run(fair, &fts_rows) != rows || fts_rows != rows) std::abort();
    state.ResumeTiming();
  }
  state.counters["entries"] = static_cast<double>(entries);
  ReportScan(state, name, lib_time, raw_time, chunked_time, sqlite_time);
  fair_time.Report(state, name, lib_time, fair);
}

// The three empty members of the fair query mean nothing to bind and no index query, as there is
// no text to search for.
void BM_BuildListNoCriteria(benchmark::State& state) {
  const std::string all = std::string("SELECT rowid, ") + kListColumns + " FROM items";
  RunBuild(state, "list, NO CRITERIA", {}, false, all, {all, {}, {}, {}});
}
BENCHMARK(BM_BuildListNoCriteria)->Unit(benchmark::kMillisecond);

// The same build kept on one thread, beside the build in two halves.
void BM_BuildListNoCriteriaOneThread(benchmark::State& state) {
  const std::string all = std::string("SELECT rowid, ") + kListColumns + " FROM items";
  RunBuild(state, "list, NO CRITERIA, one thread", {}, false, all, {all, {}, {}, {}}, true);
}
BENCHMARK(BM_BuildListNoCriteriaOneThread)->Unit(benchmark::kMillisecond);

// The two queries sort by the same columns in different ways: one calls upper() on each value, the
// other uses the NOCASE collation. RunBuild compares row counts and not order, so the sorting here
// affects the times but not the check.
void BM_BuildListNoCriteriaSelfSorting(benchmark::State& state) {
  RunBuild(state, "list, NO CRITERIA, self-sorting", {}, true,
           std::string("SELECT rowid, ") + kListColumns + " FROM items ORDER BY upper(title), upper(artist)",
           {std::string("SELECT rowid, ") + kListColumns +
                " FROM items ORDER BY title COLLATE NOCASE, artist COLLATE NOCASE",
            {},
            {},
            {}});
}
BENCHMARK(BM_BuildListNoCriteriaSelfSorting)->Unit(benchmark::kMillisecond);

// Takes the same queries as the self-sorting build above, so that the two results differ by the
// threading alone.
void BM_BuildListNoCriteriaSelfSortingOneThread(benchmark::State& state) {
  RunBuild(state, "list, NO CRITERIA, self-sorting, one thread", {}, true,
           std::string("SELECT rowid, ") + kListColumns + " FROM items ORDER BY upper(title), upper(artist)",
           {std::string("SELECT rowid, ") + kListColumns +
                " FROM items ORDER BY title COLLATE NOCASE, artist COLLATE NOCASE",
            {},
            {},
            {}},
           true);
}
BENCHMARK(BM_BuildListNoCriteriaSelfSortingOneThread)->Unit(benchmark::kMillisecond);

// RunBuild checks that the library and SQLite agree on the count, not that it is zero; the
// "entries" counter shows what was found. With no match, the time is that of the search itself,
// without any lines to build.
void BM_BuildListAllFieldsNoMatch(benchmark::State& state) {
  RunBuild(state, "list, ALL FIELDS, no match", {SearchBy::AllFields, LockType::TextAnywhere, "qzqzqz"}, false,
           SqliteAnchor::AllFieldsLike("QZQZQZ", kListColumns), FairSearch("qzqzqz", kListColumns));
}
BENCHMARK(BM_BuildListAllFieldsNoMatch)->Unit(benchmark::kMillisecond);

void BM_BuildListAllFieldsEveryMatch(benchmark::State& state) {
  // Every catalog number starts "CAT-".
  RunBuild(state, "list, ALL FIELDS, all match", {SearchBy::AllFields, LockType::TextAnywhere, "cat-"}, false,
           SqliteAnchor::AllFieldsLike("CAT-", kListColumns), FairSearch("cat-", kListColumns));
}
BENCHMARK(BM_BuildListAllFieldsEveryMatch)->Unit(benchmark::kMillisecond);

// Searches forward from record 1 for a text that no record holds, so the search cannot stop early
// and has to go through the whole file. An outcome of 0 means nothing was found, and every SQLite
// query has to return no rows as well, or the run aborts.
void BM_NextLockNoMatch(benchmark::State& state) {
  Library& lib = OpenBenchLibrary();
  RawReader raw(lib.LibraryPath());
  ChunkedReader chunked(lib.LibraryPath());
  SqliteAnchor& sqlite = SqliteAnchor::Get();
  // The last argument asks for the first match only, like the library's search, and the title
  // alone is selected because no list line is built here.
  const std::string sql = SqliteAnchor::AllFieldsLike("QZQZQZ", "title", true);
  const SearchCriteria criteria{SearchBy::AllFields, LockType::TextAnywhere, "qzqzqz"};
  const FairQuery fair = FairSearch("qzqzqz", "title", true);
  FairTimes fair_time;
  Stopwatch lib_time, raw_time, chunked_time, sqlite_time;
  for (auto _ : state) {
    lib_time.time([&] {
      if (FindNextMatch(lib, 1, +1, criteria).outcome != 0) std::abort();
    });
    state.PauseTiming();
    raw_time.time([&] { raw.ReadAll(lib.record_count()); });
    chunked_time.time([&] { chunked.ReadAll(); });
    sqlite_time.time([&] {
      if (sqlite.Run(sql) != 0) std::abort();
    });
    int64_t fts_rows = 0;
    if (fair_time.Run(fair, &fts_rows) != 0 || fts_rows != 0) std::abort();
    state.ResumeTiming();
  }
  ReportScan(state, "NEXT LOCK, no match", lib_time, raw_time, chunked_time, sqlite_time);
  fair_time.Report(state, "NEXT LOCK, no match", lib_time, fair);
}
BENCHMARK(BM_NextLockNoMatch)->Unit(benchmark::kMillisecond);

// Builds an unfiltered list for the sort, reformat and export benchmarks, which call it before
// their timed loops.
RecordList FullList() {
  Library& lib = OpenBenchLibrary();
  Settings settings;
  SilentProgress progress;
  OkPrompts prompts;
  RecordList list;
  if (!list.BuildNew(lib, settings, {}, progress, prompts)) std::abort();
  return list;
}

void BM_SortList(benchmark::State& state) {
  const RecordList full = FullList();
  SilentProgress progress;
  // One list sorted again and again, as the program's list window does.
  RecordList list;
  for (auto _ : state) {
    state.PauseTiming();
    // Puts the unsorted order back while the clock is paused. Without this, every iteration after
    // the first would sort a list already in order.
    list = full;
    state.ResumeTiming();
    list.Sort(progress);
    benchmark::DoNotOptimize(list.entries().data());
  }
  state.counters["entries"] = static_cast<double>(full.size());
}
BENCHMARK(BM_SortList)->Unit(benchmark::kMillisecond);

void BM_ReformatList(benchmark::State& state) {
  Library& lib = OpenBenchLibrary();
  RawReader raw(lib.LibraryPath());
  RecordList list = FullList();
  Settings settings;
  SilentProgress progress;
  ChunkedReader chunked(lib.LibraryPath());
  SqliteAnchor& sqlite = SqliteAnchor::Get();
  const std::string sql = std::string("SELECT rowid, ") + kListColumns + " FROM items";
  const FairQuery fair{sql, {}, {}, {}};
  FairTimes fair_time;
  Stopwatch lib_time, raw_time, chunked_time, sqlite_time;
  int header = 0;
  for (auto _ : state) {
    // Moves to another header before each pass, starting with 1 and wrapping round to 0 after the
    // last. The time reported is thus an average over the headers reached, while the SQLite query
    // keeps to the columns of the default one.
    header = (header + 1) % kListHeaders;
    list.set_current_header(header);
    lib_time.time([&] {
      if (!list.Reformat(lib, settings, progress)) std::abort();
    });
    state.PauseTiming();
    // Reads as many slots as the list has lines, since reformatting goes by the list and not by
    // the file's record count.
    raw_time.time([&] { raw.ReadAll(static_cast<int32_t>(list.size())); });
    chunked_time.time([&] { chunked.ReadAll(); });
    sqlite_time.time([&] { sqlite.Run(sql); });
    // Null is allowed here because fair has no index query. The row counts are not compared in
    // this benchmark.
    fair_time.Run(fair, nullptr);
    state.ResumeTiming();
  }
  ReportScan(state, "reformat 32,000 lines", lib_time, raw_time, chunked_time, sqlite_time);
  fair_time.Report(state, "reformat 32,000 lines", lib_time, fair);
}
BENCHMARK(BM_ReformatList)->Unit(benchmark::kMillisecond);

void RunExport(benchmark::State& state, const std::string& name, const ListExportOptions& options) {
  Library& lib = OpenBenchLibrary();
  RawReader raw(lib.LibraryPath());
  const RecordList list = FullList();
  Settings settings;
  SilentProgress progress;
  OkPrompts prompts;
  // The export takes a folder and chooses the file name itself, so Scratch is called just to learn
  // the folder. The raw file goes into the same folder, which puts both on one file system.
  const std::string dir = std::filesystem::path(BenchLibrary::Get().Scratch("LIST.TXT")).parent_path().string();
  const std::string raw_path = (std::filesystem::path(dir) / "RAW.TXT").string();
  Stopwatch lib_time, raw_time;
  size_t file_size = 0;
  for (auto _ : state) {
    lib_time.time([&] {
      if (!WriteListFile(dir, list, lib, settings, options, progress, prompts)) std::abort();
    });
    state.PauseTiming();
    // The size is known only once the export has run, so the library has to go first in each
    // iteration.
    file_size = std::filesystem::file_size(std::filesystem::path(dir) / kListFileName);
    // The same reads, and the same number of bytes written and synced.
    raw_time.time([&] {
      // Slot reads are charged to the raw side for the multi-line style alone; for the single-line
      // style it does nothing but write.
      if (options.style == ListFileStyle::MultiLine) raw.ReadAll(static_cast<int32_t>(list.size()));
      RawWrite(raw_path, file_size);
    });
    state.ResumeTiming();
  }
  state.counters["file_kb"] = static_cast<double>(file_size) / 1024;
  ReportRatio(state, name, lib_time, raw_time);
}

void BM_ExportSingleLine(benchmark::State& state) { RunExport(state, "LIST.TXT single-line", ListExportOptions{}); }
BENCHMARK(BM_ExportSingleLine)->Unit(benchmark::kMillisecond);

// Turns on every field and the page breaks, the fullest form of the multi-line file.
void BM_ExportMultiLineAllFields(benchmark::State& state) {
  ListExportOptions options;
  options.style = ListFileStyle::MultiLine;
  options.fields.fill(true);
  options.page_breaks = true;
  RunExport(state, "LIST.TXT multi-line, all fields", options);
}
BENCHMARK(BM_ExportMultiLineAllFields)->Unit(benchmark::kMillisecond);

// What a full list of 32,000 entries holds in memory (lines and record
// numbers), measured in a process of its own (this program started again with
// --list-memory) so that nothing run before it has left memory to reuse.
void BM_ListMemory(benchmark::State& state) {
  double grown = -1;
  for (auto _ : state) {
    // Through the shell, /proc/self/exe would name the shell: resolve it here.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The single quotes keep a path with spaces in one piece when the shell splits the command.
    const std::string command = "'" + self + "' --list-memory '" + BenchLibrary::Get().path() + "'";
    FILE* child = ::popen(command.c_str(), "r");
    // The child must print its number first on standard output, as MeasureListMemory does. A child
    // that failed prints none, which ends the run here.
    if (!child || std::fscanf(child, "%lf", &grown) != 1) std::abort();
    if (::pclose(child) != 0) std::abort();
  }
  // The child reports bytes: 5,242,880 would be shown as 5. This counter is the result; the
  // benchmark's time covers starting and running the child.
  state.counters["rss_grown_mb"] = grown / (1024 * 1024);
}
BENCHMARK(BM_ListMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// The child's side of BM_ListMemory: prints the growth in bytes and returns 0, or returns 1
// without printing if the library cannot be opened or the list cannot be built.
int MeasureListMemory(const std::string& library_path) {
  Library lib;
  if (!lib.OpenLibraryFile(library_path)) return 1;
  Settings settings;
  SilentProgress progress;
  OkPrompts prompts;
  // Taken after the library is open and the helpers exist, so that their memory is not counted as
  // the list's.
  const double before = ResidentBytes();
  RecordList list;
  if (!list.BuildNew(lib, settings, {}, progress, prompts)) return 1;
  const double grown = ResidentBytes() - before;
  // Uses the list after the second measurement, so its entries count as needed up to that point.
  benchmark::DoNotOptimize(list.entries().data());
  std::printf("%.0f\n", grown);
  return 0;
}

}  // namespace vantrel::bench
