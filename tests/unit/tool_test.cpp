// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line tool (info, dump, compress, sort, export, clear-lock), run as a
// separate process on libraries built byte by byte in the test. (Its imports:
// tool_import_test.)
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "storage/library_file.h"
#include "support/record_bytes.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

#include "tool_libraries.h"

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

using testing::SortLibraryBytes;
using testing::StoredTitles;

// Five records with RecordCount 0 in record 1: the count comes from the length.
std::string FiveRecordsWithoutCount() {
  // All five records get a count of 0, not just the first, so no slot offers a usable total. A
  // reader has to work it out from the file length: four slots of 1500 bytes and a final record of
  // 1357 make 7357 bytes, hence five records.
  std::vector<std::string> records;
  for (int i = 1; i <= 5; ++i)
    records.push_back(RecordBytes::Blank().title("Item " + std::to_string(i)).record_count(0));
  return LibraryBytes(records);
}

TEST(Tool, InfoAppliesTheRecoveryRuleWithoutWriting) {
  TempDir dir;
  std::string path = dir.file("FIVE.ZOR");
  std::string bytes = FiveRecordsWithoutCount();
  // The last record is stored without the filler that brings the others to 1500 bytes. The length
  // printed by info below depends on this layout, so it is checked first.
  ASSERT_EQ(bytes.size(), 4u * 1500 + 1357);
  WriteBytes(path, bytes);
  ::chmod(path.c_str(), 0444);
  // The file has mode 0444 by now. The output must show the count found from the length beside the
  // stored 0, and the stored 0 must remain in the file.
  ToolRun run = RunTool(dir, {"info", path});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "records: 5\n"
                     "record count stored: 0\n"
                     "format version: 5.2\n"
                     "edit lock: false\n"
                     "in edit mode now: no\n"
                     "file length: 7357\n"
                     "stale slots: 0\n"
                     "last slot: complete\n");
  EXPECT_EQ(ReadBytes(path), bytes);
}

// A library image and the complete text info must print for it; the name only labels a failing
// case.
struct InfoCase {
  const char* name;
  std::string bytes;
  std::string expected;
};

TEST(Tool, InfoReportsHeaderAndStaleSlots) {
  // Three full slots and 10 bytes of the fourth give 3 * 1500 + 10 = 4510 bytes. With a stored
  // count of 2, slots three and four are stale.
  const std::string two_of_four =
      LibraryBytes({RecordBytes::Blank().record_count(2).format_version(" 4.0").edit_lock(true), RecordBytes::Blank(),
                    RecordBytes::Blank(), RecordBytes::Blank()})
          .substr(0, 3 * 1500 + 10);  // the fourth slot cut short still counts as stale
  // A count of 40000 in a file of 1357 bytes falls back to the one record that fits, and a
  // negative count is replaced by the number of slots, here 2. A count of 3 in 3600 bytes stands,
  // because the third record has begun even though only 600 of its bytes are there. The raw bytes
  // 01 00 at offset 1311 must read as a set edit lock, and a version of NUL bytes prints as
  // nothing.
  const InfoCase cases[] = {
      {"two live of four slots, locked, old version", two_of_four,
       "records: 2\nrecord count stored: 2\nformat version: 4.0\nedit lock: true\nin edit mode now: no\nfile length: 4510\n"
       "stale slots: 2\nlast slot: cut short (10 of 1357 bytes)\n"},
      {"count larger than the file holds",
       RecordBytes::Blank().record_count(40000).raw(1311, std::string("\x01\x00", 2)),
       "records: 1\nrecord count stored: 40000\nformat version: 5.2\nedit lock: true\nin edit mode now: no\nfile length: 1357\n"
       "stale slots: 0\nlast slot: complete\n"},
      {"a live record cut short",
       LibraryBytes({RecordBytes::Blank().record_count(3), RecordBytes::Blank(), RecordBytes::Blank()})
           .substr(0, 2 * 1500 + 600),
       "records: 3\nrecord count stored: 3\nformat version: 5.2\nedit lock: false\nin edit mode now: no\nfile length: 3600\n"
       "stale slots: 0\nlast slot: cut short (600 of 1357 bytes)\n"},
      {"negative count, NUL-filled version",
       LibraryBytes({RecordBytes::Blank().record_count(-9).raw(1306, std::string(5, '\0')), RecordBytes::Blank()}),
       "records: 2\nrecord count stored: -9\nformat version: \nedit lock: false\nin edit mode now: no\nfile length: 2857\n"
       "stale slots: 0\nlast slot: complete\n"},
  };
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.file("LIB.ZOR");
    WriteBytes(path, c.bytes);
    ToolRun run = RunTool(dir, {"info", path});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.expected);
    // Reporting a wrong count or a set lock must not lead to correcting it on disk.
    EXPECT_EQ(ReadBytes(path), c.bytes);
  }
}

// Compares the whole output as one string, so field names, their order, the escaping and the line
// ends are all fixed by this test. The record count and the edit lock are not part of a dumped
// record.
TEST(Tool, DumpPrintsEveryLiveRecordAsOneJsonLine) {
  TempDir dir;
  std::string path = dir.file("LIB.ZOR");
  // Holds text that JSON must escape: quotes, a backslash, a line break and a tab. The bytes E9
  // and 80 are Windows-1252 and have to come out as UTF-8, and the blanks in front of "Shelf" must
  // survive. Times_Borrowed is the largest 32-bit value.
  RecordBytes first = RecordBytes::Blank()
                          .record_count(2)
                          .title("Caf\xE9 \"Live\"")
                          .artist("Back\\slash")
                          .rated("PG-13")
                          .personal_rating(-3)
                          .notes("Line one\r\nTab\there")
                          .media_type("CD")
                          .on_loan_to("Ann")
                          .loaned_on("10-25-1995")
                          .last_loaned_to("Bob")
                          .catalog_number("CAT-00001")
                          .value(19.99)
                          .qty_in_set(2)
                          .dated("1995")
                          .location("  Shelf")
                          .times_borrowed(2147483647)
                          .date_last_borrowed("01-02-1994")
                          .category("GENERAL - \x80uro")
                          .edit_lock(true);
  // Fields an older version never wrote: NUL bytes, and garbage numbers.
  RecordBytes second = RecordBytes::Blank()
                           .title("Old")
                           .raw(1181, std::string(30, '\0'))
                           .raw(1211, std::string("1-1\0\0\0\0\0\0\0", 10))
                           .value(std::nan(""))
                           .personal_rating(-32768)
                           .qty_in_set(0)
                           .times_borrowed(std::numeric_limits<int32_t>::min());
  // A third slot behind a count of 2. Its title must not turn up in the output, which ends after
  // the second record.
  std::string stale = RecordBytes::Blank().title("Stale");
  std::string bytes = LibraryBytes({first, second, stale});
  WriteBytes(path, bytes);

  ToolRun run = RunTool(dir, {"dump", path});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // In the second record the text "1-1" ends at its first NUL byte, a field of nothing but NULs
  // becomes an empty string, and the NaN becomes null because JSON has no such number. The
  // smallest 16-bit and 32-bit values are printed in full.
  EXPECT_EQ(run.out, "{\"Title\":\"Caf\xC3\xA9 \\\"Live\\\"\",\"Artist\":\"Back\\\\slash\",\"Rated\":\"PG-13\","
                     "\"Personal_Rating\":-3,\"Notes\":\"Line one\\r\\nTab\\there\",\"Media_Type\":\"CD\","
                     "\"On_Loan_To\":\"Ann\",\"Loaned_On\":\"10-25-1995\",\"Last_Loaned_To\":\"Bob\","
                     "\"Catalog_Number\":\"CAT-00001\",\"Value\":19.99,\"Qty_in_Set\":2,\"Dated\":\"1995\","
                     "\"Location\":\"  Shelf\",\"Times_Borrowed\":2147483647,"
                     "\"Date_Last_Borrowed\":\"01-02-1994\",\"Category\":\"GENERAL - \xE2\x82\xACuro\"}\n"
                     "{\"Title\":\"Old\",\"Artist\":\"\",\"Rated\":\"\",\"Personal_Rating\":-32768,"
                     "\"Notes\":\"\",\"Media_Type\":\"\",\"On_Loan_To\":\"\",\"Loaned_On\":\"1-1\","
                     "\"Last_Loaned_To\":\"\",\"Catalog_Number\":\"\",\"Value\":null,\"Qty_in_Set\":0,"
                     "\"Dated\":\"\",\"Location\":\"\",\"Times_Borrowed\":-2147483648,"
                     "\"Date_Last_Borrowed\":\"\",\"Category\":\"\"}\n");
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST(Tool, DumpStopsWhereTheFileEndsAndKeepsARecordCutShort) {
  TempDir dir;
  std::string path = dir.file("LIB.ZOR");
  // The count claims a million records, so the dump has to be bounded by the file length instead.
  std::string bytes = LibraryBytes({RecordBytes::Blank().record_count(1000000).title("A"),
                                    RecordBytes::Blank().title("B"), RecordBytes::Blank().title("C")});
  bytes.resize(2 * 1500 + 1000);  // the third record is cut short
  WriteBytes(path, bytes);
  ToolRun run = RunTool(dir, {"dump", path});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // One newline per record: 2 * 1500 + 1000 = 4000 bytes hold two whole records and 1000 bytes of
  // a third, which still gets its line.
  ASSERT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3) << run.out;
  // rfind with position 0 can only match at the very start, so this tests that the output begins
  // with record A. The searches for B and C include the preceding newline for the same reason, to
  // pin them to the start of a line.
  EXPECT_EQ(run.out.rfind("{\"Title\":\"A\",", 0), 0u);
  EXPECT_NE(run.out.find("\n{\"Title\":\"B\","), std::string::npos);
  EXPECT_NE(run.out.find("\n{\"Title\":\"C\","), std::string::npos);
}

// A command line that must fail and a fragment of the message it must give. The compress test
// below uses it too, and there the second argument, if present, is taken as the library's path.
struct ErrorCase {
  const char* name;
  std::vector<std::string> args;
  std::string message_part;
};

TEST(Tool, ErrorsGiveOneLineOnStderrAndAFailingExit) {
  TempDir dir;
  std::string missing = dir.file("MISSING.ZOR");
  std::string folder = dir.file("FOLDER.ZOR");
  std::filesystem::create_directory(folder);
  std::string short_file = dir.file("SHORT.ZOR");
  // 1356 bytes is one less than a single record, the largest file that is still too short to be a
  // library.
  WriteBytes(short_file, std::string(RecordBytes::Blank().record_count(1)).substr(0, 1356));
  std::string good = dir.file("GOOD.ZOR");
  // A valid library, so that the cases using it can fail only because of the command or the number
  // of arguments.
  WriteBytes(good, RecordBytes::Blank().record_count(1));

  const ErrorCase cases[] = {
      {"missing file", {"info", missing}, "No such file"},
      {"missing file, dump", {"dump", missing}, "No such file"},
      {"a folder", {"info", folder}, "folder"},
      {"shorter than one record", {"dump", short_file}, "not a library"},
      {"shorter than one record, info", {"info", short_file}, "not a library"},
      {"unknown command", {"catalog", good}, "unknown command 'catalog'"},
      {"no library", {"info"}, "exactly one argument"},
      {"two libraries", {"dump", good, good}, "exactly one argument"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRun run = RunTool(dir, c.args);
    EXPECT_NE(run.exit_code, 0);
    // Every message starts with the program's name, which tells its source when several commands
    // write to the same terminal.
    EXPECT_EQ(run.err.rfind("vantrel-tool: ", 0), 0u) << run.err;
    ExpectOneLineRefusal(run, c.message_part);
  }
  // Opening a file that is not there must not create it.
  EXPECT_FALSE(std::filesystem::exists(missing));

  // Without arguments the usage text is an error and goes to standard error with a failing exit
  // code; when asked for with --help it goes to standard output with exit code 0.
  ToolRun usage = RunTool(dir, {});
  EXPECT_NE(usage.exit_code, 0);
  EXPECT_NE(usage.err.find("usage: vantrel-tool"), std::string::npos);
  ToolRun help = RunTool(dir, {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("info LIBRARY"), std::string::npos);
}

// A library of `live` records and `stale` slots of old data behind them.
std::string StaleLibrary(int live, int stale, bool lock) {
  // Titles run on through live and stale slots (R1, R2 and so on), so the slots differ and a cut
  // at the wrong place shows in the bytes. What makes a slot stale is only its position beyond the
  // count in record 1.
  std::vector<std::string> slots;
  for (int i = 1; i <= live + stale; ++i) {
    RecordBytes r = RecordBytes::Blank().title("R" + std::to_string(i));
    // Only record 1 gets the count and the lock flag, the place from which both are read for the
    // whole library.
    if (i == 1) r.record_count(live).edit_lock(lock);
    slots.push_back(r);
  }
  return LibraryBytes(slots);
}

TEST(Tool, CompressCutsTheStaleSlotsAndNothingElse) {
  TempDir dir;
  const std::string lib = dir.file("LIB.ZOR");
  const std::string before = StaleLibrary(3, 4, false);
  WriteBytes(lib, before);
  ToolRun run = RunTool(dir, {"compress", lib});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Seven slots take 6 * 1500 + 1357 = 10357 bytes, the three that remain 2 * 1500 + 1357 = 4357.
  // The new last record loses its filler, so the file does not simply end on a multiple of 1500.
  EXPECT_EQ(run.out, lib + ": 3 records, " + std::to_string(6 * 1500 + 1357) + " -> " +
                         std::to_string(2 * 1500 + 1357) + " bytes\n");
  // The result must be an exact prefix of the old file, which shows that the kept records were not
  // rewritten in another form.
  EXPECT_EQ(ReadBytes(lib), before.substr(0, 2 * 1500 + 1357));
  // A second run finds nothing to do.
  ToolRun again = RunTool(dir, {"compress", lib});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_NE(again.out.find("(nothing to compress)"), std::string::npos) << again.out;
}

TEST(Tool, CompressRefusesALockedOrUnusableLibraryAndChangesNothing) {
  TempDir dir;
  const std::string locked = dir.file("LOCKED.ZOR");
  // Only the flag in the file is set; no station holds the library open. The flag alone must be
  // enough for compress to refuse.
  WriteBytes(locked, StaleLibrary(2, 3, true));
  const std::string read_only = dir.file("READONLY.ZOR");
  WriteBytes(read_only, StaleLibrary(2, 3, false));
  ::chmod(read_only.c_str(), 0444);
  const std::string missing = dir.file("MISSING.ZOR");
  const std::string short_file = dir.file("SHORT.ZOR");
  // 100 bytes cannot hold even one record.
  WriteBytes(short_file, std::string(100, 'x'));
  // The read-only file stops the tool as it stops a user, even as root.
  const std::vector<std::string> as_user{std::string("LD_PRELOAD=") + ORDINARY_USER_SHIM,
                                         "ASAN_OPTIONS=verify_asan_link_order=0"};

  const ErrorCase cases[] = {
      {"edit lock set", {"compress", locked}, "a station is editing it"},
      {"read-only", {"compress", read_only}, "read-only"},
      {"missing", {"compress", missing}, "no such library file"},
      {"not a library", {"compress", short_file}, "not a library"},
      {"no library", {"compress"}, "exactly one argument"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The case without a library has no second argument, so its path stays empty and the
    // comparison of contents below is skipped for it.
    const std::string target = c.args.size() > 1 ? c.args[1] : "";
    // A missing file counts as empty content here, so the same comparison serves files that exist
    // and the one that does not.
    const std::string before = std::filesystem::exists(target) ? ReadBytes(target) : "";
    ToolRun run = RunTool(dir, c.args, as_user);
    EXPECT_NE(run.exit_code, 0);
    ExpectOneLineRefusal(run, c.message_part);
    if (!target.empty()) {
      EXPECT_EQ(std::filesystem::exists(target) ? ReadBytes(target) : "", before);
    }
  }
  // Needed beside the comparison in the loop, where a newly created empty file would look the same
  // as a missing one.
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// The first two cases show that titles are compared without regard to letter case: "Apple" and
// "apple" tie, and naming Artist as the second field turns their order round. The third puts
// --reverse in front of --by, so the order of options must not matter.
TEST(Tool, SortOrdersTheLibraryAndLeavesItUnlocked) {
  TempDir dir;
  const std::string lib = dir.file("LIB.ZOR");
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> titles;
    std::string said;
  } cases[] = {
      {{"--by", "title"}, {"Apple", "apple", "cherry"}, "sorted by Title"},
      {{"--by", "Title", "--then", "artist"}, {"apple", "Apple", "cherry"}, "sorted by Title then Artist"},
      {{"--reverse", "--by", "Artist"}, {"Apple", "cherry", "apple"}, "sorted by Artist, reverse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    // Sorting rewrites the library in place, so each case starts again from the unsorted bytes.
    // Otherwise it would be given the previous case's order.
    WriteBytes(lib, SortLibraryBytes(false));
    std::vector<std::string> args{"sort", lib};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ToolRun run = RunTool(dir, args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, lib + ": 3 records " + c.said + "\n");
    const std::string after = ReadBytes(lib);
    EXPECT_EQ(StoredTitles(after), c.titles);
    EXPECT_EQ(after.substr(1311, 2), std::string(2, '\0'));  // the lock it held while sorting is let go
  }
}

TEST(Tool, SortRefusesWhatItCannotDoAndChangesNothing) {
  TempDir dir;
  const std::string locked = dir.file("LOCKED.ZOR");
  WriteBytes(locked, SortLibraryBytes(true));
  const std::string lib = dir.file("LIB.ZOR");
  WriteBytes(lib, SortLibraryBytes(false));
  const std::string missing = dir.file("MISSING.ZOR");
  // Unlike ErrorCase, this carries the exact exit code: 2 when the arguments themselves are not
  // accepted, 1 when the sort is refused or the file cannot be used. Naming the same field twice
  // belongs to the second group, although nothing is wrong with the library.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    std::string message_part;
  } cases[] = {
      {"a station is editing", {"sort", locked, "--by", "Title"}, 1, "a station is editing it"},
      {"the same field twice",
       {"sort", lib, "--by", "Artist", "--then", "ARTIST"},
       1,
       "Primary and Secondary are not allowed to match"},
      {"missing file", {"sort", missing, "--by", "Title"}, 1, "no such library file"},
      {"a field a sort cannot be by", {"sort", lib, "--by", "Notes"}, 2, "cannot take the field 'Notes'"},
      {"a secondary the sort cannot take",
       {"sort", lib, "--by", "Title", "--then", "Category"},
       2,
       "cannot take the field 'Category'"},
      {"no --by", {"sort", lib, "--reverse"}, 2, "--by FIELD"},
      {"--by without a field", {"sort", lib, "--by"}, 2, "needs a field name"},
      {"two libraries", {"sort", lib, lib, "--by", "Title"}, 2, "does not take"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRun run = RunTool(dir, c.args);
    EXPECT_EQ(run.exit_code, c.exit_code);
    ExpectOneLineRefusal(run, c.message_part);
  }
  // Compared once after all cases, against freshly built bytes, so a change made by any one of the
  // refused runs would show here.
  EXPECT_EQ(ReadBytes(locked), SortLibraryBytes(true));
  EXPECT_EQ(ReadBytes(lib), SortLibraryBytes(false));
  EXPECT_FALSE(std::filesystem::exists(missing));
  // Counting the entries also catches a temporary or backup file left behind by a refused sort.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 4);  // the two, tool.out, tool.err
}

TEST(Tool, ExportWritesTheFileInTheWorkingDirectoryOrWhereToldAndNeverTheLibrary) {
  TempDir dir;
  const std::string lib = dir.file("TWO.ZOR");
  const std::string bytes =
      LibraryBytes({RecordBytes::Blank().title("Blue Moon").record_count(2), RecordBytes::Blank().title("Second")});
  WriteBytes(lib, bytes);
  // Without an output path the tool writes to a bare file name in the working directory, so the
  // test moves into its own folder first. The files then land where dir.file() looks for them.
  testing::ScopedCwd cwd(dir.path());
  ToolRun csv = RunTool(dir, {"export", "csv", lib});
  EXPECT_EQ(csv.exit_code, 0) << csv.err;
  EXPECT_EQ(csv.out, "ASCIICOM.TXT: 2 records exported.\n");
  const std::string text = ReadBytes(dir.file("ASCIICOM.TXT"));
  // The first 18 characters cover the rating, quoted and with a leading blank, and the title. The
  // line count after it shows that the export has one line per record and no heading line.
  EXPECT_EQ(text.substr(0, 18), "\" 10\",\"Blue Moon\",");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);

  ToolRun mdb = RunTool(dir, {"export", "mdb", lib, dir.file("out.mdb")});
  EXPECT_EQ(mdb.exit_code, 0) << mdb.err;
  // A Jet database file carries this 15-character signature from byte 4 on, so the check tells a
  // real database header from some other file under that name.
  EXPECT_EQ(ReadBytes(dir.file("out.mdb")).substr(4, 15), "Standard Jet DB");
  // Has to come before the next export, which creates exactly this file: an explicit path must
  // replace the default name, not add to it.
  EXPECT_FALSE(std::filesystem::exists(dir.file("ZOR.MDB")));
  ToolRun mdb_default = RunTool(dir, {"export", "mdb", lib});
  EXPECT_EQ(mdb_default.out, "ZOR.MDB: 2 records exported.\n");
  EXPECT_TRUE(std::filesystem::exists(dir.file("ZOR.MDB")));
  // Covers all three exports at once; reading the library for them must leave it as it was.
  EXPECT_EQ(ReadBytes(lib), bytes);
}

TEST(Tool, ExportRefusesWhatItCannotDoAndWritesNothing) {
  TempDir dir;
  const std::string one = dir.file("ONE.ZOR");
  // A single record is below the minimum of two for the Access export, while the CSV export has no
  // such case here. That makes this library fit for the first refusal, and the remaining cases
  // fail for other reasons.
  WriteBytes(one, LibraryBytes({RecordBytes::Blank().title("Only").record_count(1)}));
  const std::string out = dir.file("out.file");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    std::string message_part;
  } cases[] = {
      {"one record to Access", {"export", "mdb", one, out}, 1, "You need at least 2 records for this function"},
      {"a kind that is not there", {"export", "xls", one, out}, 2, "takes csv or mdb"},
      {"no library", {"export", "csv"}, 2, "takes csv or mdb"},
      {"missing library", {"export", "csv", dir.file("NONE.ZOR"), out}, 1, "NONE.ZOR"},
      {"output in a missing folder", {"export", "csv", one, dir.file("no/such/dir/A.TXT")}, 1, "A.TXT"},
  };
  // The output path is shared by the cases and checked after every run, so a file left by one of
  // them is reported under that case's name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRun run = RunTool(dir, c.args);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.message_part), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

// The edit lock beside the flag: info tells whether a station is in Edit mode
// now, and clear-lock clears only a flag nobody holds.
TEST(Tool, InfoShowsTheEditLockAndClearLockClearsOnlyAStaleOne) {
  TempDir dir;
  std::string path = dir.file("LIB.ZOR");
  // The flag is set in the file from the start, apart from any lock. This lets the test show the
  // two states separately: flag with a station behind it, then flag alone.
  WriteBytes(path, RecordBytes::Blank().record_count(1).edit_lock(true));
  {
    // The inner block sets how long the station lives. While it exists, the tool, running as
    // another process, must see its lock and clear-lock must refuse with exit code 1.
    Library station;  // another station, in Edit mode
    ASSERT_TRUE(station.OpenLibraryFile(path));
    ASSERT_EQ(station.TakeStationEditLock(), Library::LockResult::Ok);
    ToolRun info = RunTool(dir, {"info", path});
    EXPECT_NE(info.out.find("in edit mode now: yes\n"), std::string::npos) << info.out;
    ToolRun refused = RunTool(dir, {"clear-lock", path});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("is in Edit mode"), std::string::npos) << refused.err;
  }  // the station stops without clearing its flag
  // The station is gone and its lock with it, but the flag in the file remains. This pair of lines
  // in the output is what marks a stale flag that clear-lock may remove.
  ToolRun info = RunTool(dir, {"info", path});
  EXPECT_NE(info.out.find("edit lock: true\nin edit mode now: no\n"), std::string::npos) << info.out;
  ToolRun cleared = RunTool(dir, {"clear-lock", path});
  EXPECT_EQ(cleared.exit_code, 0) << cleared.err;
  // The expected bytes are the same record built without the flag, so clearing it must change
  // nothing else in the file.
  EXPECT_EQ(ReadBytes(path), RecordBytes::Blank().record_count(1).bytes());
}

}  // namespace
}  // namespace vantrel
