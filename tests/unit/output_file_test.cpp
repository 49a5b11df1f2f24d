// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file writes: every writer of the program meets a full disk, a failed
// flush and a failed rename, and each time the old file stays as it was and no
// temporary is left behind.
#include "storage/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>

#include "lists/list_export.h"
#include "mainwin/desktop_habits.h"
#include "storage/label_extras.h"
#include "storage/pick_lists.h"
#include "storage/safe_file.h"
#include "storage/settings_file.h"
#include "support/failing_file_ops.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "unit/list_fixture.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::FailingFileOps;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Drives OutputFile, and the program's writers, on real files in a temporary folder and then looks
// at what the folder holds. Faults come from FailingFileOps, which is passed in where the system's
// file operations would otherwise be used. The tests follow one order: Open stages a temporary,
// Write and WriteAt fill it, and Commit puts it in the target's place, while Abort or destruction
// drops it. FilesIn returns the names in a folder as a set, so one comparison shows both a lost
// file and a temporary left behind, whatever the temporary is called.
std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// One writer under test: the name shown in failures, the file its error message must mention, and
// a call that writes into a given folder through given file operations.
struct Writer {
  const char* name;
  const char* file;
  std::function<Status(const fs::path& dir, FileOps& ops)> write;
  // True for a writer that acts only when its file is absent. Its call removes the file first, so
  // after a failure the file must still be absent, not hold its old text.
  bool makes_a_missing_file = false;
};

TEST(OutputFile, EveryWholeFileWriterKeepsTheOldFileWhenTheWriteFails) {
  testing::ListLibrary lib({testing::Item("One"), testing::Item("Two")});
  RecordList list;
  Settings settings;
  testing::ScriptedPrompts prompts([](const std::string& m) { ADD_FAILURE() << m; });
  testing::RecordingProgress progress;
  // The list is built once, before any fault is armed, and is shared by all the LIST.TXT runs; a
  // failure seen there thus comes from writing, not from building.
  ASSERT_TRUE(list.BuildNew(lib.library, settings, {}, progress, prompts));

  const Writer writers[] = {
      {"settings", "ZOR.CFG", [](const fs::path& dir, FileOps& ops) { return SaveSettings(Settings(), dir, ops); }},
      {"media list", "media.lst",
       [](const fs::path& dir, FileOps& ops) {
         return SaveList(dir / "media.lst", {"Tape", "Vinyl"}, ops);
       }},
      {"default lists", "category.lst",
       [](const fs::path& dir, FileOps& ops) {
         // This removal goes straight to the file system, not through ops, so the armed fault
         // cannot stop it and strikes the writing of the new list.
         fs::remove(dir / "category.lst");  // missing, so it is written anew
         return EnsureListFiles(dir, ops);
       },
       true},
      {"desktop habits", kDesktopHabitsFile,
       [](const fs::path& dir, FileOps& ops) {
         DesktopHabits habits;
         habits.recent = {"/a.ZOR"};
         return SaveDesktopHabits(dir, habits, ops);
       }},
      {"label choices", kLabelExtrasFileName,
       [](const fs::path& dir, FileOps& ops) { return SaveLabelExtras(dir, LabelExtras{true}, ops); }},
      {"LIST.TXT", "LIST.TXT",
       [&](const fs::path& dir, FileOps& ops) {
         return WriteListFile(dir.string(), list, lib.library, settings, ListExportOptions(), progress, prompts, ops);
       }},
  };
  // Each entry arms a single fault, so every stage of a write is seen failing on its own.
  struct Failure {
    const char* name;
    std::function<void(FailingFileOps&)> arm;
  } failures[] = {
      {"full disk at the first write", [](FailingFileOps& o) { o.fail_write_at = 1; }},
      {"flush", [](FailingFileOps& o) { o.fail_fsync = true; }},
      {"rename", [](FailingFileOps& o) { o.fail_rename = true; }},
  };
  for (const Writer& w : writers) {
    for (const Failure& f : failures) {
      SCOPED_TRACE(std::string(w.name) + ", " + f.name);
      // A new folder for each of the 18 pairs of writer and fault, so nothing left by one pair can
      // hide or cause a failure in the next.
      TempDir dir;
      const std::string old_text = "the old contents\r\n";
      for (const char* name :
           {"ZOR.CFG", "media.lst", "category.lst", "LIST.TXT", kDesktopHabitsFile, kLabelExtrasFileName})
        WriteBytes(dir.file(name), old_text);
      // Taken after all the old files are in place and before the writer runs; the expected set
      // below starts from it.
      const std::set<std::string> before = FilesIn(dir.path());
      FailingFileOps ops;
      f.arm(ops);
      Status s = w.write(dir.path(), ops);
      EXPECT_FALSE(s);
      // The message must name the file, so that the user can tell which one was not written.
      EXPECT_NE(s.message().find(w.file), std::string::npos) << s.message();
      std::set<std::string> expected = before;
      if (w.makes_a_missing_file) {
        expected.erase(w.file);  // still missing: no half-written list
      } else {
        EXPECT_EQ(ReadBytes(dir.file(w.file)), old_text);
      }
      // Compares the whole folder, so a stray temporary fails the test just as a missing file
      // does.
      EXPECT_EQ(FilesIn(dir.path()), expected);
    }
  }
}

TEST(OutputFile, StreamsLargeContentsAndKeepsTheFilesMode) {
  TempDir dir;
  const fs::path target = dir.path() / "LIST.TXT";
  WriteBytes(target.string(), "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  std::string big;
  for (int i = 0; big.size() < 300 * 1024; ++i) big += "line " + std::to_string(i) + "\r\n";
  OutputFile out(target);
  ASSERT_TRUE(out.Open());
  struct stat staged {};
  // Looked at between Open and Commit, the only time the temporary exists; checking the mode only
  // after Commit would miss a spell with wider rights.
  ASSERT_EQ(::lstat(out.temporary().c_str(), &staged), 0);
  EXPECT_EQ(staged.st_mode & 07777, 0640u);  // no more open than the file, from the start
  // Many small writes whose edges fall at no special place in the buffer. The last piece may be
  // shorter, since substr stops at the end of the text.
  for (size_t at = 0; at < big.size(); at += 1000) ASSERT_TRUE(out.Write(std::string_view(big).substr(at, 1000)));
  ASSERT_TRUE(out.Write(std::string(100 * 1024, 'x')));  // larger than the buffer in one piece
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(ReadBytes(target.string()), big + std::string(100 * 1024, 'x'));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"LIST.TXT"});
}

TEST(OutputFile, WithoutCommitNothingChangesAndNothingIsLeft) {
  TempDir dir;
  const fs::path target = dir.path() / "ZOR.CFG";
  WriteBytes(target.string(), "old");
  {
    OutputFile out(target);
    ASSERT_TRUE(out.Open());
    ASSERT_TRUE(out.Write("new"));
    // Shows that a temporary really existed, without which its absence at the end would prove
    // nothing.
    EXPECT_TRUE(fs::exists(out.temporary()));
  }  // destroyed without commit
  OutputFile aborted(target);
  ASSERT_TRUE(aborted.Open());
  ASSERT_TRUE(aborted.Write("newer"));
  // This object is still alive when the folder is checked, so here the clean-up must come from
  // Abort itself and not from the destructor.
  aborted.Abort();
  EXPECT_EQ(ReadBytes(target.string()), "old");
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"ZOR.CFG"});
}

// The program's own files are never written through a link; a library the
// user named is, but only to a plain file. Either way the link stays a link.
TEST(OutputFile, ALinkIsRefusedUnlessItLeadsToALibraryTheUserNamed) {
  TempDir dir;
  // The real file sits in a folder of its own, so the last check on that folder can tell whether a
  // temporary was left beside the file the link leads to.
  fs::create_directory(dir.path() / "real");
  const fs::path real = dir.path() / "real" / "media.lst";
  WriteBytes(real.string(), "old");
  const fs::path link = dir.path() / "media.lst";
  fs::create_symlink(real, link);

  // Called without a link rule, so this shows the default, which is to refuse.
  Status refused = ReplaceFileContents(link, "new");
  EXPECT_EQ(refused.message(), "Could not write the file " + link.string() +
                                   ": it is a symbolic link, not a file.  It has been left as it is.");
  EXPECT_EQ(ReadBytes(real.string()), "old");

  OutputFile followed(link, SystemFileOps(), LinkRule::FollowToPlainFile);
  ASSERT_TRUE(followed.Open());
  ASSERT_TRUE(followed.Write("new"));
  ASSERT_TRUE(followed.Commit());
  // Putting the new file in place of the link itself would leave a plain file here and the old
  // text in the real one.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadBytes(real.string()), "new");
  EXPECT_EQ(FilesIn(dir.path() / "real"), std::set<std::string>{"media.lst"});

  const fs::path to_device = dir.path() / "device.ZOR";
  fs::create_symlink("/dev/null", to_device);
  OutputFile device(to_device, SystemFileOps(), LinkRule::FollowToPlainFile);
  // The refusal comes from Open, before any byte is written.
  Status s = device.Open();
  EXPECT_EQ(s.message(), "Could not write the file " + to_device.string() +
                             ": it is a symbolic link to a device, not to a file.  It has been left as it is.");
  // Had the device been replaced by an ordinary file, this would no longer hold.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// A header known only at the end is written over what was written, whether
// that still sits in the buffer or is already in the file; never past the end.
TEST(OutputFile, WriteAtWritesOverWhatWasWrittenAndNotPastTheEnd) {
  TempDir dir;
  OutputFile out(dir.file("OUT.BIN"));
  ASSERT_TRUE(out.Open().ok());
  const std::string large(200 * 1024, 'b');  // beyond the buffer
  ASSERT_TRUE(out.Write("aaaa").ok());
  ASSERT_TRUE(out.Write(large).ok());
  ASSERT_TRUE(out.Write("cccc").ok());
  EXPECT_TRUE(out.WriteAt(0, "HEAD").ok());
  // Covers "cccc" exactly: it starts at 204804 and ends at 204808, the end of what has been
  // written.
  EXPECT_TRUE(out.WriteAt(4 + large.size(), "TAIL").ok());
  // One byte further on, the last byte would fall past the end, so the whole call is refused; the
  // final comparison shows that it changed nothing.
  EXPECT_FALSE(out.WriteAt(4 + large.size() + 1, "TAIL").ok());
  // Write goes on at the end of the contents, wherever the last WriteAt was, so "dd" follows
  // "TAIL".
  ASSERT_TRUE(out.Write("dd").ok());
  ASSERT_TRUE(out.Commit().ok());
  EXPECT_EQ(ReadBytes(dir.file("OUT.BIN")), "HEAD" + large + "TAILdd");
}

}  // namespace
}  // namespace vantrel
