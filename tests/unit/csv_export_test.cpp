// SPDX-License-Identifier: GPL-3.0-or-later
// ASCIICOM.TXT: the line of a record, the file of a library, and the menu
// item's messages, on libraries built byte by byte.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "exchange/csv_export.h"
#include "support/failing_file_ops.h"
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

// Turns the builder's stored bytes into an ItemRecord the way a record from disk is decoded, so
// the expected lines below start from raw bytes and not from fields set in memory. The cast only
// changes the pointer type to the unsigned bytes Decode takes.
ItemRecord Decoded(const RecordBytes& b) {
  return ItemRecord::Decode(reinterpret_cast<const uint8_t*>(b.bytes().data()));
}

// A record with rating 8, nothing else but what each case sets.
RecordBytes Plain() { return RecordBytes::Blank().personal_rating(8).value(0).qty_in_set(1); }

// Each case compares the whole line, so a field that moves, vanishes or loses its quotes fails
// even where the case is about another field. Numbers keep a sign position: 1 is written as " 1"
// and -3 as "-3", while 0.25 becomes " .25" with no zero before the point.
TEST(CommaDelimitedLine, FieldsNumbersAndCleaning) {
  struct Case {
    const char* what;
    RecordBytes record;
    const char* line;
  };
  // The length 9 is given because a plain C string would end at the first NUL, after "Blue". Five
  // NULs follow as filling; the expected title "Blue Moon" shows the inner NUL turned into a blank
  // and the trailing ones dropped.
  const std::string nul_title = std::string("Blue\0Moon", 9) + std::string(5, '\0');
  // A double quote inside a field becomes an apostrophe, so the title a","b goes out as a','b and
  // cannot be taken for a field border. CR and LF become one blank each, which is why the breaks
  // in the notes leave two blanks. The loan fields set in the second case must not appear in its
  // line.
  const Case cases[] = {
      {"the Blue Moon record", Plain().title("Blue Moon").value(12.5),
       R"(" 8","Blue Moon","","","",""," 12.5"," 1","","","","")"},
      {"all twelve fields in order",
       Plain()
           .title("T")
           .artist("A")
           .rated("PG")
           .media_type("CD")
           .catalog_number("C-1")
           .value(3)
           .qty_in_set(2)
           .dated("1995")
           .location("Shelf")
           .category("Jazz")
           .notes("N")
           .on_loan_to("Loan")
           .last_loaned_to("Last")
           .times_borrowed(4),
       R"(" 8","T","A","PG","CD","C-1"," 3"," 2","1995","Shelf","Jazz","N")"},
      {"a quarter and a negative value", Plain().value(0.25).qty_in_set(-3),
       R"(" 8","","","","",""," .25","-3","","","","")"},
      {"a quote in a title, a comma kept", Plain().title("12\" single, remix"),
       R"(" 8","12' single, remix","","","",""," 0"," 1","","","","")"},
      {"a title holding quote-comma-quote", Plain().title("a\",\"b"),
       R"(" 8","a','b","","","",""," 0"," 1","","","","")"},
      {"notes of three lines", Plain().notes("one\r\ntwo\r\nthree"),
       R"(" 8","","","","",""," 0"," 1","","","","one  two  three")"},
      {"notes ending in a quote", Plain().notes("say \"hi\""), R"(" 8","","","","",""," 0"," 1","","","","say 'hi'")"},
      {"CR and LF in other fields", Plain().title("a\rb").location("x\ny"),
       R"(" 8","a b","","","",""," 0"," 1","","x y","","")"},
      {"NUL bytes inside and as filling", Plain().raw(4, nul_title),
       R"(" 8","Blue Moon","","","",""," 0"," 1","","","","")"},
      {"leading blanks stay, all blanks empty", Plain().title("  x").artist("     "),
       R"(" 8","  x","","","",""," 0"," 1","","","","")"},
      {"a rating of none", Plain().personal_rating(0), R"(" 0","","","","",""," 0"," 1","","","","")"},
  };
  for (const Case& c : cases) EXPECT_EQ(CommaDelimitedLine(Decoded(c.record)), c.line) << c.what;
}

// A Value that is no number goes out as 0, as the Access export stores it (the
// export counts them); the largest ones as 15 digits a reader takes back.
TEST(CommaDelimitedLine, GarbledAndLargestValues) {
  // The largest finite double has 309 digits before the point when written out, so these two cases
  // need the exponent form; its 15 digits round 1.7976931348623157 down to 1.79769313486231, which
  // still lies within the range of a double.
  const double max = std::numeric_limits<double>::max();
  const struct {
    double value;
    const char* field;
  } cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), " 0"},
      {std::numeric_limits<double>::infinity(), " 0"},
      {-std::numeric_limits<double>::infinity(), " 0"},
      {max, " 1.79769313486231E+308"},
      {-max, "-1.79769313486231E+308"},
  };
  // The value is stored through the record's bytes, so NaN and the infinities reach the line
  // function as they would from a garbled library file.
  for (const auto& c : cases) {
    std::string line = CommaDelimitedLine(Decoded(Plain().value(c.value)));
    // Twelve fields with two quotes each make 24; the count shows that an odd value leaves the
    // quoting whole. The next check then pins the text: its first piece ends in the opening quote
    // of the seventh field, and the piece after c.field begins with the closing one.
    EXPECT_EQ(std::count(line.begin(), line.end(), '"'), 24) << line;
    EXPECT_EQ(line, std::string(R"(" 8","","","","","",")") + c.field + R"("," 1","","","","")");
  }
}

// The quick number text of the export gives the same text as the general one.
TEST(CommaDelimitedLine, NumberTextsAsTheGeneralForm) {
  // Fixed values near the places where the form of the text may change: both zeros, fractions
  // below 1, the step from 15 to 16 digits at 1e15, small values such as 0.0001 and 0.00001, the
  // smallest positive double 5e-324, and sums and thirds that have no exact binary form.
  std::vector<double> values = {0.0,
                                -0.0,
                                0.5,
                                -0.5,
                                0.25,
                                12.5,
                                -3,
                                1e14,
                                999999999999999.0,
                                1e15,
                                0.0001,
                                0.00012345,
                                0.00001,
                                1.0 / 3,
                                2.0 / 3,
                                123456.789,
                                -1e-5,
                                1e300,
                                5e-324,
                                std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                0.1 + 0.2,
                                100,
                                1234567890123456.0};
  // The fixed start makes each run test the same values, so a failure can be repeated. It must not
  // be zero, since shifts and exclusive-ors of zero stay zero.
  uint64_t x = 88172645463325252ull;  // xorshift: values of every magnitude and digit count
  for (int i = 0; i < 20000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    // A whole number below 100,000,000 divided by 1 to 1000, which gives both whole values and
    // long fractions.
    const double mantissa = static_cast<double>(x % 100000000) / (1 + x % 1000);
    // The lowest bit picks the sign and five higher bits pick the power of ten: 0 gives 10^-16 and
    // 31 gives 10^15. The cast to int comes before the subtraction, because 0 - 16 in the unsigned
    // type would wrap to a huge exponent.
    values.push_back((x & 1 ? -1 : 1) * mantissa * std::pow(10.0, static_cast<int>(x >> 40 & 31) - 16));
    // Amounts with at most two decimals, from 0 to 999.99; a remainder of 12345 gives 123.45.
    values.push_back(static_cast<double>(x % 100000) / 100);  // prices
  }
  for (double v : values) {
    if (!std::isfinite(v)) continue;  // written as 0 (the test above)
    // A fresh string for each value, because AppendNumberText adds to what is already there.
    std::string quick;
    AppendNumberText(quick, v);
    // Stops at the first difference, where an EXPECT could report up to some 40,000 of them.
    ASSERT_EQ(quick, NumberText(v)) << v;
  }
  // Whole numbers passed as int64_t instead of double, with 0, a negative one, and the ends of the
  // 16-bit and 32-bit ranges at 32767 and -2147483648.
  for (int64_t v : {int64_t{0}, int64_t{-1}, int64_t{32767}, int64_t{-2147483648}}) {
    std::string quick;
    AppendNumberText(quick, v);
    EXPECT_EQ(quick, NumberText(v));
  }
}

// A library file in a fresh folder, open in a Library.
class CsvExport : public ::testing::Test {
 protected:
  // Closes the library before its file is rewritten, so that no open Library looks at bytes
  // changing under it, and a test can call this more than once. The ASSERT leaves only this
  // helper: after a failed open the calling test is marked failed but still runs on.
  void Make(const std::vector<std::string>& records) {
    library_.Close();
    WriteBytes(dir_.file("LIB.ZOR"), LibraryBytes(records));
    ASSERT_TRUE(library_.OpenLibraryFile(dir_.file("LIB.ZOR")).ok());
  }
  // Makes n records titled "Item 1" to "Item n", each carrying the count n, so the count agrees
  // with the file until a test replaces a record.
  static std::vector<std::string> Titled(int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) out.push_back(Plain().title("Item " + std::to_string(i)).record_count(n));
    return out;
  }
  std::string Csv() const { return ReadBytes(dir_.file(kCommaFileName)); }

  // Declared before library_ and so destroyed after it: the Library is gone before the folder that
  // holds its file.
  TempDir dir_;
  Library library_;
  RecordingProgress progress_;
  // A message handed to this callback fails the running test, so a prompt problem shows up even
  // where the test does not look for it.
  ScriptedPrompts prompts_{[](const std::string& m) { ADD_FAILURE() << m; }};
};

// Calls the file writer directly, without the prompts of the menu command, and checks the count,
// the bytes and the progress calls.
TEST_F(CsvExport, WritesOneCrLfLinePerRecordAndReplacesAnOlderFile) {
  std::vector<std::string> records = Titled(3);
  records[1] = Plain().title("Caf\xE9 \x80").record_count(3);  // Windows-1252 bytes as stored
  Make(records);
  Result<ExportCount> r = WriteCommaDelimitedFile(library_, dir_.file(kCommaFileName), progress_);
  ASSERT_TRUE(r.status.ok()) << r.status.message();
  EXPECT_EQ(r.outcome.exported, 3);
  EXPECT_EQ(r.outcome.missing, 0);
  // Begins with the quote that closes the title, so a line is the rating, the opening quote, the
  // title and then this.
  const std::string rest = R"(","","","",""," 0"," 1","","","","")";
  // The bytes E9 and 80 come out as they went in, with no change to UTF-8, and the last line ends
  // in CR LF too.
  EXPECT_EQ(Csv(),
            "\" 8\",\"Item 1" + rest + "\r\n\" 8\",\"Caf\xE9 \x80" + rest + "\r\n\" 8\",\"Item 3" + rest + "\r\n");
  EXPECT_EQ(progress_.captions, std::vector<std::string>{kExportCaption});
  EXPECT_EQ(progress_.percents.back(), 100);

  // A shorter export over the longer one: if the old file were written over without being cut or
  // replaced, the lines of items 2 and 3 would remain at its end.
  Make(Titled(1));
  ASSERT_TRUE(WriteCommaDelimitedFile(library_, dir_.file(kCommaFileName), progress_).status.ok());
  EXPECT_EQ(Csv(), "\" 8\",\"Item 1" + rest + "\r\n");
}

TEST_F(CsvExport, ACountBeyondTheFileExportsTheRecordsPresentAndSaysSo) {
  std::vector<std::string> records = Titled(3);
  // Only the first record claims 5, the other two still say 3; the 5 in the message therefore
  // comes from the first record.
  records[0] = Plain().title("Item 1").record_count(5);
  Make(records);
  prompts_
      .expect_message("ZOR will create a file called ASCIICOM.TXT in the current directory.  Are you READY TO PROCEED?",
                      Answer::Yes)
      .expect_message("The file ASCIICOM.TXT has been created in the current directory.  The library file holds "
                      "only 3 of its 5 records; 3 were exported.");
  EXPECT_EQ(ExportCommaDelimitedCommand(library_, dir_.path(), prompts_, progress_), ExportResult::Written);
  prompts_.verify();
  const std::string csv = Csv();
  // One line feed per exported record, so the two absent records leave no empty lines behind.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);
}

TEST_F(CsvExport, ValuesThatAreNotNumbersAreWrittenAsZeroAndCounted) {
  const double inf = std::numeric_limits<double>::infinity();
  // NaN and both infinities give the 3 of the message, while 2.5 is finite and is written as it
  // is. All four records are still exported.
  Make({Plain().title("a").value(std::numeric_limits<double>::quiet_NaN()).record_count(4),
        Plain().title("b").value(inf), Plain().title("c").value(-inf), Plain().title("d").value(2.5)});
  prompts_.expect_message_starting("ZOR will create a file called ASCIICOM.TXT", Answer::Yes)
      .expect_message("The file ASCIICOM.TXT has been created in the current directory.  3 records have a Value "
                      "that is not a number; they were exported as 0.");
  EXPECT_EQ(ExportCommaDelimitedCommand(library_, dir_.path(), prompts_, progress_), ExportResult::Written);
  prompts_.verify();
  const std::string rest = R"(","","","",""," 0"," 1","","","","")"
                           "\r\n";
  EXPECT_EQ(Csv(), "\" 8\",\"a" + rest + "\" 8\",\"b" + rest + "\" 8\",\"c" + rest +
                       R"(" 8","d","","","",""," 2.5"," 1","","","","")"
                       "\r\n");
}

TEST_F(CsvExport, NoAtTheConfirmationWritesNothing) {
  Make(Titled(2));
  prompts_.expect_message_starting("ZOR will create a file called ASCIICOM.TXT", Answer::No);
  EXPECT_EQ(ExportCommaDelimitedCommand(library_, dir_.path(), prompts_, progress_), ExportResult::Declined);
  prompts_.verify();
  EXPECT_FALSE(std::filesystem::exists(dir_.file(kCommaFileName)));
  // The answer comes before the work: after a No, not even the progress display has been started.
  EXPECT_EQ(progress_.begins, 0);
}

TEST_F(CsvExport, AFailedWriteKeepsTheOlderFileAndNamesIt) {
  Make(Titled(200));
  struct Fault {
    const char* what;
    void (*arm)(FailingFileOps&);
  };
  // Three stages at which a write can fail. The lambdas capture nothing, which lets them convert
  // to the plain function pointers in Fault.
  const Fault faults[] = {{"first write", [](FailingFileOps& o) { o.fail_write_at = 1; }},
                          {"flush", [](FailingFileOps& o) { o.fail_fsync = true; }},
                          {"rename", [](FailingFileOps& o) { o.fail_rename = true; }}};
  for (const Fault& f : faults) {
    // Put back for each fault, so every round starts from the same older file and its check does
    // not lean on the round before.
    WriteBytes(dir_.file(kCommaFileName), "older file\r\n");
    // A new object per round; a fault armed earlier would otherwise still be set in the next one.
    FailingFileOps ops;
    f.arm(ops);
    prompts_.expect_message_starting("ZOR will create a file called ASCIICOM.TXT", Answer::Yes)
        .expect_message_starting("Could not write the file ");
    EXPECT_EQ(ExportCommaDelimitedCommand(library_, dir_.path(), prompts_, progress_, ops), ExportResult::Failed)
        << f.what;
    prompts_.verify();
    // back() on an empty list is undefined, so the test stops here if no message was shown.
    ASSERT_FALSE(prompts_.messages().empty());
    EXPECT_NE(prompts_.messages().back().text.find(kCommaFileName), std::string::npos) << f.what;
    EXPECT_EQ(prompts_.messages().back().icon, Icon::Stop) << f.what;
    EXPECT_EQ(Csv(), "older file\r\n") << f.what;
    // The two entries are the library and the older export.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2) << f.what;  // no temporary
  }
}

}  // namespace
}  // namespace vantrel
