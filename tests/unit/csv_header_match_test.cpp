// SPDX-License-Identifier: GPL-3.0-or-later
// Matches proposed from a first line of field names, for header lines in the
// style of today's catalogue and spreadsheet exports, and the spreadsheet
// formula cells those exports write to keep leading zeros.
#include "exchange/csv_header_match.h"

#include <gtest/gtest.h>

#include "exchange/csv_reader.h"
#include "support/edited_library.h"
#include "support/recording_progress.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

// Line 1 of the bytes as the window and the tool read it.
CsvFile FirstLine(const std::string& bytes) {
  // Scans from memory, so the header cases need no file on disk. The check is an EXPECT because an
  // ASSERT cannot be used in a function that returns a value.
  CsvMemorySource source(bytes);
  CsvFile file;
  EXPECT_TRUE(file.Scan(source)) << bytes;
  return file;
}

// The matches as --match writes them: "2=TITLE,3=ARTIST(S)".
std::string Written(const std::vector<CsvMatch>& matches, const Settings& settings) {
  // The target's number is the index into this list, so CsvTargetItems must keep the order of
  // CsvTarget. The captions come from the settings, so a renamed field is written under its new
  // name.
  const std::vector<CsvTargetItem> items = CsvTargetItems(settings);
  std::string out;
  for (const CsvMatch& m : matches)
    out += (out.empty() ? "" : ",") + std::to_string(m.data_field) + "=" + items[static_cast<size_t>(m.target)].caption;
  return out;
}

// Runs the whole path for one header line: scan, detected encoding, names, proposal, text. The
// same settings go to the proposal and to the text; with different ones a renamed field would show
// the wrong caption.
std::string Proposed(const std::string& line, const Settings& settings = Settings()) {
  const CsvFile file = FirstLine(line + "\r\n");
  return Written(ProposeCsvMatches(CsvFirstLineNames(file, file.detected()), settings), settings);
}

// The numbers count fields of the file from 1, and a field without a match is left out: "Book Id"
// is field 1 of the first case, so its list starts at 2. A target is given once, to the first name
// that fits, except NOTES, which may repeat. Near misses such as "Title Kind" propose nothing, so
// containing a known word is not enough.
TEST(ProposeCsvMatches, HeaderLinesOfCommonExports) {
  struct Case {
    const char* what;
    std::string line;
    std::string matches;
  } cases[] = {
      {"a book catalogue", "Book Id,Title,Author,ISBN13,My Rating,Year Published,Bookshelves,My Review,Owned Copies",
       "2=TITLE,3=ARTIST(S),4=CATALOG NUMBER,5=PERSONAL RATING,6=DATED,7=CATEGORY,8=NOTES,9=QUANTITY IN SET"},
      {"a record collection",
       "Catalog#,Artist,Title,Label,Format,Rating,Released,CollectionFolder,Date Added,"
       "Collection Media Condition,Collection Notes",
       "1=CATALOG NUMBER,2=ARTIST(S),3=TITLE,5=MEDIA TYPE,6=PERSONAL RATING,7=DATED,11=NOTES"},
      {"a film list: the first of two names for one field takes it (Year before Release Date)",
       "Const,Your Rating,Date Rated,Title,URL,Title Type,IMDb Rating,Runtime (mins),Year,Genres,Num Votes,"
       "Release Date,Directors,Certificate",
       "2=PERSONAL RATING,4=TITLE,6=MEDIA TYPE,9=DATED,10=CATEGORY,13=ARTIST(S),14=INDUSTRY RATING"},
      {"an asset register", "Asset Tag,Name,Manufacturer,Location,Purchase Cost,Notes",
       "1=CATALOG NUMBER,2=TITLE,3=ARTIST(S),4=LOCATION,5=VALUE,6=NOTES"},
      {"a game list: several fields to NOTES in file order",
       "Name,Platform,Genre,Barcode,Price,Quantity,Comments,Description,Shelf,Private Notes,Rated",
       "1=TITLE,2=MEDIA TYPE,3=CATEGORY,4=CATALOG NUMBER,5=VALUE,6=QUANTITY IN SET,7=NOTES,8=NOTES,10=NOTES,"
       "11=INDUSTRY RATING"},
      {"a spreadsheet: any letter case, blanks and punctuation",
       "\"  BOOK-TITLE \",author(s),\"Catalog #\",my_rating,QTY,year.published,\"Notes:\",\"Price ($)\",Media",
       "1=TITLE,2=ARTIST(S),3=CATALOG NUMBER,4=PERSONAL RATING,5=QUANTITY IN SET,6=DATED,7=NOTES,8=VALUE,"
       "9=MEDIA TYPE"},
      {"the program's own field names",
       "Title,Artist,Media_Type,Qty_in_Set,Category,Catalog_Number,Location,"
       "Rated,Personal_Rating,Dated,Value,Notes,On_Loan,On_Loan_To,Loaned_On,Times_Borrowed",
       "1=TITLE,2=ARTIST(S),3=MEDIA TYPE,4=QUANTITY IN SET,5=CATEGORY,6=CATALOG NUMBER,7=LOCATION,"
       "8=INDUSTRY RATING,9=PERSONAL RATING,10=DATED,11=VALUE,12=NOTES"},
      {"formula cells and a byte-order mark", "\xEF\xBB\xBFTitle,\"=\"\"ISBN\"\"\",=\"UPC\"",
       "1=TITLE,2=CATALOG NUMBER"},
      {"names that mean nothing propose nothing", "Foo,Bar,,Title Kind,Date Added,Label,#,ISBN 13 (old)", ""},
      {"data rather than names", "1,Abbey Road,Beatles,CD", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Compares the full text, so an extra match fails as well as one that is absent.
    EXPECT_EQ(Proposed(c.line), c.matches);
  }
}

TEST(ProposeCsvMatches, TheSettingsCaptionsMatchTheirOwnFields) {
  Settings settings;
  // Blanks around the caption, its letter case and its punctuation do not count in the comparison:
  // "album" finds "  Album " and "BAND GROUP" finds "Band / Group". The expected text shows the
  // caption trimmed and in capitals.
  settings.TitleCaption.set("  Album ");
  settings.ArtistCaption.set("Band / Group");
  EXPECT_EQ(Proposed("Year,album,BAND GROUP,Notes", settings), "1=DATED,2=ALBUM,3=BAND / GROUP,4=NOTES");
  // The table's names still find the fields the captions rename, the first one taking each.
  EXPECT_EQ(Proposed("Title,Album,Artist", settings), "1=ALBUM,3=BAND / GROUP");
  // A caption that is a known name of another field wins for its own field.
  settings.TitleCaption.set("Name");
  // With the default captions "Label" proposes nothing, as the record collection above shows; as
  // the artist caption it becomes a match.
  settings.ArtistCaption.set("Label");
  EXPECT_EQ(Proposed("Label,Name", settings), "1=LABEL,2=NAME");
  // "Format" would otherwise go to MEDIA TYPE. Here the artist field takes it through its caption,
  // which leaves MEDIA TYPE free for "Media".
  settings.ArtistCaption.set("Format");
  EXPECT_EQ(Proposed("Format,Media", settings), "1=FORMAT,2=MEDIA TYPE");
}

// An empty formula gives an empty text, while a field that is no such formula gives nullopt; a
// caller can thus tell "no text" from "leave the field as it is". The form must fill the field
// from its first character to its last, so a leading blank or a missing end quote gives nullopt.
// Doubled quotes inside stand for one.
TEST(CsvFormulaText, AQuotedTextFormulaGivesItsText) {
  struct Case {
    std::string field;
    std::optional<std::string> text;
  } cases[] = {
      {"=\"0123\"", "0123"},          {"=\"\"", ""},           {"=\"say \"\"hi\"\"\"", "say \"hi\""},
      {"=\"a\"&\"b\"", std::nullopt},  // more than a quoted text
      {"=\"0123", std::nullopt},      {"=0123", std::nullopt}, {" =\"0123\"", std::nullopt},
      {"\"0123\"", std::nullopt},     {"=\"", std::nullopt},   {"0123", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(CsvFormulaText(c.field), c.text);
  }
}

// Small rows in a book catalogue's style: proposed matches, line 1 left out,
// formula cells as their texts, the review and the shelves in their fields.
TEST(ProposeCsvMatches, ABookCatalogueImportsWithTheProposedMatches) {
  testing::EditedLibrary lib(3);
  // The two ISBN cells of the first row show both spellings of a formula: one quoted as a CSV
  // field with its quotes doubled, the other bare. After the CSV quoting is undone both have the
  // form ="digits".
  const std::string csv = lib.Source(
      "books.csv",
      "Book Id,Title,Author,ISBN,ISBN13,My Rating,Year Published,Bookshelves,My Review,Owned Copies\r\n"
      "101,Dune,Frank Herbert,\"=\"\"0441013597\"\"\",=\"9780441013593\",5,1965,sci-fi,\"Sand, \"\"spice\"\"\",2\r\n"
      "102,Emma,Jane Austen,=\"\",=\"\",0,1815,to-read,,0\r\n");
  CsvFile file;
  ASSERT_TRUE(file.Read(csv));
  const Settings settings;
  const std::vector<CsvMatch> matches = ProposeCsvMatches(CsvFirstLineNames(file, file.detected()), settings);
  // ISBN and ISBN13 both name the catalogue number; field 4 comes first and takes it, so field 5
  // is not imported.
  EXPECT_EQ(Written(matches, settings),
            "2=TITLE,3=ARTIST(S),4=CATALOG NUMBER,6=PERSONAL RATING,7=DATED,8=CATEGORY,9=NOTES,10=QUANTITY IN SET");
  testing::RecordingProgress progress;
  // The matches and the encoding come from the same scan of the file, as the field numbers hold
  // only for the fields found there. The first flag, true, leaves out the line of names.
  CsvImportRequest q{lib.library, csv, matches, file.detected(), true, false, progress};
  Result<CsvImportCount> r = ImportCsvRecords(q);
  ASSERT_TRUE(r.status) << r.status.message();
  // Three lines in the file, two records: the names are not counted.
  EXPECT_EQ(r.outcome.imported, 2);
  ItemRecord dune, emma;
  ASSERT_EQ(lib.library.ReadRecord(1, dune), ReadResult::Ok);
  ASSERT_EQ(lib.library.ReadRecord(2, emma), ReadResult::Ok);
  EXPECT_EQ(dune.Title.trimmed(), "Dune");
  EXPECT_EQ(dune.Artist.trimmed(), "Frank Herbert");
  // The leading zero survives and neither the equals sign nor the quotes are stored, so the
  // formula was reduced to its text on import.
  EXPECT_EQ(dune.Catalog_Number.trimmed(), "0441013597");
  EXPECT_EQ(dune.Personal_Rating, 5);
  EXPECT_EQ(dune.Dated.trimmed(), "1965");
  EXPECT_EQ(dune.Category.trimmed(), "sci-fi");
  // The comma inside the quoted field did not split it, and the doubled quotes became single ones.
  EXPECT_EQ(dune.Notes.trimmed_right(), "Sand, \"spice\"");
  EXPECT_EQ(dune.Qty_in_Set, 2);
  EXPECT_EQ(emma.Title.trimmed(), "Emma");
  // Her ISBN cell is a formula with an empty text, so the field ends up blank instead of holding
  // an equals sign and two quotes.
  EXPECT_TRUE(emma.Catalog_Number.blank());
}

}  // namespace
}  // namespace vantrel
