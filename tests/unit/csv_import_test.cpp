// IMPORT from ASCII (comma delimited): how a field's text is decoded, how the
// matches fill a record, and what the import leaves in the library, including
// when it is refused, declined or stopped part-way. (How a file splits into
// records and fields: csv_reader_test.)
#include "exchange/csv_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

#include "common/ansi_text.h"
#include "exchange/csv_export.h"
#include "exchange/import_common.h"
#include "storage/item_fields.h"
#include "storage/safe_file.h"
#include "support/crash_file.h"
#include "support/kill_rewrite.h"
#include "support/edited_library.h"
#include "support/failing_file.h"
#include "support/failing_file_ops.h"
#include "support/record_bytes.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::LibraryBytes;
using testing::ReadBytes;
using testing::RecordBytes;
using testing::TempDir;
using testing::WriteBytes;

TEST(AnsiText, UnmappableCharactersBecomeQuestionMarksAndAreCounted) {
  struct Case {
    const char* what;
    std::string in;
    CsvEncoding encoding;
    std::string out;
    int32_t unmappable;
  } cases[] = {
      {"Latin-1 letters", "caf\xC3\xA9 \xC3\xBF", CsvEncoding::Utf8, "caf\xE9 \xFF", 0},
      {"the 0x80 block", "\xE2\x82\xAC \xC5\x93 \xE2\x80\x9C", CsvEncoding::Utf8, "\x80 \x9C \x93", 0},
      {"undefined bytes travel as C1 controls", "\xC2\x81\xC2\x9D", CsvEncoding::Utf8, "\x81\x9D", 0},
      {"a CJK character and an emoji",
       "a\xE4\xB8\xAD"
       "b\xF0\x9F\x98\x80",
       CsvEncoding::Utf8, "a?b?", 2},
      {"a C1 control the code page has a letter for", "\xC2\x80", CsvEncoding::Utf8, "?", 1},
      {"malformed bytes one by one", "\xE9\xC0\xAF", CsvEncoding::Utf8, "???", 3},
      {"Windows-1252 is taken as it stands", "caf\xE9\x80", CsvEncoding::Windows1252, "caf\xE9\x80", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t n = 0;
    EXPECT_EQ(AnsiText(c.in, c.encoding, &n), c.out);
    EXPECT_EQ(n, c.unmappable);
  }
}

TEST(CsvTargets, TheListAndTheCommandLineNames) {
  Settings settings;
  std::vector<std::string> captions;
  for (const CsvTargetItem& i : CsvTargetItems(settings)) captions.push_back(i.caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"TITLE", "ARTIST(S)", "MEDIA TYPE", "QUANTITY IN SET", "CATEGORY",
                                                "CATALOG NUMBER", "LOCATION", "INDUSTRY RATING", "PERSONAL RATING",
                                                "DATED", "VALUE", "NOTES"}));
  settings.TitleCaption.set("  Album ");
  EXPECT_EQ(CsvTargetItems(settings)[0].caption, "ALBUM");
  EXPECT_EQ(CsvTargetNamed(settings, "album"), CsvTarget::Title);
  EXPECT_EQ(CsvTargetNamed(settings, "title"), std::nullopt);
  EXPECT_EQ(CsvMatchEntry(3, "CATEGORY"), " 3 > CATEGORY");
  EXPECT_EQ(CsvFieldEntry(12, "Comedy"), " 12 > Comedy");
}

TEST(ParseCsvMatches, TakesNumberFieldPairs) {
  Settings settings;
  struct Case {
    const char* text;
    std::vector<std::pair<int32_t, CsvTarget>> matches;
    const char* error;
  } cases[] = {
      {"1=TITLE, 2=artist(s) ,5=NOTES,3=notes",
       {{1, CsvTarget::Title}, {2, CsvTarget::Artist}, {5, CsvTarget::Notes}, {3, CsvTarget::Notes}},
       ""},
      {"4=Personal Rating", {{4, CsvTarget::PersonalRating}}, ""},
      {"", {}, "Need Matches"},
      {"1TITLE", {}, "The match \"1TITLE\" is not of the form NUMBER=FIELD."},
      {"x=TITLE", {}, "The match \"x=TITLE\" is not of the form NUMBER=FIELD."},
      {"1=NAME",
       {},
       "\"NAME\" is not a field an import can fill; the fields are TITLE, ARTIST(S), MEDIA TYPE, "
       "QUANTITY IN SET, CATEGORY, CATALOG NUMBER, LOCATION, INDUSTRY RATING, PERSONAL RATING, "
       "DATED, VALUE, NOTES."},
      {"6=TITLE", {}, "Data field 6 is not in the file: its lines hold 5 fields."},
      {"0=TITLE", {}, "Data field 0 is not in the file: its lines hold 5 fields."},
      {"1=TITLE,1=NOTES", {}, "Data field 1 is matched twice."},
      {"1=VALUE,2=VALUE", {}, "VALUE is matched twice; only NOTES may take more than one data field."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<std::vector<CsvMatch>> r = ParseCsvMatches(c.text, settings, 5);
    EXPECT_EQ(r.status.message(), c.error);
    std::vector<std::pair<int32_t, CsvTarget>> got;
    for (const CsvMatch& m : r.outcome) got.emplace_back(m.data_field, m.target);
    if (r.status) {
      EXPECT_EQ(got, c.matches);
    }
  }
}

// The comma-delimited export's twelve columns, each matched to its own field.
std::vector<CsvMatch> EveryFieldInExportOrder() {
  using T = CsvTarget;
  return {{1, T::PersonalRating}, {2, T::Title},         {3, T::Artist},    {4, T::IndustryRating},
          {5, T::MediaType},      {6, T::CatalogNumber}, {7, T::Value},     {8, T::Quantity},
          {9, T::Dated},          {10, T::Location},     {11, T::Category}, {12, T::Notes}};
}

// Record `index` (0-based) of the bytes, converted with the matches.
ItemRecord Converted(const std::string& bytes, std::vector<CsvMatch> matches, CsvImportCount* count = nullptr,
                     CsvEncoding encoding = CsvEncoding::Windows1252, int index = 0) {
  CsvMemorySource source(bytes);
  CsvReader reader(source, encoding);
  for (int i = 0; i <= index; ++i) {
    Result<bool> next = reader.Next();
    EXPECT_TRUE(next.status && next.outcome) << next.status.message();
  }
  CsvImportCount local;
  ItemRecord out;
  ConvertCsvRecord(reader, matches, encoding, ItemRecord::Blank(), out, count ? *count : local);
  return out;
}

TEST(ConvertCsvRecord, RoutesEachMatchToItsOwnField) {
  using T = CsvTarget;
  const ItemRecord all =
      Converted(R"(" 8","T","A","PG","CD","C-1"," 3.5"," 2","1995","Shelf","Jazz","N")", EveryFieldInExportOrder());
  EXPECT_EQ(all.Personal_Rating, 8);
  EXPECT_EQ(all.Title.trimmed(), "T");
  EXPECT_EQ(all.Artist.trimmed(), "A");
  EXPECT_EQ(all.Rated.trimmed(), "PG");
  EXPECT_EQ(all.Media_Type.trimmed(), "CD");
  EXPECT_EQ(all.Catalog_Number.trimmed(), "C-1");
  EXPECT_EQ(all.Value, 3.5);
  EXPECT_EQ(all.Qty_in_Set, 2);
  EXPECT_EQ(all.Dated.trimmed(), "1995");
  EXPECT_EQ(all.Location.trimmed(), "Shelf");
  EXPECT_EQ(all.Category.trimmed(), "Jazz");
  EXPECT_EQ(all.Notes.trimmed_right(), "N");
  EXPECT_TRUE(all.On_Loan_To.blank());

  // Unmatched fields keep the blank record's values.
  const ItemRecord one = Converted("x,y", {{2, T::Title}});
  EXPECT_EQ(one, [] {
    ItemRecord r = ItemRecord::Blank();
    r.Title.set("y");
    return r;
  }());

  // A title caption that ends like another item's name fills only its own field.
  Settings settings;
  settings.TitleCaption.set("Type");
  ASSERT_EQ(CsvTargetNamed(settings, "MEDIA TYPE"), T::MediaType);
  const ItemRecord typed = Converted("CD,x", {{1, T::MediaType}});
  EXPECT_EQ(typed.Media_Type.trimmed(), "CD");
  EXPECT_TRUE(typed.Title.blank());
  settings.TitleCaption.set("Rating");
  const ItemRecord rated = Converted("7,x", {{1, T::PersonalRating}});
  EXPECT_EQ(rated.Personal_Rating, 7);
  EXPECT_TRUE(rated.Title.blank());
}

TEST(ConvertCsvRecord, NotesLineBreaksAndWidths) {
  using T = CsvTarget;
  {
    SCOPED_TRACE("two data fields to NOTES in match order, CR LF between them");
    const ItemRecord r = Converted("first,second", {{2, T::Notes}, {1, T::Notes}});
    EXPECT_EQ(r.Notes.trimmed_right(), "second\r\nfirst");
  }
  {
    SCOPED_TRACE("a quoted break stays in NOTES and is a blank elsewhere");
    const ItemRecord r = Converted("\"l1\nl2\",\"t1\r\nt2\"", {{1, T::Notes}, {2, T::Title}});
    EXPECT_EQ(r.Notes.trimmed_right(), "l1\r\nl2");
    EXPECT_EQ(r.Title.trimmed_right(), "t1 t2");
  }
  {
    SCOPED_TRACE("texts cut to their field's width");
    const ItemRecord r = Converted(std::string(60, 't') + "," + std::string(1200, 'n') + "," + "ABCDEFG",
                                   {{1, T::Title}, {2, T::Notes}, {3, T::IndustryRating}});
    EXPECT_EQ(r.Title.stored(), std::string(50, 't'));
    EXPECT_EQ(r.Notes.stored(), std::string(1000, 'n'));
    EXPECT_EQ(r.Rated.stored(), "ABCDE");
  }
  {
    SCOPED_TRACE("a short ragged record leaves the missing field empty");
    const ItemRecord out = Converted("a,b\nc", {{1, T::Title}, {2, T::Artist}}, nullptr, CsvEncoding::Windows1252, 1);
    EXPECT_EQ(out.Title.trimmed(), "c");
    EXPECT_TRUE(out.Artist.blank());
  }
  {
    SCOPED_TRACE("decoded as UTF-8, the unmappable counted");
    CsvImportCount count;
    const ItemRecord r = Converted("caf\xC3\xA9 \xE4\xB8\xAD,x", {{1, T::Title}}, &count, CsvEncoding::Utf8);
    EXPECT_EQ(r.Title.trimmed(), "caf\xE9 ?");
    EXPECT_EQ(count.unmappable, 1);
  }
}

// Blanks anywhere in a number are left out ("1 2 3" is 123); the first other
// character ends it. A number beyond what its field holds is stored as the
// nearest it can hold and counted, a rating or quantity as well as a value.
TEST(ConvertCsvRecord, NumbersTakeTheLeadingNumberRoundedAndLimited) {
  const double max = std::numeric_limits<double>::max();
  struct Case {
    const char* field;
    int16_t whole;
    double value;
    int limited;  // of the three fields (rating, quantity, value)
  } cases[] = {
      {" 7", 7, 7, 0},
      {"7.5", 8, 7.5, 0},
      {"6.5", 6, 6.5, 0},
      {"-2.5", -2, -2.5, 0},
      {"12.5 dollars", 12, 12.5, 0},
      {"$5", 0, 0, 0},
      {"1e3", 1000, 1000, 0},
      {"32767.4", 32767, 32767.4, 0},
      {"99999", 32767, 99999, 2},
      {"-40000", -32768, -40000, 2},
      {"1 2 3", 123, 123, 0},
      {"2 666", 2666, 2666, 0},
      {" - 5", -5, -5, 0},
      {"1 . 5", 2, 1.5, 0},
      {"1 e 3", 1000, 1000, 0},
      {"12 abc 3", 12, 12, 0},
      {"1,5", 1, 1, 0},
      {"1e400", 32767, max, 3},
      {"-1E+400", -32768, -max, 3},
      {"1.79769313486232E+308", 32767, max, 3},
      {"1.79769313486231E+308", 32767, 1.79769313486231e308, 2},
      {"1e-400", 0, 0, 0},
      {"0e99999", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    CsvImportCount count;
    const std::string line = std::string("\"") + c.field + "\",\"" + c.field + "\",\"" + c.field + "\"";
    const ItemRecord r =
        Converted(line, {{1, CsvTarget::PersonalRating}, {2, CsvTarget::Quantity}, {3, CsvTarget::Value}}, &count);
    EXPECT_EQ(r.Personal_Rating, c.whole);
    EXPECT_EQ(r.Qty_in_Set, c.whole);
    EXPECT_EQ(r.Value, c.value);
    EXPECT_EQ(count.limited, c.limited);
  }
}

struct CsvFixture : testing::EditedLibrary {
  using EditedLibrary::EditedLibrary;

  // The bytes as the file to import, read in the encoding found in them.
  Result<CsvImportCount> Import(const std::string& bytes, std::vector<CsvMatch> matches, bool header = false,
                                bool ragged = false, FileOps& ops = SystemFileOps()) {
    m = std::move(matches);
    CsvImportRequest q{library, Write(bytes), m, encoding, header, ragged, progress, nullptr, ops};
    return ImportCsvRecords(q);
  }
  // Writes the file to import; its path. `encoding` is the one found in it.
  std::string Write(const std::string& bytes) {
    testing::WriteBytes(csv, bytes);
    EXPECT_TRUE(file.Read(csv));
    encoding = file.detected();
    return csv;
  }
  void ExpectUnchanged() {
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(Files(), std::set<std::string>{"LIB.ZOR"});
  }

  TempDir source_dir;
  std::string csv = source_dir.file("list.csv");
  CsvFile file;
  CsvEncoding encoding = CsvEncoding::Windows1252;
  std::vector<CsvMatch> m;
  testing::RecordingProgress progress;
};

std::string Lines(int n, int fields = 2) {
  std::string out;
  for (int i = 1; i <= n; ++i) {
    out += "t" + std::to_string(i);
    for (int k = 1; k < fields; ++k) out += ",x";
    out += "\r\n";
  }
  return out;
}

TEST(ImportCsvRecords, ReplacesTheLibraryWithTheFilesRecords) {
  {
    SCOPED_TRACE("5 lines into a library of 20 records leave 5 records");
    CsvFixture f(20);
    Result<CsvImportCount> r = f.Import(Lines(5), {{1, CsvTarget::Title}});
    ASSERT_TRUE(r.status) << r.status.message();
    EXPECT_EQ(r.outcome.imported, 5);
    EXPECT_EQ(f.Titles(), (std::vector<std::string>{"t1", "t2", "t3", "t4", "t5"}));
    EXPECT_EQ(ReadBytes(f.path).size(), 4 * 1500u + ItemRecord::kSize);
    EXPECT_EQ(f.library.CurrentRecord, 1);
    EXPECT_EQ(f.progress.captions.back(), "Importing record #  5");
    EXPECT_EQ(f.Files(), std::set<std::string>{"LIB.ZOR"});
  }
  {
    SCOPED_TRACE("a one-line file without a line end imports that line");
    CsvFixture f(4);
    Result<CsvImportCount> r = f.Import("Only,x", {{1, CsvTarget::Title}});
    ASSERT_TRUE(r.status);
    EXPECT_EQ(f.Titles(), (std::vector<std::string>{"Only"}));
    EXPECT_EQ(CsvImportReport(r.outcome),
              "IMPORT Complete\r\n\r\n1 record was imported.  Not imported (no match): field 2.");
  }
  {
    SCOPED_TRACE("a blank line in the middle is skipped, not the end");
    CsvFixture f(2);
    Result<CsvImportCount> r = f.Import("a,x\r\nb,x\r\n\r\nc,x\r\n", {{1, CsvTarget::Title}});
    ASSERT_TRUE(r.status);
    EXPECT_EQ(f.Titles(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(CsvImportReport(r.outcome),
              "IMPORT Complete\r\n\r\n3 records were imported.  Not imported (no match): field 2.");
  }
  {
    SCOPED_TRACE("a first line of field names is left out");
    CsvFixture f(2);
    Result<CsvImportCount> r = f.Import("Title,Artist\nBlue Moon,X\n", {{1, CsvTarget::Title}}, true);
    ASSERT_TRUE(r.status);
    EXPECT_EQ(f.Titles(), (std::vector<std::string>{"Blue Moon"}));
  }
  {
    SCOPED_TRACE("without the option it is record 1");
    CsvFixture f(2);
    ASSERT_TRUE(f.Import("Title,Artist\nBlue Moon,X\n", {{1, CsvTarget::Title}}).status);
    EXPECT_EQ(f.Titles(), (std::vector<std::string>{"Title", "Blue Moon"}));
  }
  {
    SCOPED_TRACE("values limited are counted in the report");
    CsvFixture f(1);
    Result<CsvImportCount> r = f.Import("1,99999\n2,-99999\n3,4\n", {{2, CsvTarget::Quantity}});
    ASSERT_TRUE(r.status);
    EXPECT_EQ(CsvImportReport(r.outcome),
              "IMPORT Complete\r\n\r\n3 records were imported.  2 ratings or quantities lay outside -32768 to "
              "32767 and were limited to that range.  Not imported (no match): field 1.");
  }
  {
    SCOPED_TRACE("values beyond the double range are limited and counted with them");
    CsvFixture f(1);
    Result<CsvImportCount> r =
        f.Import("1,1e999\n2,-1e999\n99999,4\n", {{1, CsvTarget::Quantity}, {2, CsvTarget::Value}});
    ASSERT_TRUE(r.status);
    EXPECT_EQ(CsvImportReport(r.outcome),
              "IMPORT Complete\r\n\r\n3 records were imported.  3 numbers lay outside what their fields can hold "
              "(-32768 to 32767 for ratings and quantities, -1.79769313486231E+308 to 1.79769313486231E+308 for "
              "values) and were limited to that range.");
    ItemRecord got;
    ASSERT_EQ(f.library.ReadRecord(2, got), ReadResult::Ok);
    EXPECT_EQ(got.Value, -std::numeric_limits<double>::max());
    r.outcome.limited = r.outcome.limited_values = 1;
    EXPECT_EQ(CsvImportReport(r.outcome),
              "IMPORT Complete\r\n\r\n3 records were imported.  1 number lay outside what its field can hold "
              "(-32768 to 32767 for ratings and quantities, -1.79769313486231E+308 to 1.79769313486231E+308 for "
              "values) and was limited to that range.");
  }
}

TEST(ImportCsvRecords, ARaggedLine500IsRefusedNamingItAndNothingIsWritten) {
  std::string bytes = Lines(499, 3) + "t500,x\r\n" + Lines(20, 3);
  {
    CsvFixture f(3);
    Result<CsvImportCount> r = f.Import(bytes, {{1, CsvTarget::Title}});
    EXPECT_EQ(r.status.message(),
              "Inconsistency in ASCII file: line 500 holds 2 fields where line 1 holds 3.  Import aborted; the "
              "library is as it was.");
    EXPECT_TRUE(f.progress.captions.empty());
    f.ExpectUnchanged();
  }
  {
    SCOPED_TRACE("going on when asked to: missing fields empty, extra ones left out");
    CsvFixture f(3);
    Result<CsvImportCount> r =
        f.Import("a,b\nc\nd,e,f\n", {{1, CsvTarget::Title}, {2, CsvTarget::Artist}}, false, true);
    ASSERT_TRUE(r.status);
    EXPECT_EQ(f.Titles(), (std::vector<std::string>{"a", "c", "d"}));
    ItemRecord rec;
    ASSERT_EQ(f.library.ReadRecord(2, rec), ReadResult::Ok);
    EXPECT_TRUE(rec.Artist.blank());
  }
}

TEST(ImportCsvRecords, RefusalsAndDeclinesLeaveTheLibraryByteIdentical) {
  {
    SCOPED_TRACE("no matches");
    CsvFixture f(3);
    EXPECT_EQ(f.Import("a,b", {}).status.message(), kCsvNeedMatchesText);
    f.ExpectUnchanged();
  }
  {
    SCOPED_TRACE("a header line and nothing else");
    CsvFixture f(3);
    EXPECT_EQ(f.Import("a,b", {{1, CsvTarget::Title}}, true).status.message(), kImportNothingText);
    f.ExpectUnchanged();
  }
  {
    SCOPED_TRACE("another station has the library open");
    CsvFixture f(3);
    Library other;
    ASSERT_TRUE(other.OpenLibraryFile(f.path));
    EXPECT_EQ(f.Import("a,b", {{1, CsvTarget::Title}}).status.message(), kImportNeedsLibraryAlone);
    f.ExpectUnchanged();
  }
  {
    SCOPED_TRACE("the \"?\" characters declined, then accepted");
    CsvFixture f(3);
    const std::string csv = f.Write("\xE4\xB8\xAD\xE4\xB8\xAD,caf\xC3\xA9\nb,\xE4\xB8\xAD\n");
    const CsvMatch m[] = {{1, CsvTarget::Title}, {2, CsvTarget::Notes}};
    int32_t asked = -1;
    CsvImportRequest q{f.library, csv,   m,          CsvEncoding::Utf8,
                       false,     false, f.progress, [&asked](int32_t n) { return asked = n, false; }};
    Result<CsvImportCount> r = ImportCsvRecords(q);
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(r.status.told());
    f.ExpectUnchanged();
    q.accept_unmappable = [](int32_t) { return true; };
    r = ImportCsvRecords(q);
    ASSERT_TRUE(r.status);
    EXPECT_EQ(r.outcome.unmappable, 3);
    EXPECT_EQ(f.Titles(), (std::vector<std::string>{"??", "b"}));
    EXPECT_NE(CsvImportReport(r.outcome).find("3 characters have no Windows-1252 form and were stored as \"?\"."),
              std::string::npos);
  }
}

TEST(ImportCsvRecords, AFailureOrAKillBeforeTheCommitLeavesTheLibraryAsItWas) {
  // Records go out in spans of 87 slots: 200 lines take three.
  const std::string bytes = Lines(200);
  struct Case {
    const char* name;
    int writes_left;
    bool fail_rename;
  } cases[] = {{"disk full at the first span of records", 0, false},
               {"disk full half-way (the second span)", 1, false},
               {"disk full at the commit's header", 3, false},
               {"rename refused at the commit", 1 << 30, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto budget = std::make_shared<testing::WriteBudget>();
    CsvFixture f(3, testing::FailingOpener(budget));
    budget->writes_left = c.writes_left;
    testing::FailingFileOps ops;
    ops.fail_rename = c.fail_rename;
    Result<CsvImportCount> r = f.Import(bytes, {{1, CsvTarget::Title}}, false, false, ops);
    EXPECT_FALSE(r.status);
    EXPECT_NE(r.status.message().find(f.path), std::string::npos) << r.status.message();
    f.ExpectUnchanged();
  }
  TempDir dir;
  const std::string path = dir.file("LIB.ZOR");
  const std::string before = LibraryBytes(
      {RecordBytes::Blank().title("old").record_count(2).edit_lock(true), RecordBytes::Blank().title("old 2")});
  TempDir source_dir;
  const std::string csv = source_dir.file("list.csv");
  WriteBytes(csv, bytes);
  // Run here once, never killed, it shows what it leaves when it gets through.
  auto command = [&](int fatal) {
    Library lib(testing::KillingOpener(fatal));
    lib.EditMode = true;
    if (!lib.OpenLibraryFile(path)) return;
    testing::RecordingProgress progress;
    const CsvMatch m[] = {{1, CsvTarget::Title}};
    (void)ImportCsvRecords({lib, csv, m, CsvEncoding::Windows1252, false, false, progress});
  };
  WriteBytes(path, before);
  command(0);
  const std::string after = ReadBytes(path);
  ASSERT_NE(after, before);
  const int kills = testing::KillRewriteAtEveryWrite(path, before, after, command);
  // Killed between the spans too: three spans of records, then the header.
  EXPECT_GE(kills, 4);
}

// The program's own export read back with the twelve fields matched to the
// fields they came from.
TEST(ImportCsvRecords, TheExportOfALibraryImportsBackField_for_field) {
  TempDir src_dir;
  const std::string src = src_dir.file("SRC.ZOR");
  const std::vector<std::string> records = {
      RecordBytes::Blank()
          .record_count(3)
          .title("Blue Moon")
          .artist("  Lead blanks")
          .rated("PG")
          .personal_rating(8)
          .media_type("CD")
          .catalog_number("C-1")
          .value(12.5)
          .qty_in_set(2)
          .dated("1995")
          .location("Shelf")
          .category("Jazz")
          .notes("line 1\r\nline 2"),
      RecordBytes::Blank()
          .title("Say \"hi\", then")
          .personal_rating(-3)
          .value(0.25)
          .qty_in_set(0)
          .notes("caf\xE9 \x80"),
      RecordBytes::Blank().title("Empty").value(-1e6).on_loan_to("Someone"),
  };
  WriteBytes(src, LibraryBytes(records));
  Library source;
  ASSERT_TRUE(source.OpenLibraryFile(src));
  testing::RecordingProgress progress;
  const fs::path csv = src_dir.path() / kCommaFileName;
  ASSERT_TRUE(WriteCommaDelimitedFile(source, csv, progress).status);

  CsvFixture f(1);
  const Result<CsvImportCount> r = f.Import(ReadBytes(csv.string()), EveryFieldInExportOrder());
  ASSERT_TRUE(r.status) << r.status.message();
  ASSERT_EQ(f.library.record_count(), 3);
  for (int32_t i = 1; i <= 3; ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    ItemRecord want, got;
    ASSERT_EQ(source.ReadRecord(i, want), ReadResult::Ok);
    ASSERT_EQ(f.library.ReadRecord(i, got), ReadResult::Ok);
    EXPECT_EQ(got.Personal_Rating, want.Personal_Rating);
    EXPECT_EQ(got.Value, want.Value);
    EXPECT_EQ(got.Qty_in_Set, want.Qty_in_Set);
    for (ItemField field : {ItemField::Artist, ItemField::Rated, ItemField::Media_Type, ItemField::Catalog_Number,
                            ItemField::Dated, ItemField::Location, ItemField::Category})
      // Quoted fields lose their blanks at both ends (the leading blanks the export keeps).
      EXPECT_EQ(Trim(Text(got, field)), Trim(Text(want, field))) << FieldInfo(field).name;
    EXPECT_TRUE(got.On_Loan_To.blank());
  }
  ItemRecord got;
  ASSERT_EQ(f.library.ReadRecord(1, got), ReadResult::Ok);
  EXPECT_EQ(got.Title.trimmed(), "Blue Moon");
  EXPECT_EQ(got.Notes.trimmed_right(), "line 1  line 2");  // line breaks come back as blanks
  ASSERT_EQ(f.library.ReadRecord(2, got), ReadResult::Ok);
  EXPECT_EQ(got.Title.trimmed(), "Say 'hi', then");  // the export's apostrophe
  EXPECT_EQ(got.Notes.trimmed_right(), "caf\xE9 \x80");
}

// The largest values leave as texts that come back as numbers (where the
// rounding to 15 digits once gave " 2E+308", read back as 0); what is no number
// leaves as 0 and is counted.
TEST(ImportCsvRecords, TheLargestValuesComeBackFromTheExport) {
  TempDir src_dir;
  const std::string src = src_dir.file("SRC.ZOR");
  const double max = std::numeric_limits<double>::max();
  const double values[] = {max, -max, std::numeric_limits<double>::infinity(), std::nan(""), 1e308};
  std::vector<std::string> records;
  for (double v : values) records.push_back(RecordBytes::Blank().record_count(std::size(values)).value(v));
  WriteBytes(src, LibraryBytes(records));
  Library source;
  ASSERT_TRUE(source.OpenLibraryFile(src));
  testing::RecordingProgress progress;
  const fs::path csv = src_dir.path() / kCommaFileName;
  const Result<ExportCount> exported = WriteCommaDelimitedFile(source, csv, progress);
  ASSERT_TRUE(exported.status);
  EXPECT_EQ(exported.outcome.bad_values, 2);

  CsvFixture f(1);
  const Result<CsvImportCount> r = f.Import(ReadBytes(csv.string()), {{7, CsvTarget::Value}});
  ASSERT_TRUE(r.status) << r.status.message();
  EXPECT_EQ(r.outcome.limited, 0);
  const double back[] = {1.79769313486231e308, -1.79769313486231e308, 0, 0, 1e308};
  for (int32_t i = 1; i <= static_cast<int32_t>(std::size(back)); ++i) {
    ItemRecord got;
    ASSERT_EQ(f.library.ReadRecord(i, got), ReadResult::Ok);
    EXPECT_EQ(got.Value, back[i - 1]) << "record " << i;
  }
}

TEST(OpenCsvForImport, TheMenuCommandsChecksInOrder) {
  TempDir dir;
  WriteBytes(dir.file("good.csv"), "a,b\r\nc,d\r\n");
  WriteBytes(dir.file("GOOD.TXT"), "a,b\r\n");
  WriteBytes(dir.file("one.csv"), "a");
  WriteBytes(dir.file("plain.txt"), "no commas here\r\n");
  WriteBytes(dir.file("ragged.csv"), "a,b\r\nc,d,e\r\n");
  WriteBytes(dir.file("data.dat"), "a,b\r\n");
  struct Case {
    const char* file;
    int records;
    std::vector<std::pair<std::string, Answer>> script;
    CsvOpenOutcome outcome;
  } cases[] = {
      {"data.dat", 1, {{kCsvNotCsvNameText, Answer::Ok}}, CsvOpenOutcome::Refused},
      {"missing.csv", 1, {{kImportFileMissingText, Answer::Ok}}, CsvOpenOutcome::Refused},
      {"one.csv", 1, {{kImportFileMissingText, Answer::Ok}}, CsvOpenOutcome::Refused},
      {"plain.txt", 1, {{kCsvNotTrueText, Answer::Ok}}, CsvOpenOutcome::Refused},
      {"ragged.csv",
       1,
       {{"Inconsistency in ASCII file: line 2 holds 3 fields where line 1 holds 2.  Import anyway, "
         "leaving out the extra fields and leaving the missing fields empty?",
         Answer::No}},
       CsvOpenOutcome::Declined},
      {"ragged.csv",
       2,
       {{"Inconsistency in ASCII file: line 2 holds 3 fields where line 1 holds 2.  Import anyway, "
         "leaving out the extra fields and leaving the missing fields empty?",
         Answer::Yes},
        {kImportOverwriteText, Answer::Yes}},
       CsvOpenOutcome::Ready},
      {"good.csv", 2, {{kImportOverwriteText, Answer::No}}, CsvOpenOutcome::Declined},
      {"good.csv", 1, {}, CsvOpenOutcome::Ready},
      {"GOOD.TXT", 2, {{kImportOverwriteText, Answer::Yes}}, CsvOpenOutcome::Ready},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CsvFixture f(c.records);
    testing::ScriptedPrompts prompts{[](const std::string& m) { ADD_FAILURE() << m; }};
    for (const auto& [text, answer] : c.script) prompts.expect_message(text, answer);
    CsvFile file;
    EXPECT_EQ(OpenCsvForImport(dir.path() / c.file, f.library, prompts, file), c.outcome);
    prompts.verify();
    if (!prompts.messages().empty() && c.outcome == CsvOpenOutcome::Refused) {
      EXPECT_EQ(prompts.messages()[0].icon, Icon::Stop);
    }
    f.ExpectUnchanged();
  }
  EXPECT_FALSE(fs::exists(dir.path() / "missing.csv"));
}

}  // namespace
}  // namespace vantrel
