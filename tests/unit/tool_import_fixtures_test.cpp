// SPDX-License-Identifier: GPL-3.0-or-later
// vantrel-tool import csv --header --match auto on small files in the shapes
// today's collection programs export (written here, a few rows each, in the
// encodings and line ends they come in): the matches it prints and what lands
// in the records. And the SAMPLES library through the UTF-8 export and back
// into an empty library, equal in every field.
#include <gtest/gtest.h>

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

// Latin-1 text as UTF-16 little-endian with its byte-order mark.
std::string Utf16Le(const std::string& latin1) {
  std::string out = "\xFF\xFE";
  for (char c : latin1) {
    out += c;
    out += '\0';
  }
  return out;
}

std::string EmptyLibrary() { return LibraryBytes({RecordBytes::Blank().record_count(1)}); }

struct Fixture {
  const char* name;
  std::string bytes;
  // What the tool prints before its report, the file's path left out.
  std::string proposals;
  // Parts of the report line.
  std::vector<std::string> report;
  // Fields of the first and of the last record, as dump writes them.
  nlohmann::json first, last;
};

std::vector<Fixture> Fixtures() {
  return {
      {"reading-app.csv",
       // UTF-8 with a byte-order mark, CR LF; 0-5 stars; a shelf always filled
       // beside one filled in half; copies all 0; spreadsheet formula cells.
       "\xEF\xBB\xBF"
       "Book Id,Title,Author,Author l-f,Additional Authors,ISBN,ISBN13,My Rating,Average Rating,Publisher,Binding,"
       "Number of Pages,Year Published,Original Publication Year,Date Read,Date Added,Bookshelves,"
       "Bookshelves with positions,Exclusive Shelf,My Review,Spoiler,Private Notes,Read Count,Owned Copies\r\n"
       "1001,Dune,Frank Herbert,\"Herbert, Frank\",,\"=\"\"0441013597\"\"\",\"=\"\"9780441013593\"\"\",5,4.27,Ace,"
       "Paperback,658,2005,1965,2024/01/02,2023/12/01,sci-fi,sci-fi (#3),read,\"Sand, \"\"spice\"\"\",,,1,0\r\n"
       "1002,Emma,Jane Austen,\"Austen, Jane\",,\"=\"\"\"\"\",\"=\"\"\"\"\",0,4.01,Penguin,Hardcover,474,2003,1815,,"
       "2023/12/05,,,to-read,,,,0,0\r\n"
       "1003,Caf\xC3\xA9 Society,Zo\xC3\xAB Rao,\"Rao, Zo\xC3\xAB\",,\"=\"\"0241951445\"\"\",\"=\"\"\"\"\",3.5,3.9,"
       "Pan,Kindle Edition,210,2019,2019,2024/02/03,2024/01/20,,,read,,,,1,0\r\n",
       ": matches from the field names of line 1: --match \"2=TITLE,3=ARTIST(S),6=CATALOG NUMBER,"
       "8=PERSONAL RATING*2,11=MEDIA TYPE,13=DATED,19=CATEGORY,20=NOTES\" (ratings 0\u20135 doubled)\n",
       {"3 records were imported.", "Ratings 0\u20135 doubled.",
        "Not imported (no match): \"Book Id\", \"Author l-f\", \"Additional Authors\", \"ISBN13\", \"Average Rating\", "
        "\"Publisher\", \"Number of Pages\", \"Original Publication Year\", \"Date Read\", \"Date Added\", "
        "\"Bookshelves\", \"Bookshelves with positions\", \"Spoiler\", \"Private Notes\", \"Read Count\", "
        "\"Owned Copies\"."},
       {{"Title", "Dune"},
        {"Catalog_Number", "0441013597"},
        {"Personal_Rating", 10},
        {"Category", "read"},
        {"Notes", "Sand, \"spice\""},
        {"Qty_in_Set", 1}},
       {{"Title", "Caf\xC3\xA9 Society"}, {"Catalog_Number", "0241951445"}, {"Personal_Rating", 7}, {"Qty_in_Set", 1}}},
      {"book-tracker.csv",
       // UTF-8 without a mark, LF; quarter stars (no scale), tags, a review.
       "Title,Authors,Contributors,ISBN/UID,Format,Read Status,Date Added,Last Date Read,Dates Read,Read Count,Moods,"
       "Star Rating,Review,Tags,Owned?\n"
       "Piran\xC3\xA9si,Susanna Clarke,,9781526622426,paperback,read,2024/01/05,2024/01/20,2024/01/10-2024/01/20,1,"
       "mysterious,4.25,\"Halls, tides\",\"fantasy, literary\",Yes\n"
       "The Hobbit,J.R.R. Tolkien,,9780261102217,hardcover,to-read,2024/02/01,,,0,,,,classics,No\n",
       ": matches from the field names of line 1: --match \"1=TITLE,2=ARTIST(S),4=CATALOG NUMBER,5=MEDIA TYPE,"
       "12=PERSONAL RATING,13=NOTES,14=CATEGORY\"\n",
       {"2 records were imported."},
       {{"Title", "Piran\xC3\xA9si"},
        {"Personal_Rating", 4},
        {"Category", "fantasy, literary"},
        {"Notes", "Halls, tides"}},
       {{"Title", "The Hobbit"}, {"Personal_Rating", 0}, {"Media_Type", "hardcover"}}},
      {"record-collection.csv",
       // Windows-1252, CR LF; a 0-5 rating.
       "Catalog#,Artist,Title,Label,Format,Rating,Released,release_id,CollectionFolder,Date Added,"
       "Collection Media Condition,Collection Sleeve Condition,Collection Notes\r\n"
       "PCS 7088,The Beatles,Abbey Road,Apple,\"Vinyl, LP, Album\",5,1969,123,Uncategorized,2024-01-02 10:00:00,"
       "Near Mint (NM or M-),Very Good Plus (VG+),\"Gatefold, first press\"\r\n"
       "=\"0415\",Mot\xF6rhead,Ace Of Spades,Bronze,\"Vinyl, LP\",4,1980,456,Metal,2024-01-03 11:00:00,"
       "Very Good (VG),Good (G),\r\n",
       ": matches from the field names of line 1: --match \"1=CATALOG NUMBER,2=ARTIST(S),3=TITLE,5=MEDIA TYPE,"
       "6=PERSONAL RATING*2,7=DATED,13=NOTES\" (ratings 0\u20135 doubled)\n",
       {"2 records were imported.", "Ratings 0\u20135 doubled."},
       {{"Title", "Abbey Road"}, {"Media_Type", "Vinyl, LP, Album"}, {"Personal_Rating", 10}},
       {{"Artist", "Mot\xC3\xB6rhead"}, {"Catalog_Number", "0415"}, {"Personal_Rating", 8}, {"Notes", ""}}},
      {"film-diary.csv",
       // UTF-8, LF; half stars.
       "Date,Name,Year,Letterboxd URI,Rating,Rewatch,Tags,Watched Date\n"
       "2024-01-02,Magnolia,1999,https://example.test/f/1,4.5,,\"rain, frogs\",2024-01-01\n"
       "2024-01-05,The Matrix,1999,https://example.test/f/2,0.5,Yes,,2024-01-04\n",
       ": matches from the field names of line 1: --match \"2=TITLE,3=DATED,5=PERSONAL RATING*2,7=CATEGORY\" "
       "(ratings 0\u20135 doubled)\n",
       {"2 records were imported."},
       {{"Title", "Magnolia"}, {"Personal_Rating", 9}, {"Dated", "1999"}},
       {{"Title", "The Matrix"}, {"Personal_Rating", 1}}},
      {"film-list.csv",
       // A list export: its own block, a blank line, then the real names.
       "Date,Name,Tags,URL,Description\n2026-03-01,Films of 1999,,https://example.test/l/1999,Ten films\n\n"
       "Position,Name,Year,URL,Description\n1,Magnolia,1999,https://example.test/f/1,\n"
       "2,The Matrix,1999,https://example.test/f/2,Bullet time\n",
       ": field names found on line 4: --header-line 4\n: matches from the field names of line 4: --match "
       "\"2=TITLE,3=DATED,5=NOTES\"\n",
       {"2 records were imported.", "Not imported (no match): \"Position\", \"URL\"."},
       {{"Title", "Magnolia"}, {"Notes", ""}},
       {{"Title", "The Matrix"}, {"Notes", "Bullet time"}}},
      {"film-ratings.csv",
       // UTF-16 little-endian with its mark, CR LF; ratings 1-10 as they are.
       Utf16Le("Const,Your Rating,Date Rated,Title,Original Title,URL,Title Type,IMDb Rating,Runtime (mins),Year,"
               "Genres,Num Votes,Release Date,Directors\r\n"
               "tt0175880,8,2024-01-02,Magnolia,Magnolia,https://example.test/t/1,Movie,8.0,188,1999,Drama,320000,"
               "1999-12-08,Paul Thomas Anderson\r\n"
               "tt0211915,9,2024-01-03,Am\xE9lie,Le fabuleux destin d'Am\xE9lie Poulain,https://example.test/t/2,"
               "Movie,8.3,122,2001,\"Comedy, Romance\",780000,2001-04-25,Jean-Pierre Jeunet\r\n"),
       ": matches from the field names of line 1: --match \"2=PERSONAL RATING,4=TITLE,7=MEDIA TYPE,10=DATED,"
       "11=CATEGORY,14=ARTIST(S)\"\n",
       {"2 records were imported."},
       {{"Title", "Magnolia"}, {"Personal_Rating", 8}, {"Media_Type", "Movie"}},
       {{"Title", "Am\xC3\xA9lie"}, {"Personal_Rating", 9}, {"Category", "Comedy, Romance"}}},
      {"board-games.csv",
       // CR only; the game's name as objectname, ratings 1-10 with halves, the price paid.
       "objectname,objectid,rating,numplays,weight,own,fortrade,want,wishlist,comment,yearpublished,minplayers,"
       "maxplayers,playingtime,itemtype,pricepaid\r"
       "Catan,13,7.5,12,2.3,1,0,0,0,\"Sheep, for wood\",1995,3,4,120,standalone,45.00\r"
       "Azul,230802,8,30,1.8,1,0,0,0,,2017,2,4,45,standalone,\"1,039.99\"\r",
       ": matches from the field names of line 1: --match \"1=TITLE,3=PERSONAL RATING,10=NOTES,11=DATED,"
       "16=VALUE\"\n",
       {"2 records were imported.", "1 number was written with thousands separators and was read whole."},
       {{"Title", "Catan"}, {"Personal_Rating", 8}, {"Value", 45.0}, {"Notes", "Sheep, for wood"}},
       {{"Title", "Azul"}, {"Value", 1039.99}, {"Dated", "2017"}}},
      {"asset-register.csv",
       // Windows-1252, CR LF; item names, costs with thousands separators, a
       // model number too long for its field.
       "Asset Tag,Item Name,Category,Manufacturer,Model No.,Serial,Location,Purchase Date,Purchase Cost,Asset Notes\r\n"
       "A-0001,Server rack,IT \x96 Hardware,Acme,R-42,SN1,Server room,2023-04-01,\"229,932.50\",\"Leased; caf\xE9 "
       "floor\"\r\n"
       "A-0002,Desk,Furniture,Ikea,BEKANT,SN2,Room 12 with the long name here,2023-05-02,\"2,666\",\r\n",
       ": matches from the field names of line 1: --match \"1=CATALOG NUMBER,2=TITLE,3=CATEGORY,4=ARTIST(S),"
       "7=LOCATION,9=VALUE,10=NOTES\"\n",
       {"2 records were imported.", "2 numbers were written with thousands separators and were read whole.",
        "Values cut to the width of their field: LOCATION 1 (to 20).",
        "Not imported (no match): \"Model No.\", \"Serial\", \"Purchase Date\"."},
       {{"Title", "Server rack"}, {"Category", "IT \xE2\x80\x93 Hardware"}, {"Value", 229932.5}},
       {{"Title", "Desk"}, {"Value", 2666.0}, {"Location", "Room 12 with the lon"}}},
  };
}

TEST(ToolImportFixtures, ProposalsAndRecordsOfCommonExports) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    TempDir dir;
    const std::string csv = dir.file(f.name), lib = dir.file("LIB.ZOR");
    WriteBytes(csv, f.bytes);
    WriteBytes(lib, EmptyLibrary());
    ToolRun run = RunTool(dir, {"import", "csv", csv, lib, "--header", "--match", "auto"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::string printed, report;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(csv, 0) == 0) printed += line.substr(csv.size()) + "\n";
      else report += line;
    }
    EXPECT_EQ(printed, f.proposals);
    for (const std::string& part : f.report) EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
    const std::vector<nlohmann::json> records = Dump(dir, lib);
    ASSERT_GE(records.size(), 2u);
    for (const auto& [field, value] : f.first.items()) EXPECT_EQ(records.front()[field], value) << field;
    for (const auto& [field, value] : f.last.items()) EXPECT_EQ(records.back()[field], value) << field;

    // The printed matches, given by hand, import the same.
    const std::string again = dir.file("AGAIN.ZOR");
    WriteBytes(again, EmptyLibrary());
    const size_t match = f.proposals.rfind("--match \"") + 9;
    const std::string text = f.proposals.substr(match, f.proposals.find('"', match) - match);
    std::vector<std::string> args{"import", "csv", csv, again, "--match", text};
    if (const size_t at = f.proposals.find("--header-line "); at != std::string::npos)
      args.insert(args.end(), {"--header-line", f.proposals.substr(at + 14, f.proposals.find('\n', at) - at - 14)});
    else args.push_back("--header");
    run = RunTool(dir, args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(Dump(dir, again), records);
  }
}

// The SAMPLES library the build makes, out through the UTF-8 export and in
// again with the proposed matches: every field of every record as it was.
TEST(ToolImportFixtures, TheSamplesLibraryComesBackWholeThroughTheUtf8Export) {
  TempDir dir;
  const std::string csv = dir.file("ASCIICOM-UTF8.CSV"), copy = dir.file("COPY.ZOR");
  ToolRun run = RunTool(dir, {"export", "csv", "--utf8", VANTREL_SAMPLES_PATH, csv});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  WriteBytes(copy, EmptyLibrary());
  run = RunTool(dir, {"import", "csv", csv, copy, "--header", "--match", "auto"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("(the program's own export: every field, the loan fields included)"), std::string::npos)
      << run.out;
  const std::vector<nlohmann::json> before = Dump(dir, VANTREL_SAMPLES_PATH), after = Dump(dir, copy);
  ASSERT_EQ(after.size(), before.size());
  size_t loans = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    EXPECT_EQ(after[i], before[i]);
    loans += before[i]["On_Loan_To"] != "";
  }
  EXPECT_GT(loans, 0u);  // the loan fields were there to lose
}

}  // namespace
}  // namespace vantrel
