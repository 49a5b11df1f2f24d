// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion of libraries written by older versions, on files built byte by byte.
#include "storage/format_update.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/failing_file.h"
#include "support/record_bytes.h"
#include "support/recording_progress.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::LibraryBytes;
using testing::ReadBytes;
using testing::RecordBytes;
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteBytes;

// The count constructor is needed here, because a string made from a literal would end at its
// first NUL and hold nothing.
const std::string kNul30(30, '\0');
const std::string kNul10(10, '\0');

// An item as an old version left it: the date in the 5 bytes now holding the
// rating, a current and a previous borrower, the old program's version.
RecordBytes OldItem(int i) {
  // Every field is filled with a value of its own, so a step that touches a field it should leave
  // alone shows up in a check. The 7 in times borrowed differs from anything a recount can give,
  // which is at most 2.
  return RecordBytes::Blank()
      .format_version("1.0")
      .title("Title " + std::to_string(i))
      .artist("Artist")
      .rated("12/94")
      .notes("notes")
      .media_type("Audio CD")
      .on_loan_to("SMITH")
      .loaned_on("01-02-1994")
      .last_loaned_to("JONES")
      .catalog_number("C-" + std::to_string(i))
      .value(12.5)
      .dated("1990")
      .location("Shelf")
      .times_borrowed(7)
      .date_last_borrowed("03-04-1993")
      .category("GENERIC - Comedy");
}

// Joins the records into file bytes and puts the version and the record count into record 1. A
// negative count means the true number of records; passing another lets a test claim more slots
// than the file has. The list must not be empty, since record 1 is changed without a check. This
// name hides the class of the same name, so RunUpdate has to write vantrel::Library.
std::string Library(std::vector<RecordBytes> records, std::string_view version, int32_t count = -1) {
  records[0].format_version(version).record_count(count < 0 ? static_cast<int32_t>(records.size()) : count);
  std::vector<std::string> bytes(records.begin(), records.end());
  return LibraryBytes(bytes);
}

// What is left after an update, kept apart from the temporary folder and the library so that it
// can be checked once both are gone.
struct Updated {
  Status status;
  std::vector<ItemRecord> records;
  std::string file;
  RecordingProgress progress;
};

// Writes the library, opens it, updates it and reads every slot back.
std::unique_ptr<Updated> RunUpdate(const std::string& bytes, FileOpener opener = PosixFileOpener()) {
  TempDir dir;
  const std::string path = dir.file("OLD.ZOR");
  WriteBytes(path, bytes);
  auto out = std::make_unique<Updated>();
  {
    // The inner scope destroys the library before the file is read back, so the checks see what
    // stays on disk and not what an open library holds.
    vantrel::Library lib(std::move(opener));
    EXPECT_TRUE(lib.OpenLibraryFile(path));
    out->status = UpdateLibraryFormat(lib, out->progress);
  }
  out->file = ReadBytes(path);
  // Slots start 1500 bytes apart. A last slot with fewer than kSize bytes left is not decoded, so
  // a cut file gives fewer records, and an empty one gives none. Adding to the offset, instead of
  // subtracting from the size, keeps the unsigned test right for a file shorter than one record.
  for (size_t off = 0; off + ItemRecord::kSize <= out->file.size(); off += 1500)
    out->records.push_back(ItemRecord::Decode(reinterpret_cast<const uint8_t*>(out->file.data() + off)));
  return out;
}

TEST(FormatUpdateTest, StepsFollowTheOldVersion) {
  struct Case {
    const char* version;
    bool moves_date, resets_loans_count, renames_generic;
  };
  // The rows stand on both sides of each limit: the date moves at 3.0 but not at 3.1, the loans
  // are reset at 3.1 but not at 4.0, and the rename applies at 5.1 but not at 5.2. Text that is no
  // version number, blank or "?x", is handled like 3.0.
  const Case cases[] = {
      {"3.0", true, true, false},  // category becomes "?" before the rename could apply
      {"     ", true, true, false}, {"?x", true, true, false},    {"3.1", false, true, false},
      {"4.0", false, false, true},  {"4.1", false, false, true},  {"5.0", false, false, true},
      {"5.1", false, false, true},  {"5.2", false, false, false}, {"6.0", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("version \"") + c.version + "\"");
    auto u = RunUpdate(Library({OldItem(1), OldItem(2), OldItem(3)}, c.version));
    ASSERT_TRUE(u->status) << u->status.message();
    ASSERT_EQ(u->records.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
      const ItemRecord& r = u->records[k];
      EXPECT_EQ(r.Title.trimmed(), "Title " + std::to_string(k + 1));
      EXPECT_EQ(r.Notes.trimmed(), "notes");
      EXPECT_EQ(r.Value, 12.5);
      EXPECT_EQ(r.On_Loan_To.trimmed(), "SMITH");
      EXPECT_EQ(r.Last_Loaned_To.trimmed(), "JONES");
      EXPECT_EQ(r.Loaned_On.trimmed(), "01-02-1994");
      if (c.moves_date) {
        // The five old bytes "12/94" replace "1990" and are padded to the ten of the date field.
        // The rating and the location then become "?".
        EXPECT_EQ(r.Dated.stored(), "12/94     ");
        EXPECT_EQ(r.Rated.stored(), "?    ");
        EXPECT_EQ(r.Location.trimmed(), "?");
      } else {
        EXPECT_EQ(r.Dated.trimmed(), "1990");
        EXPECT_EQ(r.Rated.trimmed(), "12/94");
        EXPECT_EQ(r.Location.trimmed(), "Shelf");
      }
      if (c.resets_loans_count) {
        EXPECT_EQ(r.Category.trimmed(), "?");
        // The 7 is thrown away and the count rebuilt from the names present: one for SMITH, who
        // has the item, and one for JONES, who had it before.
        EXPECT_EQ(r.Times_Borrowed, 2);
        EXPECT_TRUE(r.Date_Last_Borrowed.blank());
      } else {
        EXPECT_EQ(r.Category.trimmed(), c.renames_generic ? "GENERAL - Comedy" : "GENERIC - Comedy");
        EXPECT_EQ(r.Times_Borrowed, 7);
        EXPECT_EQ(r.Date_Last_Borrowed.trimmed(), "03-04-1993");
      }
    }
    // The stamp goes into record 1 and speaks for the whole library. With it in place
    // NeedsFormatUpdate answers false, so a converted library does not ask for conversion again.
    const ItemRecord& first = u->records[0];
    EXPECT_EQ(first.FormatVersion.stored(), "5.2  ");
    EXPECT_EQ(first.EditLock, kTrue);
    EXPECT_EQ(first.RecordCount, 3);
    EXPECT_FALSE(NeedsFormatUpdate(first));
  }
}

// A library marked 6.0 is stamped back to 5.2, with its items untouched.
TEST(FormatUpdateTest, NewerOrCurrentVersionOnlyStampsRecordOne) {
  for (const char* version : {"5.2", "6.0"}) {
    const std::string before = Library({OldItem(1), OldItem(2)}, version);
    auto u = RunUpdate(before);
    ASSERT_TRUE(u->status);
    ASSERT_EQ(u->file.size(), before.size());
    std::string expected = before;
    // The expected file is the old one with seven bytes replaced, five of version and two of lock
    // flag, so a change to any other byte fails the comparison.
    expected.replace(item_offset::FormatVersion, 5, "5.2  ");
    expected.replace(item_offset::EditLock, 2, "\xFF\xFF");
    EXPECT_EQ(u->file, expected) << version;
  }
}

// Name and date are cleared as a pair: a NUL at the start of either blanks both. The current loan
// and the previous one are judged separately, so record 1 loses SMITH but keeps JONES.
TEST(FormatUpdateTest, FieldsNeverWrittenAreCleared) {
  // Version 4.0: only the NUL rule and the rename apply.
  std::vector<RecordBytes> records = {
      OldItem(1).raw(item_offset::On_Loan_To, kNul30),  // borrower never written
      OldItem(2).raw(item_offset::Loaned_On, kNul10),   // date never written
      OldItem(3).raw(item_offset::Last_Loaned_To, kNul30),
      OldItem(4).raw(item_offset::Date_Last_Borrowed, kNul10),
      OldItem(5).raw(item_offset::On_Loan_To + 1, std::string(29, '\0')),  // only the first byte counts
  };
  auto u = RunUpdate(Library(records, "4.0"));
  ASSERT_TRUE(u->status);
  const auto& r = u->records;
  EXPECT_TRUE(r[0].On_Loan_To.blank() && r[0].Loaned_On.blank());
  EXPECT_EQ(r[0].Last_Loaned_To.trimmed(), "JONES");
  EXPECT_TRUE(r[1].On_Loan_To.blank() && r[1].Loaned_On.blank());
  EXPECT_TRUE(r[2].Last_Loaned_To.blank() && r[2].Date_Last_Borrowed.blank());
  EXPECT_EQ(r[2].On_Loan_To.trimmed(), "SMITH");
  EXPECT_TRUE(r[3].Last_Loaned_To.blank() && r[3].Date_Last_Borrowed.blank());
  // Only the first character is compared, because the 29 bytes after the "S" were overwritten with
  // NULs and the name no longer reads as SMITH.
  EXPECT_EQ(r[4].On_Loan_To.stored().substr(0, 1), "S");
  EXPECT_EQ(r[4].Loaned_On.trimmed(), "01-02-1994");
  // At 4.0 the loans are not recounted, so the 7 stays even where a borrower was cleared.
  for (const ItemRecord& rec : r) EXPECT_EQ(rec.Times_Borrowed, 7);
}

// Clearing has to come before the recount that 3.0 brings. Record 2 still has the name SMITH, but
// its date was never written, so that loan is blanked first and only JONES counts, giving 1.
// Counting first would give 2.
TEST(FormatUpdateTest, NeverWrittenBorrowersAreNotCounted) {
  std::vector<RecordBytes> records = {
      OldItem(1).raw(item_offset::On_Loan_To, kNul30).raw(item_offset::Last_Loaned_To, kNul30),
      OldItem(2).raw(item_offset::Loaned_On, kNul10),  // the loan goes, so does its count
      OldItem(3).on_loan_to("").last_loaned_to(""),
      OldItem(4).on_loan_to(""),
  };
  auto u = RunUpdate(Library(records, "3.0"));
  ASSERT_TRUE(u->status);
  EXPECT_EQ(u->records[0].Times_Borrowed, 0);
  EXPECT_TRUE(u->records[0].On_Loan_To.blank() && u->records[0].Last_Loaned_To.blank());
  EXPECT_EQ(u->records[1].Times_Borrowed, 1);
  EXPECT_EQ(u->records[2].Times_Borrowed, 0);
  EXPECT_EQ(u->records[3].Times_Borrowed, 1);
}

// The match needs the capitals, the start of the field and the space after the dash.
TEST(FormatUpdateTest, OnlyTheExactGenericPrefixIsRenamed) {
  const std::pair<const char*, const char*> cases[] = {
      {"GENERIC - Comedy", "GENERAL - Comedy"},
      {"GENERIC - Drama/Love story", "GENERAL - Drama/Love story"},
      {"GENERIC - ", "GENERAL - "},
      {"GENERIC -Comedy", "GENERIC -Comedy"},
      {"generic - Comedy", "generic - Comedy"},
      {" GENERIC - Comedy", " GENERIC - Comedy"},
      {"MUSIC - Rock", "MUSIC - Rock"},
      {"GENERIC", "GENERIC"},
  };
  std::vector<RecordBytes> records;
  for (auto [before, after] : cases) records.push_back(OldItem(1).category(before));
  auto u = RunUpdate(Library(records, "5.0"));
  ASSERT_TRUE(u->status);
  // Record k holds case k. The padding of the stored field cannot be told from trailing spaces in
  // the text, so both sides are compared without them.
  for (size_t k = 0; k < std::size(cases); ++k)
    EXPECT_EQ(u->records[k].Category.trimmed_right(), TrimRight(cases[k].second)) << cases[k].first;
}

// The NUL rule for loan fields does not reach this date: its five NULs are moved unchanged and
// followed by five spaces.
TEST(FormatUpdateTest, NulBytesInTheOldDateMoveAsTheyAre) {
  auto u = RunUpdate(Library({OldItem(1).raw(item_offset::Rated, std::string(5, '\0'))}, "2.0"));
  ASSERT_TRUE(u->status);
  EXPECT_EQ(u->records[0].Dated.stored(), std::string(5, '\0') + "     ");
  EXPECT_EQ(u->records[0].Rated.trimmed(), "?");
}

// With 1000 records a percent spans ten of them, so an assignment per record would far exceed the
// 101 values from 0 to 100.
TEST(FormatUpdateTest, ProgressIsAssignedOnlyWhenThePercentChanges) {
  std::vector<RecordBytes> records(1000, OldItem(0));
  auto u = RunUpdate(Library(records, "5.0"));
  ASSERT_TRUE(u->status);
  EXPECT_EQ(u->progress.captions, std::vector<std::string>{"Updating Library to 5.2 Format..."});
  EXPECT_LE(u->progress.percents.size(), 101u);
  ASSERT_FALSE(u->progress.percents.empty());
  EXPECT_EQ(u->progress.percents.back(), 100);
  EXPECT_EQ(u->progress.begins, 1);
  EXPECT_EQ(u->progress.ends, 1);
  EXPECT_EQ(u->records[999].Category.trimmed(), "GENERAL - Comedy");
}

// The header claims 50 records where three exist. The work stops at the end of the file, yet
// progress still reaches 100 and is ended once.
TEST(FormatUpdateTest, CountLargerThanTheFileWritesNothingBeyondItsEnd) {
  const std::string before = Library({OldItem(1), OldItem(2), OldItem(3)}, "5.0", 50);
  auto u = RunUpdate(before);
  ASSERT_TRUE(u->status);
  EXPECT_EQ(u->file.size(), before.size());
  ASSERT_EQ(u->records.size(), 3u);
  for (const ItemRecord& r : u->records) EXPECT_EQ(r.Category.trimmed(), "GENERAL - Comedy");
  EXPECT_EQ(u->records[0].FormatVersion.trimmed(), "5.2");
  EXPECT_EQ(u->records[0].RecordCount, 50);  // the update leaves the count to its owner
  EXPECT_EQ(u->progress.percents.back(), 100);
  EXPECT_EQ(u->progress.ends, 1);
}

TEST(FormatUpdateTest, ShortLastSlotIsLeftAlone) {
  std::string before = Library({OldItem(1), OldItem(2)}, "5.0", 2);
  before.resize(before.size() - 100);  // record 2 cut short
  auto u = RunUpdate(before);
  ASSERT_TRUE(u->status);
  EXPECT_EQ(u->file.size(), before.size());
  // Offset 1500 is where record 2 starts, so its remaining 1400 bytes must be unchanged, while
  // record 1 is still converted.
  EXPECT_EQ(u->file.substr(1500), before.substr(1500));
  EXPECT_EQ(u->records[0].Category.trimmed(), "GENERAL - Comedy");
}

TEST(FormatUpdateTest, FailedWriteIsReportedAndRecordOneIsNotStamped) {
  // The budget is shared with the opener, so the test can read the failures after the library is
  // gone and set new limits for the second run.
  auto budget = std::make_shared<testing::WriteBudget>();
  budget->writes_left = 2;
  auto u = RunUpdate(Library({OldItem(1), OldItem(2), OldItem(3), OldItem(4)}, "5.0"), testing::FailingOpener(budget));
  EXPECT_FALSE(u->status);
  // Records 2 and 3 are converted, record 4 fails; record 1 comes last.
  EXPECT_NE(u->status.message().find("record 4"), std::string::npos) << u->status.message();
  EXPECT_EQ(budget->failed, 1);  // stopped at the first failure
  // Record 1 still says 5.0, so the half-converted library is still seen as needing the update.
  EXPECT_EQ(u->records[0].FormatVersion.trimmed(), "5.0");
  EXPECT_EQ(u->records[3].Category.trimmed(), "GENERIC - Comedy");
  EXPECT_EQ(u->progress.ends, 1);

  // The stamp itself failing is reported too.
  budget->writes_left = 0;
  budget->failed = 0;
  // With a single record the stamp is the only write, and a budget of 0 makes it fail.
  auto one = RunUpdate(Library({OldItem(1)}, "5.0"), testing::FailingOpener(budget));
  EXPECT_FALSE(one->status);
  EXPECT_EQ(one->records[0].FormatVersion.trimmed(), "5.0");
}

// There is no record 1 to stamp, and the update must succeed without creating one.
TEST(FormatUpdateTest, EmptyFileStaysEmpty) {
  auto u = RunUpdate("");
  EXPECT_TRUE(u->status);
  EXPECT_TRUE(u->file.empty());
}

// The whole stored field has to match: "5.20" and " 5.2" count as different, and so does a newer
// version such as 6.0.
TEST(FormatUpdateTest, NeedsUpdateUnlessVersionIsCurrent) {
  ItemRecord r = ItemRecord::Blank();
  EXPECT_FALSE(NeedsFormatUpdate(r));
  for (const char* v : {"5.0", "6.0", "", "5.20", " 5.2"}) {
    r.FormatVersion.set(v);
    EXPECT_TRUE(NeedsFormatUpdate(r)) << '"' << v << '"';
  }
  EXPECT_TRUE(NeedsFormatUpdate(ItemRecord::Zero()));
}

}  // namespace
}  // namespace vantrel
