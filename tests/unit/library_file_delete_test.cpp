// SPDX-License-Identifier: GPL-3.0-or-later
// Deleting records (the shift, the header afterwards, stale slots, progress) and
// failed writes in every record operation.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "storage/library_file.h"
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

constexpr const char* kDeleteCaption = "Deleting and Re-Indexing...";

// Slots are numbered from 1 and start 1500 bytes apart, so slot 3 begins at byte 3000. The result
// is the record without the filler behind it, and shorter if the file ends inside the slot.
std::string Slot(const std::string& file, int n) {
  return file.substr(static_cast<size_t>(n - 1) * 1500, ItemRecord::kSize);
}

// A library of `count` records titled R1..Rn, plus `stale` slots titled OLD
// behind them. Records other than 1 carry header fields of no meaning, so a
// header left unrestored after a shift shows.
struct Fixture {
  std::string path;
  // Holds each record as first written, so a test can name what it expects in a slot by title.
  std::map<std::string, std::string> by_title;
  // The whole file as first written, filler included.
  std::string bytes;

  Fixture(const TempDir& dir, int count, int stale = 0) : path(dir.file("LIB.ZOR")) {
    std::vector<std::string> slots;
    for (int i = 1; i <= count + stale; ++i) {
      // With three live records and one stale slot the titles are R1, R2, R3 and OLD4, so a stale
      // slot keeps its position in its name.
      std::string title = i <= count ? "R" + std::to_string(i) : "OLD" + std::to_string(i);
      RecordBytes r = RecordBytes::Blank().title(title).notes("notes of " + title).value(i * 1.5);
      // Only record 1 carries a real header. The lock alternates in the others, so a shifted
      // record can bring either value into slot 1.
      if (i == 1) r.record_count(count).edit_lock(true);
      else r.record_count(77).format_version("4.0").edit_lock(i % 2 == 0);
      by_title[title] = r;
      slots.push_back(r);
    }
    bytes = LibraryBytes(slots);
    WriteBytes(path, bytes);
  }
};

// One deletion and the file expected after it, given by title for each slot.
struct DeleteCase {
  const char* name;
  int count;
  int stale;
  int current;
  // An empty title stands for the blank record.
  std::vector<std::string> slots_after;  // title in every slot of the file afterwards
  int expected_current;
  // False where no record lies behind the deleted one; the progress display is then not opened at
  // all.
  bool shifts;
};

TEST(DeleteRecord, ShiftsRecordsAndRestoresTheHeader) {
  // Deleting record 1 of four moves R2, R3 and R4 down one slot. Slot 4 is not erased and keeps
  // R4, but the count of three makes it stale.
  const DeleteCase cases[] = {
      {"only record", 1, 0, 1, {""}, 1, false},
      {"last of several", 4, 0, 4, {"R1", "R2", "R3", "R4"}, 3, false},
      {"record 1 of several", 4, 0, 1, {"R2", "R3", "R4", "R4"}, 1, true},
      {"middle record", 4, 0, 2, {"R1", "R3", "R4", "R4"}, 2, true},
      {"one before the last", 4, 0, 3, {"R1", "R2", "R4", "R4"}, 3, true},
      // The last pass copies the stale slot behind the count into the last slot.
      {"record 1 with a stale slot behind", 3, 1, 1, {"R2", "R3", "OLD4", "OLD4"}, 1, true},
      {"last record with stale slots behind", 3, 2, 3, {"R1", "R2", "R3", "OLD4", "OLD5"}, 2, false},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Fixture fx(dir, c.count, c.stale);
    Library lib;
    lib.EditMode = true;
    ASSERT_TRUE(lib.OpenLibraryFile(fx.path));
    lib.CurrentRecord = c.current;
    RecordingProgress progress;
    ASSERT_TRUE(lib.DeleteRecord(progress));

    // The count does not fall below one: the only record is blanked instead of removed.
    const int new_count = c.count > 1 ? c.count - 1 : 1;
    EXPECT_EQ(lib.record_count(), new_count);
    EXPECT_EQ(lib.CurrentRecord, c.expected_current);
    std::string file = ReadBytes(fx.path);
    ASSERT_EQ(file.size(), fx.bytes.size()) << "the file never shrinks";
    for (size_t k = 1; k <= c.slots_after.size(); ++k) {
      SCOPED_TRACE(::testing::Message() << "slot " << k);
      RecordBytes expected;
      if (c.slots_after[k - 1].empty()) {
        expected = RecordBytes::Blank();
      } else {
        expected.raw(0, fx.by_title.at(c.slots_after[k - 1]));
      }
      // Whatever record ends up in slot 1, the header fields there must be the library's own. A
      // shifted R2 arrives with count 77 and version 4.0, and both have to be replaced.
      if (k == 1) expected.record_count(new_count).format_version("5.2").edit_lock(true);
      EXPECT_EQ(Slot(file, static_cast<int>(k)), expected.bytes());
    }
    if (c.shifts) {
      EXPECT_EQ(progress.begins, 1);
      EXPECT_EQ(progress.ends, 1);
      EXPECT_EQ(progress.captions, std::vector<std::string>{kDeleteCaption});
      ASSERT_FALSE(progress.percents.empty());
      EXPECT_EQ(progress.percents.back(), 100);
    } else {
      EXPECT_EQ(progress.begins, 0);
    }
  }
}

// Hundreds of records move in a few large writes: each slot takes exactly the
// record behind it, and the bytes between records stay where they are.
TEST(DeleteRecord, LongShiftMovesEveryRecordAndKeepsTheBytesBetweenThem) {
  // The four starting points give shifts of different lengths, so a large write does not begin and
  // end at the same records each time.
  for (int current : {1, 2, 88, 250}) {
    SCOPED_TRACE(current);
    TempDir dir;
    constexpr int kCount = 300;
    Fixture fx(dir, kCount);
    std::string bytes = fx.bytes;
    // The filler behind each slot gets a letter that differs from its neighbours', so filler moved
    // along with the records would be noticed.
    for (int k = 1; k < kCount; ++k)
      bytes.replace(static_cast<size_t>(k - 1) * 1500 + ItemRecord::kSize, 1500 - ItemRecord::kSize,
                    std::string(1500 - ItemRecord::kSize, static_cast<char>('a' + k % 26)));
    WriteBytes(fx.path, bytes);
    Library lib;
    lib.EditMode = true;
    ASSERT_TRUE(lib.OpenLibraryFile(fx.path));
    lib.CurrentRecord = current;
    RecordingProgress progress;
    ASSERT_TRUE(lib.DeleteRecord(progress));
    EXPECT_EQ(lib.record_count(), kCount - 1);
    const std::string file = ReadBytes(fx.path);
    ASSERT_EQ(file.size(), bytes.size());
    for (int k = 2; k <= kCount; ++k) {
      // With record 88 deleted, slot 87 still holds R87, slot 88 holds R89, slot 299 holds R300,
      // and slot 300 keeps R300 as a stale slot.
      const int holds = k < current ? k : (k < kCount ? k + 1 : kCount);
      ASSERT_EQ(Slot(file, k), fx.by_title.at("R" + std::to_string(holds))) << "slot " << k;
    }
    // Slot 1 is checked by its fields, since its header differs from that of any record first
    // written.
    const ItemRecord first = ItemRecord::Decode(reinterpret_cast<const uint8_t*>(file.data()));
    EXPECT_EQ(first.Title.trimmed_right(), current == 1 ? "R2" : "R1");
    EXPECT_EQ(first.RecordCount, kCount - 1);
    // The last slot is left out because the file ends with its record and no filler follows.
    for (int k = 1; k < kCount; ++k) {
      const size_t gap = static_cast<size_t>(k - 1) * 1500 + ItemRecord::kSize;
      ASSERT_EQ(file.substr(gap, 1500 - ItemRecord::kSize), bytes.substr(gap, 1500 - ItemRecord::kSize))
          << "between slots " << k << " and " << k + 1;
    }
  }
}

// A last slot cut short by the end of the file moves down with the rest of the
// record taken from the blank record, as reading it does.
TEST(DeleteRecord, SlotCutShortMovesWithTheBlankRecordsRest) {
  TempDir dir;
  Fixture fx(dir, 3, 1);
  // The file ends 600 bytes into slot 4, the stale one.
  const std::string bytes = fx.bytes.substr(0, 3 * 1500 + 600);
  WriteBytes(fx.path, bytes);
  Library lib;
  lib.EditMode = true;
  ASSERT_TRUE(lib.OpenLibraryFile(fx.path));
  lib.CurrentRecord = 2;
  RecordingProgress progress;
  ASSERT_TRUE(lib.DeleteRecord(progress));
  const std::string file = ReadBytes(fx.path);
  // The short slot is not filled up to full length; only the copy of it in slot 3 is complete.
  ASSERT_EQ(file.size(), bytes.size());
  EXPECT_EQ(Slot(file, 2), fx.by_title["R3"]);
  std::string blank = RecordBytes::Blank().bytes();
  // Slot 3 takes the 600 bytes that were there, and the remaining 1357 - 600 = 757 come from the
  // blank record at the same offsets.
  EXPECT_EQ(Slot(file, 3), fx.by_title["OLD4"].substr(0, 600) + blank.substr(600));
}

TEST(DeleteRecord, OnlyRecordBecomesBlankAndKeepsTheLibrarysVersionAndLock) {
  TempDir dir;
  Fixture fx(dir, 1);
  // The lock is another station's; a station in View mode must not clear it.
  std::string locked = RecordBytes().raw(0, fx.by_title["R1"]).edit_lock(true).bytes();
  WriteBytes(fx.path, locked);
  // EditMode is not set here, so the library does not own the lock it finds in the file.
  Library lib;
  ASSERT_TRUE(lib.OpenLibraryFile(fx.path));
  RecordingProgress progress;
  ASSERT_TRUE(lib.DeleteRecord(progress));
  // The blank record has to be written with the lock found in the file. Writing the state of this
  // View mode library would unlock the record under the other station.
  EXPECT_EQ(ReadBytes(fx.path), RecordBytes::Blank().record_count(1).edit_lock(true).bytes());
}

TEST(DeleteRecord, ProgressIsAssignedOnlyWhenTheWholePercentChanges) {
  TempDir dir;
  // These give a shift through the whole file, one from the middle and one of a single record.
  for (int current : {1, 150, 299}) {
    SCOPED_TRACE(current);
    Fixture fx(dir, 300);
    Library lib;
    lib.EditMode = true;
    ASSERT_TRUE(lib.OpenLibraryFile(fx.path));
    lib.CurrentRecord = current;
    RecordingProgress progress;
    ASSERT_TRUE(lib.DeleteRecord(progress));
    EXPECT_EQ(progress.captions, std::vector<std::string>{kDeleteCaption});
    ASSERT_FALSE(progress.percents.empty());
    // The whole percents from 0 to 100 make 101 values, so more assignments than that would mean
    // repeats.
    EXPECT_LE(progress.percents.size(), 101u);
    EXPECT_EQ(progress.percents.front(), 0);
    EXPECT_EQ(progress.percents.back(), 100);
    for (size_t i = 1; i < progress.percents.size(); ++i) EXPECT_LT(progress.percents[i - 1], progress.percents[i]);
    // Deleting record 150 of 300 starts half way, so the display goes from 0 straight to 50.
    if (current == 150) {
      EXPECT_EQ(progress.percents[1], 50);
    }
  }
}

// A count beyond the file is taken as the slots present, so the delete shifts
// what is there and the header counts one record less than the file holds.
TEST(DeleteRecord, CountLargerThanTheFileCountsTheSlotsPresent) {
  TempDir dir;
  // The largest 32-bit count is included because multiplying it by the slot size of 1500 does not
  // fit into 32 bits.
  for (int32_t stored : {1000, std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(stored);
    Fixture fx(dir, 3);
    std::string bytes = fx.bytes;
    bytes.replace(0, 1357, RecordBytes().raw(0, fx.by_title["R1"]).record_count(stored).bytes());
    WriteBytes(fx.path, bytes);
    Library lib;
    lib.EditMode = true;
    ASSERT_TRUE(lib.OpenLibraryFile(fx.path));
    RecordingProgress progress;
    ASSERT_TRUE(lib.DeleteRecord(progress));
    // Three slots are present and one record is deleted. Counting down from the stored number
    // would give 999 in the first round.
    EXPECT_EQ(lib.record_count(), 2);
    std::string file = ReadBytes(fx.path);
    ASSERT_EQ(file.size(), bytes.size());
    EXPECT_EQ(Slot(file, 2), fx.by_title["R3"]);
    // The last slot keeps its old record, now behind the count of two.
    EXPECT_EQ(Slot(file, 3), fx.by_title["R3"]);
    EXPECT_EQ(Slot(file, 1),
              RecordBytes().raw(0, fx.by_title["R2"]).record_count(2).format_version("5.2").edit_lock(true).bytes());
  }
}

TEST(DeleteRecord, RefusesACurrentRecordOutsideTheLibrary) {
  TempDir dir;
  Fixture fx(dir, 3);
  Library lib;
  lib.EditMode = true;
  ASSERT_TRUE(lib.OpenLibraryFile(fx.path));
  // For three records the valid numbers are 1 to 3; 0 and 4 lie directly outside them.
  for (int32_t current : {0, -1, 4}) {
    lib.CurrentRecord = current;
    RecordingProgress progress;
    EXPECT_FALSE(lib.DeleteRecord(progress)) << current;
    EXPECT_EQ(lib.record_count(), 3);
    EXPECT_EQ(ReadBytes(fx.path), fx.bytes);
  }
}

// --- failed writes -------------------------------------------------------------

class FailedWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    fx_ = std::make_unique<Fixture>(dir_, 3);
    lib_ = std::make_unique<Library>(testing::FailingOpener(budget_));
    lib_->EditMode = true;
    ASSERT_TRUE(lib_->OpenLibraryFile(fx_->path));
  }
  // Lets `n` more writes succeed, then every write fails (disk full).
  void AllowWrites(int n) { budget_->writes_left = n; }
  // Checks that the message names both the failed step and the file. The path is passed only when
  // it is not the fixture's own library.
  void ExpectFailure(const Status& s, const std::string& path = {}) {
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find("Could not write record"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find(path.empty() ? fx_->path : path), std::string::npos) << s.message();
    // At least one write must have been turned away by the budget, so an error with another cause
    // is not taken for the expected one.
    EXPECT_GE(budget_->failed, 1);
  }

  TempDir dir_;
  // Shared with the files the opener makes, so a test can change the limit while the library is
  // open.
  std::shared_ptr<testing::WriteBudget> budget_ = std::make_shared<testing::WriteBudget>();
  std::unique_ptr<Fixture> fx_;
  std::unique_ptr<Library> lib_;
};

TEST_F(FailedWrites, WriteRecordAndHeaderWrites) {
  AllowWrites(0);
  ExpectFailure(lib_->WriteRecord(2, ItemRecord::Blank()));
  ExpectFailure(lib_->SaveHeader());
  ExpectFailure(lib_->TakeEditLock());
  ExpectFailure(lib_->ReleaseEditLock());
  // None of the four operations got a write through, so the file must be as it was.
  EXPECT_EQ(ReadBytes(fx_->path), fx_->bytes);
}

TEST_F(FailedWrites, AppendBlankRecordKeepsTheCount) {
  // With no write allowed the blank record itself fails. With one it reaches slot 4 and the header
  // write fails, which leaves slot 4 behind the count of three as a stale slot.
  for (int allowed : {0, 1}) {
    SCOPED_TRACE(allowed);
    AllowWrites(allowed);
    lib_->CurrentRecord = 2;
    ExpectFailure(lib_->AppendBlankRecord());
    EXPECT_EQ(lib_->record_count(), 3);
    // The move to the new record may happen only after the header has been written.
    EXPECT_EQ(lib_->CurrentRecord, 2);
    std::string file = ReadBytes(fx_->path);
    EXPECT_EQ(Slot(file, 1), fx_->by_title["R1"]) << "the header still counts 3";
  }
}

TEST_F(FailedWrites, DeleteRecordReportsEveryFailedWrite) {
  // Deleting record 1 of 3 writes slot 1, slot 2, then the header.
  for (int allowed : {0, 1, 2}) {
    SCOPED_TRACE(allowed);
    // The file is put back underneath the open library, because the round before may already have
    // shifted records.
    WriteBytes(fx_->path, fx_->bytes);
    // The library keeps its count in memory, so it has to be reset along with the file.
    lib_->set_record_count(3);
    lib_->CurrentRecord = 1;
    AllowWrites(allowed);
    RecordingProgress progress;
    ExpectFailure(lib_->DeleteRecord(progress));
    // A failed write in the middle of the shift must still close the progress display.
    EXPECT_EQ(progress.begins, progress.ends);
  }
  WriteBytes(fx_->path, fx_->bytes);
  // A count of one takes the other path, where the record is blanked with no shift; its failed
  // write has to be reported as well.
  lib_->set_record_count(1);
  AllowWrites(0);
  RecordingProgress progress;
  ExpectFailure(lib_->DeleteRecord(progress));
}

TEST_F(FailedWrites, CreateAndRecoveryWrites) {
  AllowWrites(0);
  ExpectFailure(lib_->CreateLibraryFile(dir_.file("NEW.ZOR")), dir_.file("NEW.ZOR"));
  // One write succeeds here, so the failure comes from the second: creating a library takes more
  // than one write.
  AllowWrites(1);
  ExpectFailure(lib_->CreateLibraryFile(dir_.file("NEW2.ZOR")), dir_.file("NEW2.ZOR"));

  // Record 1 counts zero although one record is present, so opening has to recover the count.
  WriteBytes(fx_->path, RecordBytes::Blank().record_count(0));
  AllowWrites(0);
  Library lib(testing::FailingOpener(budget_));
  // In edit mode the recovered count is written back during the opening, and it is that write
  // which fails here.
  lib.EditMode = true;
  ExpectFailure(lib.OpenLibraryFile(fx_->path));
}

}  // namespace
}  // namespace vantrel
