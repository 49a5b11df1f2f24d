// SPDX-License-Identifier: GPL-3.0-or-later
// What a CSV import proposes and does beyond the field names: the values
// below the names (empty columns, the fullest of several, zero quantities,
// star ratings scaled), the name families, numbers with thousands
// separators, names below line 1, the program's own export, notes joined,
// and the report's counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/csv_header_match.h"
#include "exchange/csv_import.h"
#include "support/edited_library.h"
#include "support/recording_progress.h"

namespace vantrel {
namespace {

// Shared by the tests below and never changed. Its captions are the field names in the expected
// texts, such as "ARTIST(S)"; a test that needs another caption makes its own Settings.
const Settings kSettings;

// The matches proposed for the whole file, as --match writes them.
std::string Proposed(const std::string& bytes, int64_t names_line = 1) {
  CsvMemorySource source(bytes);
  CsvSurvey survey;
  // The survey goes through the records below `names_line` as well, so the proposals that follow
  // can weigh the values. The tests that pass names alone use the other form of ProposeCsvMatches,
  // which has no values to go by.
  EXPECT_TRUE(SurveyCsv(source, CsvEncoding::Utf8, names_line, survey)) << bytes;
  return CsvMatchesText(ProposeCsvMatches(survey, kSettings), kSettings);
}

// Each family of names routes to its field; one case per family, every name of it.
TEST(CsvNameFamilies, EveryNameOfAFamilyProposesItsField) {
  // A field's caption and the names that must lead to it. The names vary in case, blanks,
  // underscores and punctuation, so the table also covers how a name is brought to a common form.
  struct Family {
    const char* field;
    std::vector<const char*> names;
  } families[] = {
      {"TITLE",
       {"Title", "name", "Item Name", "objectname", "Product", "Product Name", "Book Title", "Album", "game", "Film",
        "MOVIE"}},
      {"ARTIST(S)",
       {"Artist", "Author(s)", "Authors", "Director", "Directors", "Creator", "Manufacturer", "Developer"}},
      {"MEDIA TYPE", {"Format", "book_format", "Binding", "Title Type", "Media", "Media Type", "Platform"}},
      {"CATEGORY", {"Tags", "Genre", "Genre(s)", "Category", "Categories", "Shelf", "Exclusive Shelf", "Bookshelves"}},
      {"CATALOG NUMBER",
       {"ISBN", "ISBN13", "ISBN/UID", "Catalog#", "Catalog Number", "Catalog No.", "Barcode", "UPC", "EAN", "Asset Tag",
        "Serial Number"}},
      {"LOCATION", {"Location"}},
      {"INDUSTRY RATING", {"Rated", "Certificate", "Certification", "MPAA Rating", "ESRB", "Industry Rating"}},
      {"PERSONAL RATING", {"You rated", "Your Rating", "My Rating", "rating", "Star Rating", "Personal_Rating"}},
      {"DATED",
       {"Year", "pubdate", "publication_year", "Year Published", "Original Publication Year", "Released",
        "Release Date", "Dated"}},
      {"VALUE", {"Price", "Purchase Price", "Purchase Cost", "pricepaid", "Value"}},
      {"QUANTITY IN SET", {"Quantity", "Copies", "Owned Copies", "Qty", "Qty_in_Set", "Quantity in set"}},
      {"NOTES",
       {"Notes", "Note", "Asset Notes", "Review", "My Review", "Comments", "comment", "Description", "Private Notes",
        "Collection Notes"}},
  };
  for (const Family& family : families) {
    for (const char* name : family.names) {
      SCOPED_TRACE(std::string(family.field) + " <- " + name);
      // A file of a single column: the name competes with no other column and no values are given,
      // so the whole answer must be "1=" and the field.
      const std::string names[] = {name};
      EXPECT_EQ(CsvMatchesText(ProposeCsvMatches(names, kSettings), kSettings), std::string("1=") + family.field);
    }
  }
}

// The values below the names decide among the columns the names propose.
TEST(CsvValueProposals, TheValuesDecideWhatIsProposed) {
  // `matches` is the complete text of the proposals, so a column that must not be proposed is
  // simply absent. For the shelves, column 2 is filled in one record of two and column 3 in both,
  // so 3 is chosen. For the ratings, 4.5, 0 and 5 are steps of a half up to 5 and give *2, while
  // 85 and 40 give /10; 3.25 is no half step, and 0 and 1 alone could belong to either scale, so
  // both stay unscaled.
  struct Case {
    const char* what;
    std::string file;
    std::string matches;
  } cases[] = {
      {"a column empty in every record is never proposed", "Title,Notes,Price\nDune,,\nEmma, ,\n", "1=TITLE"},
      {"the shelf filled in every record wins over the one filled in half",
       "Title,Bookshelves,Exclusive Shelf\nDune,sci-fi,read\nEmma,,to-read\n", "1=TITLE,3=CATEGORY"},
      {"of equally filled ones the first", "Title,ISBN,ISBN13\nDune,1,2\n", "1=TITLE,2=CATALOG NUMBER"},
      {"a quantity of zeros only is left to the blank record's 1", "Title,Owned Copies\nDune,0\nEmma,0\n", "1=TITLE"},
      {"a quantity with one copy counted is proposed", "Title,Owned Copies\nDune,0\nEmma,2\n",
       "1=TITLE,2=QUANTITY IN SET"},
      {"0-5 stars with halves are doubled", "Title,My Rating\nDune,4.5\nEmma,0\nX,5\n", "1=TITLE,2=PERSONAL RATING*2"},
      {"stars of 0 and 1 only say no scale", "Title,My Rating\nDune,1\nEmma,0\n", "1=TITLE,2=PERSONAL RATING"},
      {"quarter stars are no 0-5 scale", "Title,Star Rating\nDune,3.25\nEmma,4\n", "1=TITLE,2=PERSONAL RATING"},
      {"a 1-10 rating stays", "Title,Your Rating\nDune,8\nEmma,3\n", "1=TITLE,2=PERSONAL RATING"},
      {"0-100 points are divided by ten", "Title,Rating\nDune,85\nEmma,40\n", "1=TITLE,2=PERSONAL RATING/10"},
      {"words are no scale", "Title,Rating\nDune,5\nEmma,liked it\n", "1=TITLE,2=PERSONAL RATING"},
      {"an empty rating cell does not stop the doubling", "Title,My Rating\nDune,\nEmma,3\n",
       "1=TITLE,2=PERSONAL RATING*2"},
      {"a formula cell counts as its text", "Title,ISBN\nDune,=\"\"\nEmma,=\"\"\n", "1=TITLE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The whole text is compared, so one proposal too many fails just as one missing does.
    EXPECT_EQ(Proposed(c.file), c.matches);
  }
}

// A record of the bytes converted with `matches`.
ItemRecord Converted(const std::string& line, const std::vector<CsvMatch>& matches, CsvImportCount& count,
                     bool own = false) {
  // Takes one record through the same steps as an import, without a library or a file on disk.
  // `count` belongs to the caller, who can look at what the conversion counted.
  CsvMemorySource source(line);
  CsvReader reader(source, CsvEncoding::Windows1252);
  // Set before the first record is read, and with the same `own` that goes into the conversion
  // options, so that reader and conversion agree on the kind of file.
  reader.set_exact_quoted(own);
  EXPECT_TRUE(reader.Next().outcome);
  ItemRecord out;
  // The conversion starts from the blank record, so whatever no match fills keeps the blank
  // record's content.
  ConvertCsvRecord(reader, matches, CsvConvertOptions{CsvEncoding::Windows1252, own}, ItemRecord::Blank(), out, count);
  return out;
}

// A scaled rating: 0.5 to 5 stars onto 1 to 10 exactly, 0 to 100 by tenths
// (a half to the even neighbour); an empty cell is 0 (none), never the blank
// record's 10, and an empty quantity keeps its 1.
TEST(CsvRatingScale, ScaledRatingsAndEmptyCells) {
  // A halved result goes to the even neighbour: 85 tenths are 8.5 and become 8, 95 are 9.5 and
  // become 10, and unscaled 3.5 and 4.5 both become 4. Elsewhere the nearest number is taken, so 7
  // tenths, 0.7, become 1.
  struct Case {
    const char* cell;
    CsvScale scale;
    int16_t rating;
  } cases[] = {
      {"0", CsvScale::Double, 0},   {"0.5", CsvScale::Double, 1}, {"3.5", CsvScale::Double, 7},
      {"4.5", CsvScale::Double, 9}, {"5", CsvScale::Double, 10},  {"", CsvScale::Double, 0},
      {"85", CsvScale::Tenth, 8},   {"95", CsvScale::Tenth, 10},  {"100", CsvScale::Tenth, 10},
      {"7", CsvScale::Tenth, 1},    {"", CsvScale::None, 0},      {"3.5", CsvScale::None, 4},
      {"4.5", CsvScale::None, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cell) + std::string(CsvScaleSuffix(c.scale)));
    CsvImportCount count;
    // The cell stands between a title and an empty third field, as in "x,85,". The quantity is
    // thus matched and yet empty, a different case from a quantity that has no match.
    const ItemRecord r =
        Converted(std::string("x,") + c.cell + ",\r\n",
                  {{1, CsvTarget::Title}, {2, CsvTarget::PersonalRating, c.scale}, {3, CsvTarget::Quantity}}, count);
    EXPECT_EQ(r.Personal_Rating, c.rating);
    // An empty cell is not read as 0 here: the quantity of the blank record stays, unlike the
    // rating, which an empty cell sets to 0.
    EXPECT_EQ(r.Qty_in_Set, 1);
  }
}

// The scale goes by hand as the tool prints it, on the rating only.
TEST(CsvRatingScale, MatchesTakeTheScaleAsTheyArePrinted) {
  // An empty `error` means the text must parse, and `written` is then how the matches are printed
  // again. "7=personal rating /10" comes back as "7=PERSONAL RATING/10": letter case and the blank
  // before the scale are accepted on the way in but not repeated on the way out.
  struct Case {
    const char* text;
    std::string error;
    std::string written;
  } cases[] = {
      {"1=TITLE,7=PERSONAL RATING*2", "", "1=TITLE,7=PERSONAL RATING*2"},
      {"7=personal rating /10", "", "7=PERSONAL RATING/10"},
      {"7=PERSONAL RATING", "", "7=PERSONAL RATING"},
      {"1=TITLE*2", "The match \"1=TITLE*2\" scales a field other than PERSONAL RATING; only ratings take *2 or /10.",
       ""},
      {"7=PERSONAL RATING*3",
       "\"PERSONAL RATING*3\" is not a field an import can fill; the fields are TITLE, "
       "ARTIST(S), MEDIA TYPE, QUANTITY IN SET, CATEGORY, CATALOG NUMBER, LOCATION, INDUSTRY "
       "RATING, PERSONAL RATING, DATED, VALUE, NOTES.",
       ""},
      {"8=ON LOAN TO",
       "\"ON LOAN TO\" is not a field an import can fill; the fields are TITLE, ARTIST(S), MEDIA "
       "TYPE, QUANTITY IN SET, CATEGORY, CATALOG NUMBER, LOCATION, INDUSTRY RATING, PERSONAL RATING, "
       "DATED, VALUE, NOTES.",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<std::vector<CsvMatch>> r = ParseCsvMatches(c.text, kSettings, 17);
    // Checks both outcomes at once, since a status without an error has an empty message.
    EXPECT_EQ(r.status.message(), c.error);
    if (r.status) {
      EXPECT_EQ(CsvMatchesText(r.outcome, kSettings), c.written);
    }
  }
  // The program's own file names the loan fields too.
  Result<std::vector<CsvMatch>> own = ParseCsvMatches("8=ON LOAN TO,12=times borrowed", kSettings, 17, true);
  ASSERT_TRUE(own.status) << own.status.message();
  EXPECT_EQ(CsvMatchesText(own.outcome, kSettings), "8=ON LOAN TO,12=TIMES BORROWED");
}

// A number in the exact digit-group form is read whole; anything else as the
// leading number it starts with.
TEST(CsvThousands, TheExactDigitGroupFormIsReadWhole) {
  // `value` is what the text is read as and `grouped` whether its commas counted as thousands
  // separators. The form must fit to the end of the text: in "1,234.5,6" the start would fit, but
  // the second comma after the point spoils it, so the number is the 1 before the first comma and
  // not 1234.5. A text that starts with neither a digit nor a sign, such as "$1,234", gives 0.
  struct Case {
    const char* field;
    double value;
    bool grouped;
  } cases[] = {
      {"229,932.50", 229932.5, true},
      {"2,666", 2666, true},
      {"1,234,567.89", 1234567.89, true},
      {" -1,234 ", -1234, true},
      {"+12,345", 12345, true},
      {"1,234.", 1234, true},
      {"1,5", 1, false},
      {"12,34", 12, false},
      {"1234,567", 1234, false},
      {"1,2345", 1, false},
      {"1,234,56", 1, false},
      {",234", 0, false},
      {"1,234 kg", 1, false},
      {"$1,234", 0, false},
      {"1234.5", 1234.5, false},
      {"1,234.5,6", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Starts as the opposite of what is expected, so a call that leaves it unset fails the check.
    bool grouped = !c.grouped;
    EXPECT_EQ(CsvFieldNumber(c.field, nullptr, &grouped), c.value);
    EXPECT_EQ(grouped, c.grouped);
  }
  // Counted in the report, in every number field.
  testing::EditedLibrary lib(1);
  testing::RecordingProgress progress;
  // The numbers with commas are in quotes, since a bare comma would split the field. "1,5" is
  // there as the one that does not have the exact form.
  const std::string csv = lib.Source("assets.csv", "Name,Cost,Qty,Stars\r\nServer,\"229,932.50\",\"1,200\",\"1,5\"\r\n"
                                                   "Desk,\"2,666\",2,3\r\n");
  const std::vector<CsvMatch> matches{
      {1, CsvTarget::Title}, {2, CsvTarget::Value}, {3, CsvTarget::Quantity}, {4, CsvTarget::PersonalRating}};
  CsvImportRequest q{lib.library, csv, matches, CsvEncoding::Windows1252, true, false, progress};
  Result<CsvImportCount> r = ImportCsvRecords(q);
  ASSERT_TRUE(r.status) << r.status.message();
  // Counted are 229,932.50 and 1,200 in the first record and 2,666 in the second. "1,5" is not
  // among them, and the plain 2 and 3 have no separators.
  EXPECT_EQ(r.outcome.grouped, 3);
  EXPECT_EQ(CsvImportReport(r.outcome),
            "IMPORT Complete\r\n\r\n2 records were imported.  3 numbers were written with thousands separators and "
            "were read whole.");
  ItemRecord server;
  ASSERT_EQ(lib.library.ReadRecord(1, server), ReadResult::Ok);
  EXPECT_EQ(server.Value, 229932.5);
  EXPECT_EQ(server.Qty_in_Set, 1200);
  // "1,5" is read as its leading number, 1; neither 15 nor 1.5 is made of it.
  EXPECT_EQ(server.Personal_Rating, 1);
}

// Field names below line 1 are proposed when the first lines are followed by a
// blank line and the first record after it names at least two fields.
TEST(CsvHeaderLine, NamesBelowABlankLineAreProposed) {
  struct Case {
    const char* what;
    std::string file;
    std::optional<int64_t> line;
  } cases[] = {
      {"a list export: its own block, a blank line, the real names",
       "Date,Name,Tags,URL,Description\r\n2026-03-01,Films of 1999,,https://example.test/l,Ten films\r\n\r\n"
       "Position,Name,Year,URL,Description\r\n1,The Matrix,1999,https://example.test/f/1,\r\n",
       4},
      {"a title line, then a blank line", "Exported 2026-01-04,by Tracker\n\nTitle,Author\nDune,Herbert\n", 3},
      {"a blank line first and a block", "\nList,Owner\nFavourites,me\n\n\nTitle,Year\nDune,1965\n", 6},
      {"a quoted break in the block counts its lines", "About,\"two\nlines\"\n\nTitle,Author\nDune,Herbert\n", 4},
      {"the names on line 1: nothing to propose", "Title,Author\nDune,Herbert\n\nEmma,Austen\n", std::nullopt},
      {"after the blank line data, not names", "Title,Author\nDune,Herbert\n\n1,2\n", std::nullopt},
      {"no blank line", "Title,Author\nDune,Herbert\nEmma,Austen\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CsvMemorySource source(c.file);
    EXPECT_EQ(ProposeCsvHeaderLine(source, CsvEncoding::Utf8, kSettings), c.line);
  }
  // Imported from the names on: the lines above are neither records nor ragged ones.
  testing::EditedLibrary lib(2);
  testing::RecordingProgress progress;
  const std::string csv = lib.Source(
      "list.csv", "Exported 2026-01-04\r\n\r\nTitle,Author,Year\r\nDune,Herbert,1965\r\nEmma,Austen,1815\r\n");
  CsvFile file;
  ASSERT_TRUE(file.Read(csv, std::nullopt, kCsvChunkSize, nullptr, 3));
  EXPECT_EQ(file.first_line(), 3);
  // The line of names is still counted here, with the two records below it. It is the import that
  // leaves it out, through the request's header option.
  EXPECT_EQ(file.record_count(), 3);
  // "Exported 2026-01-04" has one field against three in the lines below. Had it been read, it
  // would have set the number of fields and made the others uneven.
  EXPECT_EQ(file.ragged_records(), 0);
  const std::vector<CsvMatch> matches{{1, CsvTarget::Title}, {3, CsvTarget::Dated}};
  CsvImportRequest q{lib.library, csv, matches, CsvEncoding::Windows1252, true, false, progress};
  // The request gets the path and not `file`, so the starting line has to be given to it as well.
  // Without it the import would begin at the title line and take that for the names.
  q.first_line = 3;
  Result<CsvImportCount> r = ImportCsvRecords(q);
  ASSERT_TRUE(r.status) << r.status.message();
  EXPECT_EQ(lib.Titles(), (std::vector<std::string>{"Dune", "Emma"}));
  // A column without a match is listed by its name in quotes, because the names line supplies one.
  EXPECT_EQ(r.outcome.left_out, std::vector<std::string>{"\"Author\""});
}

// The order is part of the test: the cases below cut this text by position, 5 characters for
// "Title" and 12 for "Title,Artist". Changing the start of the list means changing those offsets
// too.
const char* const kOwnNames =
    "Title,Artist,Category,Catalog_Number,Media_Type,Rated,Personal_Rating,On_Loan_To,Loaned_On,Last_Loaned_To,"
    "Date_Last_Borrowed,Times_Borrowed,Value,Qty_in_Set,Dated,Location,Notes";

// Only the exact seventeen names are the program's own file; every other file
// keeps the loan fields out.
TEST(CsvOwnFile, TheExactSeventeenNamesBringEveryFieldBack) {
  // `names` is the whole first line and `own` whether it counts as the program's own. Each of the
  // other cases departs from the exact text in one way: letter case, a name missing at the end,
  // one added, or two exchanged.
  struct Case {
    const char* what;
    std::string names;
    bool own;
  } cases[] = {
      {"the export's line", kOwnNames, true},
      {"another letter case", "title" + std::string(kOwnNames).substr(5), false},
      {"one name short", std::string(kOwnNames).substr(0, std::string(kOwnNames).rfind(',')), false},
      {"one more", std::string(kOwnNames) + ",Extra", false},
      {"two swapped", "Artist,Title" + std::string(kOwnNames).substr(12), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made in a lambda so that the result can be const. It outlives both the line and the source
    // it was scanned from, and the names are taken from it afterwards.
    const CsvFile file = [&] {
      const std::string line = c.names + "\r\n";
      CsvMemorySource source(line);
      CsvFile f;
      EXPECT_TRUE(f.Scan(source));
      return f;
    }();
    const std::vector<std::string> names = CsvFirstLineNames(file, CsvEncoding::Utf8);
    EXPECT_EQ(IsOwnCsvHeader(names), c.own);
    const std::vector<CsvMatch> proposed = ProposeCsvMatches(names, kSettings);
    // Beyond recognising the line, the proposals must act on it: a loan field may be proposed
    // exactly when the file is the program's own.
    const bool loans =
        std::any_of(proposed.begin(), proposed.end(), [](const CsvMatch& m) { return IsLoanTarget(m.target); });
    EXPECT_EQ(loans, c.own);
  }
  // Another file's loan columns are named in the report as not imported.
  testing::EditedLibrary lib(1);
  testing::RecordingProgress progress;
  const std::string csv = lib.Source("other.csv", "Title,On_Loan_To,Times_Borrowed\r\nDune,Ann,3\r\n");
  CsvFile file;
  ASSERT_TRUE(file.Read(csv));
  // The matches come from the names themselves, as proposed, so this part covers the way from the
  // first line to the report: "On_Loan_To" and "Times_Borrowed" get no match and are then reported
  // as not imported.
  const std::vector<CsvMatch> matches = ProposeCsvMatches(CsvFirstLineNames(file, file.detected()), kSettings);
  CsvImportRequest q{lib.library, csv, matches, file.detected(), true, false, progress};
  Result<CsvImportCount> r = ImportCsvRecords(q);
  ASSERT_TRUE(r.status) << r.status.message();
  EXPECT_EQ(CsvImportReport(r.outcome), "IMPORT Complete\r\n\r\n1 record was imported.  Not imported (no match): "
                                        "\"On_Loan_To\", \"Times_Borrowed\".");
  ItemRecord dune;
  ASSERT_EQ(lib.library.ReadRecord(1, dune), ReadResult::Ok);
  // Ann and the 3 in the file must not reach the record; the loan fields hold what a blank record
  // has.
  EXPECT_TRUE(dune.On_Loan_To.blank());
  EXPECT_EQ(dune.Times_Borrowed, 0);
}

// The parts matched to NOTES are joined by CR LF; an empty one adds nothing.
TEST(CsvNotes, PartsAreJoinedWithoutATrailingBreak) {
  // A break is placed between parts that have text, not after each column: "a,,c" gives one break
  // and not two, and "a,b," ends without one. A part of blanks counts as empty, while leading
  // blanks of a part with text stay. A line break inside quotes belongs to its part and is kept.
  struct Case {
    const char* line;
    std::string notes;
  } cases[] = {
      {"a,b,c", "a\r\nb\r\nc"},           {"a,,c", "a\r\nc"},   {",,", ""},
      {"\"one\r\ntwo\",,", "one\r\ntwo"}, {"a,  ,c", "a\r\nc"}, {"  a,b,", "  a\r\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CsvImportCount count;
    // All three columns go to the same field, and the parts are joined in column order.
    const ItemRecord r =
        Converted(c.line, {{1, CsvTarget::Notes}, {2, CsvTarget::Notes}, {3, CsvTarget::Notes}}, count);
    EXPECT_EQ(r.Notes.trimmed_right(), c.notes);
  }
}

// Texts cut to their field's width are counted per field, in the report
// beside the "?" count.
TEST(CsvCuts, CutsAreCountedPerField) {
  // `cut` names the fields expected to be cut, with their counts. In the last case neither part is
  // too long by itself: 999 characters, the two of CR LF and one more make 1002, beyond the 1000
  // the notes hold, and that counts as one cut. The first three lines have no fourth field, so
  // their second match to NOTES adds nothing.
  struct Case {
    const char* what;
    std::string line;
    std::vector<std::pair<CsvTarget, int32_t>> cut;
  } cases[] = {
      {"nothing longer than its field", std::string(50, 't') + ",ABCDE," + std::string(1000, 'n'), {}},
      {"a title of 51 and a rated of 6",
       std::string(51, 't') + ",ABCDEF,n",
       {{CsvTarget::Title, 1}, {CsvTarget::IndustryRating, 1}}},
      {"trailing blanks beyond the width are no cut", std::string(50, 't') + "   ,A,n", {}},
      {"notes beyond 1000 once joined", "t,A," + std::string(999, 'n') + ",x", {{CsvTarget::Notes, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CsvImportCount count;
    // The converted record is not needed; the test looks at what was counted.
    Converted(c.line + "\r\n",
              {{1, CsvTarget::Title}, {2, CsvTarget::IndustryRating}, {3, CsvTarget::Notes}, {4, CsvTarget::Notes}},
              count);
    // Starts as zeros for every target and is compared whole, so a cut counted for a field the
    // case does not name fails the test too.
    std::array<int32_t, kCsvTargetCount> want{};
    for (const auto& [target, n] : c.cut) want[static_cast<size_t>(target)] = n;
    EXPECT_EQ(count.cut, want);
  }
  // Filled by hand and given straight to the report, without an import, so that the scale, the "?"
  // count and the cuts appear together and their order is fixed.
  CsvImportCount count;
  count.imported = 3;
  count.unmappable = 2;
  count.cut[static_cast<size_t>(CsvTarget::Title)] = 2;
  count.cut[static_cast<size_t>(CsvTarget::Notes)] = 1;
  count.rating_scale = CsvScale::Double;
  Settings album;
  // The report names a field by its caption in these settings, in capitals: "Album" is expected as
  // ALBUM. Fields with no cuts are not listed.
  album.TitleCaption.set("Album");
  // The expected text is split after \x96 on purpose. A hex escape takes every hex digit that
  // follows, so written in one piece the 5 would become part of the escape instead of the text.
  EXPECT_EQ(CsvImportReport(count, album),
            "IMPORT Complete\r\n\r\n3 records were imported.  Ratings 0\x96"
            "5 doubled.  2 characters have no Windows-1252 form and were stored as \"?\".  Values cut to the width "
            "of their field: ALBUM 2 (to 50), NOTES 1 (to 1000).");
}

}  // namespace
}  // namespace vantrel
