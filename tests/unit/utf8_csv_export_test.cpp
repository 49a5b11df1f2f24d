// SPDX-License-Identifier: GPL-3.0-or-later
// ASCIICOM-UTF8.CSV: the line of a record byte for byte, the file of a library,
// the menu item's messages, and Python's csv module reading the columns back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/ansi_text.h"
#include "exchange/access_export.h"
#include "exchange/utf8_csv_export.h"
#include "storage/item_fields.h"
#include "storage/library_inspect.h"
#include "support/failing_file_ops.h"
#include "support/missing_code_page.h"
#include "support/record_bytes.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::FailingFileOps;
using testing::LibraryBytes;
using testing::ReadBytes;
using testing::RecordBytes;
using testing::RecordingProgress;
using testing::ScriptedPrompts;
using testing::TempDir;
using testing::WriteBytes;

// Checks the UTF-8 CSV export from the inside out: first one line built in memory, then a whole
// file on disk, then that file as Python parses it. The line tests build record bytes, decode them
// and compare the appended text byte for byte. The file tests share a fixture that writes a
// library into a temporary directory, opens it and runs the export with scripted prompts. The
// names below are spelled out by hand, so a renamed or moved column in the exporter shows up as a
// failure.
constexpr const char* kHeader =
    "Title,Artist,Category,Catalog_Number,Media_Type,Rated,Personal_Rating,On_Loan_To,Loaned_On,"
    "Last_Loaned_To,Date_Last_Borrowed,Times_Borrowed,Value,Qty_in_Set,Dated,Location,Notes";

// Decode gets a bare pointer and no length, so the builder has to hold a whole record.
ItemRecord Decoded(const RecordBytes& b) {
  return ItemRecord::Decode(reinterpret_cast<const uint8_t*>(b.bytes().data()));
}

// Starts from an empty string, so the result is exactly what one call appends. The lines expected
// below have no CR LF: the line end belongs to the file, not to the record.
std::string Line(const RecordBytes& b) {
  std::string out;
  AppendUtf8CsvLine(out, Decoded(b));
  return out;
}

// Rating 8, quantity 1, value 0, every text empty but what a case sets.
RecordBytes Plain() { return RecordBytes::Blank().personal_rating(8).value(0).qty_in_set(1); }

// The name line comes bare, without the UTF-8 mark and the CR LF that the file test expects around
// it.
TEST(Utf8CsvLine, TheHeaderNamesTheSeventeenFieldsAsTheAccessTable) { EXPECT_EQ(Utf8CsvHeaderLine(), kHeader); }

// Every text field is quoted, so a spreadsheet keeps "0415" or "8:46" as text;
// numbers stay bare.
TEST(Utf8CsvLine, QuotesEveryTextAndKeepsEveryByteOfIt) {
  struct Case {
    const char* what;
    RecordBytes record;
    std::string line;
  };
  // Ten fields, starting with the comma after the rating: four texts, 0,0,1 and three texts. With
  // the title, the five texts of empty_head and the rating that makes seventeen.
  const std::string empty_tail = ",\"\",\"\",\"\",\"\",0,0,1,\"\",\"\",\"\"";  // loan fields to notes, all empty
  // Carries no comma at either end, so the cases put in the ones next to the title and the rating.
  const std::string empty_head = "\"\",\"\",\"\",\"\",\"\"";                   // artist to rated
  // Strings with a NUL inside are built with an explicit length, since a plain literal would stop
  // at "Blue": 9 bytes and 41 of filling make the 50 of the title. The full-width case ends in a
  // comma at byte 50, so a text that fills its field and leaves no terminator must still be quoted
  // whole.
  const Case cases[] = {
      {"empty texts are two quotes", Plain(), "\"\"," + empty_head + ",8" + empty_tail},
      {"every field in table order",
       Plain()
           .title("T")
           .artist("A")
           .category("Jazz")
           .catalog_number("C-1")
           .media_type("CD")
           .rated("PG")
           .on_loan_to("Ann")
           .loaned_on("10-25-1995")
           .last_loaned_to("Bob")
           .date_last_borrowed("01-02-1996")
           .times_borrowed(4)
           .value(12.5)
           .qty_in_set(2)
           .dated("1995")
           .location("Shelf")
           .notes("N"),
       "\"T\",\"A\",\"Jazz\",\"C-1\",\"CD\",\"PG\",8,\"Ann\",\"10-25-1995\",\"Bob\",\"01-02-1996\",4,12.5,2,\"1995\","
       "\"Shelf\",\"N\""},
      {"digits that look like a number stay a quoted text", Plain().title("8:46").catalog_number("0415"),
       "\"8:46\",\"\",\"\",\"0415\",\"\",\"\",8" + empty_tail},
      {"a comma inside the quotes", Plain().title("Smith, John"), "\"Smith, John\"," + empty_head + ",8" + empty_tail},
      {"quotes are doubled", Plain().title("12\" single"), "\"12\"\" single\"," + empty_head + ",8" + empty_tail},
      {"quote-comma-quote kept as it is", Plain().title("a\",\"b"),
       "\"a\"\",\"\"b\"," + empty_head + ",8" + empty_tail},
      {"line breaks of every kind kept inside quotes", Plain().notes("one\r\ntwo\nthree\rfour"),
       "\"\"," + empty_head + ",8,\"\",\"\",\"\",\"\",0,0,1,\"\",\"\",\"one\r\ntwo\nthree\rfour\""},
      {"notes ending in a quote", Plain().notes("say \"hi\""),
       "\"\"," + empty_head + ",8,\"\",\"\",\"\",\"\",0,0,1,\"\",\"\",\"say \"\"hi\"\"\""},
      {"NUL bytes inside and as filling are left out",
       Plain().raw(4, std::string("Blue\0Moon", 9) + std::string(41, '\0')),
       "\"BlueMoon\"," + empty_head + ",8" + empty_tail},
      {"leading blanks kept inside quotes, trailing ones trimmed", Plain().title("  x").artist("     "),
       "\"  x\"," + empty_head + ",8" + empty_tail},
      {"Windows-1252 letters as UTF-8, undefined bytes as C1 controls",
       Plain().title("Caf\xE9 \x80 \x9F").artist("\x81\x8D"),
       "\"Caf\xC3\xA9 \xE2\x82\xAC \xC5\xB8\",\"\xC2\x81\xC2\x8D\",\"\",\"\",\"\",\"\",8" + empty_tail},
      {"a full-width title", Plain().title(std::string(49, 'x') + ","),
       "\"" + std::string(49, 'x') + ",\"," + empty_head + ",8" + empty_tail},
  };
  for (const Case& c : cases) EXPECT_EQ(Line(c.record), c.line) << c.what;
}

// Random texts of every kind of byte a field holds, at every length up to its
// width, many of them longer than the sixteen bytes looked at in one step: each
// goes out as the text a reader shows (CleanText), in UTF-8, quoted, quotes
// doubled.
TEST(Utf8CsvLine, RandomTextsGoOutAsTheReaderShowsThem) {
  // A fixed seed gives the same texts on every run, so a failing round number can be reproduced.
  std::mt19937 rng(36);
  const std::string plain = "aZ09 ,.-";
  // Fourteen bytes taken by length, then the NUL joined on separately, because the bytes are drawn
  // by index and the NUL has to count in size().
  const std::string any = std::string("aZ09 ,\"\r\n\t\x80\xE9\xFF\x81", 14) + std::string(1, '\0');
  for (int round = 0; round < 400; ++round) {
    // All four numbers are set to zero, so the expected text can use a plain 0 for whatever is not
    // a text field.
    ItemRecord r = ItemRecord::Blank();
    r.Personal_Rating = 0;
    r.Qty_in_Set = 0;
    r.Times_Borrowed = 0;
    r.Value = 0;
    std::string expected;
    bool first = true;
    // Walks the columns in the order of the file, so the expected line tests the order as well as
    // the texts.
    for (ItemField f : kAccessColumns) {
      if (!first) expected += ',';
      first = false;
      if (KindOf(f) != FieldKind::Text) {
        expected += '0';
        continue;
      }
      // Mostly plain text, some with quotes, some with anything at all, at
      // random places (blanks and NULs in the tail included).
      const std::string& bytes = rng() % 3 == 0 ? any : plain;
      const bool quotes = rng() % 4 == 0;
      // The +1 lets the length reach the full width of the field, where no filling is left; length
      // 0 gives an empty text.
      std::string text(rng() % (FieldWidth(f) + 1), ' ');
      for (char& c : text) c = quotes && rng() % 8 == 0 ? '"' : bytes[rng() % bytes.size()];
      SetText(r, f, text);
      expected += '"';
      // The expectation is read back from the record, not taken from the random text, because
      // cleaning drops or trims some bytes. Doubling quotes after the conversion is sound: in
      // UTF-8 the byte of a quote does not occur inside a longer sequence.
      for (char c : AnsiToUtf8(CleanText(Text(r, f)))) {
        if (c == '"') expected += '"';
        expected += c;
      }
      expected += '"';
    }
    // Text already in the string must survive, which shows that the function appends and does not
    // overwrite.
    std::string line = "kept";
    AppendUtf8CsvLine(line, r);
    ASSERT_EQ(line, "kept" + expected) << "round " << round;
  }
}

// Every number in the fewest digits that read back as the very same value.
TEST(Utf8CsvLine, NumbersReadBackExactly) {
  const double max = std::numeric_limits<double>::max();
  // NaN and infinity are expected as 0, while minus zero keeps its sign. Near 1234567890123456
  // doubles lie 0.25 apart, so .7 is stored as .75 and the shorter .8 reads back as the same
  // value.
  const struct {
    RecordBytes record;
    const char* numbers;  // Personal_Rating ... Times_Borrowed,Value,Qty_in_Set
  } cases[] = {
      {Plain().value(0.1 + 0.2), "8|0|0.30000000000000004|1"},
      {Plain().value(0.25).qty_in_set(-3), "8|0|0.25|-3"},
      {Plain().value(max).personal_rating(-32768).qty_in_set(32767), "-32768|0|1.7976931348623157e+308|32767"},
      {Plain().value(-max).times_borrowed(std::numeric_limits<int32_t>::min()),
       "8|-2147483648|-1.7976931348623157e+308|1"},
      {Plain().value(5e-324).times_borrowed(std::numeric_limits<int32_t>::max()), "8|2147483647|5e-324|1"},
      {Plain().value(1e16), "8|0|1e+16|1"},
      {Plain().value(1234567890123456.7), "8|0|1234567890123456.8|1"},
      {Plain().value(-0.0), "8|0|-0|1"},
      {Plain().value(std::numeric_limits<double>::quiet_NaN()), "8|0|0|1"},
      {Plain().value(-std::numeric_limits<double>::infinity()), "8|0|0|1"},
  };
  for (const auto& c : cases) {
    const std::string line = Line(c.record);
    // Splitting at each comma works only because every text in these records is empty; a comma
    // inside quotes would shift the columns.
    std::vector<std::string> fields(1);
    for (char ch : line) {
      if (ch == ',') fields.emplace_back();
      else fields.back().push_back(ch);
    }
    // Must stop the test when it fails, since the fixed indexes below reach up to 13. Counted from
    // 0, the numbers stand at 6, 11, 12 and 13.
    ASSERT_EQ(fields.size(), 17u) << line;
    EXPECT_EQ(fields[6] + "|" + fields[11] + "|" + fields[12] + "|" + fields[13], c.numbers);
    const double value = NumberValue(Decoded(c.record), ItemField::Value);
    // NaN and infinity went out as 0 and cannot read back as themselves, so they are left out
    // here.
    if (std::isfinite(value)) {
      EXPECT_EQ(std::strtod(fields[12].c_str(), nullptr), value) << fields[12];
      // -0.0 == 0.0 is true, so the comparison above would miss a lost minus sign.
      EXPECT_EQ(std::signbit(std::strtod(fields[12].c_str(), nullptr)), std::signbit(value)) << fields[12];
    }
  }
}

class Utf8CsvExport : public ::testing::Test {
 protected:
  // Closes the library before its file is overwritten, as a test may call this twice. The tests
  // give the first record a record_count equal to the number of records. A failed ASSERT here
  // leaves only this helper; the calling test runs on.
  void Make(const std::vector<std::string>& records) {
    library_.Close();
    WriteBytes(dir_.file("LIB.ZOR"), LibraryBytes(records));
    ASSERT_TRUE(library_.OpenLibraryFile(dir_.file("LIB.ZOR")).ok());
  }
  std::string Csv() const { return ReadBytes(dir_.file(kUtf8CsvFileName)); }

  // Members are destroyed in reverse order, so the library goes before the directory that holds
  // its file.
  TempDir dir_;
  Library library_;
  RecordingProgress progress_;
  // Whatever the scripted prompts report through this callback becomes a test failure.
  ScriptedPrompts prompts_{[](const std::string& m) { ADD_FAILURE() << m; }};
};

TEST_F(Utf8CsvExport, TheFileIsTheMarkTheNamesAndOneCrLfRecordEach) {
  Make({Plain().title("One").record_count(3), Plain().title("Two, too"), Plain().notes("a\r\nb")});
  // The messages are scripted before the command runs, in the order they must appear; verify()
  // afterwards checks the script.
  prompts_
      .expect_message("ZOR will create a file called ASCIICOM-UTF8.CSV in the current directory.  Are you "
                      "READY TO PROCEED?",
                      Answer::Yes)
      .expect_message("The file ASCIICOM-UTF8.CSV has been created in the current directory.");
  EXPECT_EQ(ExportUtf8CsvCommand(library_, dir_.path(), prompts_, progress_), ExportResult::Written);
  prompts_.verify();
  // The fifteen fields between title and notes, with a comma at both ends. Each record below is
  // its title, this, and its notes.
  const std::string tail = ",\"\",\"\",\"\",\"\",\"\",8,\"\",\"\",\"\",\"\",0,0,1,\"\",\"\",";
  EXPECT_EQ(Csv(), std::string("\xEF\xBB\xBF") + kHeader + "\r\n" + "\"One\"" + tail + "\"\"\r\n" + "\"Two, too\"" +
                       tail + "\"\"\r\n\"\"" + tail + "\"a\r\nb\"\r\n");
  EXPECT_EQ(progress_.captions, std::vector<std::string>{kExportCaption});
  // Only the last step is fixed, so the exporter may report progress as finely as it likes.
  EXPECT_EQ(progress_.percents.back(), 100);

  // A second run replaces the file whole.
  Make({Plain().title("Only").record_count(1)});
  // Writes without asking, so no prompt is scripted. One record is shorter than the three before,
  // so leftovers of the first file would show at the end.
  ASSERT_TRUE(WriteUtf8CsvFile(library_, dir_.file(kUtf8CsvFileName), progress_).status.ok());
  EXPECT_EQ(Csv(), std::string("\xEF\xBB\xBF") + kHeader + "\r\n" + "\"Only\"" + tail + "\"\"\r\n");
}

TEST_F(Utf8CsvExport, NoWritesNothingAndAFailedWriteKeepsTheOlderFile) {
  Make({Plain().title("One").record_count(2), Plain().title("Two")});
  prompts_.expect_message_starting("ZOR will create a file called ASCIICOM-UTF8.CSV", Answer::No);
  EXPECT_EQ(ExportUtf8CsvCommand(library_, dir_.path(), prompts_, progress_), ExportResult::Declined);
  prompts_.verify();
  EXPECT_FALSE(std::filesystem::exists(dir_.file(kUtf8CsvFileName)));

  // The faults hit three stages: the write itself, the flush to disk and the final rename. All
  // must end alike, with the older file untouched.
  for (int fault = 0; fault < 3; ++fault) {
    SCOPED_TRACE(fault);
    WriteBytes(dir_.file(kUtf8CsvFileName), "older file\r\n");
    // Made anew in each round, so one fault does not carry over into the next.
    FailingFileOps ops;
    if (fault == 0) ops.fail_write_at = 1;
    if (fault == 1) ops.fail_fsync = true;
    if (fault == 2) ops.fail_rename = true;
    prompts_.expect_message_starting("ZOR will create a file called ASCIICOM-UTF8.CSV", Answer::Yes)
        .expect_message_starting("Could not write the file ");
    EXPECT_EQ(ExportUtf8CsvCommand(library_, dir_.path(), prompts_, progress_, ops), ExportResult::Failed);
    prompts_.verify();
    EXPECT_EQ(Csv(), "older file\r\n");
    // The two entries are the library and the older CSV file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2);  // no temporary left
  }
}

// Without the code page no letter beyond ASCII could be written right: the
// export refuses before it begins, and an older file stays.
TEST_F(Utf8CsvExport, WithoutTheCodePageNothingIsWritten) {
  Make({Plain().title("Caf\xE9").record_count(1)});
  WriteBytes(dir_.file(kUtf8CsvFileName), "older file\r\n");
  // Made after the library is open and kept until the end of the test, so the export and the
  // checks run under it.
  testing::MissingCodePage missing;
  Result<ExportCount> r = WriteUtf8CsvFile(library_, dir_.file(kUtf8CsvFileName), progress_);
  EXPECT_FALSE(r.status.ok());
  // rfind with position 0 can match only at the start, so this asks whether the message begins
  // with these words.
  EXPECT_EQ(r.status.message().rfind("Could not write the file ", 0), 0u) << r.status.message();
  EXPECT_EQ(Csv(), "older file\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2);
}

// What Python's csv module makes of the file: the rows as JSON, or nothing when
// python3 cannot be run (which fails the test: the check is not optional).
std::optional<nlohmann::json> PythonRows(const std::string& file) {
  // "utf-8-sig" drops the mark, which would otherwise stick to the first name, and newline=""
  // leaves CR LF inside quotes unchanged. The path stands in single quotes for the shell, so it
  // must not contain one. Error output is joined to the result so that a failure can show it.
  const std::string command = "python3 -c 'import csv, json, sys\n"
                              "with open(sys.argv[1], encoding=\"utf-8-sig\", newline=\"\") as f:\n"
                              "    print(json.dumps(list(csv.reader(f))))' '" +
                              file + "' 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return std::nullopt;
  std::string out;
  char buf[4096];
  // Reads to the end before pclose, so Python can finish writing however long the rows are.
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  // popen starts a shell and succeeds even without python3; the missing program shows only here,
  // as a nonzero exit code.
  if (pclose(p) != 0) {
    ADD_FAILURE() << "python3 failed: " << out;
    return std::nullopt;
  }
  // With exceptions off, bad JSON gives a discarded value, which the caller's is_array() check
  // catches.
  return nlohmann::json::parse(out, nullptr, false);
}

TEST_F(Utf8CsvExport, PythonsCsvModuleReadsTheRightColumns) {
  Make({Plain()
            .title("12\" single, remix")
            .artist("Zo\xEB \xC4rger")
            .notes("one\r\ntwo, \"three\"\r\n")
            .location("  Shelf 3")
            .value(0.1 + 0.2)
            .times_borrowed(-7)
            .record_count(3),
        Plain(),
        Plain()
            .raw(4, std::string("Blue\0Moon", 9))
            .category("Jazz\nBlues")
            .on_loan_to("Ann, Bob")
            .value(std::numeric_limits<double>::max())});
  ASSERT_TRUE(WriteUtf8CsvFile(library_, dir_.file(kUtf8CsvFileName), progress_).status.ok());
  std::optional<nlohmann::json> rows = PythonRows(dir_.file(kUtf8CsvFileName));
  ASSERT_TRUE(rows && rows->is_array()) << "python3 is needed for this test (scripts/install-deps.sh)";
  std::vector<std::string> header;
  // Cuts kHeader at its commas: q runs to the next comma or the end, and p then starts behind it.
  // At the end p stays on the terminating NUL, which stops the loop.
  for (const char *p = kHeader, *q; *p; p = *q ? q + 1 : q) {
    for (q = p; *q && *q != ','; ++q) {
    }
    header.emplace_back(p, q);
  }
  using Row = std::vector<std::string>;
  // csv.reader returns every field as a string, so the numbers stand here as text. Four rows in
  // all show that line breaks inside quotes did not split a record, and the CR LF that ends the
  // first notes is kept.
  const std::vector<Row> expected = {
      header,
      {"12\" single, remix", "Zo\xC3\xAB \xC3\x84rger", "", "", "", "", "8", "", "", "", "", "-7",
       "0.30000000000000004", "1", "", "  Shelf 3", "one\r\ntwo, \"three\"\r\n"},
      {"", "", "", "", "", "", "8", "", "", "", "", "0", "0", "1", "", "", ""},
      {"BlueMoon", "", "Jazz\nBlues", "", "", "", "8", "Ann, Bob", "", "", "", "0", "1.7976931348623157e+308", "1", "",
       "", ""},
  };
  EXPECT_EQ(rows->get<std::vector<Row>>(), expected);
}

}  // namespace
}  // namespace vantrel
