// SPDX-License-Identifier: GPL-3.0-or-later
// vantrel-tool import csv --header --match auto: the matches come from the
// field names of line 1, are printed, and route the fields as the window's do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/library_file.h"
#include "support/record_bytes.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace vantrel {
namespace {

using testing::ReadBytes;
using testing::RunTool;
using testing::TempDir;
using testing::ToolRun;
using testing::WriteBytes;

// Three records, no station in it.
std::string IdleLibrary() {
  std::vector<std::string> records;
  for (int i = 1; i <= 3; ++i) {
    testing::RecordBytes r = testing::RecordBytes::Blank().title("old " + std::to_string(i));
    // Only record 1 carries the library's record count.
    if (i == 1) r.record_count(3);
    records.push_back(r);
  }
  return testing::LibraryBytes(records);
}

// Reads back records 1 to the stored count. One that fails to read is left out, so a caller sees
// it as a shorter list.
std::vector<ItemRecord> Records(const std::string& path) {
  Library library;
  EXPECT_TRUE(library.OpenLibraryFile(path));
  std::vector<ItemRecord> out;
  ItemRecord r;
  for (int32_t n = 1; n <= library.record_count(); ++n)
    if (library.ReadRecord(n, r) == ReadResult::Ok) out.push_back(r);
  return out;
}

TEST(ToolImportAuto, MatchesByTheFieldNamesAndPrintsThem) {
  TempDir dir;
  const std::string lib = dir.file("LIB.ZOR"), csv = dir.file("collection.csv");
  WriteBytes(lib, IdleLibrary());
  // The first row tries the awkward cells: a formula that keeps leading zeros, a comma inside
  // quotes, and doubled quotes within a quoted note. The second row ends in an empty note.
  WriteBytes(csv, "Catalog#,Artist,Title,Label,Format,Rating,Released,CollectionFolder,Date Added,"
                  "Collection Media Condition,Collection Notes\r\n"
                  "=\"0077\",The Beatles,Revolver,Parlophone,\"Vinyl, LP\",5,1966,Uncategorized,2024-01-02,"
                  "Very Good (VG),\"First press, \"\"mono\"\"\"\r\n"
                  "PCS 7088,The Beatles,Abbey Road,Apple,CD,4,1969,Rock,2024-02-03,Mint (M),\r\n");
  // AUTO in capitals here and in small letters in the refusal test: both spellings are taken.
  ToolRun run = RunTool(dir, {"import", "csv", csv, lib, "--header", "--match", "AUTO"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Matches count columns from 1. Columns 4, 8, 9 and 10 have no match, and those are the four
  // names the report lists as not imported.
  EXPECT_EQ(run.out, csv +
                         ": matches from the field names of line 1: --match \"1=CATALOG NUMBER,2=ARTIST(S),3=TITLE,"
                         "5=MEDIA TYPE,6=PERSONAL RATING*2,7=DATED,11=NOTES\" (ratings 0\u20135 doubled)\n" +
                         lib +
                         ": 2 records were imported.  Ratings 0\u20135 doubled.  Not imported (no match): \"Label\", "
                         "\"CollectionFolder\", \"Date Added\", \"Collection Media Condition\".  (from " +
                         csv + ")\n");
  const std::vector<ItemRecord> records = Records(lib);
  // Three old records became two, so the import replaces the library's contents and does not
  // append to them.
  ASSERT_EQ(records.size(), 2u);
  const ItemRecord& revolver = records[0];
  EXPECT_EQ(revolver.Title.trimmed(), "Revolver");
  EXPECT_EQ(revolver.Artist.trimmed(), "The Beatles");
  EXPECT_EQ(revolver.Catalog_Number.trimmed(), "0077");
  EXPECT_EQ(revolver.Media_Type.trimmed(), "Vinyl, LP");
  EXPECT_EQ(revolver.Personal_Rating, 10);  // 5 stars of 5
  EXPECT_EQ(revolver.Dated.trimmed(), "1966");
  EXPECT_EQ(revolver.Notes.trimmed_right(), "First press, \"mono\"");
  // Column 8 held "Uncategorized" but was left unmatched, so nothing of it reaches the category.
  EXPECT_TRUE(revolver.Category.blank());
  EXPECT_EQ(records[1].Title.trimmed(), "Abbey Road");
  EXPECT_EQ(records[1].Catalog_Number.trimmed(), "PCS 7088");

  // Given matches still work alongside, and a formula cell imports as its text there too.
  run = RunTool(dir, {"import", "csv", csv, lib, "--header", "--match", "1=TITLE"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Column 1 now feeds the title, so the first record shows the formula's text instead of
  // "Revolver".
  EXPECT_EQ(Records(lib)[0].Title.trimmed(), "0077");
}

TEST(ToolImportAuto, RefusesWithoutFieldNamesAndChangesNothing) {
  TempDir dir;
  const std::string lib = dir.file("LIB.ZOR"), csv = dir.file("data.csv");
  WriteBytes(lib, IdleLibrary());
  WriteBytes(csv, "1,Abbey Road,Beatles\r\n2,Help!,Beatles\r\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int exit_code;
    std::string part;
  } cases[] = {
      {"without --header line 1 names nothing", {"import", "csv", csv, lib, "--match", "auto"}, 2, "needs --header"},
      {"names that mean nothing",
       {"import", "csv", csv, lib, "--match", "auto", "--header"},
       1,
       "no field name of line 1 is one an import knows"},
      {"a line of names that is no number",
       {"import", "csv", csv, lib, "--match", "auto", "--header-line", "0"},
       2,
       "'--header-line' takes the number of the line of field names, not '0'"},
      {"a line of names below the last",
       {"import", "csv", csv, lib, "--match", "1=TITLE", "--header-line", "9"},
       1,
       "line 9 holds no field names"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToolRun run = RunTool(dir, c.args);
    EXPECT_EQ(run.exit_code, c.exit_code);
    testing::ExpectOneLineRefusal(run, c.part);
    // Compares every byte with a freshly built library, which also shows that the next case starts
    // from the same state.
    EXPECT_EQ(ReadBytes(lib), IdleLibrary());
  }
}

}  // namespace
}  // namespace vantrel
