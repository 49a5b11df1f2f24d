// SPDX-License-Identifier: GPL-3.0-or-later
// vantrel-tool search: the main window's criteria from the command line, held
// against the window's own search (FindNextMatch) on the same library.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/progress.h"
#include "lists/list_export.h"
#include "lists/record_list.h"
#include "search/search_criteria.h"
#include "storage/library_file.h"
#include "storage/library_inspect.h"
#include "support/record_bytes.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace vantrel {
namespace {

using testing::ExpectOneLineRefusal;
using testing::LibraryBytes;
using testing::ReadBytes;
using testing::RecordBytes;
using testing::RunTool;
using testing::TempDir;
using testing::ToolRun;
using testing::WriteBytes;

// Six records with something for every kind of lock: mixed letter case, a
// letter beyond ASCII (Windows-1252 0xE9), numbers, dates and loans.
std::string SmallLibrary() {
  // Only the first record carries a record count, since the library's total is kept there, so the
  // 6 has to change together with the number of records in this list. The tests below also name
  // records by position: 1 and 3 are the jazz records, 1 and 2 the ones containing "moon".
  // Reordering or inserting records breaks those expectations.
  return LibraryBytes({
      RecordBytes::Blank()
          .record_count(6)
          .title("Blue Moon")
          .artist("Rodgers")
          .dated("1934")
          .value(12.5)
          .personal_rating(7)
          .category("Jazz")
          .media_type("CD")
          .notes("caf\xE9 standard")
          .location("Shelf A"),
      RecordBytes::Blank()
          .title("moonlight sonata")
          .artist("Beethoven")
          .dated("1801")
          .value(3)
          .personal_rating(9)
          .category("Classical")
          .on_loan_to("Ann")
          .times_borrowed(4)
          .catalog_number("C-77"),
      RecordBytes::Blank()
          .title("Kind of Blue")
          .artist("Miles Davis")
          .dated("1959")
          .value(25)
          .personal_rating(10)
          .category("jazz")
          .rated("PG")
          .times_borrowed(1),
      RecordBytes::Blank()
          .title("  Leading blanks")
          .artist("Nobody")
          .dated("2001")
          .value(-1)
          .personal_rating(0)
          .on_loan_to("Bob")
          .notes("CAF\xC9 late"),
      RecordBytes::Blank().title("Empty").value(0),
      RecordBytes::Blank()
          .title("Night Moves")
          .artist("Seger")
          .dated("1976")
          .value(7.25)
          .personal_rating(7)
          .category("Rock")
          .location("shelf b")
          .catalog_number("R-1"),
  });
}

// The record numbers the main window's PREV/NEXT LOCK steps through.
std::vector<int32_t> WindowMatches(const std::string& path, const SearchCriteria& criteria) {
  // Starts before the first record and feeds each hit back in as the next starting point, walking
  // forward until the search reports 0. Records are numbered from 1, so 0 can serve both as the
  // start and as "no further match". For "moon" in all fields the starting points are 0, 1 and 2,
  // and the last call returns 0.
  Library library(ReadOnlyFileOpener());
  EXPECT_TRUE(OpenForInspection(library, path));
  std::vector<int32_t> found;
  for (int32_t n = 0;;) {
    Result<int32_t> next = FindNextMatch(library, n, +1, criteria);
    EXPECT_TRUE(next.status);
    if (next.outcome == 0) break;
    // The assignment inside the call moves the starting point to the record just found. Without it
    // the same hit would come back on every pass and the loop would not end.
    found.push_back(n = next.outcome);
  }
  return found;
}

// Works on the plain output, where a line begins with the record number and a tab: std::stoi stops
// at the tab and drops the title and artist. Empty output gives an empty vector, which equals the
// window's result when nothing matches. A line that does not start with a number makes std::stoi
// throw, which fails the test.
std::vector<int32_t> PrintedNumbers(const std::string& out) {
  std::vector<int32_t> numbers;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) numbers.push_back(std::stoi(line));
  return numbers;
}

// One search written twice: the three strings go to the tool as arguments, the last member goes
// straight to FindNextMatch. Both halves must describe the same search, or the comparison means
// nothing.
struct Criteria {
  const char* by;
  const char* lock;
  const char* on;         // UTF-8, as typed on the command line
  SearchCriteria window;  // the same criteria as the window holds them (Windows-1252)
};

// No record numbers are written down here. The window's search on the same file supplies them, so
// the test demands agreement between the two rather than a particular result.
TEST(ToolSearch, FindsWhatTheMainWindowFinds) {
  TempDir dir;
  const std::string path = dir.file("SMALL.ZOR");
  const std::string bytes = SmallLibrary();
  WriteBytes(path, bytes);
  // Field and lock names appear in differing letter case, which the tool has to accept. Text is
  // converted on the way in: the UTF-8 bytes C3 A9 must reach the search as the single byte E9
  // that record 1 holds. The bound 7.25 is exactly the value of record 6, so a disagreement about
  // equality would show there. The last case matches no artist and still expects exit code 0.
  const Criteria cases[] = {
      {"Title", "TEXT (anywhere within)", "moon", {SearchBy::Title, LockType::TextAnywhere, "moon"}},
      {"title", "text (must start with)", "LEADING", {SearchBy::Title, LockType::TextStartsWith, "LEADING"}},
      {"ALL", "TEXT (anywhere within)", "blue", {SearchBy::AllFields, LockType::TextAnywhere, "blue"}},
      {"all", "TEXT (anywhere within)", "caf\xC3\xA9", {SearchBy::AllFields, LockType::TextAnywhere, "caf\xE9"}},
      {"Notes", "TEXT (anywhere within)", "CAF\xC3\x89", {SearchBy::Notes, LockType::TextAnywhere, "CAF\xC9"}},
      {"On_Loan_To", "TEXT (anywhere within)", "anyone", {SearchBy::ItemsOnLoan, LockType::TextAnywhere, "anyone"}},
      {"on_loan_to", "TEXT (must start with)", "b", {SearchBy::ItemsOnLoan, LockType::TextStartsWith, "b"}},
      {"Dated", "Numeric values Greater Than", "1950", {SearchBy::Dated, LockType::GreaterThan, "1950"}},
      {"Dated", "NUMERIC VALUES LESS THAN", "1900", {SearchBy::Dated, LockType::LessThan, "1900"}},
      {"Value", "Numeric values Less Than", "7.25", {SearchBy::Value, LockType::LessThan, "7.25"}},
      {"Value", "Numeric values Equal to", "12.5", {SearchBy::Value, LockType::EqualTo, "12.5"}},
      {"Personal_Rating", "Numeric values Equal to", "7", {SearchBy::PersonalRating, LockType::EqualTo, "7"}},
      {"Times_Borrowed", "Numeric values Greater Than", "0", {SearchBy::TimesBorrowed, LockType::GreaterThan, "0"}},
      {"Category", "TEXT (must start with)", "JA", {SearchBy::Category, LockType::TextStartsWith, "JA"}},
      {"Media_Type", "TEXT (anywhere within)", "cd", {SearchBy::MediaType, LockType::TextAnywhere, "cd"}},
      {"Catalog_Number", "TEXT (anywhere within)", "-", {SearchBy::CatalogNumber, LockType::TextAnywhere, "-"}},
      {"Location", "TEXT (must start with)", "SHELF", {SearchBy::Location, LockType::TextStartsWith, "SHELF"}},
      {"Rated", "TEXT (anywhere within)", "pg", {SearchBy::Rated, LockType::TextAnywhere, "pg"}},
      {"Artist",
       "TEXT (anywhere within)",
       "nothing like it",
       {SearchBy::Artist, LockType::TextAnywhere, "nothing like it"}},
  };
  for (const Criteria& c : cases) {
    SCOPED_TRACE(std::string(c.by) + " / " + c.lock + " / " + c.on);
    ToolRun run = RunTool(dir, {"search", path, "--by", c.by, "--lock", c.lock, "--on", c.on});
    // ASSERT rather than EXPECT, so that the output of a failed run is not handed on to
    // PrintedNumbers.
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(PrintedNumbers(run.out), WindowMatches(path, c.window));
  }
  // Checked once after the loop: none of the searches may have altered a byte of the library.
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST(ToolSearch, PrintsRecordsAsDumpOrAsCommaLines) {
  TempDir dir;
  const std::string path = dir.file("SMALL.ZOR");
  WriteBytes(path, SmallLibrary());
  // "jazz" selects record 1 ("Jazz") and record 3 ("jazz"), because the text locks ignore letter
  // case. The same two records are then expected in all three output formats.
  const std::vector<std::string> criteria{"search", path,  "--by", "Category", "--lock", "TEXT (anywhere within)",
                                          "--on",   "jazz"};
  ToolRun plain = RunTool(dir, criteria);
  EXPECT_EQ(plain.out, "1\tBlue Moon\tRodgers\n3\tKind of Blue\tMiles Davis\n");

  // --json: exactly dump's lines for those records.
  std::vector<std::string> with = criteria;
  // The format option is the last argument, so the CSV run below can replace it through back().
  // Appending a second one instead would be refused, as the tool takes only one of the two.
  with.push_back("--json");
  ToolRun json = RunTool(dir, with);
  ToolRun dump = RunTool(dir, {"dump", path});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  std::vector<std::string> dump_lines;
  std::istringstream d(dump.out);
  for (std::string line; std::getline(d, line);) dump_lines.push_back(line);
  // Must hold before the lines are indexed; a shorter dump would make the accesses below run past
  // the end of the vector.
  ASSERT_EQ(dump_lines.size(), 6u);
  EXPECT_EQ(json.out, dump_lines[0] + "\n" + dump_lines[2] + "\n");

  with.back() = "--csv";
  ToolRun csv = RunTool(dir, with);
  ASSERT_EQ(csv.exit_code, 0) << csv.err;
  // Numbers are quoted like text and carry a leading blank, as in " 7" and " 12.5". Empty fields
  // stay as empty quotes so that the columns keep their places, and the stored byte E9 comes out
  // as UTF-8.
  EXPECT_EQ(csv.out,
            "\" 7\",\"Blue Moon\",\"Rodgers\",\"\",\"CD\",\"\",\" 12.5\",\" 1\",\"1934\",\"Shelf A\",\"Jazz\","
            "\"caf\xC3\xA9 standard\"\n"
            "\" 10\",\"Kind of Blue\",\"Miles Davis\",\"PG\",\"\",\"\",\" 25\",\" 1\",\"1959\",\"\",\"jazz\",\"\"\n");
}

// A station in Edit mode holds the edit lock; the search only reads.
TEST(ToolSearch, RunsBesideAStationInEditMode) {
  TempDir dir;
  const std::string path = dir.file("SMALL.ZOR");
  WriteBytes(path, SmallLibrary());
  Library station;
  ASSERT_TRUE(station.OpenLibraryFile(path));
  // The lock is held by the test process while the tool runs as a process of its own, so it has to
  // be taken before RunTool and released only after the run has ended.
  ASSERT_EQ(station.TakeStationEditLock(), Library::LockResult::Ok);
  ToolRun run = RunTool(dir, {"search", path, "--by", "ALL", "--lock", "TEXT (anywhere within)", "--on", "moon"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(PrintedNumbers(run.out), (std::vector<int32_t>{1, 2}));
  station.ReleaseStationEditLock();
}

// Exit code 2 stands for arguments the tool cannot accept, exit code 1 for a well-formed command
// that fails on the file. A script can tell the two apart, so both codes are checked.
TEST(ToolSearch, RefusesBadArgumentsInOneLine) {
  TempDir dir;
  const std::string path = dir.file("SMALL.ZOR");
  WriteBytes(path, SmallLibrary());
  const std::string anywhere = "TEXT (anywhere within)";
  struct Refusal {
    std::vector<std::string> args;
    // A fragment of the expected message, not the whole of it; it also labels the case when a
    // check fails.
    const char* part;
  };
  // In the fifth case the euro sign has a place in Windows-1252 (0x80) but the snowman after it
  // has none, so the text cannot be converted and the search is refused instead of running with
  // altered text.
  const Refusal cases[] = {
      {{"search", path, "--by", "Loaned_On", "--lock", anywhere, "--on", "x"}, "'--by' takes one of ALL, Title"},
      {{"search", path, "--by", "Title", "--lock", "TEXT anywhere", "--on", "x"}, "not 'TEXT anywhere'"},
      {{"search", path, "--by", "Title", "--lock", anywhere}, "takes the library file, --by FIELD"},
      {{"search", path, "--by", "Title", "--lock", anywhere, "--on"}, "'--on' needs a value"},
      {{"search", path, "--by", "Title", "--lock", anywhere, "--on", "\xE2\x82\xAC\xE2\x98\x83"},
       "a character a library cannot hold"},
      {{"search", path, "--by", "Title", "--lock", anywhere, "--on", "x", "--json", "--csv"}, "only one of"},
      {{"search", path, "--by", "Title", "--lock", anywhere, "--on", "x", "--sorted"}, "does not take '--sorted'"},
      {{"search", "--by", "Title", "--lock", anywhere, "--on", "x"}, "takes the library file"},
  };
  for (const Refusal& r : cases) {
    SCOPED_TRACE(r.part);
    ToolRun run = RunTool(dir, r.args);
    EXPECT_EQ(run.exit_code, 2);
    ExpectOneLineRefusal(run, r.part);
  }
  // The arguments are complete here and only the file is absent, hence exit code 1, with nothing
  // on standard output.
  ToolRun missing = RunTool(dir, {"search", dir.file("NONE.ZOR"), "--by", "Title", "--lock", anywhere, "--on", "x"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, "");
}

// LIST.TXT as the list window's EXPORT writes it for the list the LIST button builds.
std::string WindowListFile(const std::string& path, const SearchCriteria& criteria, bool sorted, ListFileStyle style,
                           const std::string& folder) {
  Library library(ReadOnlyFileOpener());
  EXPECT_TRUE(OpenForInspection(library, path));
  const Settings settings;
  SilentProgress progress;
  // A message passed to this callback is recorded as a failure, so an unexpected one cannot go
  // unnoticed.
  testing::ScriptedPrompts prompts([](const std::string& m) { ADD_FAILURE() << m; });
  RecordList list;
  // Set before BuildNew, so that the list is already in the wanted mode while it is filled.
  list.set_self_sorting(sorted);
  EXPECT_TRUE(list.BuildNew(library, settings, criteria, progress, prompts));
  ListExportOptions options;
  options.style = style;
  EXPECT_TRUE(WriteListFile(folder, list, library, settings, options, progress, prompts));
  // The export gets a folder, not a file name, and the result is always LIST.TXT inside it.
  // Callers therefore pass a separate folder for each case.
  return ReadBytes(folder + "/LIST.TXT");
}

// Builds each list twice, once through the tool and once through the window's own classes, and
// compares the two files as raw bytes, line ends included.
TEST(ToolList, WritesTheListWindowsFileByteForByte) {
  TempDir dir;
  const std::string path = dir.file("SMALL.ZOR");
  const std::string bytes = SmallLibrary();
  WriteBytes(path, bytes);
  struct ListCase {
    std::vector<std::string> criteria;
    SearchCriteria window;
    bool sorted;
    const char* style;
  };
  // Empty criteria with a default SearchCriteria list the whole library. The first two cases
  // differ only in sorting, as the style name is accepted in either letter case; the check after
  // the loop relies on them staying first and second.
  const ListCase cases[] = {
      {{}, {}, false, "single"},
      {{}, {}, true, "SINGLE"},
      {{}, {}, true, "multi"},
      {{"--by", "all", "--lock", "text (anywhere within)", "--on", "moon"},
       {SearchBy::AllFields, LockType::TextAnywhere, "moon"},
       true,
       "single"},
      {{"--by", "Dated", "--lock", "Numeric values Greater Than", "--on", "1950"},
       {SearchBy::Dated, LockType::GreaterThan, "1950"},
       false,
       "multi"},
      {{"--by", "On_Loan_To", "--lock", "TEXT (anywhere within)", "--on", "ANYONE"},
       {SearchBy::ItemsOnLoan, LockType::TextAnywhere, "ANYONE"},
       false,
       "single"},
      {{"--by", "Title", "--lock", "TEXT (anywhere within)", "--on", "no such title"},
       {SearchBy::Title, LockType::TextAnywhere, "no such title"},
       false,
       "single"},
  };
  // Numbers the cases from 1 and keeps their output apart: case 1 uses the folder "window1" and
  // the file "tool1.TXT".
  int n = 0;
  for (const ListCase& c : cases) {
    const std::string folder = dir.file("window" + std::to_string(++n));
    std::filesystem::create_directory(folder);
    const std::string out = dir.file("tool" + std::to_string(n) + ".TXT");
    SCOPED_TRACE(out);
    std::vector<std::string> args{"list", path};
    args.insert(args.end(), c.criteria.begin(), c.criteria.end());
    if (c.sorted) args.push_back("--sorted");
    args.insert(args.end(), {"--style", c.style, "--out", out});
    ToolRun run = RunTool(dir, args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The first letter is enough to choose the style, since "single" and "SINGLE" both fail the
    // test for 'm'.
    const ListFileStyle style = c.style[0] == 'm' ? ListFileStyle::MultiLine : ListFileStyle::SingleLine;
    const std::string expected = WindowListFile(path, c.window, c.sorted, style, folder);
    EXPECT_EQ(ReadBytes(out), expected);
    // Also rules out an empty file on both sides, which would otherwise count as a match. This
    // includes the last case, where no title is found.
    EXPECT_NE(expected.find("\r\n"), std::string::npos);
  }
  // --sorted is not a no-op on this library.
  EXPECT_NE(ReadBytes(dir.file("tool1.TXT")), ReadBytes(dir.file("tool2.TXT")));
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST(ToolList, RunsBesideAStationInEditModeAndRefusesBadArguments) {
  TempDir dir;
  const std::string path = dir.file("SMALL.ZOR");
  WriteBytes(path, SmallLibrary());
  Library station;
  ASSERT_TRUE(station.OpenLibraryFile(path));
  ASSERT_EQ(station.TakeStationEditLock(), Library::LockResult::Ok);
  const std::string out = dir.file("OUT.TXT");
  ToolRun run = RunTool(dir, {"list", path, "--style", "single", "--out", out});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // No criteria were given, so all six records are listed, and the message begins with the path
  // passed to --out.
  EXPECT_EQ(run.out, out + ": 6 records listed\n");
  station.ReleaseStationEditLock();

  struct Refusal {
    std::vector<std::string> args;
    const char* part;
  };
  // Each command line has one fault that is reported by name. The third gives --by without --lock
  // and --on, which the tool takes only together; the first shows that --style has no default.
  const Refusal cases[] = {
      {{"list", path, "--out", out}, "--style single or --style multi"},
      {{"list", path, "--style", "double"}, "'--style' takes single or multi, not 'double'"},
      {{"list", path, "--style", "single", "--by", "Title"}, "either all of --by FIELD"},
      {{"list", path, "--style", "single", "--json"}, "'list' does not take '--json'"},
      {{"list", path, "--style"}, "'--style' needs a value"},
      {{"list", "--style", "multi"}, "'list' takes the library file"},
  };
  for (const Refusal& r : cases) {
    SCOPED_TRACE(r.part);
    ToolRun refused = RunTool(dir, r.args);
    EXPECT_EQ(refused.exit_code, 2);
    ExpectOneLineRefusal(refused, r.part);
  }
}

}  // namespace
}  // namespace vantrel
