// SPDX-License-Identifier: GPL-3.0-or-later
// Commands killed part-way (kill -9 at a chosen write) and watched by a second
// station meanwhile: afterwards every record holds its old or its new values,
// the header is the library's, and running the command again finishes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/loan_date.h"
#include "lending/bulk_lending.h"
#include "storage/format_update.h"
#include "storage/library_file.h"
#include "support/crash_file.h"
#include "support/record_bytes.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::KillAtEveryWrite;
using testing::KillingOpener;
using testing::LibraryBytes;
using testing::ReadBytes;
using testing::RecordBytes;
using testing::RecordingProgress;
using testing::RunUntilKilled;
using testing::TempDir;
using testing::WriteBytes;

std::string SlotOf(const std::string& file, int n) {
  size_t off = static_cast<size_t>(n - 1) * 1500;
  return off < file.size() ? file.substr(off, 1357) : std::string();
}

// The item fields of a record: the header fields blanked out.
std::string ItemPart(std::string record) {
  std::fill(record.begin(), record.begin() + 4, '\0');
  std::fill(record.begin() + 1306, record.begin() + 1313, '\0');
  return record;
}

ItemRecord Decoded(const std::string& slot) {
  return ItemRecord::Decode(reinterpret_cast<const uint8_t*>(slot.data()));
}

class FixedClock : public Clock {
 public:
  CalendarDate today() const override { return {1995, 10, 25}; }
};

// A library of updated records R1..Rn; records 2..n carry header-like fields
// of their own, as records copied by older versions do.
std::string UpdatedLibrary(int n) {
  std::vector<std::string> slots;
  for (int i = 1; i <= n; ++i) {
    RecordBytes r =
        RecordBytes::Blank().title("R" + std::to_string(i)).rated("PG").location("Shelf " + std::to_string(i));
    if (i == 1) r.record_count(n).edit_lock(true);
    else r.record_count(0).format_version("4.0").edit_lock(false);
    slots.push_back(r);
  }
  return LibraryBytes(slots);
}

TEST(Interruption, DeleteOfRecordOneKilledAtAnyWriteChangesNoRecord) {
  // Six records shift in one span; 200 take slot 1, then spans of many slots
  // (the last one short), then the header.
  struct Case {
    int count;
    int min_writes;
  };
  for (const Case c : {Case{6, 3}, Case{200, 5}}) {
    const std::string before = UpdatedLibrary(c.count);
    std::vector<std::string> items;
    for (int i = 1; i <= c.count; ++i) items.push_back(ItemPart(SlotOf(before, i)));
    TempDir dir;
    const std::string path = dir.file("LIB.ZOR");
    const int kills = KillAtEveryWrite(
        [&] { WriteBytes(path, before); },
        [&](int fatal) {
          Library lib(KillingOpener(fatal));
          lib.EditMode = true;
          if (!lib.OpenLibraryFile(path)) return;
          RecordingProgress progress;
          (void)lib.DeleteRecord(progress);
        },
        [&](int fatal, bool killed) {
          SCOPED_TRACE(std::to_string(c.count) + " records, killed before write " + std::to_string(fatal));
          const std::string after = ReadBytes(path);
          ASSERT_EQ(after.size(), before.size());
          const ItemRecord first = Decoded(SlotOf(after, 1));
          // The header is the library's: no format update runs again, the lock stays.
          EXPECT_FALSE(NeedsFormatUpdate(first));
          EXPECT_EQ(first.EditLock, kTrue);
          ASSERT_TRUE(first.RecordCount == c.count || first.RecordCount == c.count - 1) << first.RecordCount;
          std::map<std::string, int> seen;
          for (int i = 1; i <= first.RecordCount; ++i) {
            std::string item = ItemPart(SlotOf(after, i));
            ASSERT_NE(std::find(items.begin(), items.end(), item), items.end()) << "slot " << i << " was changed";
            ++seen[item];
          }
          // Every record behind the deleted one is still there, at worst one twice.
          int twice = 0;
          for (int i = 2; i <= c.count; ++i) {
            EXPECT_GE(seen[items[i - 1]], 1) << "R" << i << " was lost";
            if (seen[items[i - 1]] > 1) ++twice;
          }
          EXPECT_LE(twice, 1);
          if (!killed) {
            // The command ran to its end: every record moved down once.
            EXPECT_EQ(first.RecordCount, c.count - 1);
            EXPECT_EQ(twice, 0);
          }
        });
    EXPECT_GE(kills, c.min_writes) << "the kill met every write of the command";
  }
}

// A second station starting while the delete is under way finds the lock held
// and the header whole, at every step.
TEST(Interruption, StationStartingDuringADeleteSeesTheLockAndTheHeader) {
  constexpr int kCount = 120;
  TempDir dir;
  const std::string path = dir.file("LIB.ZOR");
  WriteBytes(path, UpdatedLibrary(kCount));

  class Peek : public Progress {
   public:
    std::function<void()> look;

   protected:
    void on_begin(const std::string&) override {}
    void on_percent(int) override { look(); }
    void on_end() override {}
  } peek;
  int looks = 0;
  peek.look = [&] {
    ++looks;
    Library other;
    ASSERT_TRUE(other.OpenLibraryFile(path));
    ItemRecord first;
    ASSERT_EQ(other.ReadRecord(1, first), ReadResult::Ok);
    EXPECT_EQ(first.EditLock, kTrue) << "a second station would take Edit mode";
    EXPECT_FALSE(NeedsFormatUpdate(first));
    EXPECT_TRUE(first.RecordCount == kCount || first.RecordCount == kCount - 1);
    EXPECT_TRUE(other.format_is_old() == false);
  };

  Library lib;
  lib.EditMode = true;
  ASSERT_TRUE(lib.OpenLibraryFile(path));
  ASSERT_TRUE(lib.DeleteRecord(peek));
  EXPECT_GT(looks, 50);
  EXPECT_EQ(lib.record_count(), kCount - 1);
}

// An item as an older version left it (see the format update's rules).
RecordBytes OldItem(int i, std::string_view version) {
  return RecordBytes::Blank()
      .format_version(version)
      .title("Title " + std::to_string(i))
      .rated("12/94")
      .on_loan_to("SMITH")
      .loaned_on("01-02-1994")
      .last_loaned_to(i % 2 ? std::string_view("JONES") : std::string_view(""))
      .location("Shelf")
      .times_borrowed(7)
      .date_last_borrowed("03-04-1993")
      .category("GENERIC - Comedy");
}

std::string OldLibrary(int n, std::string_view version) {
  std::vector<std::string> slots;
  for (int i = 1; i <= n; ++i) {
    RecordBytes r = OldItem(i, version);
    if (i == 1) r.record_count(n).edit_lock(true);
    slots.push_back(r);
  }
  return LibraryBytes(slots);
}

Status UpdateFile(const std::string& path, FileOpener opener = PosixFileOpener()) {
  Library lib(std::move(opener));
  lib.EditMode = true;
  if (Status s = lib.OpenLibraryFile(path); !s) return s;
  RecordingProgress progress;
  return UpdateLibraryFormat(lib, progress);
}

TEST(Interruption, FormatUpdateKilledAtAnyRecordResumesToTheSameResult) {
  constexpr int kCount = 5;
  for (const char* version : {"3.0", "3.1", "4.0", "4.1", "5.0", "5.1", "     ", "x?"}) {
    TempDir dir;
    const std::string path = dir.file("OLD.ZOR");
    const std::string before = OldLibrary(kCount, version);
    WriteBytes(path, before);
    ASSERT_TRUE(UpdateFile(path));
    const std::string expected = ReadBytes(path);
    ASSERT_NE(expected, before);

    const int kills = KillAtEveryWrite(
        [&] { WriteBytes(path, before); }, [&](int fatal) { (void)UpdateFile(path, KillingOpener(fatal)); },
        [&](int fatal, bool killed) {
          SCOPED_TRACE(std::string("version \"") + version + "\", killed before write " + std::to_string(fatal));
          const std::string cut = ReadBytes(path);
          if (!killed) {
            EXPECT_EQ(cut, expected);
            return;
          }
          for (int i = 1; i <= kCount; ++i) {
            std::string slot = SlotOf(cut, i);
            EXPECT_TRUE(slot == SlotOf(before, i) || slot == SlotOf(expected, i)) << "record " << i;
          }
          // Record 1 is converted last, so the library still reads as old...
          EXPECT_TRUE(NeedsFormatUpdate(Decoded(SlotOf(cut, 1))));
          // ...and the next start finishes the work without converting twice.
          ASSERT_TRUE(UpdateFile(path));
          EXPECT_EQ(ReadBytes(path), expected);
        });
    EXPECT_GT(kills, 0);
  }
}

std::string LoanLibraryBytes(int n) {
  std::vector<std::string> slots;
  for (int i = 1; i <= n; ++i) {
    RecordBytes r = RecordBytes::Blank().title("item " + std::to_string(i)).catalog_number(i % 3 ? "SET" : "OTHER");
    if (i % 2) r.on_loan_to("ANN " + std::to_string(i)).loaned_on("01-01-1995").times_borrowed(1);
    if (i == 1) r.record_count(n).edit_lock(true);
    slots.push_back(r);
  }
  return LibraryBytes(slots);
}

BulkRunResult BulkRun(const std::string& path, bool lend, FileOpener opener = PosixFileOpener()) {
  Library lib(std::move(opener));
  lib.EditMode = true;
  BulkRunResult result;
  if (Status s = lib.OpenLibraryFile(path); !s) {
    result.status = s;
    return result;
  }
  BulkLendingList list;
  list.Add("SET");
  RecordingProgress progress;
  testing::ScriptedPrompts prompts([](const std::string&) {});
  FixedClock clock;
  return lend ? list.Lend(lib, "BOB", clock, progress, prompts) : list.Receive(lib, progress, prompts);
}

TEST(Interruption, BulkLoanKilledAtAnyRecordLeavesOldOrNewValues) {
  constexpr int kCount = 9;
  const std::string before = LoanLibraryBytes(kCount);
  for (bool lend : {true, false}) {
    TempDir dir;
    const std::string path = dir.file("LOANS.ZOR");
    WriteBytes(path, before);
    ASSERT_TRUE(BulkRun(path, lend).status);
    const std::string expected = ReadBytes(path);
    const int kills = KillAtEveryWrite(
        [&] { WriteBytes(path, before); }, [&](int fatal) { (void)BulkRun(path, lend, KillingOpener(fatal)); },
        [&](int fatal, bool killed) {
          SCOPED_TRACE(std::string(lend ? "LOAN" : "RECEIVE") + ", killed before write " + std::to_string(fatal));
          const std::string cut = ReadBytes(path);
          if (!killed) {
            EXPECT_EQ(cut, expected);
          }
          for (int i = 1; i <= kCount; ++i) {
            std::string slot = SlotOf(cut, i);
            EXPECT_TRUE(slot == SlotOf(before, i) || slot == SlotOf(expected, i)) << "record " << i;
          }
          if (!lend) {
            // Receiving again takes the rest back and changes nothing twice.
            ASSERT_TRUE(BulkRun(path, false).status);
            EXPECT_EQ(ReadBytes(path), expected);
          }
        });
    EXPECT_GT(kills, 0);
  }
}

}  // namespace
}  // namespace vantrel
