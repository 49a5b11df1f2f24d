// SPDX-License-Identifier: GPL-3.0-or-later
// ZOR.MDB as two independent readers see it: mdbtools (mdb-ver, mdb-tables,
// mdb-schema, mdb-count, mdb-export) and mdb-reader run by node. Every value
// of every row must come back, texts at full width with their trailing blanks.
// Both readers are installed by scripts/install-deps.sh (mdbtools and node from
// Debian, mdb-reader into tests/node/node_modules); the test installs nothing.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "common/ansi_text.h"
#include "common/progress.h"
#include "exchange/access_export.h"
#include "storage/item_fields.h"
#include "support/temp_dir.h"

// Writes libraries of made-up records to a temporary folder, exports them to an Access database
// and compares what other programs read from it with the records in memory. The fixture's Export
// runs the writer, and CheckBoth hands the same database and records to one check per reader. Each
// check starts its reader as a child process through Execute, compares the table's columns first
// and then the rows, in record order. Expected and ExpectedValue define what a stored field must
// turn into, so both readers are held to one rule.
extern char** environ;

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

struct ProgramRun {
  std::string out;
  std::string err;
  // Stays -1 when the program could not be started, which no finished child reports, since those
  // give 0 to 255.
  int exit_code = -1;
};

// Runs a program found on PATH with LC_ALL=C (mdb-export's numbers follow the locale).
ProgramRun Execute(const TempDir& dir, std::vector<std::string> args) {
  // Output goes to files, not pipes, so the parent can simply wait: a child with a lot to print
  // never blocks on a full pipe. Each run in the same folder reuses the two names and truncates
  // them, so the texts are read back before Execute returns.
  const std::string out_path = dir.file("run.out"), err_path = dir.file("run.err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A reader that asks for input meets the end of file at once instead of waiting on the terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // An inherited LC_ALL is left out by the loop below, so the child sees one setting of it. LC_ALL
  // outranks LANG and the other LC_ variables, which may therefore pass through unchanged.
  std::vector<std::string> env_strings{"LC_ALL=C"};
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind("LC_ALL=", 0) != 0) env_strings.emplace_back(*e);
  // Both arrays hold pointers into env_strings and args, so they are filled once those vectors
  // have stopped growing; a later emplace_back could move the strings and leave the pointers
  // dangling.
  std::vector<char*> envp, argv;
  for (std::string& e : env_strings) envp.push_back(e.data());
  // The spawn call finds the end of each array by its null pointer.
  envp.push_back(nullptr);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ProgramRun run;
  pid_t pid = 0;
  // The failure comes back as the return value, not in errno, and pid is meaningful only when it
  // is 0.
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << args[0];
    return run;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal gets 128 plus the signal's number, as a shell reports it: signal 11
  // gives 139. It thus fails the callers' checks for 0.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadBytes(out_path);
  run.err = ReadBytes(err_path);
  return run;
}

// Searches the folders of PATH in order for an executable file of that name. An unset PATH counts
// as an empty one and gives false, and empty entries are passed over.
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string d; std::getline(dirs, d, ':');)
    if (!d.empty() && ::access((fs::path(d) / program).c_str(), X_OK) == 0) return true;
  return false;
}

// The reader script, with mdb-reader in node_modules beside it.
fs::path NodeDir() { return fs::path(__FILE__).parent_path().parent_path() / "node"; }

// Reads the bytes as they are. A file that cannot be opened gives an empty string, not an error,
// and MdbReaderInstalled builds on that.
std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// install-deps.sh leaves a copy of the lock it installed; a missing or older copy
// means mdb-reader is absent or not the pinned version.
bool MdbReaderInstalled() {
  const std::string lock = FileText(NodeDir() / "package-lock.json");
  // The test for an empty lock comes first because two unreadable files would otherwise compare
  // equal and pass as installed.
  return !lock.empty() && FileText(NodeDir() / "node_modules" / ".vantrel-lock") == lock &&
         fs::exists(NodeDir() / "node_modules" / "mdb-reader" / "package.json");
}

// ---- the records -------------------------------------------------------------

// The stored text of a field as the database should hold it.
std::string Expected(const ItemRecord& r, ItemField f) {
  // Works on a copy, so the record keeps its NUL bytes. They become blanks before the conversion
  // to UTF-8, and nothing is trimmed, so trailing blanks stay part of the comparison.
  std::string s(Text(r, f));
  for (char& c : s)
    if (c == '\0') c = ' ';
  return AnsiToUtf8(s);
}
// NaN and both infinities are expected in the database as 0; finite values must come back
// unchanged.
double ExpectedValue(const ItemRecord& r) { return std::isfinite(r.Value) ? r.Value : 0; }

// Record i of a varied library; with `full_notes`, notes of 1000 characters.
ItemRecord Varied(int32_t i, bool full_notes) {
  // The remainders of i decide which fields are filled, so neighbouring records differ in which
  // texts are empty, indented or beyond ASCII, and the number in most texts shows when rows are
  // swapped.
  ItemRecord r = ItemRecord::Blank();
  const std::string n = std::to_string(i);
  r.Title.set("Item " + n + ", \"quoted\" caf\xE9");
  r.Artist.set(i % 3 ? "Artist " + n : "\x80 Ensemble \x96 " + n);  // euro sign, en dash
  r.Rated.set(i % 2 ? "PG" : "");
  r.Personal_Rating = static_cast<int16_t>(i % 11);
  r.Media_Type.set("CD");
  r.On_Loan_To.set(i % 7 == 0 ? "Borrower " + n : "");
  r.Loaned_On.set(i % 7 == 0 ? "01-02-1996" : "");
  r.Last_Loaned_To.set("Last " + n);
  r.Catalog_Number.set("CAT-" + n);
  // Steps of a quarter are exact in binary, so the checks can compare with == after a trip through
  // decimal text. Record 1 gets -99.75, record 400 gets 0 and record 1000 gets 150.
  r.Value = i * 0.25 - 100;
  // Runs from -2 to 2, so negative Integers are covered too: record 5 gets -2, record 4 gets 2.
  r.Qty_in_Set = static_cast<int16_t>(i % 5 - 2);
  r.Dated.set("1995");
  r.Location.set(i % 4 ? "Shelf " + n : "  indented");
  r.Times_Borrowed = i * 3;
  r.Date_Last_Borrowed.set("12-31-1995");
  r.Category.set("Jazz");
  std::string notes = "Notes of " + n + ":\r\nline two, with \"quotes\"\r\n";
  // The loop stops at the first length of 1000 or more, so the last phrase may run past 1000
  // characters before the text is handed to set.
  if (full_notes) {
    while (notes.size() < 1000) notes += i % 10 == 0 ? "Price \x80 " + n + ". " : "More words " + n + ". ";
  }
  r.Notes.set(notes);
  return r;
}

// The library file: record 1 carries `header_count` (the records' number unless given).
void WriteLibrary(const std::string& path, std::vector<ItemRecord> records, int32_t header_count = -1) {
  std::string bytes;
  for (size_t i = 0; i < records.size(); ++i) {
    // The count goes into this function's own copy of the records, so the caller's vector, later
    // compared with the readers' rows, does not change. A header_count of 0 is written as 0; only
    // a negative one means the real number.
    if (i == 0) records[0].RecordCount = header_count >= 0 ? header_count : static_cast<int32_t>(records.size());
    // Pads the record before with zeros up to the start of slot i. The last record gets no
    // padding, so the file ends with its last encoded byte.
    bytes.resize(i * kSlotSize, '\0');
    const size_t at = bytes.size();
    bytes.resize(at + ItemRecord::kSize);
    // The address is taken after the resize, which may have moved the buffer.
    records[i].Encode(reinterpret_cast<uint8_t*>(bytes.data() + at));
  }
  WriteBytes(path, bytes);
}

// ---- the checks --------------------------------------------------------------

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + 1)
    out.push_back(s.substr(start, at - start));
  // An empty piece after the last separator is dropped, while empty pieces between separators are
  // kept: "a\n\nb\n" gives "a", "" and "b". Text that ends each line with a separator therefore
  // yields no extra line.
  if (start < s.size()) out.push_back(s.substr(start));
  return out;
}

class MdbReaders : public ::testing::Test {
 protected:
  // Exports `records` (written as a library) to ZOR.MDB and returns its path.
  std::string Export(const std::vector<ItemRecord>& records, int32_t header_count = -1, ExportCount* count = nullptr) {
    WriteLibrary(dir_.file("LIB.ZOR"), records, header_count);
    Library library;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this method returns a
    // string. After a failure here the export is still tried.
    EXPECT_TRUE(library.OpenLibraryFile(dir_.file("LIB.ZOR")).ok());
    SilentProgress progress;
    Result<ExportCount> r = WriteAccessDatabase(library, dir_.file(kAccessFileName), progress, 45000.5);
    EXPECT_TRUE(r.status.ok()) << r.status.message();
    if (count) *count = r.outcome;
    return dir_.file(kAccessFileName);
  }

  void CheckWithMdbtools(const std::string& db, const std::vector<ItemRecord>& records) {
    // The skip leaves only this method; CheckBoth carries on with mdb-reader, which can still fail
    // the test.
    if (!OnPath("mdb-export")) GTEST_SKIP() << "mdbtools is not installed (scripts/install-deps.sh installs it)";
    // Anything a tool prints to its error output counts as a failure, even with exit code 0. The
    // output is returned in either case, so the comparisons below still show what came back.
    auto run = [&](std::vector<std::string> args) {
      ProgramRun r = Execute(dir_, args);
      EXPECT_EQ(r.exit_code, 0) << args[0];
      EXPECT_EQ(r.err, "") << args[0];
      return r.out;
    };
    EXPECT_EQ(run({"mdb-ver", db}), "JET4\n");
    EXPECT_EQ(run({"mdb-tables", "-1", db}), "ZOR_Library\n");
    EXPECT_EQ(run({"mdb-count", db, kAccessTableName}), std::to_string(records.size()) + "\n");

    // The columns in order with the types and sizes of the table.
    const std::string schema = run({"mdb-schema", "--no-relations", db});
    std::vector<std::string> columns;
    for (const std::string& line : Split(schema, '\n'))
      if (line.rfind("\t[", 0) == 0) {
        // Brings a column line to one form: the trailing comma and blanks go, leading tabs are
        // dropped and a run of tabs becomes one blank. "\t[Title]\t\t\tText (50), " ends as
        // "[Title] Text (50)".
        std::string l = line;
        while (!l.empty() && (l.back() == ',' || l.back() == ' ')) l.pop_back();
        std::string compact;
        for (char c : l)
          if (c != '\t' || (!compact.empty() && compact.back() != ' ')) compact += c == '\t' ? ' ' : c;
        columns.push_back(compact.substr(compact.find('[')));
      }
    // Text sizes here are in characters, half of the byte sizes that mdb-reader reports for the
    // same columns.
    const std::vector<std::string> expected_columns = {"[Title] Text (50)",
                                                       "[Artist] Text (100)",
                                                       "[Category] Text (30)",
                                                       "[Catalog_Number] Text (15)",
                                                       "[Media_Type] Text (20)",
                                                       "[Rated] Text (5)",
                                                       "[Personal_Rating] Integer",
                                                       "[On_Loan_To] Text (30)",
                                                       "[Loaned_On] Text (10)",
                                                       "[Last_Loaned_To] Text (30)",
                                                       "[Date_Last_Borrowed] Text (10)",
                                                       "[Times_Borrowed] Long Integer",
                                                       "[Value] Double",
                                                       "[Qty_in_Set] Integer",
                                                       "[Dated] Text (10)",
                                                       "[Location] Text (20)",
                                                       "[Notes] Memo/Hyperlink (255)"};
    EXPECT_EQ(columns, expected_columns) << schema;

    // Every value, with separators no record holds.
    const std::string out = run({"mdb-export", "-H", "-Q", "-d", "\x1f", "-R", "\x1e", db, kAccessTableName});
    // The titles hold commas and quotes and the notes hold line breaks, so the export runs without
    // quoting (-Q) or a header row (-H) and splits on two control characters instead.
    const std::vector<std::string> rows = Split(out, '\x1e');
    // Must stop here on a mismatch, since the loop uses one index for both rows and records.
    ASSERT_EQ(rows.size(), records.size());
    // The limit is tested between rows, so a row once begun is checked to its last column and the
    // total may pass five.
    int failures = 0;
    for (size_t i = 0; i < rows.size() && failures < 5; ++i) {
      // The added separator keeps an empty last column: "a\x1f" alone would split into one piece,
      // but with one more it gives "a" and "".
      const std::vector<std::string> v = Split(rows[i] + "\x1f", '\x1f');
      ASSERT_EQ(v.size(), std::size(kAccessColumns)) << "row " << i + 1;
      const ItemRecord& r = records[i];
      for (size_t c = 0; c < v.size(); ++c) {
        const ItemField f = kAccessColumns[c];
        bool same = false;
        switch (KindOf(f)) {
          case FieldKind::Text: same = v[c] == Expected(r, f); break;
          case FieldKind::Integer:
          case FieldKind::Long: same = v[c] == std::to_string(IntegerValue(r, f)); break;
          // Compared as numbers because one value has many spellings: "12.5" and "1.25e+01" both
          // pass for 12.5.
          case FieldKind::Double: same = std::strtod(v[c].c_str(), nullptr) == ExpectedValue(r); break;
        }
        if (!same) {
          ADD_FAILURE() << "mdb-export row " << i + 1 << " column " << FieldInfo(f).name << ": [" << v[c] << "]";
          ++failures;
        }
      }
    }
  }

  void CheckWithMdbReader(const std::string& db, const std::vector<ItemRecord>& records) {
    // A missing node or mdb-reader fails the test, unlike missing mdbtools, which only skips its
    // part.
    ASSERT_TRUE(OnPath("node")) << "node is not installed: run scripts/install-deps.sh";
    ASSERT_TRUE(MdbReaderInstalled()) << "mdb-reader is not installed at the version "
                                      << (NodeDir() / "package-lock.json") << " pins: run scripts/install-deps.sh";
    ProgramRun reader = Execute(dir_, {"node", (NodeDir() / "read_mdb.mjs").string(), db, kAccessTableName});
    ASSERT_EQ(reader.exit_code, 0) << reader.err;
    std::vector<std::string> lines = Split(reader.out, '\n');
    // The script prints one line of JSON about the table, then one line per row, hence the extra
    // line.
    ASSERT_EQ(lines.size(), records.size() + 1);
    const nlohmann::json meta = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(meta["tables"], nlohmann::json::array({"ZOR_Library"}));
    EXPECT_EQ(meta["rowCount"], records.size());
    std::vector<std::string> columns;
    for (const auto& c : meta["columns"])
      columns.push_back(c["name"].get<std::string>() + " " + c["type"].get<std::string>() + " " +
                        std::to_string(c["size"].get<int>()));
    // Text sizes are in bytes of UTF-16, two for each character: Title holds 50 characters and
    // shows 100.
    const std::vector<std::string> expected_columns = {"Title text 100",
                                                       "Artist text 200",
                                                       "Category text 60",
                                                       "Catalog_Number text 30",
                                                       "Media_Type text 40",
                                                       "Rated text 10",
                                                       "Personal_Rating integer 2",
                                                       "On_Loan_To text 60",
                                                       "Loaned_On text 20",
                                                       "Last_Loaned_To text 60",
                                                       "Date_Last_Borrowed text 20",
                                                       "Times_Borrowed long 4",
                                                       "Value double 8",
                                                       "Qty_in_Set integer 2",
                                                       "Dated text 20",
                                                       "Location text 40",
                                                       "Notes memo 0"};
    EXPECT_EQ(columns, expected_columns);
    int failures = 0;
    for (size_t i = 0; i < records.size() && failures < 5; ++i) {
      const nlohmann::json row = nlohmann::json::parse(lines[i + 1]);
      ASSERT_EQ(row.size(), std::size(kAccessColumns));
      const ItemRecord& r = records[i];
      // Built in the order of kAccessColumns, since the row is an array whose values are matched
      // by position.
      nlohmann::json expected = nlohmann::json::array();
      for (ItemField f : kAccessColumns) {
        switch (KindOf(f)) {
          case FieldKind::Text: expected.push_back(Expected(r, f)); break;
          case FieldKind::Integer:
          case FieldKind::Long: expected.push_back(IntegerValue(r, f)); break;
          case FieldKind::Double: expected.push_back(ExpectedValue(r)); break;
        }
      }
      // JSON numbers compare by value across integer and floating types, so record 4's Value of
      // -99.0 matches even if the reader prints -99.
      if (row != expected) {
        ADD_FAILURE() << "mdb-reader row " << i + 1 << ":\n" << row.dump() << "\nexpected\n" << expected.dump();
        ++failures;
      }
    }
  }

  void CheckBoth(const std::string& db, const std::vector<ItemRecord>& records) {
    {
      // The inner block ends this trace before the next one starts, so a failure names only the
      // reader it came from.
      SCOPED_TRACE("mdbtools");
      CheckWithMdbtools(db, records);
    }
    SCOPED_TRACE("mdb-reader");
    CheckWithMdbReader(db, records);
  }

  // Shared by the steps of one test: it holds the library, the database and the output files of
  // Execute. googletest builds a new fixture for each test, so tests do not see each other's
  // files.
  TempDir dir_;
};

// Numbers start at 1, so element 0 is Varied(1), and a failure's row number is the number in that
// record's texts.
std::vector<ItemRecord> VariedLibrary(int32_t n, bool full_notes) {
  std::vector<ItemRecord> out;
  for (int32_t i = 1; i <= n; ++i) out.push_back(Varied(i, full_notes));
  return out;
}

TEST_F(MdbReaders, TwoRecords) {
  std::vector<ItemRecord> records = VariedLibrary(2, false);
  // The first record is nearly empty and the second is a varied one, so blank fields and filled
  // ones stand side by side in a very small table.
  records[0] = ItemRecord::Blank();
  records[0].Title.set("Blue Moon");
  records[0].Personal_Rating = 8;
  records[0].Value = 12.5;
  const std::string db = Export(records);
  CheckBoth(db, records);
}

TEST_F(MdbReaders, AThousandRecords) {
  // Enough records for every remainder used in Varied to occur, with Value running from below zero
  // to above it.
  const std::vector<ItemRecord> records = VariedLibrary(1000, false);
  CheckBoth(Export(records), records);
}

// The largest library the program sorts and lists, every note filling its
// 1000 characters (one in ten with a euro sign, so stored as UTF-16): maps of
// more than 512 pages and thousands of long-value pages.
TEST_F(MdbReaders, ThirtyTwoThousandRecordsWithFullNotes) {
  const std::vector<ItemRecord> records = VariedLibrary(32000, true);
  CheckBoth(Export(records), records);
}

// Garbled input: Value not a number or infinite, NUL bytes in texts, texts all
// blank, and a header naming more records than the file holds.
TEST_F(MdbReaders, GarbledRecordsExportAndReadBack) {
  std::vector<ItemRecord> records = VariedLibrary(4, false);
  records[1].Value = std::numeric_limits<double>::quiet_NaN();
  records[2].Value = -std::numeric_limits<double>::infinity();
  // Copied as 12 raw bytes because a string made from the literal would end at its first NUL. Only
  // the start of the old title is replaced, so Expected gives "Nul in title" followed by the old
  // rest, which begins with "ted".
  std::memcpy(records[2].Title.data(), "Nul\0in\0title", 12);
  std::memset(records[2].Notes.data(), 0, 1000);
  records[3] = ItemRecord::Blank();
  ExportCount count;
  // The header claims 6 records and the file holds 4, so 4 are exported and 2 are counted as
  // missing. The two bad values are the NaN and the infinity set above.
  const std::string db = Export(records, 6, &count);
  EXPECT_EQ(count.exported, 4);
  EXPECT_EQ(count.missing, 2);
  EXPECT_EQ(count.bad_values, 2);
  CheckBoth(db, records);
}

}  // namespace
}  // namespace vantrel
