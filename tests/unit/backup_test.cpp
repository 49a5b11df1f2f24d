// SPDX-License-Identifier: GPL-3.0-or-later
// Backup onto and restore from simulated 1.44 MB diskettes and folders: the set's
// files byte for byte, the records per medium, the questions, and a library that
// no cancel or failure of a restore ever changes.
#include "backup_fixture.h"

#include <set>

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::BackupTest;
using testing::FakeDrives;
using testing::LibraryOf;
using testing::ReadBytes;
using testing::WriteBytes;

// Each record takes 1500 bytes except the last in a file, which stops after 1357, so n records
// give (n - 1) * 1500 + 1357 bytes. The two functions are checked as inverses: 971 records give
// 1456357 bytes, and that length gives 971 back.
TEST(BackupRulesTest, FileLengthsAndNames) {
  EXPECT_EQ(BackupFileLength(971), 970 * 1500 + 1357);
  EXPECT_EQ(BackupFileLength(1), 1357);
  struct Length {
    int64_t length;
    std::optional<int32_t> records;
  } lengths[] = {{1357, 1},
                 {970 * 1500 + 1357, 971},
                 {0, std::nullopt},
                 {1356, std::nullopt},
                 {1500, std::nullopt},
                 {1500 + 1356, std::nullopt},
                 {3000, std::nullopt}};
  // A length counts as whole records only when taking 1357 off leaves zero or a multiple of 1500.
  // 1356 is one byte short of a single record, and 1500 leaves 143 over, so both yield no count
  // rather than a rounded one.
  for (const Length& l : lengths) EXPECT_EQ(RecordsInBackupFile(l.length), l.records) << l.length;

  // After the capital prefix and the dot come digits alone, right to the end of the name. Leading
  // zeros are accepted, a bare dot is not.
  for (const char* yes : {"ZORBAKUP.1", "ZORBAKUP.12", "ZORBAKUP.007"}) EXPECT_TRUE(IsBackupFileName(yes)) << yes;
  // These names must stay out of reach, because clearing a medium deletes what this function
  // accepts. ZORBAKUP.ID is refused here although it belongs to a set; the clearing takes it by
  // its own name.
  for (const char* no : {"ZORBAKUP.", "ZORBAKUP.ID", "ZORBAKUP.1a", "zorbakup.1", "ZORBAKUP.1.bak", "XZORBAKUP.1"})
    EXPECT_FALSE(IsBackupFileName(no)) << no;
}

TEST(BackupRulesTest, IdentityRoundTripsAndRefusesGarble) {
  // A folder that took two media names both; the one written last comes first.
  SetIdentity id{"A1B2", 2, 972, 1000, 1000, {{1, 1, 971}}};
  // The text form has to carry the earlier part too. part(1) is then answered from that list,
  // part(2) from the identity's own first and last, and a medium in neither gives nothing.
  std::optional<SetIdentity> back = ParseIdentity(FormatIdentity(id));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->set, "A1B2");
  EXPECT_EQ(back->medium, 2);
  EXPECT_EQ(back->first, 972);
  EXPECT_EQ(back->last, 1000);
  EXPECT_EQ(back->total, 1000);
  ASSERT_TRUE(back->part(1));
  EXPECT_EQ(back->part(1)->last, 971);
  EXPECT_EQ(back->part(2)->first, 972);
  EXPECT_FALSE(back->part(3));
  // The side file of one medium, as every earlier backup wrote it.
  back = ParseIdentity("ZORBAKUP\r\nset=X\r\nmedium=1\r\nfirst=1\r\nlast=971\r\ntotal=1000\r\n");
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->earlier.empty());
  // In order: no text, no total, first beyond last, a medium that is not a number, a wrong
  // heading, an earlier part whose records 1 to 10 run into this medium's 3 to 4 and past the
  // total of 9, and an earlier part cut short. A single bad field refuses the whole text.
  for (const char* bad : {"", "ZORBAKUP\r\nset=A\r\nmedium=1\r\nfirst=1\r\nlast=2\r\n",
                          "ZORBAKUP\r\nset=A\r\nmedium=1\r\nfirst=3\r\nlast=2\r\ntotal=9\r\n",
                          "ZORBAKUP\r\nset=A\r\nmedium=x\r\nfirst=1\r\nlast=2\r\ntotal=9\r\n",
                          "NOTES\r\nset=A\r\nmedium=1\r\nfirst=1\r\nlast=2\r\ntotal=9\r\n",
                          "ZORBAKUP\r\nset=A\r\nmedium=2\r\nfirst=3\r\nlast=4\r\ntotal=9\r\nalso=1,1,10\r\n",
                          "ZORBAKUP\r\nset=A\r\nmedium=2\r\nfirst=3\r\nlast=4\r\ntotal=9\r\nalso=1,x\r\n"})
    EXPECT_FALSE(ParseIdentity(bad)) << bad;
}

// Libraries of 1000, 972 and 971 records on 1.44 MB diskettes (970 records fill
// one): what lands on each diskette, byte for byte, and the
// restore asking for exactly those diskettes and giving the library back.
TEST_F(BackupTest, DiskettesHoldTheirRecordsAndRestoreGivesTheLibraryBack) {
  struct Case {
    int count;
    // One length per diskette, so the size of this list is also the number of diskettes the case
    // needs. 1000 records split into 971 and 29, 972 into 971 and 1, and 971 fit on one.
    std::vector<int64_t> lengths;
  } cases[] = {
      {1000, {970 * 1500 + 1357, 28 * 1500 + 1357}}, {972, {970 * 1500 + 1357, 1357}}, {971, {970 * 1500 + 1357}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // Both folders start empty in each case. Files left by the case before would bring up the
    // question about an earlier backup, which is not scripted here.
    for (int k : {1, 2}) fs::remove_all(disk(k)), fs::create_directory(disk(k));
    const std::string original = LibraryOf(c.count);
    OpenLibrary(original);
    // The answers are queued before the call that asks for them. The first number is the diskette
    // the prompt names, the second the simulated disk that is put in.
    for (size_t k = 1; k <= c.lengths.size(); ++k) Insert(static_cast<int>(k), static_cast<int>(k));
    prompts.expect(std::string(kBackupSuccessText) + "\r\n\r\ndrive A: can be removed now.");
    EXPECT_EQ(BackupLibrary(Request()), BackupOutcome::Done);
    Verify();
    size_t at = 0;
    for (size_t k = 1; k <= c.lengths.size(); ++k) {
      const std::string file = File(static_cast<int>(k), static_cast<int>(k));
      ASSERT_EQ(static_cast<int64_t>(file.size()), c.lengths[k - 1]);
      // Comparing inside EXPECT_TRUE keeps a failure from printing more than a megabyte of record
      // data.
      EXPECT_TRUE(file == original.substr(at, file.size())) << "diskette " << k;
      // A file stops 143 bytes before the end of its last record (1500 - 1357), so the next
      // diskette starts that much further on. After diskette 1 this gives 1456357 + 143 = 1456500,
      // which is 971 * 1500, the start of record 972.
      at += file.size() + 143;
      std::optional<SetIdentity> id = ParseIdentity(ReadBytes(disk(static_cast<int>(k)) + "/ZORBAKUP.ID"));
      ASSERT_TRUE(id);
      EXPECT_EQ(id->medium, static_cast<int>(k));
      EXPECT_EQ(id->total, c.count);
    }
    EXPECT_EQ(ReadBytes(lib_path()), original) << "a backup leaves the library as it was";

    OpenLibrary(LibraryOf(1, "Blank "));  // one record: no warning
    for (size_t k = 1; k <= c.lengths.size(); ++k) Insert(static_cast<int>(k), static_cast<int>(k));
    prompts.expect(kRestoreSuccessText);
    EXPECT_EQ(RestoreLibrary(Request()), RestoreOutcome::Restored);
    Verify();
    // The restored library is left open on its first record, so the count comes from the library
    // in memory and the bytes below from the file on disk.
    EXPECT_EQ(library.record_count(), c.count);
    EXPECT_EQ(library.CurrentRecord, 1);
    EXPECT_TRUE(ReadBytes(lib_path()) == original);
  }
  // The captions pile up over the three cases. Record 972 is the first one on diskette 2, so its
  // caption shows that the numbering runs on across media instead of starting again at 1.
  EXPECT_EQ(progress.captions.front(), kBackingUpCaption);
  EXPECT_NE(std::find(progress.captions.begin(), progress.captions.end(), "Restoring record # 972"),
            progress.captions.end());
}

TEST_F(BackupTest, AFolderTakesTheWholeSetAndALibraryOfOneIsRefused) {
  // 1500 records would need two diskettes, since one takes 971. The folder gets them in a single
  // file after a single prompt, and that file equals the library byte for byte.
  const std::string original = LibraryOf(1500);
  OpenLibrary(original);
  drives.choose_folder('A', dir.file("folder"));
  const std::string medium = "drive A: (the folder " + dir.file("folder") + ")";
  prompts.expect("Insert diskette # 1 into " + medium, kInsertGoOn).expect(kBackupSuccessText);
  EXPECT_EQ(BackupLibrary(Request()), BackupOutcome::Done);
  Verify();
  EXPECT_EQ(prompts.shown.back(), kBackupSuccessText);  // a folder is not removed
  EXPECT_TRUE(ReadBytes(dir.file("folder/ZORBAKUP.1")) == original);

  OpenLibrary(LibraryOf(1));
  // The refusal is the sole prompt scripted: a library of one record is turned away before a
  // diskette is asked for.
  prompts.expect(kNeedTwoRecordsText);
  EXPECT_EQ(BackupLibrary(Request()), BackupOutcome::Refused);
  EXPECT_EQ(prompts.icons.back(), Icon::Stop);
  Verify();
}

// Clearing takes only ZORBAKUP.<digits> and ZORBAKUP.ID, after a question naming
// the medium; No leaves the medium untouched and asks for another. With room for
// both, the earlier set goes only once the new one is on the medium.
TEST_F(BackupTest, AnEarlierSetIsReplacedOnlyAfterYesAndNothingElseIsTouched) {
  const std::string original = LibraryOf(10);
  OpenLibrary(original);
  // The notes take 100000 bytes and ten records 9 * 1500 + 1357 = 14857, so the old and the new
  // set fit on the diskette together.
  const std::string notes(100000, 'n');
  for (const char* name : {"ZORBAKUP.1", "ZORBAKUP.7", "ZORBAKUP.ID"}) WriteBytes(disk(1) + "/" + name, "old");
  WriteBytes(disk(1) + "/notes.txt", notes);
  WriteBytes(disk(1) + "/ZORBAKUP.TXT", "mine");

  Insert(1, 1);
  // The names in the question are the files that Yes would delete. ZORBAKUP.TXT is on the disk as
  // well but not among them, as its ending is not a number.
  prompts.expect("drive A: holds files of an earlier backup (ZORBAKUP.1, ZORBAKUP.7, ZORBAKUP.ID)", Answer::No);
  // No does not end the backup: the same diskette number is asked for again, and it is the Cancel
  // here that gives the Cancelled outcome.
  Insert(1, 1, Answer::Cancel);
  EXPECT_EQ(BackupLibrary(Request()), BackupOutcome::Cancelled);
  Verify();
  // Index 0 is the insert prompt and 1 the question. With No as the default button, pressing Enter
  // without reading deletes nothing.
  EXPECT_EQ(prompts.buttons[1], Buttons::YesNoDefaultNo);
  EXPECT_EQ(ReadBytes(disk(1) + "/ZORBAKUP.7"), "old");

  Insert(1, 1);
  prompts.expect("drive A: holds files of an earlier backup", Answer::Yes);
  prompts.expect(kBackupSuccessText);
  EXPECT_EQ(BackupLibrary(Request()), BackupOutcome::Done);
  Verify();
  EXPECT_TRUE(File(1, 1) == original);
  EXPECT_EQ(ReadBytes(disk(1) + "/notes.txt"), notes);
  EXPECT_EQ(ReadBytes(disk(1) + "/ZORBAKUP.TXT"), "mine");
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(disk(1))) names.insert(e.path().filename().string());
  // The full listing shows two things at once: ZORBAKUP.7 is gone although the new set wrote no
  // file of that number, and no working file was left behind.
  EXPECT_EQ(names, (std::set<std::string>{"ZORBAKUP.1", "ZORBAKUP.ID", "ZORBAKUP.TXT", "notes.txt"}));
}

// Each bad medium gets its own message, nothing is written, the library stays.
TEST_F(BackupTest, BadMediaAreRefusedWithAMessageAndNoSuccess) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::string message;
    Answer answer;
    BackupOutcome outcome;
    // Zero means that no write is made to fail; 1 makes the first write fail. The loop also uses
    // it to choose between the two kinds of expected message.
    int fail_write_at = 0;
  } cases[] = {
      {"no room for one record", [this] { drives.diskettes[0].capacity = 2047; }, "drive A: has no room for a backup",
       Answer::Cancel, BackupOutcome::Cancelled},
      {"read-only", [this] { drives.diskettes[0].read_only = true; }, "The disk in drive A: is write-protected",
       Answer::Cancel, BackupOutcome::Cancelled},
      {"missing folder", [this] { drives.choose_folder('A', dir.file("gone")); },
       "Drive A: is not ready: ", Answer::Cancel, BackupOutcome::Cancelled},
      {"removed mid-write", [] {}, "", Answer::Ok, BackupOutcome::Halted, 1},
  };
  const std::string original = LibraryOf(200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh drives undo what the case before set, such as the capacity, the read-only flag or the
    // chosen folder. This has to come before setup(), which would otherwise lose its change.
    drives = FakeDrives();
    drives.diskettes[0].label = "";
    drives.diskettes[0].folder = disk(1);
    OpenLibrary(original);
    c.setup();
    testing::FailingFileOps ops;
    ops.fail_write_at = c.fail_write_at;
    prompts.expect("Insert diskette # 1 into drive A:", kInsertGoOn);
    // A failed write offers no other medium: one message is shown and the backup ends as Halted.
    // The ending of that message is checked after the call.
    if (c.fail_write_at) prompts.expect("");
    else prompts.expect(c.message, c.answer);
    EXPECT_EQ(BackupLibrary(Request(ops)), c.outcome);
    Verify();
    if (c.fail_write_at) {
      EXPECT_TRUE(prompts.shown.back().ends_with(kBackupHaltedSuffix)) << prompts.shown.back();
    }
    EXPECT_NE(prompts.shown.back().substr(0, 7), "Backup ");
    // For the failed write this means that the partly written file was removed again, not just
    // that the backup stopped.
    EXPECT_TRUE(fs::is_empty(disk(1))) << "nothing left on the medium";
    EXPECT_EQ(ReadBytes(lib_path()), original);
  }
}

class RestoreTest : public BackupTest {
 public:
  // A 1000-record set on diskettes 1 and 2, and a different library open.
  void SetUp() override {
    BackupTest::SetUp();
    set = LibraryOf(1000, "Set ");
    OpenLibrary(set);
    Insert(1, 1);
    Insert(2, 2);
    prompts.expect(kBackupSuccessText);
    // A fatal failure in SetUp keeps googletest from running the test body, so no restore is tried
    // from a set that was not written.
    ASSERT_EQ(BackupLibrary(Request()), BackupOutcome::Done);
    // Drops the prompts of the backup, so that shown.back() in the tests speaks of the restore
    // alone.
    prompts.shown.clear();
    // The count and the text both differ from the set, so records that leaked in from it would
    // show. With five records the restore also asks its warning first, which a library of one
    // record does not get.
    current = LibraryOf(5, "Mine ");
    OpenLibrary(current);
  }
  // Checks the file, the library still open in memory and the folder around it. A working copy
  // left beside RECORDS.ZOR would appear as a second name in the listing.
  void ExpectUnchanged() {
    EXPECT_TRUE(ReadBytes(lib_path()) == current) << "library changed";
    EXPECT_EQ(library.record_count(), 5);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.file("lib"))) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"RECORDS.ZOR"}) << "the staged library is gone";
  }
  std::string set, current;
};

// A cancel at each prompt and a failed commit: the library byte for byte as it was.
TEST_F(RestoreTest, CancelOrFailureAnywhereLeavesTheLibraryAsItWas) {
  struct Case {
    const char* name;
    std::function<void(RestoreTest&)> script;
    // Cancelling at prompt 1 or at the drive check gives Cancelled with no further message. From
    // prompt 2 on, records of medium 1 have been read, and the outcome is Kept with a text saying
    // so.
    RestoreOutcome outcome;
    bool fail_rename = false;
  } cases[] = {
      {"No to the warning", [](RestoreTest& t) { t.prompts.expect(kRestoreWarningText, Answer::No); },
       RestoreOutcome::NotAsked},
      {"cancel at prompt 1",
       [](RestoreTest& t) {
         t.prompts.expect(kRestoreWarningText, Answer::Yes);
         t.Insert(1, 1, Answer::Cancel);
       },
       RestoreOutcome::Cancelled},
      {"cancel at the drive check",
       [](RestoreTest& t) {
         t.prompts.expect(kRestoreWarningText, Answer::Yes);
         // The action attached to the answer takes the drive away after the prompt was agreed to
         // and before the drive is looked at, which is how the check comes to fail.
         t.prompts.expect("Insert diskette # 1", kInsertGoOn, [&t] { t.drives.floppies = 0; });
         t.prompts.expect("Drive A: is not ready", Answer::Cancel);
       },
       RestoreOutcome::Cancelled},
      {"cancel at prompt 2",
       [](RestoreTest& t) {
         t.prompts.expect(kRestoreWarningText, Answer::Yes);
         t.Insert(1, 1);
         t.Insert(2, 2, Answer::Cancel);
         t.prompts.expect(kRestoreKeptText);
       },
       RestoreOutcome::Kept},
      {"diskette 2 at prompt 1 is asked for again, then a missing diskette 2",
       [](RestoreTest& t) {
         t.prompts.expect(kRestoreWarningText, Answer::Yes);
         // The wrong diskette brings no message of its own, just the same prompt again. Disk 3
         // holds no files in this test, so putting it in for diskette 2 repeats the prompt in the
         // same way.
         t.Insert(1, 2);
         t.Insert(1, 1);
         t.Insert(2, 3);
         t.Insert(2, 3, Answer::Cancel);
         t.prompts.expect(kRestoreKeptText);
       },
       RestoreOutcome::Kept},
      {"failure at commit",
       [](RestoreTest& t) {
         t.prompts.expect(kRestoreWarningText, Answer::Yes);
         t.Insert(1, 1);
         t.Insert(2, 2);
         // Both media were read in full here and just the final rename fails. The reason is added
         // below the usual text.
         t.prompts.expect(std::string(kRestoreKeptText) + "\r\n\r\nCould not put the new library file in place");
       },
       RestoreOutcome::Kept, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts back the drive that the drive check case took away; without this the cases after it
    // would have no drive A.
    drives.floppies = 1;
    OpenLibrary(current);
    c.script(*this);
    testing::FailingFileOps ops;
    ops.fail_rename = c.fail_rename;
    EXPECT_EQ(RestoreLibrary(Request(ops)), c.outcome);
    Verify();
    ExpectUnchanged();
    // SetUp emptied this list, and back() on an empty vector is undefined.
    if (!prompts.shown.empty()) {
      EXPECT_NE(prompts.shown.back(), kRestoreSuccessText);
    }
  }
}

// Bad media of a set: each refused with its message; Retry asks for the medium
// again, Cancel keeps the library.
// A restore replaces the file, so another station must not have it open.
TEST_F(RestoreTest, AnotherStationWithTheLibraryOpenStopsTheRestore) {
  {
    // The block bounds the life of the second station. Its library closes at the closing brace,
    // and the same restore then goes through.
    Library other;  // a second station
    ASSERT_TRUE(other.OpenLibraryFile(lib_path()));
    // Neither the warning nor an insert prompt is scripted: a library open elsewhere is noticed
    // before the user is asked for anything.
    prompts.expect(kRestoreKeptText);
    EXPECT_EQ(RestoreLibrary(Request()), RestoreOutcome::Kept);
    EXPECT_NE(prompts.shown.back().find(kRestoreNeedsLibraryAlone), std::string::npos);
    ExpectUnchanged();
  }
  prompts.expect(kRestoreWarningText, Answer::Yes);
  Insert(1, 1);
  Insert(2, 2);
  prompts.expect(kRestoreSuccessText);
  EXPECT_EQ(RestoreLibrary(Request()), RestoreOutcome::Restored);
}

TEST_F(RestoreTest, BadMediaAreRefusedAndTheLibraryKept) {
  struct Case {
    const char* name;
    // The damage is picked to reach different checks. 15700 - 1357 = 14343 is no multiple of 1500,
    // so the length alone refuses it. 9 * 1500 + 1357 is a proper length for 10 records, and it
    // takes the 29 in the side file to show the loss.
    std::function<void(RestoreTest&)> spoil;
    int refused_at;  // the medium whose refusal is expected
    std::string refusal;
  } cases[] = {
      {"truncated ZORBAKUP.2", [](RestoreTest& t) { fs::resize_file(t.disk(2) + "/ZORBAKUP.2", 10 * 1500 + 700); }, 2,
       "ZORBAKUP.2 on drive A: is 15700 bytes long, which is not whole records"},
      {"cut at a record: the side file tells, naming diskette # 2",
       [](RestoreTest& t) { fs::resize_file(t.disk(2) + "/ZORBAKUP.2", 9 * 1500 + 1357); }, 2,
       "ZORBAKUP.2 on drive A: holds 10 records, but its ZORBAKUP.ID says diskette # 2 holds 29"},
      {"ZORBAKUP.1 that is not a library",
       [](RestoreTest& t) {
         // The length is right for two records, so it is the zero count in record 1 that gets the
         // file refused. The side file is removed because its 971 records would disagree with this
         // file as well.
         WriteBytes(t.disk(1) + "/ZORBAKUP.1", std::string(1500 + 1357, '\0'));
         fs::remove(t.disk(1) + "/ZORBAKUP.ID");
       },
       1, "ZORBAKUP.1 on drive A: is not a library backup that can be restored: its record count (0)"},
      {"a count below what medium 1 holds",
       [](RestoreTest& t) {
         std::string one = ReadBytes(t.disk(1) + "/ZORBAKUP.1");
         // The first four bytes of record 1 hold the library's record count, lowest byte first. 5
         // is less than the 971 records in this file, so it cannot be true. The explicit length is
         // needed because a plain literal would end at its first zero byte.
         one.replace(0, 4, std::string("\x05\0\0\0", 4));
         WriteBytes(t.disk(1) + "/ZORBAKUP.1", one);
         fs::remove(t.disk(1) + "/ZORBAKUP.ID");
       },
       1, "ZORBAKUP.1 on drive A: is not a library backup that can be restored: its record count (5)"},
      {"medium of another set",
       [](RestoreTest& t) {
         std::string id = ReadBytes(t.disk(2) + "/ZORBAKUP.ID");
         // The records stay intact and just the set name changes, at the same length, so nothing
         // but that name can tell the diskette from the right one.
         id.replace(id.find("SET1"), 4, "SET2");
         WriteBytes(t.disk(2) + "/ZORBAKUP.ID", id);
       },
       2, "drive A: holds a diskette of another backup set."},
  };
  // Kept in memory because the cases cut, overwrite or delete the files on the disks; all four are
  // written back before the next case does its own damage.
  const std::string good1 = File(1, 1), good2 = File(2, 2);
  const std::string id1 = ReadBytes(disk(1) + "/ZORBAKUP.ID"), id2 = ReadBytes(disk(2) + "/ZORBAKUP.ID");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(disk(1) + "/ZORBAKUP.1", good1);
    WriteBytes(disk(2) + "/ZORBAKUP.2", good2);
    WriteBytes(disk(1) + "/ZORBAKUP.ID", id1);
    WriteBytes(disk(2) + "/ZORBAKUP.ID", id2);
    c.spoil(*this);
    OpenLibrary(current);
    prompts.expect(kRestoreWarningText, Answer::Yes);
    // A refusal at medium 2 comes after medium 1 was accepted, so both prompts are queued for it.
    for (int n = 1; n <= c.refused_at; ++n) Insert(n, n);
    prompts.expect(c.refusal, Answer::Retry);
    // Retry returns to the prompt of the refused medium, not to diskette 1. The disk is still
    // damaged, so the same refusal follows, this time answered with Cancel.
    Insert(c.refused_at, c.refused_at);
    prompts.expect(c.refusal, Answer::Cancel);
    prompts.expect(kRestoreKeptText);
    EXPECT_EQ(RestoreLibrary(Request()), RestoreOutcome::Kept);
    Verify();
    ExpectUnchanged();
  }
}

TEST_F(RestoreTest, ASetShortOfItsCountAsksForTheNextMediumUntilCancelled) {
  // Without side files nothing says diskette 2 lost a record: the count does,
  // and the missing medium 3 is asked for until the user cancels.
  for (int k : {1, 2}) fs::remove(disk(k) + "/ZORBAKUP.ID");
  // Leaves 28 of the 29 records at a proper length. 971 + 28 = 999 falls one short of the 1000
  // that record 1 gives, so the restore goes on to ask for medium 3.
  fs::resize_file(disk(2) + "/ZORBAKUP.2", 27 * 1500 + 1357);
  prompts.expect(kRestoreWarningText, Answer::Yes);
  Insert(1, 1);
  Insert(2, 2);
  Insert(3, 3);
  Insert(3, 3, Answer::Cancel);
  prompts.expect(kRestoreKeptText);
  EXPECT_EQ(RestoreLibrary(Request()), RestoreOutcome::Kept);
  Verify();
  ExpectUnchanged();
}

TEST_F(RestoreTest, ASetCopiedIntoOneFolderNeedsOnePromptAndAnOlderSetKeepsItsVersion) {
  for (const char* name : {"ZORBAKUP.1", "ZORBAKUP.ID"}) fs::copy_file(disk(1) + "/" + name, disk(3) + "/" + name);
  fs::copy_file(disk(2) + "/ZORBAKUP.2", disk(3) + "/ZORBAKUP.2");
  // Both media use the same side file name, so the copy of medium 2 replaces that of medium 1. The
  // one left names medium 2, which lets the restore read ZORBAKUP.2 here without a second prompt.
  fs::copy_file(disk(2) + "/ZORBAKUP.ID", disk(3) + "/ZORBAKUP.ID", fs::copy_options::overwrite_existing);
  // The set of an older version: record 1 says 5.0.
  std::string one = ReadBytes(disk(3) + "/ZORBAKUP.1");
  // Five bytes replace five, so the fields behind them stay where they are. The same change is
  // made to the expected bytes below, since the restore copies the old version mark and does not
  // update it.
  one.replace(1306, 5, "5.0  ");
  WriteBytes(disk(3) + "/ZORBAKUP.1", one);
  prompts.expect(kRestoreWarningText, Answer::Yes);
  Insert(1, 3);
  prompts.expect(kRestoreSuccessText);
  EXPECT_EQ(RestoreLibrary(Request()), RestoreOutcome::Restored);
  Verify();
  EXPECT_EQ(library.record_count(), 1000);
  EXPECT_TRUE(library.format_is_old()) << "the format update is to run next";
  std::string want = set;
  want.replace(1306, 5, "5.0  ");
  EXPECT_TRUE(ReadBytes(lib_path()) == want);
}

// Only a side file naming medium 2 lets the restore go on in the same folder: a
// ZORBAKUP.2 left there by another backup is not read in its place.
TEST_F(RestoreTest, TheNextMediumIsToldByItsSideFileNotByWhereItLies) {
  // The stale file holds 29 records, exactly as many as the real second diskette, so neither its
  // length nor the count could give it away. The prompt for diskette 2 must still come.
  WriteBytes(disk(1) + "/ZORBAKUP.2", LibraryOf(29, "Stale ").substr(0, static_cast<size_t>(BackupFileLength(29))));
  OpenLibrary(LibraryOf(1, "Blank "));
  Insert(1, 1);
  Insert(2, 2);
  prompts.expect(kRestoreSuccessText);
  EXPECT_EQ(RestoreLibrary(Request()), RestoreOutcome::Restored);
  Verify();
  EXPECT_TRUE(ReadBytes(lib_path()) == set);
}

TEST_F(RestoreTest, AMediumFromALargerSetEndsTheSetAtItsCount) {
  // A set without side files whose medium 1 says 980: medium 2 (of the 1000
  // set) holds more than needed, and the restore stops at 980.
  for (int k : {1, 2}) fs::remove(disk(k) + "/ZORBAKUP.ID");
  std::string one = File(1, 1);
  // The count is stored lowest byte first: 0xD4 + 3 * 256 = 212 + 768 = 980. Medium 1 gives 971 of
  // them, so 9 of the 29 records on medium 2 are used.
  one.replace(0, 4, std::string("\xD4\x03\0\0", 4));  // 980
  WriteBytes(disk(1) + "/ZORBAKUP.1", one);
  prompts.expect(kRestoreWarningText, Answer::Yes);
  Insert(1, 1);
  Insert(2, 2);
  prompts.expect(kRestoreSuccessText);
  EXPECT_EQ(RestoreLibrary(Request()), RestoreOutcome::Restored);
  Verify();
  EXPECT_EQ(library.record_count(), 980);
  // The last record is cut at 1357 bytes like that of any library file, although more records
  // follow it on the diskette: 979 * 1500 + 1357 = 1469857.
  EXPECT_EQ(fs::file_size(lib_path()), static_cast<uintmax_t>(BackupFileLength(980)));
}

}  // namespace
}  // namespace vantrel
