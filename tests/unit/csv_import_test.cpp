// SPDX-License-Identifier: GPL-3.0-or-later
// IMPORT from ASCII (comma delimited): what the import leaves in the library,
// including when it is refused, declined or stopped part-way. (How a field is
// converted: csv_convert_test; how a file splits into records and fields:
// csv_reader_test.)
#include "exchange/csv_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

#include "exchange/csv_export.h"
#include "exchange/import_common.h"
#include "storage/item_fields.h"
#include "storage/safe_file.h"
#include "csv_export_columns.h"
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

using testing::EveryFieldInExportOrder;

// A library under test together with a comma delimited file to import into it. The constructors
// are the inherited ones: the tests pass the number of records the library starts with and, for
// write failures, an opener as well. The import file stands in a directory of its own, so that it
// does not turn up in the listing ExpectUnchanged compares.
struct CsvFixture : testing::EditedLibrary {
  using EditedLibrary::EditedLibrary;

  // The bytes as the file to import, read in the encoding found in them.
  Result<CsvImportCount> Import(const std::string& bytes, std::vector<CsvMatch> matches, bool header = false,
                                bool ragged = false, FileOps& ops = SystemFileOps()) {
    // Kept in a member because it outlives the call: a request that merely views its matches still
    // finds them while the import runs.
    m = std::move(matches);
    // The order inside the braces matters. A braced list is evaluated from left to right, so Write
    // has stored the file and set `encoding` before `encoding` is read two places further on; read
    // earlier, it would be the encoding of the previous file. The nullptr stands where a test can
    // pass the question about characters that cannot be stored.
    CsvImportRequest q{library, Write(bytes), m, encoding, header, ragged, progress, nullptr, ops};
    return ImportCsvRecords(q);
  }
  // Writes the file to import; its path. `encoding` is the one found in it.
  std::string Write(const std::string& bytes) {
    testing::WriteBytes(csv, bytes);
    // Read is needed for its side effect: detected() is taken from this pass over the bytes. A
    // failed read marks the test as failed but does not stop it.
    EXPECT_TRUE(file.Read(csv));
    encoding = file.detected();
    return csv;
  }
  // Two conditions, since either can break alone: the library's bytes equal `before`, and LIB.ZOR
  // is the one name Files() gives. A temporary file left behind by a stopped import therefore
  // fails the test even when the library itself is untouched.
  void ExpectUnchanged() {
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(Files(), std::set<std::string>{"LIB.ZOR"});
  }

  // Must stay declared before `csv`, whose initialiser calls it; members are initialised in the
  // order of their declaration.
  TempDir source_dir;
  std::string csv = source_dir.file("list.csv");
  CsvFile file;
  CsvEncoding encoding = CsvEncoding::Windows1252;
  std::vector<CsvMatch> m;
  testing::RecordingProgress progress;
};

// Builds n records whose first field is numbered from 1, so a title tells which line it came from.
// Lines(2, 3) gives "t1,x,x" and "t2,x,x", each ended by CR LF.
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
    // The file must shrink along with the library: four slots of 1500 bytes, then the fifth record
    // at its own size with no filling after it. Anything longer would mean that slots of the
    // former 20 records were still there.
    EXPECT_EQ(ReadBytes(f.path).size(), 4 * 1500u + ItemRecord::kSize);
    // The new library has five records, so a position kept from the 20 former ones could lie
    // beyond its end.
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
    // One record takes the singular wording. With no line of names, the column without a match is
    // reported by its number.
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
    // The same bytes as in the block before, with `header` left at false: the names become an
    // ordinary record and the count goes up by one.
    ASSERT_TRUE(f.Import("Title,Artist\nBlue Moon,X\n", {{1, CsvTarget::Title}}).status);
    EXPECT_EQ(f.Titles(), (std::vector<std::string>{"Title", "Blue Moon"}));
  }
  {
    SCOPED_TRACE("values limited are counted in the report");
    CsvFixture f(1);
    // 99999 lies above 32767 and -99999 below -32768, so two of the three quantities are limited;
    // the 4 passes as it is.
    Result<CsvImportCount> r = f.Import("1,99999\n2,-99999\n3,4\n", {{2, CsvTarget::Quantity}});
    ASSERT_TRUE(r.status);
    EXPECT_EQ(CsvImportReport(r.outcome),
              "IMPORT Complete\r\n\r\n3 records were imported.  2 ratings or quantities lay outside -32768 to "
              "32767 and were limited to that range.  Not imported (no match): field 1.");
  }
  {
    SCOPED_TRACE("values beyond the double range are limited and counted with them");
    CsvFixture f(1);
    // Three numbers are out of range, in two kinds: 1e999 and -1e999 exceed what a double holds,
    // and the quantity 99999 exceeds 32767. Once a value is among them, the report changes to the
    // longer wording that gives both ranges.
    Result<CsvImportCount> r =
        f.Import("1,1e999\n2,-1e999\n99999,4\n", {{1, CsvTarget::Quantity}, {2, CsvTarget::Value}});
    ASSERT_TRUE(r.status);
    EXPECT_EQ(CsvImportReport(r.outcome),
              "IMPORT Complete\r\n\r\n3 records were imported.  3 numbers lay outside what their fields can hold "
              "(-32768 to 32767 for ratings and quantities, -1.79769313486231E+308 to 1.79769313486231E+308 for "
              "values) and were limited to that range.");
    ItemRecord got;
    ASSERT_EQ(f.library.ReadRecord(2, got), ReadResult::Ok);
    // The limit is the largest finite double with its sign kept, not an infinity.
    EXPECT_EQ(got.Value, -std::numeric_limits<double>::max());
    // One and the same number is described by both counters: `limited` is the total and
    // `limited_values` the part of it that are values. The report must say 1, not 2, and use the
    // singular.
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
    // Record 2 comes from the line "c", which has no second field for the artist.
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
    // With `header` on, the single line counts as names and no record remains. Going on would
    // replace three records with none.
    EXPECT_EQ(f.Import("a,b", {{1, CsvTarget::Title}}, true).status.message(), kImportNothingText);
    f.ExpectUnchanged();
  }
  {
    SCOPED_TRACE("another station has the library open");
    CsvFixture f(3);
    Library other;
    // `other` holds the same file open until the end of the block, so the import cannot have the
    // library to itself.
    ASSERT_TRUE(other.OpenLibraryFile(f.path));
    EXPECT_EQ(f.Import("a,b", {{1, CsvTarget::Title}}).status.message(), kImportNeedsLibraryAlone);
    f.ExpectUnchanged();
  }
  {
    SCOPED_TRACE("the \"?\" characters declined, then accepted");
    CsvFixture f(3);
    const std::string csv = f.Write("\xE4\xB8\xAD\xE4\xB8\xAD,caf\xC3\xA9\nb,\xE4\xB8\xAD\n");
    const CsvMatch m[] = {{1, CsvTarget::Title}, {2, CsvTarget::Notes}};
    // Starts at a number no count can have, so a question that was never asked shows up in the
    // check below.
    int32_t asked = -1;
    // The last member notes the count it is given and then answers no: the comma expression
    // returns its right-hand side, false.
    CsvImportRequest q{f.library, csv,   m,          CsvEncoding::Utf8,
                       false,     false, f.progress, [&asked](int32_t n) { return asked = n, false; }};
    Result<CsvImportCount> r = ImportCsvRecords(q);
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(r.status.told());
    f.ExpectUnchanged();
    // The same request goes in again with only the answer changed, which also shows that a
    // declined import leaves the library open and fit for another one.
    q.accept_unmappable = [](int32_t) { return true; };
    r = ImportCsvRecords(q);
    ASSERT_TRUE(r.status);
    EXPECT_EQ(r.outcome.unmappable, 3);
    // One "?" stands for one character, not for one byte: the two characters of this title take
    // six bytes in the file.
    EXPECT_EQ(f.Titles(), (std::vector<std::string>{"??", "b"}));
    EXPECT_NE(CsvImportReport(r.outcome).find("3 characters have no Windows-1252 form and were stored as \"?\"."),
              std::string::npos);
  }
}

TEST(ImportCsvRecords, AFailureOrAKillBeforeTheCommitLeavesTheLibraryAsItWas) {
  // Records go out in spans of 87 slots: 200 lines take three.
  const std::string bytes = Lines(200);
  // `writes_left` is the number of writes that succeed before one fails. The 200 lines go out as
  // spans of 87, 87 and 26 records, so 0 stops the first span, 1 the second, and 3 lets all the
  // records through and stops the header. In the rename case the budget is too large to run out,
  // which leaves the rename as the one step that fails.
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
    // Set once the fixture stands, so that the limit bears on the import and not on the setting
    // up. The opener shares this budget object and sees the change.
    budget->writes_left = c.writes_left;
    testing::FailingFileOps ops;
    ops.fail_rename = c.fail_rename;
    Result<CsvImportCount> r = f.Import(bytes, {{1, CsvTarget::Title}}, false, false, ops);
    EXPECT_FALSE(r.status);
    // The message has to name the library's path, whichever step failed.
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
    // `fatal` picks the write at which the process is killed; 0 lets the run go through, as the
    // first call below relies on.
    Library lib(testing::KillingOpener(fatal));
    lib.EditMode = true;
    // Returning quietly is enough: in the run that is not killed, a library that did not open
    // would stay as it was and be caught by the comparison of `after` with `before`.
    if (!lib.OpenLibraryFile(path)) return;
    testing::RecordingProgress progress;
    const CsvMatch m[] = {{1, CsvTarget::Title}};
    (void)ImportCsvRecords({lib, csv, m, CsvEncoding::Windows1252, false, false, progress});
  };
  WriteBytes(path, before);
  command(0);
  const std::string after = ReadBytes(path);
  // If the import changed nothing, the state before and the state after would be the same, and the
  // kills below would prove nothing.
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
  // Each record has its own purpose. The first fills all twelve exported fields, with leading
  // blanks and a line break among them; the second has double quotes, a negative rating, a
  // quantity of 0 and bytes above 0x7F; the third has a loan entry, which is not among the matched
  // fields. The first one carries the record count.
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
    // Compared exactly: 12.5, 0.25 and -1e6 have short decimal forms that a double holds without
    // rounding.
    EXPECT_EQ(got.Value, want.Value);
    EXPECT_EQ(got.Qty_in_Set, want.Qty_in_Set);
    // Title and Notes are left out of this list because the export alters them; they are compared
    // with their altered texts further down.
    for (ItemField field : {ItemField::Artist, ItemField::Rated, ItemField::Media_Type, ItemField::Catalog_Number,
                            ItemField::Dated, ItemField::Location, ItemField::Category})
      // Quoted fields lose their blanks at both ends (the leading blanks the export keeps).
      EXPECT_EQ(Trim(Text(got, field)), Trim(Text(want, field))) << FieldInfo(field).name;
    // Record 3 was lent to "Someone" in the source, yet comes back blank, because no match fills
    // the loan field.
    EXPECT_TRUE(got.On_Loan_To.blank());
  }
  ItemRecord got;
  ASSERT_EQ(f.library.ReadRecord(1, got), ReadResult::Ok);
  EXPECT_EQ(got.Title.trimmed(), "Blue Moon");
  EXPECT_EQ(got.Notes.trimmed_right(), "line 1  line 2");  // line breaks come back as blanks
  ASSERT_EQ(f.library.ReadRecord(2, got), ReadResult::Ok);
  EXPECT_EQ(got.Title.trimmed(), "Say 'hi', then");  // the export's apostrophe
  // Both bytes above 0x7F return as they were. They do not form valid UTF-8, so the file is not
  // taken for it.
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
  // The infinity and the NaN are the two that are no numbers. The largest doubles are numbers and
  // are not counted.
  EXPECT_EQ(exported.outcome.bad_values, 2);

  CsvFixture f(1);
  const Result<CsvImportCount> r = f.Import(ReadBytes(csv.string()), {{7, CsvTarget::Value}});
  ASSERT_TRUE(r.status) << r.status.message();
  // The largest double is 1.7976931348623157e308. Rounded to 15 digits it would end in 232 and lie
  // beyond the range; the text expected back ends in 231, lies within it, and needs no limiting.
  EXPECT_EQ(r.outcome.limited, 0);
  // In the order of `values`: the two extremes without their last digits, 0 for the infinity and
  // the NaN, and 1e308 unchanged.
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
  // One opening of a file. `records` is the size of the library: with 2 the overwrite question
  // comes up, with 1 it does not. `script` lists the messages expected, in order, each with its
  // answer; an empty one means that nothing may be asked. A file of a single byte gets the same
  // message as a missing one, and the question about uneven lines comes before the one about
  // overwriting.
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
    // A prompt that departs from the script is turned into a test failure here.
    testing::ScriptedPrompts prompts{[](const std::string& m) { ADD_FAILURE() << m; }};
    for (const auto& [text, answer] : c.script) prompts.expect_message(text, answer);
    CsvFile file;
    EXPECT_EQ(OpenCsvForImport(dir.path() / c.file, f.library, prompts, file), c.outcome);
    // Catches the opposite fault: a scripted message that was never shown.
    prompts.verify();
    if (!prompts.messages().empty() && c.outcome == CsvOpenOutcome::Refused) {
      EXPECT_EQ(prompts.messages()[0].icon, Icon::Stop);
    }
    // Holds for the Ready outcome too: opening only checks and asks, and the library is replaced
    // by the import that follows.
    f.ExpectUnchanged();
  }
  // Looking for the missing file must not create it.
  EXPECT_FALSE(fs::exists(dir.path() / "missing.csv"));
}

}  // namespace
}  // namespace vantrel
