// SPDX-License-Identifier: GPL-3.0-or-later
// The library file commands OPEN, NEW and COPY on libraries built byte by byte:
// the path checks, what each command writes, and that a failure at any step
// leaves every file as it was. (MERGE and COMPRESS: library_commands_merge_test.)
#include "library_commands_fixture.h"

namespace vantrel::library_commands_testing {
namespace {

// --- the checks of a chosen path ---------------------------------------------------

enum class Command { Open, New, Copy, Merge };

// One row of the table: what is put at the chosen path, which command gets it and what the user is
// told.
struct PathCase {
  const char* name;
  Command command;
  const char* file;     // the name chosen in the dialog, in the test's folder
  int existing;         // -1 nothing there, -2 a folder, else a file of that many bytes
  const char* message;  // the message told, or a beginning of it ending in "*"; "" none
};

// The sizes mark the limits. Files of 0 and 1 bytes are told as missing, while 2 and 1356 bytes
// are told as too short, 1356 being one byte less than a record. For New, three bytes are already
// enough to count as an existing file.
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
    // The chosen file gets a folder of its own, new for each case, so the count of entries at the
    // end is not disturbed by the open library.
    TempDir other;
    OpenLibrary(Library("A", 3, 1, true));
    const std::string before = Bytes();
    // An empty name stands for a cancelled dialog and must stay an empty path, without the folder
    // in front.
    std::string path = c.file[0] ? other.file(c.file) : "";
    // This name marks the case in which the open library itself is chosen as the target. Its row
    // says -1 so that the setup below does not overwrite the library.
    if (std::string(c.file) == "open.ZOR") path = lib_path;
    if (c.existing == -2) std::filesystem::create_directory(path);
    if (c.existing >= 0) WriteBytes(path, std::string(static_cast<size_t>(c.existing), 'x'));
    // Only a file has contents to compare later; for a folder or a missing path the string stays
    // empty.
    const std::string other_before = c.existing >= 0 ? ReadBytes(path) : "";

    prompts.expect_file_dialog(path);
    std::string message = c.message;
    // A star at the end asks for the text before it. A star at the front means that the message
    // begins with the chosen path, which is known only at run time.
    if (!message.empty() && message.back() == '*')
      prompts.expect_message_starting(message.substr(0, message.size() - 1));
    else if (!message.empty() && message.front() == '*') prompts.expect_message_starting(path);
    else if (!message.empty()) prompts.expect_message(message);

    // Copy returns nothing, so its refusal is judged by the message and the files alone.
    switch (c.command) {
      case Command::Open: EXPECT_EQ(OpenLibraryCommand(library, prompts), LibraryChange::Unchanged); break;
      case Command::New: EXPECT_EQ(NewLibraryCommand(library, prompts), LibraryChange::Unchanged); break;
      case Command::Copy: CopyLibraryCommand(library, prompts, progress, drives); break;
      case Command::Merge: EXPECT_FALSE(MergeLibraryCommand(library, prompts, progress, drives)); break;
    }
    prompts.verify();
    // A cancelled dialog tells nothing, so there is no message of this case whose icon could be
    // checked.
    if (!message.empty()) {
      EXPECT_EQ(prompts.messages().back().icon, Icon::Stop);
    }
    EXPECT_EQ(library.LibraryPath(), lib_path);
    EXPECT_TRUE(library.EditMode);
    // The library was opened for editing, so equal bytes also mean that the refused command has
    // not released its lock.
    EXPECT_EQ(Bytes(), before);
    if (c.existing >= 0) {
      EXPECT_EQ(ReadBytes(path), other_before);
    }
    // The open library is exempt because it exists although its row says -1.
    if (c.existing == -1 && !path.empty() && path != lib_path) {
      EXPECT_FALSE(std::filesystem::exists(path));
    }
    // Nothing but what the test put there: no temporary left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(other.path()), {}), c.existing == -1 ? 0 : 1);
    library.Close();
  }
}

TEST_F(LibraryCommandsTest, DialogsAskForLibraryFilesInEitherLetterCase) {
  OpenLibrary(Library("A", 1));
  // Four cancelled dialogs: each command stops right after asking, which leaves its request
  // recorded and the library open for the next one.
  prompts.expect_file_dialog("").expect_file_dialog("").expect_file_dialog("").expect_file_dialog("");
  (void)OpenLibraryCommand(library, prompts);
  (void)NewLibraryCommand(library, prompts);
  CopyLibraryCommand(library, prompts, progress, drives);
  (void)MergeLibraryCommand(library, prompts, progress, drives);
  const std::vector<FileDialogRequest>& r = prompts.file_requests();
  // The loop below indexes four requests, so a different number has to end the test here.
  ASSERT_EQ(r.size(), 4u);
  // The rows follow the order of the calls above. The flag is true for the two commands that name
  // a file to be written.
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
  // The extension is compared without regard to case, but the dot is required: "ZOR" alone and
  // "a_ZOR" do not have it.
  for (const char* p : {"a.ZOR", "a.zor", "a.Zor", "/x/y.zOR"}) EXPECT_TRUE(HasLibraryExtension(p)) << p;
  for (const char* p : {"a.ZO", "ZOR", "a.ZORX", "a_ZOR", ""}) EXPECT_FALSE(HasLibraryExtension(p)) << p;
}

// --- OPEN --------------------------------------------------------------------------

TEST_F(LibraryCommandsTest, OpenReleasesTheOldLockAndWritesNothingIntoTheNewFile) {
  OpenLibrary(Library("A", 3));
  const std::string next = dir.file("next.zor");
  // Count 0 in a file of 5 slots: the count is recovered, but not written before a mode is chosen.
  WriteBytes(next, Library("B", 5, 0, true, -7));
  const std::string next_before = ReadBytes(next);
  // Moved off record 1 so that the reset to 1 by the opening can be seen.
  library.CurrentRecord = 3;

  prompts.expect_file_dialog(next);
  EXPECT_EQ(OpenLibraryCommand(library, prompts), LibraryChange::Replaced);
  EXPECT_EQ(library.LibraryPath(), next);
  // Five is the number of slots in the file; the count of -7 handed to Library is not usable.
  EXPECT_EQ(library.record_count(), 5);
  EXPECT_EQ(library.CurrentRecord, 1);
  // A replaced library starts outside edit mode, whatever the mode of the old one was.
  EXPECT_FALSE(library.EditMode);
  EXPECT_EQ(ReadBytes(next), next_before);
  // Bytes() still reads the old library's file, whose lock has to be gone once the new one is
  // open.
  EXPECT_EQ(Decoded(Slot(Bytes(), 1)).EditLock, kFalse);
}

TEST_F(LibraryCommandsTest, OpenFromViewModeLeavesTheOtherStationsLock) {
  // The lock in the file was set by someone else. This library is in View mode and did not take
  // it.
  WriteBytes(lib_path, Library("A", 2, 0, /*lock=*/true));
  // Opened directly and not through the fixture's helper, which would open it for editing.
  ASSERT_TRUE(library.OpenLibraryFile(lib_path));
  library.EditMode = false;
  const std::string before = Bytes();
  WriteBytes(dir.file("next.ZOR"), Library("B", 1));
  prompts.expect_file_dialog(dir.file("next.ZOR"));
  EXPECT_EQ(OpenLibraryCommand(library, prompts), LibraryChange::Replaced);
  // Releasing the lock without looking at the mode would clear the other station's lock here and
  // change these bytes.
  EXPECT_EQ(Bytes(), before);
}

TEST_F(LibraryCommandsTest, OpenOfAFileThatCannotBeOpenedKeepsTheOldLibraryAndItsLock) {
  OpenLibrary(Library("A", 2));
  const std::string before = Bytes();
  const std::string locked = dir.file("locked.ZOR");
  // The file is complete and has the right name, so it passes the checks of the path and fails
  // only when it is opened.
  WriteBytes(locked, Library("B", 2));
  ::chmod(locked.c_str(), 0);
  prompts.expect_file_dialog(locked).expect_message_starting("Cannot open the library file " + locked);
  EXPECT_EQ(OpenLibraryCommand(library, prompts), LibraryChange::Unchanged);
  EXPECT_EQ(library.LibraryPath(), lib_path);
  EXPECT_TRUE(library.EditMode);
  EXPECT_EQ(Bytes(), before);
  // The new file must be open before the old lock is released. In the other order a failed opening
  // would leave the user editing a library without its lock.
  EXPECT_EQ(Decoded(Slot(Bytes(), 1)).EditLock, kTrue);
  ::chmod(locked.c_str(), 0600);
}

TEST_F(LibraryCommandsTest, OpenTellsACountLargerThanTheFileAndUsesTheRecordsThere) {
  OpenLibrary(Library("A", 1));
  // Record 1 counts 40 records where three are present. The user is told, but unlike a refusal the
  // message does not stop the opening.
  WriteBytes(dir.file("big.ZOR"), Library("B", 3, 0, false, 40));
  prompts.expect_file_dialog(dir.file("big.ZOR")).expect_message_starting("The library file ");
  EXPECT_EQ(OpenLibraryCommand(library, prompts), LibraryChange::Replaced);
  EXPECT_EQ(library.record_count(), 3);
}

// --- NEW ---------------------------------------------------------------------------

TEST_F(LibraryCommandsTest, NewOverAnEmptyFileMakesOneBlankUnlockedRecord) {
  OpenLibrary(Library("A", 2));
  const std::string fresh = dir.file("fresh.ZOR");
  // An empty file is treated like a missing one, so New may write over it; three bytes would
  // already be refused.
  WriteBytes(fresh, "");
  prompts.expect_file_dialog(fresh);
  EXPECT_EQ(NewLibraryCommand(library, prompts), LibraryChange::Replaced);
  // The file is exactly one record long: the filler bytes belong between slots and do not follow
  // the last one.
  EXPECT_EQ(ReadBytes(fresh), RecordBytes::Blank().record_count(1).edit_lock(false).bytes());
  EXPECT_EQ(library.LibraryPath(), fresh);
  EXPECT_EQ(library.record_count(), 1);
  EXPECT_FALSE(library.EditMode);
  // This reads the old library's file, which was open for editing; its lock is released when the
  // new library takes its place.
  EXPECT_EQ(Decoded(Slot(Bytes(), 1)).EditLock, kFalse);
}

TEST_F(LibraryCommandsTest, NewThatCannotBeWrittenLeavesNoFileAndTheOldLibraryOpen) {
  // The lambdas capture nothing and so convert to the plain function pointer that switches one
  // failure on.
  struct Fault {
    const char* name;
    void (*arm)(FailingFileOps&);
  };
  // The three failures follow the steps of writing a file aside: fill it, force it to disk, then
  // rename it to its final name. Until the rename succeeds nothing may exist under that name.
  const Fault faults[] = {{"write", [](FailingFileOps& o) { o.fail_write_at = 1; }},
                          {"fsync", [](FailingFileOps& o) { o.fail_fsync = true; }},
                          {"rename", [](FailingFileOps& o) { o.fail_rename = true; }}};
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    OpenLibrary(Library("A", 2));
    const std::string before = Bytes();
    FailingFileOps ops;
    f.arm(ops);
    LibraryFileAccess files;
    // Only the address is kept, so ops has to live until the command has returned.
    files.ops = &ops;
    const std::string fresh = dir.file("fresh.ZOR");
    // The message must name the file the user chose, not the temporary one being written.
    prompts.expect_file_dialog(fresh).expect_message_starting("Could not write the file " + fresh);
    EXPECT_EQ(NewLibraryCommand(library, prompts, files), LibraryChange::Unchanged);
    prompts.verify();
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_EQ(library.LibraryPath(), lib_path);
    EXPECT_TRUE(library.EditMode);
    EXPECT_EQ(Bytes(), before);
    // One entry is the old library; a second would be a temporary file left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    library.Close();
  }
}

// --- COPY --------------------------------------------------------------------------

TEST_F(LibraryCommandsTest, CopyWritesTheLiveRecordsUnlockedAndLeavesTheLibrary) {
  OpenLibrary(Library("A", 3, 2));
  const std::string before = Bytes();
  // The copy goes to a subfolder so that the check of the asked drive can tell the target's folder
  // from the library's.
  const std::string target = dir.file("sub/copy.ZOR");
  std::filesystem::create_directory(dir.file("sub"));
  prompts.expect_file_dialog(target);
  CopyLibraryCommand(library, prompts, progress, drives);
  const std::string copy = ReadBytes(target);
  // The two stale slots stay behind: the copy ends with record 3.
  ASSERT_EQ(static_cast<int64_t>(copy.size()), LibraryLength(3));
  ItemRecord first = Decoded(Slot(copy, 1));
  EXPECT_EQ(first.EditLock, kFalse);
  EXPECT_EQ(first.RecordCount, 3);
  EXPECT_EQ(std::string(first.FormatVersion.trimmed_right()), "5.2");
  std::string expected_first = Slot(before, 1);
  // Bytes 1311 and 1312 hold the edit lock. They are the only ones in which record 1 of the copy
  // may differ, since a copy must not appear to be in use.
  expected_first[1311] = expected_first[1312] = '\0';
  EXPECT_EQ(Slot(copy, 1), expected_first);
  for (int i = 2; i <= 3; ++i) EXPECT_EQ(Slot(copy, i), Slot(before, i));
  // The filler between slots 1 and 2 runs from byte 1357 up to byte 1499 and is written as zeros.
  EXPECT_EQ(copy.substr(1357, 143), std::string(143, '\0'));
  // The library keeps its own lock, which is cleared in the copy only.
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
  // The room is reckoned from the whole file with its two stale slots, although only three records
  // are copied. 99 bytes on top are too few, 100 are enough.
  const int64_t length = LibraryLength(5);
  for (int64_t free : {length + 99, length + 100}) {
    SCOPED_TRACE(free);
    drives.free = free;
    // The free space is part of the name, so the two rounds cannot meet each other's file.
    const std::string target = dir.file("copy" + std::to_string(free) + ".ZOR");
    prompts.expect_file_dialog(target);
    if (free < length + 100) prompts.expect_message("Not enough available space on drive to copy library...");
    CopyLibraryCommand(library, prompts, progress, drives);
    prompts.verify();
    if (free < length + 100) {
      // This refusal is shown without an icon, unlike a failed write, which carries the stop icon.
      EXPECT_EQ(prompts.messages().back().icon, Icon::None);
    }
    EXPECT_EQ(std::filesystem::exists(target), free >= length + 100);
  }
}

TEST_F(LibraryCommandsTest, CopyThatFailsAtAnyStepLeavesNoTarget) {
  // 60 records make more than one 64 KiB write.
  OpenLibrary(Library("A", 60));
  const std::string before = Bytes();
  struct Fault {
    const char* name;
    void (*arm)(FailingFileOps&);
  };
  // The library is 59 * 1500 + 1357 = 89857 bytes long, so a second write follows the first 65536
  // bytes. When that one fails, part of the copy is already on disk and has to be removed.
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
    // Each round can use the same name because the failed round before it must have left nothing
    // there.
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
  // The link has to be resolved before the finished copy is renamed into place, because a rename
  // onto the link itself would replace it with a plain file.
  std::filesystem::create_symlink(real, link);
  prompts.expect_file_dialog(link);
  CopyLibraryCommand(library, prompts, progress, drives);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(static_cast<int64_t>(ReadBytes(real).size()), LibraryLength(2));
}

}  // namespace
}  // namespace vantrel::library_commands_testing
