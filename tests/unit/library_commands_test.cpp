// The library file commands (OPEN, NEW, COPY, MERGE, COMPRESS) on libraries
// built byte by byte: the path checks, what each command writes, and that a
// failure at any step leaves every file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "exchange/library_commands.h"
#include "support/crash_file.h"
#include "support/failing_file.h"
#include "support/failing_file_ops.h"
#include "support/fake_drives.h"
#include "support/permission_bits.h"
#include "support/record_bytes.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::FailingFileOps;
using testing::FakeDrives;
using testing::LibraryBytes;
using testing::ReadBytes;
using testing::RecordBytes;
using testing::RecordingProgress;
using testing::ScriptedPrompts;
using testing::TempDir;
using testing::WriteBytes;

// Records titled PREFIX1..PREFIXn, record 1 carrying the count `count` (n when 0)
// and the given lock; `stale` more slots follow with old data.
std::string Library(const std::string& prefix, int n, int stale = 0, bool lock = false, int count = 0,
                    const std::string& version = "5.2") {
  // Slots are numbered from 1 and each gets its own title, loan count and value, so a record that
  // lands in the wrong slot shows up in a byte comparison.
  std::vector<std::string> slots;
  for (int i = 1; i <= n + stale; ++i) {
    RecordBytes r = RecordBytes::Blank().title(prefix + std::to_string(i)).times_borrowed(i).value(i * 1.25);
    // Stale slots get a different title but stay complete records. What sets them apart is that
    // they lie beyond the count in record 1.
    if (i > n) r.title("stale " + std::to_string(i));
    // The library-wide fields sit in slot 1 alone. A `count` of 0 stands for n here, so a test
    // that wants a wrong count passes some other number, such as -7 or 40.
    if (i == 1) r.record_count(count ? count : n).edit_lock(lock).format_version(version);
    slots.push_back(r);
  }
  return LibraryBytes(slots);
}

// Slots start 1500 bytes apart, but a record fills only the first 1357, so slot 2 covers bytes
// 1500 to 2856 and the 143 bytes before it are filler. A slot that starts past the end gives an
// empty string; one cut short gives the bytes that are there.
std::string Slot(const std::string& file, int n) {
  size_t off = static_cast<size_t>(n - 1) * 1500;
  return off < file.size() ? file.substr(off, 1357) : std::string();
}

// Only a pointer is passed on, with no length, so the slot must hold a whole record. Check the
// file's size first where a slot might be missing or cut short.
ItemRecord Decoded(const std::string& slot) {
  return ItemRecord::Decode(reinterpret_cast<const uint8_t*>(slot.data()));
}

// The last slot has no filler behind it, so a file is shorter than a multiple of 1500: one slot
// gives 1357 bytes, three give 2 * 1500 + 1357 = 4357.
int64_t LibraryLength(int slots) { return (slots - 1) * 1500 + 1357; }

// Google Test builds a new fixture for each test, so the folder, the script of prompts and the
// counters start afresh there. Within a test that loops over cases they are shared, and `progress`
// and `prompts` keep what earlier turns recorded.
class LibraryCommandsTest : public ::testing::Test {
 protected:
  // Declared first because `lib_path` is built from it, and because members are destroyed in
  // reverse order: the library is gone before its folder is.
  TempDir dir;
  // A departure from the script is reported as a non-fatal failure, so the test runs on and its
  // later checks still report.
  ScriptedPrompts prompts{[](const std::string& m) { ADD_FAILURE() << m; }};
  RecordingProgress progress;
  FakeDrives drives;
  // Permission bits stop the tests as they stop a user, even when run as root.
  vantrel::Library library{testing::OrdinaryUserOpener()};
  std::string lib_path = dir.file("open.ZOR");

  // The open library: `bytes` at open.ZOR, opened in Edit mode with the lock held.
  void OpenLibrary(const std::string& bytes, vantrel::Library& into) {
    // Taking the lock changes record 1 on disk, so a test must take its `before` bytes after this
    // call, not before it. A failed ASSERT here leaves only this helper; the calling test carries
    // on.
    WriteBytes(lib_path, bytes);
    ASSERT_TRUE(into.OpenLibraryFile(lib_path));
    into.EditMode = true;
    ASSERT_TRUE(into.TakeEditLock());
  }
  void OpenLibrary(const std::string& bytes) { OpenLibrary(bytes, library); }
  // Reads open.ZOR from disk by its path, not through the library object. After OPEN or NEW has
  // replaced the library, this still shows the old file.
  std::string Bytes() { return ReadBytes(lib_path); }
  // Covers the tests that don't call verify themselves. Loops call it once per turn as well, so
  // that a failure is reported under that turn's SCOPED_TRACE.
  void TearDown() override { prompts.verify(); }
};

// --- the checks of a chosen path ---------------------------------------------------

enum class Command { Open, New, Copy, Merge };

struct PathCase {
  const char* name;
  Command command;
  const char* file;     // the name chosen in the dialog, in the test's folder
  int existing;         // -1 nothing there, -2 a folder, else a file of that many bytes
  const char* message;  // the message told, or a beginning of it ending in "*"; "" none
};

// The sizes sit on the boundaries. 1356 is one byte short of a record; for OPEN and MERGE a file
// of 0 or 1 byte is told as missing, while 2 bytes already bring the "The file " message.
// CopyOverItself has -1 because its target is the open library, which the test has already
// written.
const PathCase kPathCases[] = {
    {"OpenCancelled", Command::Open, "", -1, ""},
    {"OpenTxt", Command::Open, "notes.TXT", 3000, "Chosen file is not an ZOR file."},
    {"OpenMissing", Command::Open, "gone.ZOR", -1, "Chosen file does not exist."},
    {"OpenOneByte", Command::Open, "tiny.ZOR", 1, "Chosen file does not exist."},
    {"OpenShorterThanARecord", Command::Open, "short.ZOR", 1356, "The file *"},
    {"OpenFolder", Command::Open, "folder.ZOR", -2, "*is a folder, not a library file."},
    {"MergeCancelled", Command::Merge, "", -1, ""},
    {"MergeTxt", Command::Merge, "notes.txt", 3000, "Chosen file is not an ZOR file."},
    {"MergeMissing", Command::Merge, "gone.ZOR", -1, "Chosen file does not exist."},
    {"MergeEmpty", Command::Merge, "empty.ZOR", 0, "Chosen file does not exist."},
    {"MergeShorterThanARecord", Command::Merge, "short.ZOR", 2, "The file *"},
    {"NewCancelled", Command::New, "", -1, ""},
    {"NewTxt", Command::New, "new.TXT", -1, "File name must have (.ZOR) extension."},
    {"NewOverLibrary", Command::New, "taken.ZOR", 3 * 1500, "Chosen file already exist."},
    {"NewOverThreeBytes", Command::New, "taken.ZOR", 3, "Chosen file already exist."},
    {"NewOverFolder", Command::New, "folder.ZOR", -2, "Chosen file already exist."},
    {"CopyCancelled", Command::Copy, "", -1, ""},
    {"CopyNoExtension", Command::Copy, "copy", -1, "File name must have (.ZOR) extension."},
    {"CopyOverLibrary", Command::Copy, "taken.ZOR", 1357, "Chosen file already exist."},
    {"CopyOverItself", Command::Copy, "open.ZOR", -1, "Chosen file already exist."},
};

TEST_F(LibraryCommandsTest, RefusedPathsLeaveEveryFileAsItWas) {
  for (const PathCase& c : kPathCases) {
    SCOPED_TRACE(c.name);
    // A new folder per case keeps the chosen file apart from open.ZOR, so the entry count at the
    // end of the turn sees only what this case left behind.
    TempDir other;
    // The stale slot and the stored lock are there to be compared too: a refused command must not
    // trim the one or release the other.
    OpenLibrary(Library("A", 3, 1, true));
    const std::string before = Bytes();
    // An empty path is what a cancelled dialog returns.
    std::string path = c.file[0] ? other.file(c.file) : "";
    if (std::string(c.file) == "open.ZOR") path = lib_path;
    if (c.existing == -2) std::filesystem::create_directory(path);
    // The content is not a library. The 3000 bytes of the .TXT cases are more than a record needs,
    // so their refusal comes from the extension and not from the length.
    if (c.existing >= 0) WriteBytes(path, std::string(static_cast<size_t>(c.existing), 'x'));
    const std::string other_before = c.existing >= 0 ? ReadBytes(path) : "";

    // Expectations are queued in the order the command meets them: first the dialog, then the
    // message.
    prompts.expect_file_dialog(path);
    std::string message = c.message;
    // The star is cut off before matching, so "The file *" expects a message that begins with "The
    // file ". A star in front stands for the chosen path, and the message is then matched by that
    // path as its beginning.
    if (!message.empty() && message.back() == '*')
      prompts.expect_message_starting(message.substr(0, message.size() - 1));
    else if (!message.empty() && message.front() == '*') prompts.expect_message_starting(path);
    else if (!message.empty()) prompts.expect_message(message);

    // COPY gives no result to test here, so its refusal shows only in the message and in the
    // files.
    switch (c.command) {
      case Command::Open: EXPECT_EQ(OpenLibraryCommand(library, prompts), LibraryChange::Unchanged); break;
      case Command::New: EXPECT_EQ(NewLibraryCommand(library, prompts), LibraryChange::Unchanged); break;
      case Command::Copy: CopyLibraryCommand(library, prompts, progress, drives); break;
      case Command::Merge: EXPECT_FALSE(MergeLibraryCommand(library, prompts, progress, drives)); break;
    }
    prompts.verify();
    // A cancelled dialog tells nothing, so such a case has no message of its own whose icon could
    // be checked.
    if (!message.empty()) {
      EXPECT_EQ(prompts.messages().back().icon, Icon::Stop);
    }
    // A refusal must leave the user where they were: same library, still in Edit mode, with the
    // lock bytes covered by the comparison of the whole file.
    EXPECT_EQ(library.LibraryPath(), lib_path);
    EXPECT_TRUE(library.EditMode);
    EXPECT_EQ(Bytes(), before);
    // Folders (-2) are left out, since they have no bytes to compare.
    if (c.existing >= 0) {
      EXPECT_EQ(ReadBytes(path), other_before);
    }
    // Refused NEW and COPY must not have created their target. The library's own path is excluded
    // because that file exists by design.
    if (c.existing == -1 && !path.empty() && path != lib_path) {
      EXPECT_FALSE(std::filesystem::exists(path));
    }
    // Nothing but what the test put there: no temporary left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(other.path()), {}), c.existing == -1 ? 0 : 1);
    // The next turn rewrites open.ZOR and opens it again, so this turn's handle has to be closed
    // first.
    library.Close();
  }
}

// Each command is cancelled at its dialog, which is enough to record the request without touching
// a file.
TEST_F(LibraryCommandsTest, DialogsAskForLibraryFilesInEitherLetterCase) {
  OpenLibrary(Library("A", 1));
  prompts.expect_file_dialog("").expect_file_dialog("").expect_file_dialog("").expect_file_dialog("");
  (void)OpenLibraryCommand(library, prompts);
  (void)NewLibraryCommand(library, prompts);
  CopyLibraryCommand(library, prompts, progress, drives);
  (void)MergeLibraryCommand(library, prompts, progress, drives);
  const std::vector<FileDialogRequest>& r = prompts.file_requests();
  // An ASSERT and not an EXPECT, because the loop below indexes four requests and must not run
  // past a shorter list.
  ASSERT_EQ(r.size(), 4u);
  // In the order the commands were called above. The flag is true for the two commands that name a
  // file to be written.
  const std::pair<const char*, bool> want[] = {{"OPEN Library File", false},
                                               {"NAME the NEW Library File", true},
                                               {"Copy Library to...", true},
                                               {"Library File to MERGE from", false}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r[i].title, want[i].first);
    EXPECT_EQ(r[i].save, want[i].second);
    EXPECT_EQ(r[i].filter, "ZOR Library Files|*.ZOR;*.zor");
    EXPECT_EQ(r[i].default_extension, "ZOR");
  }
  // Letter case is ignored in the extension, but the dot is required: "ZOR" and "a_ZOR" end in the
  // right letters and still fail.
  for (const char* p : {"a.ZOR", "a.zor", "a.Zor", "/x/y.zOR"}) EXPECT_TRUE(HasLibraryExtension(p)) << p;
  for (const char* p : {"a.ZO", "ZOR", "a.ZORX", "a_ZOR", ""}) EXPECT_FALSE(HasLibraryExtension(p)) << p;
}

// --- OPEN --------------------------------------------------------------------------

TEST_F(LibraryCommandsTest, OpenReleasesTheOldLockAndWritesNothingIntoTheNewFile) {
  // This library holds its edit lock, which OPEN has to release in the old file once the new one
  // has replaced it.
  OpenLibrary(Library("A", 3));
  const std::string next = dir.file("next.zor");
  // Count 0 in a file of 5 slots: the count is recovered, but not written before a mode is chosen.
  WriteBytes(next, Library("B", 5, 0, true, -7));
  // These bytes hold both a wrong count and a set lock, so an unchanged file proves that neither
  // was corrected on opening.
  const std::string next_before = ReadBytes(next);
  // Moved off 1 so that the reset to the first record can be seen.
  library.CurrentRecord = 3;

  prompts.expect_file_dialog(next);
  EXPECT_EQ(OpenLibraryCommand(library, prompts), LibraryChange::Replaced);
  EXPECT_EQ(library.LibraryPath(), next);
  // The stored count is unusable, so the number comes from the five slots in the file.
  EXPECT_EQ(library.record_count(), 5);
  EXPECT_EQ(library.CurrentRecord, 1);
  EXPECT_FALSE(library.EditMode);
  EXPECT_EQ(ReadBytes(next), next_before);
  // Bytes() still reads open.ZOR, the library that was left, and its lock must be free for the
  // next user.
  EXPECT_EQ(Decoded(Slot(Bytes(), 1)).EditLock, kFalse);
}

TEST_F(LibraryCommandsTest, OpenFromViewModeLeavesTheOtherStationsLock) {
  // Opened by hand because OpenLibrary() would take the lock. Here the stored lock belongs to
  // another station, and a viewer that leaves must not clear it.
  WriteBytes(lib_path, Library("A", 2, 0, /*lock=*/true));
  ASSERT_TRUE(library.OpenLibraryFile(lib_path));
  library.EditMode = false;
  const std::string before = Bytes();
  WriteBytes(dir.file("next.ZOR"), Library("B", 1));
  prompts.expect_file_dialog(dir.file("next.ZOR"));
  EXPECT_EQ(OpenLibraryCommand(library, prompts), LibraryChange::Replaced);
  EXPECT_EQ(Bytes(), before);
}

// The new file has to open before the old library is given up. If the old lock were released
// first, a failed OPEN would leave the user in Edit mode without it.
TEST_F(LibraryCommandsTest, OpenOfAFileThatCannotBeOpenedKeepsTheOldLibraryAndItsLock) {
  OpenLibrary(Library("A", 2));
  const std::string before = Bytes();
  const std::string locked = dir.file("locked.ZOR");
  WriteBytes(locked, Library("B", 2));
  ::chmod(locked.c_str(), 0);
  prompts.expect_file_dialog(locked).expect_message_starting("Cannot open the library file " + locked);
  EXPECT_EQ(OpenLibraryCommand(library, prompts), LibraryChange::Unchanged);
  EXPECT_EQ(library.LibraryPath(), lib_path);
  EXPECT_TRUE(library.EditMode);
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(Decoded(Slot(Bytes(), 1)).EditLock, kTrue);
  ::chmod(locked.c_str(), 0600);
}

// A count of 40 over three slots is told to the user but doesn't stop OPEN; the three records that
// exist are used.
TEST_F(LibraryCommandsTest, OpenTellsACountLargerThanTheFileAndUsesTheRecordsThere) {
  OpenLibrary(Library("A", 1));
  WriteBytes(dir.file("big.ZOR"), Library("B", 3, 0, false, 40));
  prompts.expect_file_dialog(dir.file("big.ZOR")).expect_message_starting("The library file ");
  EXPECT_EQ(OpenLibraryCommand(library, prompts), LibraryChange::Replaced);
  EXPECT_EQ(library.record_count(), 3);
}

// --- NEW ---------------------------------------------------------------------------

TEST_F(LibraryCommandsTest, NewOverAnEmptyFileMakesOneBlankUnlockedRecord) {
  OpenLibrary(Library("A", 2));
  const std::string fresh = dir.file("fresh.ZOR");
  // An empty file counts as none, so NEW may take its name, whereas three bytes are already
  // refused in the path cases.
  WriteBytes(fresh, "");
  prompts.expect_file_dialog(fresh);
  EXPECT_EQ(NewLibraryCommand(library, prompts), LibraryChange::Replaced);
  // Compares the whole file, so it must be exactly one record with nothing behind it, counting
  // itself and unlocked.
  EXPECT_EQ(ReadBytes(fresh), RecordBytes::Blank().record_count(1).edit_lock(false).bytes());
  EXPECT_EQ(library.LibraryPath(), fresh);
  EXPECT_EQ(library.record_count(), 1);
  EXPECT_FALSE(library.EditMode);
  EXPECT_EQ(Decoded(Slot(Bytes(), 1)).EditLock, kFalse);
}

TEST_F(LibraryCommandsTest, NewThatCannotBeWrittenLeavesNoFileAndTheOldLibraryOpen) {
  struct Fault {
    const char* name;
    void (*arm)(FailingFileOps&);
  };
  // One fault for each step of writing the new file: the data, the flush to disk and the rename
  // into place. The lambdas capture nothing, which lets them convert to the plain function pointer
  // in Fault.
  const Fault faults[] = {{"write", [](FailingFileOps& o) { o.fail_write_at = 1; }},
                          {"fsync", [](FailingFileOps& o) { o.fail_fsync = true; }},
                          {"rename", [](FailingFileOps& o) { o.fail_rename = true; }}};
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    OpenLibrary(Library("A", 2));
    const std::string before = Bytes();
    // A new object per turn, so a fault armed in one turn can't carry over into the next. It must
    // outlive the command, since `files` holds only a pointer to it.
    FailingFileOps ops;
    f.arm(ops);
    LibraryFileAccess files;
    files.ops = &ops;
    const std::string fresh = dir.file("fresh.ZOR");
    prompts.expect_file_dialog(fresh).expect_message_starting("Could not write the file " + fresh);
    EXPECT_EQ(NewLibraryCommand(library, prompts, files), LibraryChange::Unchanged);
    prompts.verify();
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_EQ(library.LibraryPath(), lib_path);
    EXPECT_TRUE(library.EditMode);
    EXPECT_EQ(Bytes(), before);
    // Only open.ZOR may remain, so a temporary file left by the failed step would be noticed here.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    library.Close();
  }
}

// --- COPY --------------------------------------------------------------------------

TEST_F(LibraryCommandsTest, CopyWritesTheLiveRecordsUnlockedAndLeavesTheLibrary) {
  OpenLibrary(Library("A", 3, 2));
  const std::string before = Bytes();
  // A subfolder, so that the drive query at the end can tell the target's folder from the
  // library's own.
  const std::string target = dir.file("sub/copy.ZOR");
  std::filesystem::create_directory(dir.file("sub"));
  prompts.expect_file_dialog(target);
  CopyLibraryCommand(library, prompts, progress, drives);
  const std::string copy = ReadBytes(target);
  // The two stale slots are dropped: 4357 bytes for three records, against 7357 in the library.
  ASSERT_EQ(static_cast<int64_t>(copy.size()), LibraryLength(3));
  ItemRecord first = Decoded(Slot(copy, 1));
  EXPECT_EQ(first.EditLock, kFalse);
  EXPECT_EQ(first.RecordCount, 3);
  EXPECT_EQ(std::string(first.FormatVersion.trimmed_right()), "5.2");
  // The lock occupies bytes 1311 and 1312 of record 1. With those two cleared, the copy's first
  // record must match the original byte for byte, so no other header field may change.
  std::string expected_first = Slot(before, 1);
  expected_first[1311] = expected_first[1312] = '\0';
  EXPECT_EQ(Slot(copy, 1), expected_first);
  for (int i = 2; i <= 3; ++i) EXPECT_EQ(Slot(copy, i), Slot(before, i));
  // The filler between the first and second records, bytes 1357 to 1499, must be zeros.
  EXPECT_EQ(copy.substr(1357, 143), std::string(143, '\0'));
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(library.LibraryPath(), lib_path);
  EXPECT_EQ(progress.captions, std::vector<std::string>{"Copying..."});
  EXPECT_EQ(progress.percents.back(), 100);
  EXPECT_EQ(progress.ends, 1);
  // Room is wanted where the copy goes.
  EXPECT_EQ(drives.asked, std::vector<std::string>{dir.file("sub")});
}

TEST_F(LibraryCommandsTest, CopyNeedsRoomForTheLibraryAndAHundredBytesInTheTargetFolder) {
  OpenLibrary(Library("A", 3, 2));
  // The room asked for follows the whole file, stale slots included, although the copy leaves them
  // out. Five slots make 7357 bytes, so 7456 free bytes are refused and 7457 are enough.
  const int64_t length = LibraryLength(5);
  for (int64_t free : {length + 99, length + 100}) {
    SCOPED_TRACE(free);
    drives.free = free;
    // The name carries the number of free bytes, so the two turns use different targets and
    // neither meets the other's file.
    const std::string target = dir.file("copy" + std::to_string(free) + ".ZOR");
    prompts.expect_file_dialog(target);
    if (free < length + 100) prompts.expect_message("Not enough available space on drive to copy library...");
    CopyLibraryCommand(library, prompts, progress, drives);
    prompts.verify();
    // Lack of room is told without an icon, unlike the refusals of a path, which show Stop.
    if (free < length + 100) {
      EXPECT_EQ(prompts.messages().back().icon, Icon::None);
    }
    EXPECT_EQ(std::filesystem::exists(target), free >= length + 100);
  }
}

TEST_F(LibraryCommandsTest, CopyThatFailsAtAnyStepLeavesNoTarget) {
  // 60 records make more than one 64 KiB write.
  OpenLibrary(Library("A", 60));
  // Taken once for the whole loop: COPY leaves the library alone, so the same open library serves
  // each fault.
  const std::string before = Bytes();
  struct Fault {
    const char* name;
    void (*arm)(FailingFileOps&);
  };
  // 60 slots make 59 * 1500 + 1357 = 89857 bytes, more than the 65536 of one write, so a second
  // write exists to fail after part of the data is already out.
  const Fault faults[] = {{"first write", [](FailingFileOps& o) { o.fail_write_at = 1; }},
                          {"second write", [](FailingFileOps& o) { o.fail_write_at = 2; }},
                          {"fsync", [](FailingFileOps& o) { o.fail_fsync = true; }},
                          {"rename", [](FailingFileOps& o) { o.fail_rename = true; }}};
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    FailingFileOps ops;
    f.arm(ops);
    LibraryFileAccess files;
    files.ops = &ops;
    const std::string target = dir.file("copy.ZOR");
    prompts.expect_file_dialog(target).expect_message_starting("Could not write the file " + target);
    CopyLibraryCommand(library, prompts, progress, drives, files);
    prompts.verify();
    EXPECT_EQ(prompts.messages().back().icon, Icon::Stop);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_EQ(Bytes(), before);
  }
}

TEST_F(LibraryCommandsTest, CopyThroughASymlinkWritesTheFileItNamesAndKeepsTheLink) {
  OpenLibrary(Library("A", 2));
  const std::string real = dir.file("real.ZOR");
  const std::string link = dir.file("link.ZOR");
  WriteBytes(real, "");  // an empty file counts as none
  std::filesystem::create_symlink(real, link);
  prompts.expect_file_dialog(link);
  CopyLibraryCommand(library, prompts, progress, drives);
  // A rename onto the link's own path would put a plain file in its place. The link must survive,
  // with the copy in the file it points to.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(static_cast<int64_t>(ReadBytes(real).size()), LibraryLength(2));
}

// --- MERGE -------------------------------------------------------------------------

TEST_F(LibraryCommandsTest, MergeAppendsTheSourceRecordsAndCountsThemAfterwards) {
  OpenLibrary(Library("A", 10));
  // Away from both ends, so a merge that moved the user to the first record or to a merged one
  // would be noticed.
  library.CurrentRecord = 7;
  const std::string source = dir.file("source.ZOR");
  // Three stale slots follow the four live records. They must not come over, so the total is 10 +
  // 4 = 14 and not 17.
  WriteBytes(source, Library("B", 4, 3));
  const std::string source_before = ReadBytes(source);
  prompts.expect_file_dialog(source);
  EXPECT_TRUE(MergeLibraryCommand(library, prompts, progress, drives));
  const std::string after = Bytes();
  EXPECT_EQ(library.record_count(), 14);
  EXPECT_EQ(library.CurrentRecord, 7);
  EXPECT_EQ(Decoded(Slot(after, 1)).RecordCount, 14);
  EXPECT_EQ(Decoded(Slot(after, 1)).EditLock, kTrue);
  // The source's record 1 comes over as it is, header fields and all.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(Slot(after, 10 + i), Slot(source_before, i)) << i;
  EXPECT_EQ(static_cast<int64_t>(after.size()), LibraryLength(14));
  EXPECT_EQ(ReadBytes(source), source_before);
  EXPECT_EQ(progress.captions, std::vector<std::string>{"Merging..."});
  // One step for each of the four source records, after the 0 at the start.
  EXPECT_EQ(progress.percents, (std::vector<int>{0, 25, 50, 75, 100}));
  // The library is the file that grows, so the room is asked for in its folder.
  EXPECT_EQ(drives.asked, std::vector<std::string>{dir.path().string()});
}

TEST_F(LibraryCommandsTest, MergeRefusals) {
  struct Case {
    const char* name;
    std::string source;
    int64_t free;  // the folder's free bytes
    const char* message;
  };
  // Both files' lengths and 1000 bytes more: 4357 + 2857 + 1000 = 8214. The "no room" case offers
  // 8213, and the merge after the loop offers exactly 8214.
  const int64_t need = LibraryLength(3) + LibraryLength(2) + 1000;
  const Case cases[] = {
      {"older source", Library("B", 2, 0, false, 0, "5.0"), int64_t(1) << 40,
       "CAN'T MERGE OLDER ZOR FILE....  You need to OPEN this file once to update it to the current version.  "
       "Then, you can MERGE."},
      {"blank version", Library("B", 2, 0, false, 0, ""), int64_t(1) << 40, nullptr},
      {"no room", Library("B", 2), need - 1, "Insufficient free space on drive for the specified MERGE..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenLibrary(Library("A", 3));
    const std::string before = Bytes();
    drives.free = c.free;
    WriteBytes(dir.file("source.ZOR"), c.source);
    // A null message means the same text as the first case: a blank version is treated as an older
    // one.
    prompts.expect_file_dialog(dir.file("source.ZOR")).expect_message(c.message ? c.message : cases[0].message);
    EXPECT_FALSE(MergeLibraryCommand(library, prompts, progress, drives));
    prompts.verify();
    EXPECT_EQ(prompts.messages().back().icon, Icon::Stop);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(library.record_count(), 3);
    library.Close();
  }
  // Exactly enough room is enough.
  OpenLibrary(Library("A", 3));
  drives.free = need;
  prompts.expect_file_dialog(dir.file("source.ZOR"));
  WriteBytes(dir.file("source.ZOR"), Library("B", 2));
  EXPECT_TRUE(MergeLibraryCommand(library, prompts, progress, drives));
}

// The wrong count is told but doesn't stop the merge. The source says nine and holds three, so the
// library goes from two records to five.
TEST_F(LibraryCommandsTest, MergeOfASourceCountingMoreThanItHoldsTakesWhatIsThere) {
  OpenLibrary(Library("A", 2));
  WriteBytes(dir.file("source.ZOR"), Library("B", 3, 0, false, 9));
  prompts.expect_file_dialog(dir.file("source.ZOR")).expect_message_starting("The library file ");
  EXPECT_TRUE(MergeLibraryCommand(library, prompts, progress, drives));
  EXPECT_EQ(library.record_count(), 5);
  EXPECT_EQ(static_cast<int64_t>(Bytes().size()), LibraryLength(5));
}

TEST_F(LibraryCommandsTest, MergeOfTheLibraryIntoItselfDoublesItOnce) {
  // Source and target are one file that grows while it is read, so the merge must stop after the
  // three records that were live at the start. Records 4 and 5 overwrite the stale slots and
  // record 6 lengthens the file.
  OpenLibrary(Library("A", 3, 2));
  const std::string before = Bytes();
  prompts.expect_file_dialog(lib_path);
  EXPECT_TRUE(MergeLibraryCommand(library, prompts, progress, drives));
  const std::string after = Bytes();
  EXPECT_EQ(library.record_count(), 6);
  // Starts at 2 because record 1 carries the count, which goes from 3 to 6.
  for (int i = 2; i <= 3; ++i) EXPECT_EQ(Slot(after, i), Slot(before, i));
  // Compares titles alone, since the copy of record 1 also carries header fields such as the
  // count.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(Decoded(Slot(after, 3 + i)).Title.trimmed(), "A" + std::to_string(i));
}

TEST_F(LibraryCommandsTest, MergeIntoALibraryCutBelowItsCountWritesNothingPastTheEnd) {
  // Another program cut the file after it was opened: the count says five, the
  // file holds fewer. A merged record would land behind a hole of no record.
  WriteBytes(dir.file("source.ZOR"), Library("B", 2));
  for (int slots : {3, 4}) {
    SCOPED_TRACE(std::to_string(slots) + " slots left");
    OpenLibrary(Library("A", 5));
    // Cuts the file by its path while the library has it open, so the object still counts five
    // records. The next one would be record 6, at offset 7500, while the file ends at 4357 or
    // 5857.
    ASSERT_EQ(TruncateFile(lib_path, LibraryLength(slots)), 0);
    const std::string before = Bytes();
    prompts.expect_file_dialog(dir.file("source.ZOR")).expect_message_starting("Record 6 lies beyond the end");
    EXPECT_FALSE(MergeLibraryCommand(library, prompts, progress, drives));
    prompts.verify();
    EXPECT_NE(prompts.messages().back().text.find("No records were merged."), std::string::npos);
    EXPECT_EQ(Bytes(), before);
    // The refusal doesn't adopt the shorter length either: the count in memory stays as it was
    // opened.
    EXPECT_EQ(library.record_count(), 5);
    library.Close();
  }
}

// A file whose k-th write fails once (a transient error), every other write going through.
FileOpener FailOnceOpener(std::shared_ptr<int> writes, int k) {
  // Passes calls through to the real file and steps in at a single write. Rollback writes after
  // the fault therefore succeed, which is what a transient error allows.
  class Once : public BlockFile {
   public:
    Once(std::unique_ptr<BlockFile> in, std::shared_ptr<int> writes, int k) : in_(std::move(in)), w_(writes), k_(k) {}
    ssize_t read_at(void* b, size_t n, int64_t o) override { return in_->read_at(b, n, o); }
    ssize_t write_at(const void* b, size_t n, int64_t o) override {
      // The counter grows with each write, failed ones included, so it equals k_ just once.
      if (++*w_ == k_) {
        errno = EIO;
        return -1;
      }
      return in_->write_at(b, n, o);
    }
    int64_t size() override { return in_->size(); }
    bool sync() override { return in_->sync(); }
    bool same_file_as(const std::string& p) override { return in_->same_file_as(p); }

   private:
    std::unique_ptr<BlockFile> in_;
    // Shared with the other files this opener makes, so k counts writes across all of them and not
    // per file.
    std::shared_ptr<int> w_;
    int k_;
  };
  return [writes, k](const std::string& path, bool create) -> OpenedFile {
    auto inner = PosixFile::Open(path, create);
    // A file that can't be opened is not wrapped; the real status goes back to the caller.
    if (!inner.outcome) return {nullptr, inner.status};
    return {std::make_unique<Once>(std::move(inner.outcome), writes, k), Status::Ok()};
  };
}

TEST_F(LibraryCommandsTest, MergeThatFailsAtAnyWriteLeavesTheLibraryByteIdentical) {
  // Three live records and two stale slots: the first merged records overwrite the
  // stale ones, the rest lengthen the file; the last write is the header's.
  const int kMerged = 4;
  // Written once and used by all ten turns, as a merge only reads its source.
  WriteBytes(dir.file("source.ZOR"), Library("B", kMerged));
  for (bool permanent : {false, true}) {
    // Four merged records and then the header make five writes, so k reaches each point at which
    // the merge can fail.
    for (int k = 1; k <= kMerged + 1; ++k) {
      SCOPED_TRACE((permanent ? "from write " : "write ") + std::to_string(k));
      auto writes = std::make_shared<int>(0);
      auto budget = std::make_shared<testing::WriteBudget>();
      // The single-fault opener uses k + 1 because taking the edit lock is already a write through
      // it. The budget of the permanent case is set after the library is open and needs no such
      // offset.
      vantrel::Library lib(permanent ? testing::FailingOpener(budget) : FailOnceOpener(writes, k + 1));
      // A disk that stays full cannot take back the stale slots either, so that
      // library has none.
      OpenLibrary(Library("A", 3, permanent ? 0 : 2), lib);
      // Lets k - 1 writes of the merge through, after which the k-th and later ones fail.
      budget->writes_left = k - 1;
      const std::string before = Bytes();
      // An empty beginning accepts whatever message comes first, since the wording depends on the
      // fault. The sentence that nothing was merged is checked separately below.
      prompts.expect_file_dialog(dir.file("source.ZOR")).expect_message_starting("");
      EXPECT_FALSE(MergeLibraryCommand(lib, prompts, progress, drives));
      prompts.verify();
      EXPECT_NE(prompts.messages().back().text.find("No records were merged."), std::string::npos);
      // Covers length, header and stale slots alike: records already written must have been taken
      // back.
      EXPECT_EQ(Bytes(), before);
      EXPECT_EQ(lib.record_count(), 3);
      // `progress` adds up over the turns, so begins and ends are compared with each other instead
      // of with 1.
      EXPECT_EQ(progress.ends, progress.begins);
    }
  }
}

TEST_F(LibraryCommandsTest, MergeKilledPartWayKeepsTheOldCountAndRecords) {
  WriteBytes(dir.file("source.ZOR"), Library("B", 4));
  // Kept in memory, so each run starts from the same file and the checks have something to compare
  // with.
  const std::string original = Library("A", 3);
  // Until the header is written the library counts its three records; once
  // it is, all seven. The records there before never change.
  const int kills = testing::KillAtEveryWrite([&] { WriteBytes(lib_path, original); },
                                              [&](int fatal) {
                                                vantrel::Library lib(testing::KillingOpener(fatal));
                                                // Being unable to open or lock simply ends the run;
                                                // the check that follows judges the file that is
                                                // left.
                                                if (!lib.OpenLibraryFile(lib_path)) return;
                                                lib.EditMode = true;
                                                if (!lib.TakeEditLock()) return;
                                                // Separate prompts, so the run doesn't use up the
                                                // fixture's script. Its failure callback does
                                                // nothing, as the outcome is judged from the file.
                                                ScriptedPrompts child_prompts{[](const std::string&) {}};
                                                child_prompts.expect_file_dialog(dir.file("source.ZOR"));
                                                (void)MergeLibraryCommand(lib, child_prompts, progress, drives);
                                              },
                                              [&](int fatal, bool killed) {
                                                SCOPED_TRACE("killed before write " + std::to_string(fatal));
                                                const std::string after = Bytes();
                                                const int count = Decoded(Slot(after, 1)).RecordCount;
                                                // The header is written last, so a kill leaves
                                                // either 3 or 3 + 4 = 7. A number in between would
                                                // mean the count ran along with the records. A run
                                                // that wasn't killed must have finished.
                                                if (killed) EXPECT_TRUE(count == 3 || count == 7) << count;
                                                else EXPECT_EQ(count, 7);
                                                // Record 1 is left out because its lock and count
                                                // may change; the other old records must stay as
                                                // they were.
                                                for (int i = 2; i <= 3; ++i)
                                                  EXPECT_EQ(Slot(after, i), Slot(original, i));
                                              });
  // Without at least one kill the checks above would prove nothing about interruption.
  EXPECT_GT(kills, 0);
}

// --- COMPRESS ----------------------------------------------------------------------

TEST_F(LibraryCommandsTest, CompressCutsTheFileBehindTheLastLiveRecord) {
  struct Case {
    const char* name;
    int live, stale;
    int count;          // stored in record 1 (0: live)
    int64_t cut_short;  // bytes missing from the last slot
    int64_t after;
  };
  // Cut points in numbers: eight slots with three live go from 11857 bytes to 4357. With a count
  // of 9 over three slots, all three are kept. A last slot short by 300 bytes leaves the file at
  // 5557, below the cut point, so it must be neither cut nor padded out.
  const Case cases[] = {
      {"stale slots", 3, 5, 0, 0, LibraryLength(3)},
      {"one record", 1, 4, 0, 0, LibraryLength(1)},
      {"nothing stale", 4, 0, 0, 0, LibraryLength(4)},
      {"last slot cut short", 4, 0, 0, 300, LibraryLength(4) - 300},
      {"full filler after the last", 2, 0, 0, -143, LibraryLength(2)},
      {"count beyond the file", 2, 1, 9, 0, LibraryLength(3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = Library("A", c.live, c.stale, true, c.count);
    // A negative `cut_short` lengthens the file: -143 adds a full filler of zeros, making 3000
    // bytes, of which 2857 remain.
    bytes.resize(static_cast<size_t>(static_cast<int64_t>(bytes.size()) - c.cut_short), '\0');
    WriteBytes(lib_path, bytes);
    ASSERT_TRUE(library.OpenLibraryFile(lib_path));
    library.EditMode = true;
    library.CurrentRecord = c.live;
    // Calls the function beneath the command, which takes no prompts and returns its status and
    // the new length directly.
    Result<CompressOutcome> r = CompressLibrary(library, progress);
    ASSERT_TRUE(r.status) << r.status.message();
    const std::string after = Bytes();
    EXPECT_EQ(static_cast<int64_t>(after.size()), c.after);
    EXPECT_EQ(r.outcome.length_after, c.after);
    // Compression only shortens: what remains must equal the beginning of the old file, count and
    // lock included.
    EXPECT_EQ(after, bytes.substr(0, after.size()));
    EXPECT_EQ(library.CurrentRecord, c.live);
    EXPECT_FALSE(std::filesystem::exists(dir.file("quillon.tmp")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    library.Close();
  }
}

TEST_F(LibraryCommandsTest, CompressThatCannotCutTellsAndLeavesTheFile) {
  OpenLibrary(Library("A", 2, 3));
  const std::string before = Bytes();
  LibraryFileAccess files;
  // Stands in for the system call's way of failing, -1 with errno set, so the error path runs
  // without a faulty disk.
  files.truncate = [](const std::string&, int64_t) {
    errno = EIO;
    return -1;
  };
  prompts.expect_message_starting("Could not compress the library file " + lib_path);
  EXPECT_FALSE(CompressLibraryCommand(library, prompts, progress, files));
  EXPECT_EQ(prompts.messages().back().icon, Icon::Stop);
  EXPECT_EQ(Bytes(), before);
  // Progress must be ended on failure too, or its display would stay open.
  EXPECT_EQ(progress.ends, 1);
}

// Files the user may only read, whoever runs the test (root may write anything).
FileOpener ReadOnlyOpener() {
  // Reads go through to the real file and writes are refused in the wrapper itself, so the result
  // doesn't depend on the permissions of the user running the test.
  class ReadOnly : public BlockFile {
   public:
    explicit ReadOnly(std::unique_ptr<BlockFile> in) : in_(std::move(in)) {}
    ssize_t read_at(void* b, size_t n, int64_t o) override { return in_->read_at(b, n, o); }
    ssize_t write_at(const void*, size_t, int64_t) override {
      // The error a write gives on a descriptor that was opened for reading.
      errno = EBADF;
      return -1;
    }
    int64_t size() override { return in_->size(); }
    bool sync() override { return true; }
    bool writable() const override { return false; }

   private:
    std::unique_ptr<BlockFile> in_;
  };
  // The create flag is ignored, and the file is opened for reading whatever the caller asks for.
  return [](const std::string& path, bool) -> OpenedFile {
    auto inner = PosixFile::OpenReadOnly(path);
    if (!inner.outcome) return {nullptr, inner.status};
    return {std::make_unique<ReadOnly>(std::move(inner.outcome)), Status::Ok()};
  };
}

TEST_F(LibraryCommandsTest, ReadOnlyLibrariesAreNeitherCompressedNorMergedInto) {
  WriteBytes(lib_path, Library("A", 2, 3));
  WriteBytes(dir.file("source.ZOR"), Library("B", 2));
  const std::string before = Bytes();
  // Opened without OpenLibrary(), whose lock would have to be written. EditMode is set by hand so
  // that the refusals come from the file and not from the mode.
  vantrel::Library lib(ReadOnlyOpener());
  ASSERT_TRUE(lib.OpenLibraryFile(lib_path));
  lib.EditMode = true;
  prompts.expect_message_starting("The library file " + lib_path + " is read-only");
  EXPECT_FALSE(CompressLibraryCommand(lib, prompts, progress));
  // MERGE shows its dialog before it refuses, while COMPRESS has no dialog to show.
  prompts.expect_file_dialog(dir.file("source.ZOR")).expect_message_starting("Records can be merged only");
  EXPECT_FALSE(MergeLibraryCommand(lib, prompts, progress, drives));
  EXPECT_EQ(Bytes(), before);
}

TEST_F(LibraryCommandsTest, OpenOfAnUnreadableFileKeepsTheOldLibrary) {
  auto budget = std::make_shared<testing::WriteBudget>();
  vantrel::Library lib(testing::FailingOpener(budget));
  OpenLibrary(Library("A", 2), lib);
  const std::string before = Bytes();
  WriteBytes(dir.file("next.ZOR"), Library("B", 2));
  // Set after the old library is open, so that only the reads of the new file fail. Unlike the
  // chmod test, the file itself opens, and the message says "Cannot read" in place of "Cannot
  // open".
  budget->reads_left = 0;
  prompts.expect_file_dialog(dir.file("next.ZOR")).expect_message_starting("Cannot read the library file ");
  EXPECT_EQ(OpenLibraryCommand(lib, prompts), LibraryChange::Unchanged);
  // Restored so that whatever the old library reads from here on works again.
  budget->reads_left = 1 << 30;
  EXPECT_EQ(lib.LibraryPath(), lib_path);
  EXPECT_TRUE(lib.EditMode);
  EXPECT_EQ(Bytes(), before);
}

TEST_F(LibraryCommandsTest, CompressThroughASymlinkCutsTheFileAndKeepsTheLink) {
  const std::string real = dir.file("real.ZOR");
  WriteBytes(real, Library("A", 2, 3));
  // The library is opened through the link, so the path it holds is the link's and not that of the
  // real file.
  std::filesystem::create_symlink(real, lib_path);
  ASSERT_TRUE(library.OpenLibraryFile(lib_path));
  library.EditMode = true;
  ASSERT_TRUE(CompressLibraryCommand(library, prompts, progress));
  EXPECT_TRUE(std::filesystem::is_symlink(lib_path));
  // Five slots, 7357 bytes, are cut to two, 2857 bytes, in the file behind the link.
  EXPECT_EQ(static_cast<int64_t>(ReadBytes(real).size()), LibraryLength(2));
}

}  // namespace
}  // namespace vantrel
