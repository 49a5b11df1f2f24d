// SPDX-License-Identifier: GPL-3.0-or-later
// The Access menu item around the writer: its questions and messages, the
// two-record minimum, and what it replaces or leaves alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "exchange/access_export.h"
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

// Runs the Access export over small libraries built byte by byte, mostly through the menu command
// and twice through the writer beneath it. A test builds the library, queues the questions and
// messages it expects, starts the export, and then looks at the result, the file and sometimes the
// whole folder. The constants hold the full wording of the two messages, so a change of text fails
// the tests.
constexpr const char* kConfirm =
    "ZOR will create an access file called ZOR.MDB in the current directory.  Are you READY TO PROCEED?";
constexpr const char* kDone =
    "A Microsoft(R) Access database file has been created in the current directory (name: ZOR.MDB).  You'll "
    "need to use Microsoft Access to open the file...";

class AccessExport : public ::testing::Test {
 protected:
  // Closes the library before rewriting its file, so a test can call it more than once. The given
  // value goes into every record.
  void Make(int n, double value = 1.5) {
    library_.Close();
    std::vector<std::string> records;
    for (int i = 1; i <= n; ++i)
      records.push_back(RecordBytes::Blank().title("Item " + std::to_string(i)).value(value).record_count(n));
    WriteBytes(dir_.file("LIB.ZOR"), LibraryBytes(records));
    ASSERT_TRUE(library_.OpenLibraryFile(dir_.file("LIB.ZOR")).ok());
  }
  // Checks the script after each run, so what was queued belongs to that run alone. Tests that
  // provoke failures pass their own file operations; the others use the system's.
  ExportResult Run(FileOps& ops = SystemFileOps()) {
    ExportResult r = ExportAccessDatabaseCommand(library_, dir_.path(), prompts_, progress_, ops);
    prompts_.verify();
    return r;
  }
  std::string Mdb() const { return ReadBytes(dir_.file(kAccessFileName)); }

  TempDir dir_;
  Library library_;
  RecordingProgress progress_;
  ScriptedPrompts prompts_{[](const std::string& m) { ADD_FAILURE() << m; }};
};

TEST_F(AccessExport, WritesZorMdbAndLeavesALowerCaseNameAlone) {
  Make(3);
  // On a file system that tells case apart this is a different file from ZOR.MDB, and the export
  // must replace only its own.
  WriteBytes(dir_.file("zor.mdb"), "another program's file");
  WriteBytes(dir_.file(kAccessFileName), "older export");
  prompts_.expect_message(kConfirm, Answer::Yes).expect_message(kDone);
  EXPECT_EQ(Run(), ExportResult::Written);
  EXPECT_EQ(prompts_.messages().front().icon, Icon::None);
  EXPECT_EQ(prompts_.messages().back().icon, Icon::Information);
  EXPECT_EQ(progress_.captions, std::vector<std::string>{"Exporting..."});
  const std::string mdb = Mdb();
  // The database is made of 4096-byte pages, so a partly written page would show in the size.
  EXPECT_EQ(mdb.size() % 4096, 0u);
  EXPECT_EQ(mdb.substr(4, 15), "Standard Jet DB");
  EXPECT_EQ(ReadBytes(dir_.file("zor.mdb")), "another program's file");
}

TEST_F(AccessExport, OneRecordIsRefusedWhereTheCommaDelimitedExportSucceeds) {
  Make(1);
  // The record count is checked only after the user has agreed, so both the question and the
  // refusal appear.
  prompts_.expect_message(kConfirm, Answer::Yes).expect_message("You need at least 2 records for this function");
  EXPECT_EQ(Run(), ExportResult::Refused);
  EXPECT_EQ(prompts_.messages().back().icon, Icon::None);
  EXPECT_FALSE(std::filesystem::exists(dir_.file(kAccessFileName)));
  prompts_.expect_message_starting("ZOR will create a file called ASCIICOM.TXT", Answer::Yes)
      .expect_message("The file ASCIICOM.TXT has been created in the current directory.");
  EXPECT_EQ(ExportCommaDelimitedCommand(library_, dir_.path(), prompts_, progress_), ExportResult::Written);
  // This export was not started through Run, so the script has to be checked here.
  prompts_.verify();
}

TEST_F(AccessExport, NoWritesNothing) {
  Make(2);
  // No second message is queued: declining ends the command silently.
  prompts_.expect_message(kConfirm, Answer::No);
  EXPECT_EQ(Run(), ExportResult::Declined);
  EXPECT_FALSE(std::filesystem::exists(dir_.file(kAccessFileName)));
}

TEST_F(AccessExport, ValuesThatAreNotNumbersAreToldAsZeroed) {
  // Both records get the value, so the closing message has to count 2.
  Make(2, std::numeric_limits<double>::quiet_NaN());
  prompts_.expect_message(kConfirm, Answer::Yes)
      .expect_message(std::string(kDone) + "  2 records have a Value that is not a number; they were exported as 0.");
  EXPECT_EQ(Run(), ExportResult::Written);
}

// Without its code page the text of the records cannot be written: the export
// fails as any other failed write does, the older file and the folder as they
// were (it once ended the program and left its temporary behind).
TEST_F(AccessExport, AConverterThatCannotLoadIsAFailedExport) {
  Make(3);
  WriteBytes(dir_.file(kAccessFileName), "older export");
  // Lives until the end of the test, so the writer and the menu item both run without the code
  // page.
  testing::MissingCodePage missing;
  {
    SCOPED_TRACE("the writer");
    // The writer is called directly first to check its full message; the menu item below is
    // checked only for how the message starts.
    Result<ExportCount> r = WriteAccessDatabase(library_, dir_.file(kAccessFileName), progress_, 0);
    EXPECT_FALSE(r.status);
    EXPECT_EQ(r.status.message(), "Could not write the file " + dir_.file(kAccessFileName) +
                                      ": the system cannot convert Windows-1252 text (iconv cannot convert "
                                      "WINDOWS-1252 to UTF-8: Invalid argument).");
  }
  {
    SCOPED_TRACE("the menu item");
    prompts_.expect_message(kConfirm, Answer::Yes).expect_message_starting("Could not write the file ");
    EXPECT_EQ(Run(), ExportResult::Failed);
    EXPECT_EQ(prompts_.messages().back().icon, Icon::Stop);
  }
  EXPECT_EQ(Mdb(), "older export");
  // The braces stand for the end iterator. Two entries mean that no temporary file was left
  // behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2);  // LIB.ZOR, ZOR.MDB
}

TEST_F(AccessExport, AFailedWriteKeepsTheOlderFile) {
  // Enough records for the export to need more than one write; otherwise the fault set for the
  // second write would never occur.
  Make(40);
  struct Fault {
    const char* what;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    void (*arm)(FailingFileOps&);
  };
  const Fault faults[] = {{"first write", [](FailingFileOps& o) { o.fail_write_at = 1; }},
                          {"a later write", [](FailingFileOps& o) { o.fail_write_at = 2; }},
                          {"flush", [](FailingFileOps& o) { o.fail_fsync = true; }},
                          {"rename", [](FailingFileOps& o) { o.fail_rename = true; }}};
  for (const Fault& f : faults) {
    // Put back for each fault, so every round starts from the same older file.
    WriteBytes(dir_.file(kAccessFileName), "older export");
    FailingFileOps ops;
    f.arm(ops);
    prompts_.expect_message(kConfirm, Answer::Yes).expect_message_starting("Could not write the file ");
    EXPECT_EQ(Run(ops), ExportResult::Failed) << f.what;
    // The message must name the file the user asked for.
    EXPECT_NE(prompts_.messages().back().text.find(kAccessFileName), std::string::npos) << f.what;
    EXPECT_EQ(prompts_.messages().back().icon, Icon::Stop) << f.what;
    EXPECT_EQ(Mdb(), "older export") << f.what;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2) << f.what;
  }
}

// The file's bytes for records whose values are awkward: empty, full width,
// NULs, code-page characters, notes short enough to sit in the row and long
// enough for long-value pages, interleaved with data pages; numbers at their
// limits and not numbers. The digest pins today's layout, so a change in how
// the file is produced (not what it holds) shows here.
TEST_F(AccessExport, TheBytesOfAnAwkwardLibraryAreUnchanged) {
  struct Case {
    int count;  // 2,000 spread the table's pages past what an inline usage map holds
    size_t size;
    uint64_t digest;
  };
  // The sizes are whole pages: 966656 is 236 pages of 4096 bytes, and 3125248 is 763.
  for (const Case& c : {Case{600, 966656u, 5785835994001244389ull}, Case{2000, 3125248u, 8499919551545444126ull}}) {
    library_.Close();
    std::vector<std::string> records;
    for (int i = 1; i <= c.count; ++i) {
      // The different divisors make the awkward values meet in changing combinations. Where two
      // conditions hold, the first one tested wins: record 44 is divisible by both 11 and 4 and
      // gets the value that is not a number.
      RecordBytes r = RecordBytes::Blank().record_count(c.count);
      const std::string n = std::to_string(i);
      // The artist text with a NUL needs its length of 3, or it would end after "a". Every third
      // record has notes of i * 37 modulo 1000 bytes: 111 for record 3, 999 for record 27, and 110
      // for record 30.
      r.title(i % 7 == 0 ? std::string(50, 'W') : "Caf\xE9 \x80 " + n)
          .artist(i % 5 == 0 ? std::string("a\0b", 3) + n : "Artist " + n)
          .notes(i % 3 == 0 ? std::string((i * 37) % 1000, static_cast<char>('a' + i % 26))
                            : (i % 3 == 1 ? "" : "short \xFF note " + n))
          .media_type(i % 2 ? "CD" : "")
          .catalog_number("CAT-" + n)
          .value(i % 11 == 0 ? std::numeric_limits<double>::quiet_NaN() : (i % 4 == 0 ? -1e300 : i * 0.25))
          .qty_in_set(static_cast<int16_t>(i % 13 == 0 ? -32768 : i))
          .times_borrowed(i % 17 == 0 ? std::numeric_limits<int32_t>::max() : -i)
          .category(i % 9 == 0 ? std::string(30, '\xE9') : "Cat");
      records.push_back(r.bytes());
    }
    WriteBytes(dir_.file("LIB.ZOR"), LibraryBytes(records));
    ASSERT_TRUE(library_.OpenLibraryFile(dir_.file("LIB.ZOR")).ok());
    // The arguments are constant, since a digest can only be pinned if the output is the same on
    // every run.
    Result<ExportCount> r = WriteAccessDatabase(library_, dir_.file(kAccessFileName), progress_, 45000.5);
    ASSERT_TRUE(r.status.ok()) << r.status.message();
    const std::string mdb = Mdb();
    uint64_t digest = 14695981039346656037ull;  // FNV-1a
    // The byte must be unsigned: a signed E9 would be sign-extended and change the upper bits as
    // well. The multiplication is meant to wrap at 64 bits.
    for (unsigned char ch : mdb) digest = (digest ^ ch) * 1099511628211ull;
    EXPECT_EQ(mdb.size(), c.size) << c.count << " records";
    EXPECT_EQ(digest, c.digest) << c.count << " records";
  }
}
}  // namespace
}  // namespace vantrel
