// SPDX-License-Identifier: GPL-3.0-or-later
// vantrel-tool export csv --utf8 as a process: the file's default name, and the
// file read back by the tool's CSV import (matches given, and proposed from the
// field names) into an empty library, which then dumps the same twelve
// importable fields as the library exported.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/record_bytes.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace vantrel {
namespace {

using testing::LibraryBytes;
using testing::ReadBytes;
using testing::RecordBytes;
using testing::RunTool;
using testing::TempDir;
using testing::ToolRun;
using testing::WriteBytes;

std::vector<nlohmann::json> Dump(const TempDir& dir, const std::string& library) {
  ToolRun run = RunTool(dir, {"dump", library});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<nlohmann::json> records;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) records.push_back(nlohmann::json::parse(line));
  return records;
}

TEST(Utf8CsvTool, WritesTheFileInTheWorkingDirectoryOrWhereToldAndNeverTheLibrary) {
  TempDir dir;
  const std::string lib = dir.file("TWO.ZOR");
  const std::string bytes =
      LibraryBytes({RecordBytes::Blank().title("Blue Moon").record_count(2), RecordBytes::Blank().title("Second")});
  WriteBytes(lib, bytes);
  testing::ScopedCwd cwd(dir.path());
  ToolRun run = RunTool(dir, {"export", "csv", "--utf8", lib});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "ASCIICOM-UTF8.CSV: 2 records exported.\n");
  const std::string text = ReadBytes(dir.file("ASCIICOM-UTF8.CSV"));
  EXPECT_EQ(text.substr(0, 9), "\xEF\xBB\xBFTitle,");
  EXPECT_NE(text.find("\r\n\"Blue Moon\",\"\",\"\",\"\",\"\",\"\",10,"), std::string::npos);
  run = RunTool(dir, {"export", "csv", lib, dir.file("out.csv"), "--utf8"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir.file("out.csv")), text);
  EXPECT_FALSE(std::filesystem::exists(dir.file("ASCIICOM.TXT")));
  EXPECT_EQ(ReadBytes(lib), bytes);

  run = RunTool(dir, {"export", "mdb", "--utf8", lib, dir.file("x.mdb")});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("'--utf8' goes with 'export csv' only"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.mdb")));
}

// A library of awkward values that the import takes as they stand: quotes,
// commas and line breaks in texts, NUL bytes, Windows-1252 letters and the
// code page's undefined bytes, the extreme numbers, empty and full fields.
std::string AwkwardLibrary() {
  const double max = std::numeric_limits<double>::max();
  const std::string full_notes = "\"" + std::string(996, 'n') + ",\"\r";  // 1000 bytes
  return LibraryBytes({
      RecordBytes::Blank()
          .title("12\" single, remix")
          .artist("Zo\xEB \xC4rger & M\xFCller")
          .category("Jazz, Blues")
          .catalog_number("0123")
          .media_type("\x80 CD")
          .rated("PG-13")
          .personal_rating(-32768)
          .on_loan_to("Ann, Bob")
          .loaned_on("10-25-1995")
          .last_loaned_to("C\xE9line")
          .times_borrowed(-2147483647 - 1)
          .date_last_borrowed("01-02-1996")
          .value(0.1 + 0.2)
          .qty_in_set(32767)
          .dated("1995")
          .location("  Shelf 3")
          .notes("one\r\ntwo, \"three\"\r\n\r\nfour")
          .record_count(5),
      RecordBytes::Blank(),
      RecordBytes::Blank()
          .raw(4, std::string("Blue\0Moon", 9) + std::string(41, '\0'))
          .value(max)
          .personal_rating(32767)
          .qty_in_set(-32768)
          .raw(1327, std::string(30, '\0'))
          .notes(full_notes),
      RecordBytes::Blank()
          .title(std::string(49, 'T') + ",")
          .artist("\x81\x8D\x8F\x90\x9D")
          .value(-max)
          .times_borrowed(2147483647)
          .notes("\xE9\xE8\x9C\x9F \"quoted\""),
      RecordBytes::Blank().title("minus zero").value(-0.0).personal_rating(0).qty_in_set(0).notes("=1+2"),
  });
}

// The twelve importable fields by their columns in the file.
constexpr const char* kMatches =
    "1=TITLE,2=ARTIST(S),3=CATEGORY,4=CATALOG NUMBER,5=MEDIA TYPE,6=INDUSTRY RATING,7=PERSONAL RATING,13=VALUE,"
    "14=QUANTITY IN SET,15=DATED,16=LOCATION,17=NOTES";

TEST(Utf8CsvTool, TheCsvImportReadsTheFileBackIntoTheSameTwelveFields) {
  TempDir dir;
  const std::string lib = dir.file("AWKWARD.ZOR"), copy = dir.file("COPY.ZOR"), csv = dir.file("out.csv");
  WriteBytes(lib, AwkwardLibrary());
  WriteBytes(copy, LibraryBytes({RecordBytes::Blank().record_count(1)}));
  ToolRun run = RunTool(dir, {"export", "csv", "--utf8", lib, csv});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  run = RunTool(dir, {"import", "csv", csv, copy, "--header", "--encoding", "utf-8", "--match", kMatches});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The loan fields were left out, and named; the notes come back as they were.
  EXPECT_EQ(run.out, copy +
                         ": 5 records were imported.  Not imported (no match): \"On_Loan_To\", \"Loaned_On\", "
                         "\"Last_Loaned_To\", \"Date_Last_Borrowed\", \"Times_Borrowed\".  (from " +
                         csv + ")\n");

  const std::vector<nlohmann::json> before = Dump(dir, lib), after = Dump(dir, copy);
  ASSERT_EQ(before.size(), 5u);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    for (const char* field : {"Title", "Artist", "Category", "Catalog_Number", "Media_Type", "Rated", "Personal_Rating",
                              "Value", "Qty_in_Set", "Dated", "Location", "Notes"})
      EXPECT_EQ(after[i][field], before[i][field]) << field;
    EXPECT_EQ(after[i]["On_Loan_To"], "");
  }
  EXPECT_EQ(before[3]["Value"], -std::numeric_limits<double>::max());
  EXPECT_TRUE(std::signbit(after[4]["Value"].get<double>()));

  // The field names of the first line propose all seventeen fields, and every
  // one comes back, the loans included.
  const std::string auto_copy = dir.file("AUTO.ZOR");
  WriteBytes(auto_copy, LibraryBytes({RecordBytes::Blank().record_count(1)}));
  run = RunTool(dir, {"import", "csv", csv, auto_copy, "--header", "--match", "auto"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("--match \"1=TITLE,2=ARTIST(S),3=CATEGORY,4=CATALOG NUMBER,5=MEDIA TYPE,6=INDUSTRY RATING,"
                         "7=PERSONAL RATING,8=ON LOAN TO,9=LOANED ON,10=LAST LOANED TO,11=DATE LAST BORROWED,"
                         "12=TIMES BORROWED,13=VALUE,14=QUANTITY IN SET,15=DATED,16=LOCATION,17=NOTES\" (the "
                         "program's own export"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(Dump(dir, auto_copy), before);
}

}  // namespace
}  // namespace vantrel
