// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_library.h"

#include "common/ansi_text.h"
#include "storage/library_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

namespace vantrel::bench {
namespace {

// Generates a repeatable set of library records and measures the program against plain file I/O
// and SQLite on that same data. BenchRecord is the one source: WriteBenchLibrary encodes its
// records into a file at 1500-byte spacing, and FillItemsTable binds the same records as SQL rows,
// so both sides work on equal content. The raw writers and ChunkedReader supply the file-level
// yardsticks. The report functions turn stopwatch totals into counters and pass the figures
// through Keep into one shared map, whose medians are printed during static destruction at exit.
constexpr const char* kWordsA[] = {"Blue",     "Midnight", "Silent",  "Golden", "Broken", "Electric",
                                   "Lonely",   "Crimson",  "Endless", "Wild",   "Hidden", "Last",
                                   "Northern", "Paper",    "Velvet",  "Winter", "Summer", "Iron"};
constexpr const char* kWordsB[] = {"River",  "Highway", "Garden",   "Dreams",   "Letters", "Skies",
                                   "Train",  "Harbor",  "Mountain", "City",     "Heart",   "Machine",
                                   "Season", "Road",    "Island",   "Symphony", "Empire",  "Shadow"};
constexpr const char* kArtists[] = {
    "Miles Davis",          "The Beatles",    "Ella Fitzgerald", "Johann Sebastian Bach", "Agatha Christie",
    "Steven Spielberg",     "Nirvana",        "Patsy Cline",     "Ludwig van Beethoven",  "Stephen King",
    "Sierra On-Line",       "Microsoft",      "Bob Marley",      "Joni Mitchell",         "Alfred Hitchcock",
    "Björk Guðmundsdóttir", "Duke Ellington", "Maxis",           "Aretha Franklin",       "Isaac Asimov"};
constexpr const char* kMedia[] = {"Audio CD",        "Audio Tape",      "LP Record",       "Video Tape, VHS",
                                  "Laser Disc",      "Book, Hardcover", "Book, Paperback", "CD-ROM",
                                  "Diskette, 3.5\"", "Photograph",      "Video Tape, 8mm", "Magazine"};
constexpr const char* kCategories[] = {
    "MUSIC - Jazz",    "MUSIC - Rock",       "MUSIC - Classical",  "MUSIC - Country",
    "GENERAL - Drama", "GENERAL - Comedy",   "GENERAL - Sci Fi",   "GENERAL - Children's",
    "BOOK - Fiction",  "BOOK - Non Fiction", "GAME - Strategic",   "Software - Program",
    "Inventory, Home", "GENERAL - Classic",  "GENERIC - Old Name", "NEW to Library"};
constexpr const char* kRated[] = {"G", "PG", "PG-13", "R", "NR", ""};
constexpr const char* kBorrowers[] = {"Ann Lee",      "Bob Smith", "Carol Jones", "Dave O'Neil",
                                      "Eve Martínez", "Frank Wu",  "Grace Kim"};
constexpr const char* kNotes[] = {
    "",
    "Side A: Intro; Overture; Theme. Side B: Reprise; Finale.",
    "Signed copy. Slight wear on the sleeve, otherwise in very good condition.",
    "1. Opening 2. The Long Walk 3. Rain 4. Interlude 5. Coming Home 6. Night Falls "
    "7. Daybreak 8. Closing Credits. Remastered edition with two bonus tracks and liner notes.",
    "Keywords: first edition, collectible, gift from Aunt May.",
};

// The remainder keeps the index inside the list whatever k is, so callers can pass a shifted hash
// without checking its range, and a list can grow or shrink without other changes.
template <typename T, size_t N>
const T& Pick(const T (&list)[N], uint32_t k) {
  return list[k % N];
}

// The generator's lists are UTF-8 source text; records hold Windows-1252.
std::string Ansi(const char* utf8) { return Utf8ToAnsi(utf8).value_or("?"); }

// The day stops at 28 so that it exists in every month, and the year runs from 1985 to 1995. For k
// = 100 the remainders are 4, 16 and 1, which gives "05-17-1986".
std::string Date(uint32_t k) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u-%02u-%04u", k % 12 + 1, k % 28 + 1, 1985 + k % 11);
  return buf;
}

// Catalog number of record i: groups of 12 records take 10 numbers, the first
// three records of a group sharing one (a set of 3).
int32_t CatalogIndex(int32_t i) {
  // Records 1, 2 and 3 have pos 0 to 2 and all get number 1; record 4 gets 2, record 12 gets 10,
  // and record 13 opens the next group with 11. Record 32,000 gets 26666, which still fits the
  // five digits BenchRecord prints.
  int32_t group = (i - 1) / 12;
  int32_t pos = (i - 1) % 12;
  return group * 10 + (pos < 3 ? 0 : pos - 2) + 1;
}

// Every repetition's figures, by benchmark and counter; defined before the
// summary so that it outlives it.
std::map<std::string, std::map<std::string, std::vector<double>>> ratios;
std::map<std::string, std::map<std::string, std::vector<double>>>& Ratios() { return ratios; }
// Keep holds this for each append, so reports from different threads cannot disturb the map's
// nodes.
std::mutex ratios_mutex;

// Takes its own copy, so sorting leaves the stored run order alone. An even count averages the
// middle two: 1, 2, 4, 10 gives 3. The list must not be empty, which holds because Keep appends a
// value as soon as it creates an entry.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median over the repetitions (--benchmark_repetitions), never one of them.
struct RatioSummary {
  ~RatioSummary() {
    // A run that kept no figures, such as one filtered down to other benchmarks, prints no
    // heading.
    if (Ratios().empty()) return;
    std::fprintf(stderr, "\nmedians over the repetitions (ratio: to the per-slot read loop; chunked_ratio: "
                         "to one read per 128 KB; sqlite_ratio: to SQLite's in-memory scan of the joined fields; "
                         "sqlite_file_ratio: to SQLite's file and ORed LIKEs)\n");
    for (const auto& [name, counters] : Ratios()) {
      std::fprintf(stderr, "  %-34s", name.c_str());
      // Only counters whose names end in "ratio" get the "x" suffix; "fts5_ms" is printed bare.
      // The length test comes first because size() - 5 would wrap round for a shorter name.
      for (const auto& [counter, values] : counters)
        std::fprintf(stderr, " %s=%.3f%s", counter.c_str(), Median(values),
                     counter.size() >= 5 && counter.compare(counter.size() - 5, 5, "ratio") == 0 ? "x" : "");
      // The run count is that of the first counter in name order and stands for the whole line.
      std::fprintf(stderr, "  (%zu runs)\n", counters.begin()->second.size());
    }
  }
};
// Exists only for its destructor. Being defined after the map in the same source file, it is
// destroyed before it.
RatioSummary summary_at_exit;

}  // namespace

// The multiplier is odd, so different record numbers give different 32-bit values of k, and no
// random state is involved: record i is the same in each run and in each caller. Fields take their
// choices from differently shifted bits of k, so that they do not all change in step.
ItemRecord BenchRecord(int32_t i) {
  const auto k = static_cast<uint32_t>(i) * 2654435761u;  // scatter, deterministic
  ItemRecord r = ItemRecord::Blank();
  // For record 1, k >> 3 and k >> 9 both leave 12 modulo 18, giving "Northern Season". Every fifth
  // record gets a volume number as well; record 5 ends in " Vol. 6".
  r.Title.set(std::string(Pick(kWordsA, k >> 3)) + " " + Pick(kWordsB, k >> 9) +
              (i % 5 == 0 ? " Vol. " + std::to_string(i % 9 + 1) : ""));
  // Artists and borrowers hold accented letters and so go through Ansi; the other lists are plain
  // ASCII, which is the same in both encodings.
  r.Artist.set(Ansi(Pick(kArtists, k >> 13)));
  r.Rated.set(Pick(kRated, k >> 17));
  // Ratings run from 0 to 10, both included.
  r.Personal_Rating = static_cast<int16_t>((k >> 5) % 11);
  r.Notes.set(Pick(kNotes, k >> 11));
  r.Media_Type.set(Pick(kMedia, k >> 7));
  char cat[16];
  std::snprintf(cat, sizeof cat, "CAT-%05d", CatalogIndex(i));
  r.Catalog_Number.set(cat);
  // The same test as in CatalogIndex: exactly the three records that share a number are marked as
  // a set of 3. The two must change together. Other records get a quantity of 1 or 2.
  bool in_set = (i - 1) % 12 < 3;
  r.Qty_in_Set = static_cast<int16_t>(in_set ? 3 : 1 + (k >> 21) % 2);
  // Whole cents from 0.00 to 199.99.
  r.Value = static_cast<double>((k >> 4) % 20000) / 100.0;
  r.Dated.set(std::to_string(1950 + (k >> 15) % 46));
  r.Location.set("Shelf " + std::to_string((k >> 19) % 40 + 1));
  r.Category.set(Pick(kCategories, k >> 23));
  if (i % 4 == 0) {
    r.Last_Loaned_To.set(Ansi(Pick(kBorrowers, k >> 2)));
    r.Date_Last_Borrowed.set(Date(k >> 6));
    r.Times_Borrowed = static_cast<int32_t>(1 + (k >> 10) % 12);
  }
  // Independent of the lending history above, so record 28 gets both. The current loan counts as
  // one more borrowing, hence the addition instead of an assignment.
  if (i % 7 == 0) {
    r.On_Loan_To.set(Ansi(Pick(kBorrowers, k >> 1)));
    r.Loaned_On.set(Date(k >> 8));
    r.Times_Borrowed += 1;
  }
  return r;
}

int64_t StatusKiB(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  // The colon is part of the match, so a key cannot match a longer field name that begins with it.
  // stoll skips the padding before the number and stops at the unit after it.
  while (std::getline(in, line))
    if (line.rfind(key + ":", 0) == 0) return std::stoll(line.substr(key.size() + 1));
  return -1;
}

int64_t ResetPeakKiB() {
  // Writing 5 to clear_refs resets VmHWM to the present size.
  if (!(std::ofstream("/proc/self/clear_refs") << "5")) return -1;
  // The temporary stream above is destroyed at the end of its condition, so the "5" has been
  // written out before the size is read here.
  return StatusKiB("VmRSS");
}

void WriteFile(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // A short write counts as a failure too, and the result of close is checked because some write
  // errors only appear there.
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::close(fd) != 0)
    std::abort();
}

void RawWriteSlots(const std::string& target, int32_t count) {
  const std::string temp = target + ".raw";
  const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) std::abort();
  uint8_t slot[ItemRecord::kSize] = {};
  for (int32_t n = 1; n <= count; ++n) {
    // Only the first byte varies, carrying the slot number modulo 256; slot 256 therefore holds 0.
    slot[0] = static_cast<uint8_t>(n);
    if (::pwrite(out, slot, sizeof slot, SlotOffset(n)) != static_cast<ssize_t>(sizeof slot)) std::abort();
  }
  // The order matters: fsync puts the data on disk before rename gives it the target's name, so
  // the target never names a half-written file. The || chain stops at the first failure.
  if (::fsync(out) != 0 || ::close(out) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) std::abort();
}

void RawWriteSpans(const std::string& target, int32_t count) {
  const std::string temp = target + ".raw";
  const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) std::abort();
  // The largest n for which (n - 1) * 1500 + kSize is at most 131,072. The last slot of a span
  // counts with its kSize bytes only, which is why one slot is taken out before dividing and added
  // back after.
  constexpr int32_t kPerSpan = static_cast<int32_t>((128 * 1024 - ItemRecord::kSize) / 1500 + 1);
  std::vector<uint8_t> span(static_cast<size_t>(kPerSpan - 1) * 1500 + ItemRecord::kSize, 0);
  for (int32_t first = 1; first <= count; first += kPerSpan) {
    // The last span holds whatever is left, which may be fewer slots than kPerSpan.
    const int32_t slots = std::min(kPerSpan, count - first + 1);
    // The buffer is reused from span to span; rewriting each slot's first byte is enough because
    // the rest stays zero.
    for (int32_t i = 0; i < slots; ++i) span[static_cast<size_t>(i) * 1500] = static_cast<uint8_t>(first + i);
    const size_t bytes = static_cast<size_t>(slots - 1) * 1500 + ItemRecord::kSize;
    if (::pwrite(out, span.data(), bytes, SlotOffset(first)) != static_cast<ssize_t>(bytes)) std::abort();
  }
  if (::fsync(out) != 0 || ::close(out) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) std::abort();
}

void WriteBenchLibrary(const std::string& path, int32_t count, const char* format_version) {
  // Records start 1500 bytes apart and the last one ends after kSize bytes, so 32,000 records take
  // 47,998,500 + kSize bytes. The count must be at least 1, since count - 1 is converted to an
  // unsigned size.
  std::vector<uint8_t> bytes(static_cast<size_t>(count - 1) * 1500 + ItemRecord::kSize, 0);
  for (int32_t i = 1; i <= count; ++i) {
    ItemRecord r = BenchRecord(i);
    // Record 1 doubles as the library's header, so these fields are set after BenchRecord has
    // filled it and before it is encoded.
    if (i == 1) {
      r.RecordCount = count;
      r.FormatVersion.set(format_version);
      r.EditLock = kFalse;
    }
    r.Encode(bytes.data() + static_cast<size_t>(i - 1) * 1500);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing before the test flushes the buffer, so an error that shows up only on the final write,
  // such as a full disk, is caught as well.
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write the benchmark library %s\n", path.c_str());
    std::abort();
  }
}

BenchLibrary::BenchLibrary() {
  // mkdtemp replaces the six X's in place, so it needs this writable string, and the finished
  // folder name is read back from it.
  std::string templ = (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX").string();
  if (!mkdtemp(templ.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  dir_ = templ;
  path_ = (dir_ / "BENCH.ZOR").string();
  WriteBenchLibrary(path_);
}

BenchLibrary::~BenchLibrary() {
  std::error_code ec;
  // The error_code form does not throw on a failed removal, which matters in a destructor that
  // runs during exit.
  std::filesystem::remove_all(dir_, ec);
}

const BenchLibrary& BenchLibrary::Get() {
  // Built on the first call and shared from then on, so the cost of generating the records falls
  // on whoever calls first. Destruction at exit removes the folder with all scratch files in it.
  static BenchLibrary library;
  return library;
}

std::string BenchLibrary::Scratch(const std::string& name) const { return (dir_ / name).string(); }

void BenchLibrary::CopyTo(const std::string& dest) const {
  std::error_code ec;
  // Without overwrite_existing the second copy to the same path would fail, and benchmarks copy to
  // one path in each iteration.
  std::filesystem::copy_file(path_, dest, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    std::fprintf(stderr, "cannot copy the benchmark library: %s\n", ec.message().c_str());
    std::abort();
  }
}

namespace {
void Keep(const std::string& name, const char* counter, double value) {
  std::lock_guard<std::mutex> lock(ratios_mutex);
  // Both lookups create missing entries, so a name or counter needs no registration. Each
  // repetition of a benchmark appends one value.
  Ratios()[name][counter].push_back(value);
}
}  // namespace

void ReportRatio(benchmark::State& state, const std::string& name, const Stopwatch& library, const Stopwatch& raw) {
  const double n = static_cast<double>(state.iterations());
  // Leaves before any division by zero, for instance when the benchmark was skipped before its
  // first measurement.
  if (n == 0 || raw.seconds() <= 0) return;
  state.counters["lib_ms"] = library.seconds() * 1000 / n;
  state.counters["raw_ms"] = raw.seconds() * 1000 / n;
  // Divides the totals, so longer iterations weigh more than they would in an average of
  // per-iteration ratios. With 0.6 s against 0.2 s over 10 iterations, lib_ms is 60, raw_ms is 20
  // and ratio is 3.
  const double ratio = library.seconds() / raw.seconds();
  state.counters["ratio"] = ratio;
  Keep(name, "ratio", ratio);
}

void ReportScan(benchmark::State& state, const std::string& name, const Stopwatch& library, const Stopwatch& raw,
                const Stopwatch& chunked, const Stopwatch& sqlite) {
  // Comes first so that the plain ratio is kept even when the chunked or SQLite stopwatch has
  // nothing to divide by.
  ReportRatio(state, name, library, raw);
  const double n = static_cast<double>(state.iterations());
  if (n == 0 || chunked.seconds() <= 0 || sqlite.seconds() <= 0) return;
  state.counters["chunked_ms"] = chunked.seconds() * 1000 / n;
  state.counters["sqlite_ms"] = sqlite.seconds() * 1000 / n;
  state.counters["chunked_ratio"] = library.seconds() / chunked.seconds();
  state.counters["sqlite_ratio"] = library.seconds() / sqlite.seconds();
  Keep(name, "chunked_ratio", library.seconds() / chunked.seconds());
  Keep(name, "sqlite_ratio", library.seconds() / sqlite.seconds());
}

void ReportFairAnchor(benchmark::State& state, const std::string& name, const Stopwatch& library,
                      const Stopwatch& sqlite_file, const Stopwatch* fts5) {
  const double n = static_cast<double>(state.iterations());
  if (n == 0 || sqlite_file.seconds() <= 0) return;
  state.counters["sqlite_file_ms"] = sqlite_file.seconds() * 1000 / n;
  state.counters["sqlite_file_ratio"] = library.seconds() / sqlite_file.seconds();
  Keep(name, "sqlite_file_ratio", library.seconds() / sqlite_file.seconds());
  // A null fts5 means that the benchmark has no trigram query to show; the file ratio has already
  // been kept by then.
  if (!fts5) return;
  // A one-off cost, so unlike the query time it is not divided by the iterations.
  const double build_ms = SqliteFileAnchor::Get().fts5_build_seconds() * 1000;
  state.counters["fts5_ms"] = fts5->seconds() * 1000 / n;
  state.counters["fts5_build_ms"] = build_ms;
  Keep(name, "fts5_ms", fts5->seconds() * 1000 / n);
  Keep(name, "fts5_build_ms", build_ms);
}

ChunkedReader::ChunkedReader(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), buf_(kChunk) {
  if (fd_ < 0) std::abort();
}

ChunkedReader::~ChunkedReader() { ::close(fd_); }

void ChunkedReader::ReadAll() {
  for (int64_t at = 0;; at += static_cast<int64_t>(kChunk)) {
    const ssize_t got = ::pread(fd_, buf_.data(), kChunk, at);
    if (got < 0) std::abort();
    if (got == 0) break;
    // Adds up one byte in every 1500, 88 in a full chunk, so that the data read is really used.
    // The steps start afresh in each chunk and do not follow slot starts.
    for (ssize_t i = 0; i < got; i += 1500) sum_ += buf_[static_cast<size_t>(i)];
    // A short chunk is taken as the end of the file, which saves a last empty read. A file that is
    // an exact multiple of kChunk ends at the zero test instead.
    if (static_cast<size_t>(got) < kChunk) break;
  }
  benchmark::DoNotOptimize(sum_);
}

void CheckSqlite(int rc, sqlite3* db, int want) {
  if (rc != want) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

int64_t StepEveryRow(sqlite3* db, sqlite3_stmt* stmt) {
  int64_t rows = 0;
  uint64_t bytes = 0;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    ++rows;
    // Asking for the byte length makes SQLite produce the text form of numeric columns too, so
    // each column costs what showing it would.
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) bytes += static_cast<uint64_t>(sqlite3_column_bytes(stmt, c));
  }
  // The loop ends on any result other than a row; only SQLITE_DONE means that the rows were
  // complete.
  CheckSqlite(rc, db, SQLITE_DONE);
  // Makes the statement ready to run again, which SqliteAnchor::Run relies on when it reuses a
  // cached one.
  sqlite3_reset(stmt);
  benchmark::DoNotOptimize(bytes);
  return rows;
}

namespace {
void Check(int rc, sqlite3* db, int want = SQLITE_OK) { CheckSqlite(rc, db, want); }

std::string Trimmed(std::string_view v) { return std::string(Trim(v)); }
}  // namespace

void FillItemsTable(sqlite3* db_) {
  Check(sqlite3_exec(db_,
                     "CREATE TABLE items(title TEXT, artist TEXT, dated TEXT, personal_rating INTEGER, "
                     "notes TEXT, media_type TEXT, on_loan_to TEXT, catalog_number TEXT, rated TEXT, "
                     "location TEXT, times_borrowed INTEGER, category TEXT, value REAL, qty_in_set INTEGER)",
                     nullptr, nullptr, nullptr),
        db_);
  // One transaction around all inserts; otherwise each row would be committed by itself, which is
  // slow for a database on disk.
  Check(sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr), db_);
  sqlite3_stmt* insert = nullptr;
  Check(sqlite3_prepare_v2(db_, "INSERT INTO items VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr), db_);
  for (int32_t i = 1; i <= kBenchRecords; ++i) {
    const ItemRecord r = BenchRecord(i);
    const std::string texts[] = {Trimmed(r.Title.stored()),          Trimmed(r.Artist.stored()),
                                 Trimmed(r.Dated.stored()),          Trimmed(r.Notes.stored()),
                                 Trimmed(r.Media_Type.stored()),     Trimmed(r.On_Loan_To.stored()),
                                 Trimmed(r.Catalog_Number.stored()), Trimmed(r.Rated.stored()),
                                 Trimmed(r.Location.stored()),       Trimmed(r.Category.stored())};
    // SQL parameters count from 1 in the order of the CREATE TABLE columns. The gaps 4, 11, 13 and
    // 14 are the numeric columns bound below; texts[3], the notes, goes to parameter 5. A new
    // column means changing the table, the placeholders and this mapping together.
    const int text_columns[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 12};
    // SQLITE_TRANSIENT makes SQLite copy each text, as the array lasts for one turn of the outer
    // loop only. An empty text is stored as '' and not as NULL, which would turn the whole joined
    // string in AllFieldsLike into NULL.
    for (int c = 0; c < 10; ++c)
      sqlite3_bind_text(insert, text_columns[c], texts[c].data(), static_cast<int>(texts[c].size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 4, r.Personal_Rating);
    sqlite3_bind_int(insert, 11, r.Times_Borrowed);
    sqlite3_bind_double(insert, 13, r.Value);
    sqlite3_bind_int(insert, 14, r.Qty_in_Set);
    Check(sqlite3_step(insert), db_, SQLITE_DONE);
    // Reset keeps the old bindings, but all 14 are set again for the next record.
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Check(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), db_);
}

SqliteAnchor::SqliteAnchor() {
  Check(sqlite3_open(":memory:", &db_), db_);
  FillItemsTable(db_);
}

SqliteAnchor::~SqliteAnchor() {
  // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
  // ones.
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

SqliteAnchor& SqliteAnchor::Get() {
  static SqliteAnchor anchor;
  return anchor;
}

std::string SqliteAnchor::AllFieldsLike(const std::string& upper_text, const std::string& columns, bool first_only) {
  // The ' ' pieces before the two numbers keep digits of neighbouring fields apart: a date of 1985
  // and a rating of 7 join as "1985 7", not "19857". LIMIT 1 lets a first-match search stop early.
  return "SELECT rowid, " + columns +
         " FROM items WHERE upper(title || artist || dated || ' ' || personal_rating || notes || media_type || "
         "on_loan_to || catalog_number || rated || location || ' ' || times_borrowed || category) LIKE '%" +
         upper_text + "%'" + (first_only ? " LIMIT 1" : "");
}

int64_t SqliteAnchor::Run(const std::string& sql) {
  // A reference into the map, null for new SQL, so the prepare below fills the cache directly.
  // Preparing is paid for once per distinct SQL text, and the statements live until the
  // destructor.
  sqlite3_stmt*& stmt = statements_[sql];
  if (!stmt) Check(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), db_);
  return StepEveryRow(db_, stmt);
}

}  // namespace vantrel::bench
