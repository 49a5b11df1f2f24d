// SPDX-License-Identifier: GPL-3.0-or-later
// Backup sets on the media of today: allocation units larger than a diskette's
// sector, one mount point or folder taking medium after medium, and a backup
// killed at any write leaving a set that restores (the earlier one or the new).
#include <signal.h>

#include <map>
#include <set>

#include "backup_fixture.h"
#include "support/crash_file.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::BackupTest;
using testing::LibraryOf;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Answers as a patient user: OK to every insert prompt (Cancel once the same
// one has come three times: the medium is not there), Yes to every question,
// Cancel to every Retry.
class AnsweringPrompts : public Prompts {
 public:
  Answer message(const std::string& text, Icon, Buttons buttons, const std::string&) override {
    shown.push_back(text);
    if (buttons == Buttons::RetryCancel) return Answer::Cancel;
    if (buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo) return Answer::Yes;
    if (buttons == kInsertButtons) return ++inserts[text] > 3 ? Answer::Cancel : kInsertGoOn;
    return Answer::Ok;
  }
  std::string input(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::string file_dialog(const FileDialogRequest&) override { return {}; }
  std::vector<std::string> shown;
  std::map<std::string, int> inserts;
};

// The process dies (SIGKILL) just before its n-th change to a file: a create,
// write, flush, rename or delete.
class KillingFileOps : public FileOps {
 public:
  KillingFileOps(FileOps& inner, int fatal) : inner_(inner), left_(fatal) {}
  int create_exclusive(const std::string& path, mode_t mode) override {
    return Step(), inner_.create_exclusive(path, mode);
  }
  ssize_t write(int fd, const void* data, size_t n) override { return Step(), inner_.write(fd, data, n); }
  int fsync(int fd) override { return Step(), inner_.fsync(fd); }
  int close(int fd) override { return inner_.close(fd); }
  int rename(const std::string& from, const std::string& to) override { return Step(), inner_.rename(from, to); }
  int unlink(const std::string& path) override { return Step(), inner_.unlink(path); }

 private:
  void Step() {
    if (--left_ == 0) ::raise(SIGKILL);
  }
  FileOps& inner_;
  int left_;
};

std::map<std::string, std::string> FilesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = ReadBytes(e.path());
  return files;
}

void PutFiles(const std::string& folder, const std::map<std::string, std::string>& files) {
  fs::remove_all(folder);
  fs::create_directory(folder);
  for (const auto& [name, bytes] : files) WriteBytes(folder + "/" + name, bytes);
}

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : FilesIn(folder)) names.insert(name);
  return names;
}

TEST(BackupRulesTest, RecordsPerMediumCountWholeAllocationUnits) {
  struct Case {
    int64_t free, unit;
    int32_t records;
  } cases[] = {
      {1457664, 512, 971},     // an empty 1.44 MB diskette
      {40 * 4096, 4096, 106},  // 106 records take 39 units, ZORBAKUP.ID the 40th
      {40 * 4096, 0, 106},     // a unit that cannot be told is taken as 4 KiB
      {2 * 4096, 4096, 2},
      {2 * 4096 - 1, 4096, 0},
      {0, 512, 0},
      {-1, 512, 0},
      {1357 + 512, 1, 1},
      {1357 + 511, 1, 0},
      {1500 + 1357 + 512, 1, 2},
      {int64_t(1) << 40, 512, 733007751},
  };
  for (const Case& c : cases) EXPECT_EQ(RecordsPerMedium(c.free, c.unit), c.records) << c.free << " / " << c.unit;
}

// A stick with 4 KiB units: each medium takes what its whole units hold, ZORBAKUP.ID
// included, and the set spans two media that both restore.
TEST_F(BackupTest, MediaWith4KiBUnitsEachTakeTheirShareOfTheSet) {
  drives.diskettes[0].unit = 4096;
  drives.diskettes[0].capacity = 40 * 4096;
  const std::string original = LibraryOf(150);
  OpenLibrary(original);
  Insert(1, 1);
  Insert(2, 2);
  prompts.expect(kBackupSuccessText);
  EXPECT_EQ(BackupLibrary(Request()), BackupOutcome::Done);
  Verify();
  EXPECT_EQ(static_cast<int64_t>(File(1, 1).size()), BackupFileLength(106));
  EXPECT_EQ(static_cast<int64_t>(File(2, 2).size()), BackupFileLength(44));
  for (int k : {1, 2}) {
    std::optional<SetIdentity> id = ParseIdentity(ReadBytes(disk(k) + "/ZORBAKUP.ID"));
    ASSERT_TRUE(id) << "diskette " << k;
    EXPECT_EQ(id->medium, k);
  }

  OpenLibrary(LibraryOf(1, "Blank "));
  Insert(1, 1);
  Insert(2, 2);
  prompts.expect(kRestoreSuccessText);
  EXPECT_EQ(RestoreLibrary(Request()), RestoreOutcome::Restored);
  Verify();
  EXPECT_TRUE(ReadBytes(lib_path()) == original);
}

// Sticks swapped at one mount point: the one still holding diskette # 1 is
// refused, the next one taken, and the restore swaps them back the same way.
TEST_F(BackupTest, OneMountPointTakesEveryDiskOfTheSetAsTheyAreSwapped) {
  const std::string original = LibraryOf(1000);
  OpenLibrary(original);
  Insert(1, 1);
  prompts.expect("Insert diskette # 2 into drive A:");
  prompts.expect("drive A: already holds a diskette of this backup.", Answer::Retry);
  prompts.expect("Insert diskette # 2 into drive A:", kInsertGoOn, [this] {
    fs::rename(disk(1), disk(11));
    fs::create_directory(disk(1));
  });
  prompts.expect(kBackupSuccessText);
  EXPECT_EQ(BackupLibrary(Request()), BackupOutcome::Done);
  Verify();
  EXPECT_EQ(static_cast<int64_t>(ReadBytes(disk(11) + "/ZORBAKUP.1").size()), BackupFileLength(971));
  EXPECT_EQ(static_cast<int64_t>(File(1, 2).size()), BackupFileLength(29));

  // Stick 1 is in disk11, stick 2 at the mount point: out with it, and in turn back.
  fs::rename(disk(1), disk(12));
  OpenLibrary(LibraryOf(1, "Blank "));
  prompts.expect("Insert diskette # 1 into drive A:", kInsertGoOn, [this] { fs::rename(disk(11), disk(1)); });
  prompts.expect("Insert diskette # 2 into drive A:", kInsertGoOn, [this] {
    fs::rename(disk(1), disk(11));
    fs::rename(disk(12), disk(1));
  });
  prompts.expect(kRestoreSuccessText);
  EXPECT_EQ(RestoreLibrary(Request()), RestoreOutcome::Restored);
  Verify();
  EXPECT_TRUE(ReadBytes(lib_path()) == original);
}

// A chosen folder whose file system the first medium fills takes the next one
// beside it once the user has made room; its ZORBAKUP.ID names both, so the
// restore reads them after one prompt, and a cut ZORBAKUP.2 is named as # 2.
TEST_F(BackupTest, AChosenFolderTakesEveryMediumOfTheSetOneAfterTheOther) {
  const std::string original = LibraryOf(1000);
  OpenLibrary(original);
  drives.choose_folder('A', disk(1));
  const std::string medium = "drive A: (the folder " + disk(1) + ")";
  prompts.expect("Insert diskette # 1 into " + medium);
  prompts.expect("Insert diskette # 2 into " + medium, kInsertGoOn, [this] { drives.diskettes[0].capacity *= 2; });
  prompts.expect(kBackupSuccessText);
  EXPECT_EQ(BackupLibrary(Request()), BackupOutcome::Done);
  Verify();
  EXPECT_EQ(static_cast<int64_t>(File(1, 1).size()), BackupFileLength(971));
  EXPECT_EQ(static_cast<int64_t>(File(1, 2).size()), BackupFileLength(29));
  std::optional<SetIdentity> id = ParseIdentity(ReadBytes(disk(1) + "/ZORBAKUP.ID"));
  ASSERT_TRUE(id);
  ASSERT_TRUE(id->part(1) && id->part(2));
  EXPECT_EQ(id->part(1)->last, 971);
  EXPECT_EQ(id->part(2)->first, 972);

  OpenLibrary(LibraryOf(1, "Blank "));
  prompts.expect("Insert diskette # 1 into " + medium).expect(kRestoreSuccessText);
  EXPECT_EQ(RestoreLibrary(Request()), RestoreOutcome::Restored);
  Verify();
  EXPECT_TRUE(ReadBytes(lib_path()) == original);

  fs::resize_file(disk(1) + "/ZORBAKUP.2", BackupFileLength(10));
  OpenLibrary(LibraryOf(5, "Mine "));
  prompts.expect(kRestoreWarningText, Answer::Yes).expect("Insert diskette # 1 into " + medium);
  prompts.expect("ZORBAKUP.2 on " + medium + " holds 10 records, but its ZORBAKUP.ID says diskette # 2 holds 29",
                 Answer::Cancel);
  prompts.expect(kRestoreKeptText);
  EXPECT_EQ(RestoreLibrary(Request()), RestoreOutcome::Kept);
  Verify();
  EXPECT_TRUE(ReadBytes(lib_path()) == LibraryOf(5, "Mine "));
}

// Where an earlier set and the new medium's part cannot both fit, the question
// says the earlier set goes first (No the default); No keeps it whole.
TEST_F(BackupTest, AnEarlierSetWithNoRoomBesideTheNewIsDeletedOnlyAfterAWarning) {
  const std::string earlier = LibraryOf(900, "Old ");
  OpenLibrary(earlier);
  Insert(1, 1);
  prompts.expect(kBackupSuccessText);
  BackupRequest earlier_backup = Request();
  earlier_backup.set_identity = "OLD";
  ASSERT_EQ(BackupLibrary(earlier_backup), BackupOutcome::Done);
  const auto old_files = FilesIn(disk(1));

  OpenLibrary(LibraryOf(1000));
  Insert(1, 1);
  const std::string warning =
      "WARNING - drive A: holds an earlier backup (ZORBAKUP.1, ZORBAKUP.ID) and has no room for this backup "
      "beside it.";
  prompts.expect(warning, Answer::No);
  Insert(1, 1, Answer::Cancel);
  EXPECT_EQ(BackupLibrary(Request()), BackupOutcome::Cancelled);
  Verify();
  EXPECT_EQ(prompts.buttons[prompts.buttons.size() - 2], Buttons::YesNoDefaultNo);
  EXPECT_TRUE(FilesIn(disk(1)) == old_files) << "the earlier set is whole";

  Insert(1, 1);
  prompts.expect(warning, Answer::Yes);
  Insert(2, 2);
  prompts.expect(kBackupSuccessText);
  EXPECT_EQ(BackupLibrary(Request()), BackupOutcome::Done);
  Verify();
  EXPECT_EQ(static_cast<int64_t>(File(1, 1).size()), BackupFileLength(971));
  EXPECT_EQ(NamesIn(disk(1)), (std::set<std::string>{"ZORBAKUP.1", "ZORBAKUP.ID"}));
}

// The medium holds an earlier set of two media in one folder and has room for
// the new one beside it. Killed before any change to a file, the backup leaves
// on it the earlier set or the new one, whichever restores whole; the run that
// is not killed leaves the new set and nothing else of the old.
TEST_F(BackupTest, ABackupKilledAtAnyWriteLeavesTheEarlierSetOrTheNew) {
  drives.diskettes[0].unit = 4096;
  drives.diskettes[0].capacity = 64 * 4096;
  const std::string earlier = LibraryOf(120, "Old "), current = LibraryOf(40, "New ");
  std::map<std::string, std::string> old_files = {
      {"ZORBAKUP.1", earlier.substr(0, static_cast<size_t>(BackupFileLength(84)))},
      {"ZORBAKUP.2", earlier.substr(84 * 1500, static_cast<size_t>(BackupFileLength(36)))},
      {"ZORBAKUP.ID", FormatIdentity({"OLD", 2, 85, 120, 120, {{1, 1, 84}}})},
      {"notes.txt", "the user's own"},
  };
  auto restored = [this] {
    TempDir scratch;
    const std::string path = scratch.file("R.ZOR");
    WriteBytes(path, LibraryOf(1, "Blank "));
    Library lib;
    if (!lib.OpenLibraryFile(path)) return std::string("cannot open");
    lib.EditMode = true;
    AnsweringPrompts answers;
    const RestoreOutcome o = RestoreLibrary({lib, drives, 'A', answers, progress});
    return o == RestoreOutcome::Restored ? ReadBytes(path) : std::string("not restored");
  };
  PutFiles(disk(1), old_files);
  ASSERT_TRUE(restored() == earlier) << "the earlier set restores before the backup";
  OpenLibrary(current);

  int kept_earlier = 0, left_new = 0;
  const int kills = testing::KillAtEveryWrite(
      [&] { PutFiles(disk(1), old_files); },
      [&](int fatal) {
        AnsweringPrompts answers;
        KillingFileOps ops(disk_ops, fatal);
        (void)BackupLibrary({library, drives, 'A', answers, progress, ops, "NEW"});
      },
      [&](int fatal, bool killed) {
        SCOPED_TRACE("killed before change " + std::to_string(fatal));
        const std::string after = restored();
        EXPECT_TRUE(after == earlier || after == current) << "no whole set left: " << after.substr(0, 20);
        kept_earlier += after == earlier;
        left_new += after == current;
        if (!killed) {
          EXPECT_TRUE(after == current);
          EXPECT_EQ(NamesIn(disk(1)), (std::set<std::string>{"ZORBAKUP.1", "ZORBAKUP.ID", "notes.txt"}));
        }
      });
  EXPECT_GT(kills, 0) << "the backup never finished";
  EXPECT_GT(kept_earlier, 0);
  EXPECT_GT(left_new, 1);
}

}  // namespace
}  // namespace vantrel
