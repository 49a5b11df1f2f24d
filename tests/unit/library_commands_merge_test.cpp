// SPDX-License-Identifier: GPL-3.0-or-later
// The library file commands MERGE and COMPRESS on libraries built byte by byte:
// what each writes, and that a failure, a kill or a file the user may only read
// leaves every file as it was.
#include "library_commands_fixture.h"

namespace vantrel::library_commands_testing {
namespace {

// --- MERGE -------------------------------------------------------------------------

TEST_F(LibraryCommandsTest, MergeAppendsTheSourceRecordsAndCountsThemAfterwards) {
  OpenLibrary(Library("A", 10));
  // The current record starts at neither end of the library, so the check after the merge shows
  // that appending does not move it.
  library.CurrentRecord = 7;
  const std::string source = dir.file("source.ZOR");
  // The source has four live records and three stale slots behind them. Only the live ones may
  // come over, so the count becomes 10 + 4 = 14 and not 17.
  WriteBytes(source, Library("B", 4, 3));
  const std::string source_before = ReadBytes(source);
  prompts.expect_file_dialog(source);
  EXPECT_TRUE(MergeLibraryCommand(library, prompts, progress, drives));
  const std::string after = Bytes();
  EXPECT_EQ(library.record_count(), 14);
  EXPECT_EQ(library.CurrentRecord, 7);
  EXPECT_EQ(Decoded(Slot(after, 1)).RecordCount, 14);
  // The merge rewrites record 1 to store the new count. The edit lock sits in the same record and
  // has to survive that write.
  EXPECT_EQ(Decoded(Slot(after, 1)).EditLock, kTrue);
  // The source's record 1 comes over as it is, header fields and all.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(Slot(after, 10 + i), Slot(source_before, i)) << i;
  // The length must end with slot 14. Stale source slots copied along would show here as extra
  // bytes even if the count were right.
  EXPECT_EQ(static_cast<int64_t>(after.size()), LibraryLength(14));
  EXPECT_EQ(ReadBytes(source), source_before);
  EXPECT_EQ(progress.captions, std::vector<std::string>{"Merging..."});
  // After the opening 0 there is one step for each of the four source records: 1/4, 2/4, 3/4 and
  // 4/4.
  EXPECT_EQ(progress.percents, (std::vector<int>{0, 25, 50, 75, 100}));
  // Free space is asked for once, and by folder, not by the path of the library file.
  EXPECT_EQ(drives.asked, std::vector<std::string>{dir.path().string()});
}

TEST_F(LibraryCommandsTest, MergeRefusals) {
  // Each case has one reason to be refused, so the expected message tells which check stopped the
  // merge.
  struct Case {
    const char* name;
    std::string source;
    int64_t free;  // the folder's free bytes
    // A null message stands for the text of the first case: a source with a blank version is
    // expected to be refused in the same words as an older one.
    const char* message;
  };
  // The room wanted is the length of the library plus that of the source plus 1000 bytes, so the
  // library counts in full although it is only extended. The third case offers one byte less than
  // this, the run after the loop exactly this much.
  const int64_t need = LibraryLength(3) + LibraryLength(2) + 1000;
  // The first two cases have 1 << 40 bytes free, which leaves only the version as a reason to
  // refuse. The third differs from the accepted merge below only in the free space.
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
    prompts.expect_file_dialog(dir.file("source.ZOR")).expect_message(c.message ? c.message : cases[0].message);
    EXPECT_FALSE(MergeLibraryCommand(library, prompts, progress, drives));
    prompts.verify();
    EXPECT_EQ(prompts.messages().back().icon, Icon::Stop);
    // Comparing the whole file also covers record 1, so a header written before the refusal would
    // show.
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(library.record_count(), 3);
    library.Close();
  }
  // Exactly enough room is enough.
  OpenLibrary(Library("A", 3));
  // Together with the case of need - 1 this pins the limit: the comparison must accept equality.
  drives.free = need;
  prompts.expect_file_dialog(dir.file("source.ZOR"));
  WriteBytes(dir.file("source.ZOR"), Library("B", 2));
  EXPECT_TRUE(MergeLibraryCommand(library, prompts, progress, drives));
}

TEST_F(LibraryCommandsTest, MergeOfASourceCountingMoreThanItHoldsTakesWhatIsThere) {
  // The source counts nine records but holds three. The message is only a notice and the merge
  // goes on, which gives 2 + 3 = 5 records.
  OpenLibrary(Library("A", 2));
  WriteBytes(dir.file("source.ZOR"), Library("B", 3, 0, false, 9));
  prompts.expect_file_dialog(dir.file("source.ZOR")).expect_message_starting("The library file ");
  EXPECT_TRUE(MergeLibraryCommand(library, prompts, progress, drives));
  EXPECT_EQ(library.record_count(), 5);
  EXPECT_EQ(static_cast<int64_t>(Bytes().size()), LibraryLength(5));
}

TEST_F(LibraryCommandsTest, MergeOfTheLibraryIntoItselfDoublesItOnce) {
  // Source and target are one file here. The number of records to copy has to be fixed before the
  // first one is appended, because a loop that followed the growing count would keep finding its
  // own copies.
  OpenLibrary(Library("A", 3, 2));
  const std::string before = Bytes();
  prompts.expect_file_dialog(lib_path);
  EXPECT_TRUE(MergeLibraryCommand(library, prompts, progress, drives));
  const std::string after = Bytes();
  EXPECT_EQ(library.record_count(), 6);
  // Slot 1 is left out because its header now counts six records instead of three. The copies A1
  // to A3 land in slots 4 to 6, the first two of them over the stale slots.
  for (int i = 2; i <= 3; ++i) EXPECT_EQ(Slot(after, i), Slot(before, i));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(Decoded(Slot(after, 3 + i)).Title.trimmed(), "A" + std::to_string(i));
}

TEST_F(LibraryCommandsTest, MergeIntoALibraryCutBelowItsCountWritesNothingPastTheEnd) {
  // Another program cut the file after it was opened: the count says five, the
  // file holds fewer. A merged record would land behind a hole of no record.
  WriteBytes(dir.file("source.ZOR"), Library("B", 2));
  // With three slots left, slots 4 and 5 are both missing; with four, only slot 5 is. Even that
  // smallest hole must stop the merge, whose first record would go to slot 6.
  for (int slots : {3, 4}) {
    SCOPED_TRACE(std::to_string(slots) + " slots left");
    OpenLibrary(Library("A", 5));
    // The cut goes past the open library, which still has its count of five in memory. The merge
    // therefore has to look at the file's real length before it writes.
    ASSERT_EQ(TruncateFile(lib_path, LibraryLength(slots)), 0);
    const std::string before = Bytes();
    prompts.expect_file_dialog(dir.file("source.ZOR")).expect_message_starting("Record 6 lies beyond the end");
    EXPECT_FALSE(MergeLibraryCommand(library, prompts, progress, drives));
    prompts.verify();
    EXPECT_NE(prompts.messages().back().text.find("No records were merged."), std::string::npos);
    EXPECT_EQ(Bytes(), before);
    // The count in memory stays at five: a refused merge does not adjust it to the shortened file.
    EXPECT_EQ(library.record_count(), 5);
    library.Close();
  }
}

// A file whose k-th write fails once (a transient error), every other write going through.
FileOpener FailOnceOpener(std::shared_ptr<int> writes, int k) {
  // Passes every call on to the wrapped file except the one write that is to fail. The count lies
  // outside the object, so files opened by the same opener share it.
  class Once : public BlockFile {
   public:
    Once(std::unique_ptr<BlockFile> in, std::shared_ptr<int> writes, int k) : in_(std::move(in)), w_(writes), k_(k) {}
    ssize_t read_at(void* b, size_t n, int64_t o) override { return in_->read_at(b, n, o); }
    ssize_t write_at(const void* b, size_t n, int64_t o) override {
      // The failing attempt is counted too, so the counter moves past k_ and later writes go
      // through. With k_ = 2, write 1 succeeds, write 2 fails and write 3 succeeds again.
      if (++*w_ == k_) {
        // A failed write is reported the POSIX way, as -1 with the reason in errno.
        errno = EIO;
        return -1;
      }
      return in_->write_at(b, n, o);
    }
    int64_t size() override { return in_->size(); }
    bool sync() override { return in_->sync(); }
    // BlockFile has an answer of its own for this call, so it must be passed on explicitly for the
    // wrapped file to be the one compared.
    bool same_file_as(const std::string& p) override { return in_->same_file_as(p); }

   private:
    std::unique_ptr<BlockFile> in_;
    std::shared_ptr<int> w_;
    int k_;
  };
  return [writes, k](const std::string& path, bool create) -> OpenedFile {
    auto inner = PosixFile::Open(path, create);
    // A file that did not open is handed back as null with its status. Wrapped, it would look like
    // an open file and fail on first use.
    if (!inner.outcome) return {nullptr, inner.status};
    return {std::make_unique<Once>(std::move(inner.outcome), writes, k), Status::Ok()};
  };
}

TEST_F(LibraryCommandsTest, MergeThatFailsAtAnyWriteLeavesTheLibraryByteIdentical) {
  // Three live records and two stale slots: the first merged records overwrite the
  // stale ones, the rest lengthen the file; the last write is the header's.
  const int kMerged = 4;
  WriteBytes(dir.file("source.ZOR"), Library("B", kMerged));
  for (bool permanent : {false, true}) {
    // Four records and the header make kMerged + 1 = 5 writes, and each of them gets its turn to
    // fail. At k = 5 the four records are already in the file and only the count is missing.
    for (int k = 1; k <= kMerged + 1; ++k) {
      SCOPED_TRACE((permanent ? "from write " : "write ") + std::to_string(k));
      auto writes = std::make_shared<int>(0);
      auto budget = std::make_shared<testing::WriteBudget>();
      // The failing write is number k + 1 because the counter already runs while OpenLibrary
      // prepares the file, which takes one write before the merge begins. The budget needs no such
      // offset, as it is set after the opening.
      vantrel::Library lib(permanent ? testing::FailingOpener(budget) : FailOnceOpener(writes, k + 1));
      // A disk that stays full cannot take back the stale slots either, so that
      // library has none.
      OpenLibrary(Library("A", 3, permanent ? 0 : 2), lib);
      // With k - 1 writes left, write k and those after it fail. This only affects the library
      // made with FailingOpener; the other one goes by its counter.
      budget->writes_left = k - 1;
      const std::string before = Bytes();
      // The empty beginning accepts whatever message comes first, since the wording depends on
      // which write failed. The part that matters is looked for below.
      prompts.expect_file_dialog(dir.file("source.ZOR")).expect_message_starting("");
      EXPECT_FALSE(MergeLibraryCommand(lib, prompts, progress, drives));
      prompts.verify();
      EXPECT_NE(prompts.messages().back().text.find("No records were merged."), std::string::npos);
      // In the transient case merged records 1 and 2 replace the stale slots 4 and 5, and records
      // 3 and 4 lengthen the file. Equality therefore requires the old slots to be written back
      // and the added length to be cut off again.
      EXPECT_EQ(Bytes(), before);
      EXPECT_EQ(lib.record_count(), 3);
      // Both counters run on over the loop, so a single display left open by a failed merge makes
      // them differ from then on.
      EXPECT_EQ(progress.ends, progress.begins);
    }
  }
}

TEST_F(LibraryCommandsTest, MergeKilledPartWayKeepsTheOldCountAndRecords) {
  WriteBytes(dir.file("source.ZOR"), Library("B", 4));
  const std::string original = Library("A", 3);
  // Until the header is written the library counts its three records; once
  // it is, all seven. The records there before never change.
  const int kills = testing::KillAtEveryWrite([&] { WriteBytes(lib_path, original); },
                                              [&](int fatal) {
                                                // The library is built inside this step with its own
                                                // opener, so the write that kills is counted anew
                                                // for each value of fatal.
                                                vantrel::Library lib(testing::KillingOpener(fatal));
                                                if (!lib.OpenLibraryFile(lib_path)) return;
                                                lib.EditMode = true;
                                                // Taking the lock writes as well, so the earliest
                                                // kills fall before the merge has begun. The count
                                                // is then still three, which the check allows.
                                                if (!lib.TakeEditLock()) return;
                                                // The script is a separate object, so the fixture's
                                                // own prompts stay untouched. The callback it is
                                                // given drops its text.
                                                ScriptedPrompts child_prompts{[](const std::string&) {}};
                                                child_prompts.expect_file_dialog(dir.file("source.ZOR"));
                                                (void)MergeLibraryCommand(lib, child_prompts, progress, drives);
                                              },
                                              [&](int fatal, bool killed) {
                                                SCOPED_TRACE("killed before write " + std::to_string(fatal));
                                                const std::string after = Bytes();
                                                const int count = Decoded(Slot(after, 1)).RecordCount;
                                                // A count of 4, 5 or 6 would mean that the header
                                                // was written between records. Only the old count or
                                                // 3 + 4 = 7 may be seen.
                                                if (killed) EXPECT_TRUE(count == 3 || count == 7) << count;
                                                else EXPECT_EQ(count, 7);
                                                // Slot 1 is left out because the lock and the count
                                                // change in it.
                                                for (int i = 2; i <= 3; ++i)
                                                  EXPECT_EQ(Slot(after, i), Slot(original, i));
                                              });
  // Without a single kill the checks above would only have seen the completed merge.
  EXPECT_GT(kills, 0);
}

// --- COMPRESS ----------------------------------------------------------------------

TEST_F(LibraryCommandsTest, CompressCutsTheFileBehindTheLastLiveRecord) {
  struct Case {
    const char* name;
    int live, stale;
    int count;          // stored in record 1 (0: live)
    // A negative value lengthens the file instead: -143 appends 143 zero bytes, the filler between
    // the end of a 1357-byte record and the next 1500-byte slot.
    int64_t cut_short;  // bytes missing from the last slot
    int64_t after;
  };
  // In the last case record 1 claims nine records but only three slots are there. The count is
  // taken as three, so the stale slot counts as live and nothing is cut off.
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
    // The sum is done in signed numbers because cut_short may be negative; resize then either
    // drops bytes or adds zeros.
    bytes.resize(static_cast<size_t>(static_cast<int64_t>(bytes.size()) - c.cut_short), '\0');
    WriteBytes(lib_path, bytes);
    // The library is opened directly and the mode set by hand, with the lock already in the bytes.
    // The file can so be compared with exactly what was written.
    ASSERT_TRUE(library.OpenLibraryFile(lib_path));
    library.EditMode = true;
    library.CurrentRecord = c.live;
    Result<CompressOutcome> r = CompressLibrary(library, progress);
    ASSERT_TRUE(r.status) << r.status.message();
    const std::string after = Bytes();
    EXPECT_EQ(static_cast<int64_t>(after.size()), c.after);
    EXPECT_EQ(r.outcome.length_after, c.after);
    // What is left must be a beginning of the old file: compressing only cuts and rewrites
    // nothing, not even a stored count of 9 that is too large.
    EXPECT_EQ(after, bytes.substr(0, after.size()));
    EXPECT_EQ(library.CurrentRecord, c.live);
    EXPECT_FALSE(std::filesystem::exists(dir.file("quillon.tmp")));
    // The library is the one file in the folder, so this also catches a leftover under another
    // name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    library.Close();
  }
}

TEST_F(LibraryCommandsTest, CompressThatCannotCutTellsAndLeavesTheFile) {
  OpenLibrary(Library("A", 2, 3));
  const std::string before = Bytes();
  LibraryFileAccess files;
  // Replaces only the cutting step; like the system call it returns -1 and leaves the reason in
  // errno.
  files.truncate = [](const std::string&, int64_t) {
    errno = EIO;
    return -1;
  };
  prompts.expect_message_starting("Could not compress the library file " + lib_path);
  EXPECT_FALSE(CompressLibraryCommand(library, prompts, progress, files));
  EXPECT_EQ(prompts.messages().back().icon, Icon::Stop);
  EXPECT_EQ(Bytes(), before);
  // The progress display has to be closed on the failing path too.
  EXPECT_EQ(progress.ends, 1);
}

// Files the user may only read, whoever runs the test (root may write anything).
FileOpener ReadOnlyOpener() {
  // Reads go to the wrapped file, writes fail, and writable() tells the library so beforehand.
  class ReadOnly : public BlockFile {
   public:
    explicit ReadOnly(std::unique_ptr<BlockFile> in) : in_(std::move(in)) {}
    ssize_t read_at(void* b, size_t n, int64_t o) override { return in_->read_at(b, n, o); }
    ssize_t write_at(const void*, size_t, int64_t) override {
      // This is the error a POSIX write gives on a descriptor opened for reading only.
      errno = EBADF;
      return -1;
    }
    int64_t size() override { return in_->size(); }
    bool sync() override { return true; }
    bool writable() const override { return false; }

   private:
    std::unique_ptr<BlockFile> in_;
  };
  // The create flag is ignored, so opening a missing path fails instead of making a file.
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
  vantrel::Library lib(ReadOnlyOpener());
  ASSERT_TRUE(lib.OpenLibraryFile(lib_path));
  // Edit mode is on, so the refusals below can only come from the file being read-only and not
  // from View mode.
  lib.EditMode = true;
  prompts.expect_message_starting("The library file " + lib_path + " is read-only");
  EXPECT_FALSE(CompressLibraryCommand(lib, prompts, progress));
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
  // The old library is already open at this point, so the first read to fail belongs to the newly
  // chosen file.
  budget->reads_left = 0;
  prompts.expect_file_dialog(dir.file("next.ZOR")).expect_message_starting("Cannot read the library file ");
  EXPECT_EQ(OpenLibraryCommand(lib, prompts), LibraryChange::Unchanged);
  budget->reads_left = 1 << 30;
  EXPECT_EQ(lib.LibraryPath(), lib_path);
  // Edit mode and the unchanged bytes belong together: the old lock may be released only once the
  // new file has been read successfully.
  EXPECT_TRUE(lib.EditMode);
  EXPECT_EQ(Bytes(), before);
}

TEST_F(LibraryCommandsTest, CompressThroughASymlinkCutsTheFileAndKeepsTheLink) {
  const std::string real = dir.file("real.ZOR");
  WriteBytes(real, Library("A", 2, 3));
  // The library is opened by the link's name. Compressing by writing a new file and renaming it
  // over that name would replace the link with a plain file and leave the real one uncut.
  std::filesystem::create_symlink(real, lib_path);
  ASSERT_TRUE(library.OpenLibraryFile(lib_path));
  library.EditMode = true;
  ASSERT_TRUE(CompressLibraryCommand(library, prompts, progress));
  EXPECT_TRUE(std::filesystem::is_symlink(lib_path));
  EXPECT_EQ(static_cast<int64_t>(ReadBytes(real).size()), LibraryLength(2));
}

}  // namespace
}  // namespace vantrel::library_commands_testing
