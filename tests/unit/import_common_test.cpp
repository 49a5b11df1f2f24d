// SPDX-License-Identifier: GPL-3.0-or-later
// What both imports share: the name and file checks, the overwrite question,
// and the staged writer that changes the library only by its commit.
#include "exchange/import_common.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "storage/safe_file.h"
#include "support/crash_file.h"
#include "support/kill_rewrite.h"
#include "support/edited_library.h"
#include "support/failing_file.h"
#include "support/failing_file_ops.h"
#include "support/record_bytes.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::LibraryBytes;
using testing::ReadBytes;
using testing::RecordBytes;
using testing::TempDir;
using testing::WriteBytes;

// The extension counts only at the end of the last path component, so "/a/b.csv.bak" and
// "/a/.csv/x" are refused. The fixed name is compared as an ending, which lets "OLDMYMUSIC.DAT"
// pass while "MUSIC.DAT" is too short to match.
TEST(ImportNames, ExtensionsAndFixedNamesIgnoreLetterCase) {
  struct Case {
    const char* path;
    bool text_or_csv;
    bool mymusic;
  } cases[] = {
      {"/a/b/LIST.CSV", true, false},     {"/a/b/list.csv", true, false}, {"list.Txt", true, false},
      {"/a/csv", false, false},           {"/a/b.csv.bak", false, false}, {"/a/.csv/x", false, false},
      {"/old/MYMUSIC.DAT", false, true},  {"mymusic.dat", false, true},   {"/x/MyMusic.Dat", false, true},
      {"/x/OLDMYMUSIC.DAT", false, true}, {"/x/MUSIC.DAT", false, false}, {"/x/MYMUSIC.DAT.1", false, false},
      {"/MYMUSIC.DAT/x", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(HasExtensionNoCase(c.path, {".TXT", ".CSV"}), c.text_or_csv);
    EXPECT_EQ(FileNameEndsInNoCase(c.path, "MYMUSIC.DAT"), c.mymusic);
  }
}

TEST(ImportFileExists, NeedsARegularFileOfTwoBytesAndCreatesNothing) {
  TempDir dir;
  WriteBytes(dir.file("one.csv"), "a");
  WriteBytes(dir.file("two.csv"), "a,");
  fs::create_directory(dir.path() / "folder.csv");
  // The size limit is checked on both sides of its edge: one byte is refused and two are accepted.
  // The folder carries the right extension, so it has to be refused for not being a regular file.
  EXPECT_FALSE(ImportFileExists(dir.file("missing.csv")));
  EXPECT_FALSE(ImportFileExists(dir.file("one.csv")));
  EXPECT_TRUE(ImportFileExists(dir.file("two.csv")));
  EXPECT_FALSE(ImportFileExists(dir.file("folder.csv")));
  // Asking about a missing file must not leave an empty one behind, as opening it for writing
  // would.
  EXPECT_FALSE(fs::exists(dir.path() / "missing.csv"));
}

// The base opens a library with the given number of records and keeps its starting bytes in
// before, which the tests compare with the file on disk. Files() lists what is in its folder, so a
// leftover staging file shows up there.
struct ImportFixture : testing::EditedLibrary {
  using EditedLibrary::EditedLibrary;

  testing::RecordingProgress progress;
};

// A blank record with just a title, so a test can tell by the title which record came back.
ItemRecord Titled(const std::string& title) {
  ItemRecord r = ItemRecord::Blank();
  r.Title.set(title);
  return r;
}

TEST(ConfirmImportOverwrite, AskedOnlyOverMoreThanOneRecordNoByDefault) {
  // The callback turns whatever the script reports into a test failure, so an unplanned question
  // cannot pass unnoticed.
  testing::ScriptedPrompts prompts{[](const std::string& m) { ADD_FAILURE() << m; }};
  {
    // A library with a single record is overwritten without asking: the answer is true and no
    // message is recorded.
    ImportFixture one(1);
    EXPECT_TRUE(ConfirmImportOverwrite(one.library, prompts));
    EXPECT_TRUE(prompts.messages().empty());
  }
  ImportFixture two(2);
  // Each expected message supplies the answer for one call. The text is the same both times, so
  // the result can differ only through the answer.
  prompts.expect_message(kImportOverwriteText, Answer::No);
  EXPECT_FALSE(ConfirmImportOverwrite(two.library, prompts));
  prompts.expect_message(kImportOverwriteText, Answer::Yes);
  EXPECT_TRUE(ConfirmImportOverwrite(two.library, prompts));
  prompts.verify();
  ASSERT_EQ(prompts.messages().size(), 2u);
  EXPECT_EQ(prompts.messages()[0].buttons, Buttons::YesNoDefaultNo);
  EXPECT_EQ(prompts.messages()[0].icon, Icon::None);
  EXPECT_EQ(prompts.messages()[0].title, kConfirmTitle);
}

TEST(ImportWriter, CommitReplacesTheLibraryWithTheRecordsPut) {
  // Five old records give way to two new ones, so the file has to shrink as well as change.
  ImportFixture f(5);
  ImportWriter w(f.library, f.progress);
  ASSERT_TRUE(w.Begin(kImportingCaption, 2));
  ASSERT_TRUE(w.Put(Titled("new 1")));
  ASSERT_TRUE(w.Put(Titled("new 2")));
  EXPECT_EQ(ReadBytes(f.path), f.before);  // nothing reaches the library before the commit
  ASSERT_TRUE(w.Commit());
  // The open library object must follow the replaced file: its count and current record are the
  // new ones without reopening.
  EXPECT_EQ(f.library.record_count(), 2);
  EXPECT_EQ(f.library.CurrentRecord, 1);
  ItemRecord r;
  // Record 2 is read first so that r ends up holding record 1, whose header fields are checked
  // below.
  ASSERT_EQ(f.library.ReadRecord(2, r), ReadResult::Ok);
  EXPECT_EQ(r.Title.trimmed(), "new 2");
  ASSERT_EQ(f.library.ReadRecord(1, r), ReadResult::Ok);
  EXPECT_EQ(r.Title.trimmed(), "new 1");
  // The count and the edit lock live in record 1. Titled sets neither, so the writer has to fill
  // them in for the new library.
  EXPECT_EQ(r.RecordCount, 2);
  EXPECT_EQ(r.EditLock, kTrue);
  // Slots start 1500 bytes apart, and the last one ends with its record instead of being padded.
  // Two records therefore take 1500 + kSize bytes.
  EXPECT_EQ(ReadBytes(f.path).size(), 1500u + ItemRecord::kSize);  // no stale slots behind the count
  EXPECT_EQ(f.progress.captions,
            (std::vector<std::string>{"Importing...", "Importing record #  1", "Importing record #  2"}));
  EXPECT_EQ(f.progress.percents.back(), 100);
  EXPECT_EQ(f.progress.ends, 1);
  // The staging file must be gone after a successful commit, leaving the library alone in its
  // folder.
  EXPECT_EQ(f.Files(), std::set<std::string>{"LIB.ZOR"});
}

// Asks for cancellation once a given number of captions has been shown, which ties the cancel to a
// fixed record instead of to timing.
class CancelAfter : public testing::RecordingProgress {
 public:
  explicit CancelAfter(size_t captions) : after_(captions) {}
  bool cancel_requested() override { return captions.size() >= after_; }

 private:
  size_t after_;
};

TEST(ImportWriter, RefusalsCancelAndFailuresLeaveTheLibraryAsItWas) {
  {
    SCOPED_TRACE("another station has the library open");
    ImportFixture f(3);
    Library other;
    // The second open handle on the same file is what makes Begin refuse. The refusal comes before
    // any caption is shown.
    ASSERT_TRUE(other.OpenLibraryFile(f.path));
    ImportWriter w(f.library, f.progress);
    Status s = w.Begin();
    EXPECT_EQ(s.message(), kImportNeedsLibraryAlone);
    EXPECT_TRUE(f.progress.captions.empty());
    EXPECT_EQ(ReadBytes(f.path), f.before);
  }
  {
    SCOPED_TRACE("cancelled part-way");
    ImportFixture f(3);
    // Begin shows one caption and each Put adds one, so the third arrives with "b". The request is
    // then seen by the Put of "c".
    CancelAfter progress(3);
    ImportWriter w(f.library, progress);
    ASSERT_TRUE(w.Begin());
    ASSERT_TRUE(w.Put(Titled("a")));
    ASSERT_TRUE(w.Put(Titled("b")));
    EXPECT_EQ(w.Put(Titled("c")).message(), kImportCancelledText);
    // A cancelled writer must not be able to commit the two records it had already accepted.
    EXPECT_FALSE(w.Commit());
    // The progress display is closed exactly once, even though both the cancelled Put and the
    // later Commit end the work.
    EXPECT_EQ(progress.ends, 1);
    EXPECT_EQ(ReadBytes(f.path), f.before);
    EXPECT_EQ(f.Files(), std::set<std::string>{"LIB.ZOR"});
  }
  {
    SCOPED_TRACE("nothing put");
    ImportFixture f(3);
    ImportWriter w(f.library, f.progress);
    ASSERT_TRUE(w.Begin());
    // Committing without a single Put is refused with its own message, so an empty import cannot
    // replace the three records.
    EXPECT_EQ(w.Commit().message(), kImportNothingText);
    EXPECT_EQ(ReadBytes(f.path), f.before);
    EXPECT_EQ(f.Files(), std::set<std::string>{"LIB.ZOR"});
  }
  {
    SCOPED_TRACE("dropped without a commit");
    ImportFixture f(3);
    {
      // The inner scope ends the writer's life without a commit, so its destructor has to remove
      // the staged data.
      ImportWriter w(f.library, f.progress);
      ASSERT_TRUE(w.Begin());
      ASSERT_TRUE(w.Put(Titled("a")));
    }
    EXPECT_EQ(ReadBytes(f.path), f.before);
    EXPECT_EQ(f.Files(), std::set<std::string>{"LIB.ZOR"});
    // The library is the station's own again: another writer may start.
    ImportWriter again(f.library, f.progress);
    EXPECT_TRUE(again.Begin());
  }
  // writes_left is the number of writes that succeed before the disk counts as full: with 3, the
  // three spans get through and the header fails. The value 1 << 30 is far more than the test
  // uses, which leaves the refused rename as the sole cause of failure.
  struct Case {
    const char* name;
    int writes_left;
    bool fail_rename;
  } cases[] = {{"disk full at the first span of records", 0, false},
               {"disk full at the second span", 1, false},
               {"disk full at the header", 3, false},
               {"rename refused", 1 << 30, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The budget is shared with the opener inside the library, so the test can change the limit
    // while the library stays open.
    auto budget = std::make_shared<testing::WriteBudget>();
    ImportFixture f(4, testing::FailingOpener(budget));
    // The limit is set after the fixture is built, so that opening the library is not what fails.
    budget->writes_left = c.writes_left;
    testing::FailingFileOps ops;
    ops.fail_rename = c.fail_rename;
    ImportWriter w(f.library, f.progress, ops);
    ASSERT_TRUE(w.Begin());
    // Three spans of records (87 slots a span).
    Status s;
    // 200 records make spans of 87, 87 and 26. The failure may surface in a Put or in Commit, so
    // the loop stops at the first bad status and Commit runs only if there was none.
    for (int i = 0; i < 200 && s; ++i) s = w.Put(Titled("t" + std::to_string(i)));
    if (s) s = w.Commit();
    EXPECT_FALSE(s);
    EXPECT_EQ(ReadBytes(f.path), f.before);
    EXPECT_EQ(f.Files(), std::set<std::string>{"LIB.ZOR"});
    // With writing possible again, the same library object must still read its old first record: a
    // failed import may not leave it closed or pointing at the staged file.
    budget->writes_left = 1 << 30;
    ItemRecord first;
    ASSERT_EQ(f.library.ReadRecord(1, first), ReadResult::Ok);
    EXPECT_EQ(first.Title.trimmed(), "old 1");
  }
}

TEST(ImportWriter, KilledAnywhereBeforeTheRenameLeavesTheLibraryWhole) {
  const std::string before = LibraryBytes(
      {RecordBytes::Blank().title("old").record_count(2).edit_lock(true), RecordBytes::Blank().title("old 2")});
  TempDir dir;
  const std::string path = dir.file("LIB.ZOR");
  // Run here once, never killed, it shows what it leaves when it gets through.
  auto command = [&](int fatal) {
    // The opener ends the process at the write numbered fatal. Edit mode is set before the file is
    // opened, as the import changes the library.
    Library lib(testing::KillingOpener(fatal));
    lib.EditMode = true;
    if (!lib.OpenLibraryFile(path)) return;
    testing::RecordingProgress progress;
    ImportWriter w(lib, progress);
    if (!w.Begin()) return;
    for (int i = 0; i < 200; ++i)
      if (!w.Put(Titled("t" + std::to_string(i)))) return;
    (void)w.Commit();
  };
  WriteBytes(path, before);
  command(0);
  const std::string after = ReadBytes(path);
  // An early return in the command would leave the file unchanged. This check catches that, and
  // without it the old and new contents could not be told apart below.
  ASSERT_NE(after, before);
  const int kills = testing::KillRewriteAtEveryWrite(path, before, after, command);
  // Killed between the spans too: three spans of records, then the header.
  EXPECT_GE(kills, 4);
}

}  // namespace
}  // namespace vantrel
