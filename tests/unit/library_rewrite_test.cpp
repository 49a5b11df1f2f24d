// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing every record through a staged library: until the commit the library
// is untouched, whatever fails; after it, every station reads the new file.
#include "storage/library_rewrite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "storage/safe_file.h"
#include "support/crash_file.h"
#include "support/kill_rewrite.h"
#include "support/failing_file.h"
#include "support/failing_file_ops.h"
#include "support/record_bytes.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::LibraryBytes;
using testing::ReadBytes;
using testing::RecordBytes;
using testing::TempDir;
using testing::WriteBytes;

std::string Titles(int n, const char* prefix) {
  std::vector<std::string> slots;
  for (int i = 1; i <= n; ++i) {
    RecordBytes r = RecordBytes::Blank().title(prefix + std::to_string(i));
    if (i == 1) r.record_count(n).edit_lock(true);
    slots.push_back(r);
  }
  return LibraryBytes(slots);
}

std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

std::string TitleOf(Library& lib, int n) {
  ItemRecord r;
  EXPECT_EQ(lib.ReadRecord(n, r), ReadResult::Ok);
  return std::string(r.Title.trimmed());
}

// Writes the records in reverse order as the new library.
Status Reverse(Library& lib, LibraryRewrite& rewrite) {
  if (Status s = rewrite.Begin(); !s) return s;
  const int32_t n = lib.record_count();
  for (int32_t i = 1; i <= n; ++i) {
    ItemRecord r;
    if (lib.ReadRecord(n + 1 - i, r) != ReadResult::Ok) return lib.ReadFailure();
    if (Status s = rewrite.Put(i, r); !s) return s;
  }
  return rewrite.Commit(n);
}

TEST(LibraryRewrite, CommitReplacesEveryRecordAndOtherStationsFollow) {
  TempDir dir;
  const std::string path = dir.file("LIB.ZOR");
  WriteBytes(path, Titles(4, "R"));
  Library editing;
  editing.EditMode = true;
  ASSERT_TRUE(editing.OpenLibraryFile(path));
  Library viewing;
  ASSERT_TRUE(viewing.OpenLibraryFile(path));

  LibraryRewrite rewrite(editing);
  ASSERT_TRUE(rewrite.Begin());
  ItemRecord r = ItemRecord::Blank();
  r.Title.set("staged");
  ASSERT_TRUE(rewrite.Put(1, r));
  EXPECT_EQ(ReadBytes(path), Titles(4, "R"));  // staged beside, not in place
  rewrite.Abort();
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"LIB.ZOR"});

  LibraryRewrite reverse(editing);
  ASSERT_TRUE(Reverse(editing, reverse));
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"LIB.ZOR"});
  EXPECT_EQ(TitleOf(editing, 1), "R4");
  EXPECT_EQ(TitleOf(editing, 4), "R1");
  ItemRecord first;
  ASSERT_EQ(editing.ReadRecord(1, first), ReadResult::Ok);
  EXPECT_EQ(first.RecordCount, 4);
  EXPECT_EQ(first.FormatVersion.trimmed(), "5.2");
  EXPECT_EQ(first.EditLock, kTrue);

  // The other station still has the old file open until it looks again.
  EXPECT_EQ(TitleOf(viewing, 1), "R1");
  ASSERT_EQ(viewing.RefreshRecordCount(), ReadResult::Ok);
  EXPECT_EQ(TitleOf(viewing, 1), "R4");
  EXPECT_EQ(viewing.record_count(), 4);
}

// A restored older set must stay marked older in the file itself, so its
// update still runs when the program is stopped right after the commit.
TEST(LibraryRewrite, CommitStampsTheVersionItIsGiven) {
  TempDir dir;
  const std::string path = dir.file("LIB.ZOR");
  WriteBytes(path, Titles(3, "R"));
  Library lib;
  lib.EditMode = true;
  ASSERT_TRUE(lib.OpenLibraryFile(path));
  LibraryRewrite rewrite(lib);
  ASSERT_TRUE(rewrite.Begin());
  for (int32_t i = 1; i <= 3; ++i) ASSERT_TRUE(rewrite.Put(i, ItemRecord::Blank()));
  ASSERT_TRUE(rewrite.Commit(3, "5.0"));
  EXPECT_TRUE(lib.format_is_old());
  Library fresh;
  ASSERT_TRUE(fresh.OpenLibraryFile(path));
  ItemRecord first;
  ASSERT_EQ(fresh.ReadRecord(1, first), ReadResult::Ok);
  EXPECT_EQ(first.FormatVersion.trimmed(), "5.0");
  EXPECT_EQ(first.RecordCount, 3);
}

TEST(LibraryRewrite, AFailureAnywhereLeavesTheLibraryAsItWas) {
  const std::string before = Titles(5, "R");
  struct Case {
    const char* name;
    int writes_allowed;  // through the library's opener
    bool fail_rename;
  } cases[] = {
      {"full disk while staging", 2, false}, {"full disk at the header", 5, false}, {"rename refused", 1 << 20, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("LIB.ZOR");
    WriteBytes(path, before);
    auto budget = std::make_shared<testing::WriteBudget>();
    Library lib(testing::FailingOpener(budget));
    lib.EditMode = true;
    ASSERT_TRUE(lib.OpenLibraryFile(path));
    budget->writes_left = c.writes_allowed;
    testing::FailingFileOps ops;
    ops.fail_rename = c.fail_rename;
    LibraryRewrite rewrite(lib, ops);
    Status s = Reverse(lib, rewrite);
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find(path), std::string::npos) << s.message();
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"LIB.ZOR"});
    EXPECT_EQ(TitleOf(lib, 1), "R1");
  }
}

// Killed at any record of the staging or at the commit's header: the library
// is whole, and the temporary left behind is one the next start removes.
TEST(LibraryRewrite, KilledAnywhereLeavesTheLibraryWhole) {
  const std::string before = Titles(5, "R");
  TempDir dir;
  const std::string path = dir.file("LIB.ZOR");
  // Run here once, never killed, it shows what it leaves when it gets through.
  auto command = [&](int fatal) {
    Library lib(testing::KillingOpener(fatal));
    lib.EditMode = true;
    if (!lib.OpenLibraryFile(path)) return;
    LibraryRewrite rewrite(lib);
    (void)Reverse(lib, rewrite);
  };
  WriteBytes(path, before);
  command(0);
  const std::string after = ReadBytes(path);
  ASSERT_NE(after, before);
  const int kills = testing::KillRewriteAtEveryWrite(
      path, before, after, command, [&] { EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"LIB.ZOR"}); });
  EXPECT_GT(kills, 0);
}

// Slots gathered two at a time: the same file as slot by slot, and a kill at
// any of the fewer writes leaves the library whole.
TEST(LibraryRewrite, GatheredSlotsGiveTheSameFileAndAKillAnywhereLeavesItWhole) {
  const std::string before = Titles(5, "R");
  const size_t two_slots = static_cast<size_t>(kSlotSize) + ItemRecord::kSize;
  std::string slot_by_slot;
  for (size_t gather : {size_t{0}, two_slots}) {
    TempDir dir;
    const std::string path = dir.file("LIB.ZOR");
    WriteBytes(path, before);
    Library lib;
    lib.EditMode = true;
    ASSERT_TRUE(lib.OpenLibraryFile(path));
    LibraryRewrite rewrite(lib, SystemFileOps(), gather);
    ASSERT_TRUE(Reverse(lib, rewrite));
    if (gather == 0) slot_by_slot = ReadBytes(path);
    else EXPECT_EQ(ReadBytes(path), slot_by_slot);
  }
  TempDir dir;
  const std::string path = dir.file("LIB.ZOR");
  const int kills = testing::KillAtEveryWrite(
      [&] { WriteBytes(path, before); },
      [&](int fatal) {
        Library lib(testing::KillingOpener(fatal));
        lib.EditMode = true;
        if (!lib.OpenLibraryFile(path)) return;
        LibraryRewrite rewrite(lib, SystemFileOps(), two_slots);
        (void)Reverse(lib, rewrite);
      },
      [&](int fatal, bool killed) {
        SCOPED_TRACE("killed before write " + std::to_string(fatal));
        const std::string left = ReadBytes(path);
        const int temporaries = RemoveStaleTemporaries(dir.path(), ProcessAlive);
        if (killed && left == before) EXPECT_EQ(temporaries, 1);
        else EXPECT_TRUE(left == slot_by_slot && temporaries == 0) << temporaries << " temporaries";
      });
  EXPECT_GT(kills, 0);
}

}  // namespace
}  // namespace vantrel
