// SPDX-License-Identifier: GPL-3.0-or-later
// Stations on one library: two opens of one path in this process are two
// stations to the file locks, exactly as two machines are.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

#include "lists/library_sort.h"
#include "mainwin/main_commands.h"
#include "storage/edit_claim.h"
#include "support/child_process.h"
#include "support/fake_main_view.h"
#include "support/record_bytes.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::FakeView;
using testing::ScriptedPrompts;

// Scripted answers, and a step run while a message stands (another station
// acting while this one's user reads it).
class HookedPrompts : public ScriptedPrompts {
 public:
  HookedPrompts() : ScriptedPrompts([](const std::string& m) { ADD_FAILURE() << m; }) {}
  std::function<void()> while_shown;
  Answer message(const std::string& text, Icon icon, Buttons buttons, const std::string& title) override {
    if (auto step = std::exchange(while_shown, nullptr)) step();
    return ScriptedPrompts::message(text, icon, buttons, title);
  }
};

// A file system without byte-range locks: every lock call is refused, and a
// step may run at the moment one is tried.
class NoLocks : public BlockFile {
 public:
  explicit NoLocks(std::unique_ptr<BlockFile> inner, std::function<void()>* on_lock)
      : inner_(std::move(inner)), on_lock_(on_lock) {}
  ssize_t read_at(void* b, size_t n, int64_t o) override { return inner_->read_at(b, n, o); }
  ssize_t write_at(const void* b, size_t n, int64_t o) override { return inner_->write_at(b, n, o); }
  int64_t size() override { return inner_->size(); }
  bool sync() override { return inner_->sync(); }
  LockResult lock(int64_t offset, LockKind kind) override {
    if (on_lock_ && *on_lock_) std::exchange(*on_lock_, nullptr)();
    return BlockFile::lock(offset, kind);
  }

 private:
  std::unique_ptr<BlockFile> inner_;
  std::function<void()>* on_lock_;
};

FileOpener NoLocksOpener(std::function<void()>* on_lock = nullptr) {
  return [on_lock](const std::string& p, bool create) -> OpenedFile {
    auto inner = PosixFile::Open(p, create);
    if (!inner.outcome) return {nullptr, inner.status};
    return {std::make_unique<NoLocks>(std::move(inner.outcome), on_lock), Status::Ok()};
  };
}

struct Station {
  explicit Station(const std::string& path, FileOpener opener = PosixFileOpener()) : library(std::move(opener)) {
    EXPECT_TRUE(library.OpenLibraryFile(path));
    settings.NetworkMode = true;
  }
  Library library;
  Settings settings;
  HookedPrompts prompts;
  testing::RecordingProgress progress;
  FakeView view;
  MainCommands commands{library, settings, prompts, progress, view};
  int16_t Flag() {
    ItemRecord first;
    EXPECT_EQ(library.ReadRecord(1, first), ReadResult::Ok);
    return first.EditLock;
  }
};

class StationLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteBytes(path, testing::LibraryBytes({testing::RecordBytes::Blank().record_count(2).title("One"),
                                                     testing::RecordBytes::Blank().title("Two")}));
  }
  testing::TempDir dir;
  std::string path = dir.file("SHARED.ZOR");
};

// Both stations read the flag as False before either writes it: only the one
// that gets the edit lock enters Edit mode.
TEST_F(StationLockTest, TwoStationsDecidingAtOnceNeverBothEdit) {
  Station a(path), b(path);
  a.commands.ChooseStartMode();
  ASSERT_TRUE(a.library.EditMode);
  EXPECT_EQ(a.Flag(), kTrue);
  b.prompts.expect_message(kAnotherStationEdits);
  b.commands.EnterEditMode();  // as if b had read the flag before a wrote it
  EXPECT_FALSE(b.library.EditMode);
  EXPECT_FALSE(b.commands.EditModeAvailable());
  // A closes properly: b may take Edit mode, without any question.
  ASSERT_TRUE(a.commands.Shutdown(dir.path().string()));
  EXPECT_EQ(b.Flag(), kFalse);
  EXPECT_TRUE(b.commands.EditModeAvailable());
  b.commands.EditModeCommand();
  EXPECT_TRUE(b.library.EditMode);
}

// A station killed in Edit mode leaves the flag set, but its file lock goes
// with its process: the next station sees the flag as stale and asks.
TEST_F(StationLockTest, AFlagLeftByAStoppedStationIsRecognisedAndTakenAfterTheQuestion) {
  {
    auto killed = std::make_unique<Station>(path);
    killed->commands.ChooseStartMode();
    ASSERT_TRUE(killed->library.EditMode);
  }  // gone without shut-down: the flag stays set
  Station next(path);
  next.commands.ChooseStartMode();
  EXPECT_FALSE(next.library.EditMode);  // the flag counts at start-up
  EXPECT_TRUE(next.commands.EditModeAvailable());
  next.prompts.expect_message(kStaleLockQuestion, Answer::No);
  next.commands.EditModeCommand();
  EXPECT_FALSE(next.library.EditMode);
  EXPECT_EQ(next.prompts.messages().back().buttons, Buttons::YesNoDefaultNo);
  next.prompts.expect_message(kStaleLockQuestion, Answer::Yes);
  next.commands.EditModeCommand();
  EXPECT_TRUE(next.library.EditMode);
  EXPECT_TRUE(next.library.holds_station_edit_lock());
  EXPECT_EQ(next.Flag(), kTrue);

  // While it really edits, a third station gets no such offer.
  Station third(path);
  third.commands.ChooseStartMode();
  EXPECT_FALSE(third.commands.EditModeAvailable());
}

TEST_F(StationLockTest, SortRefusesWhileAnotherStationHasTheLibraryOpen) {
  const std::string before = testing::ReadBytes(path);
  Station editing(path);
  editing.library.EditMode = true;
  auto viewer = std::make_unique<Station>(path);
  testing::RecordingProgress progress;
  SortKeys keys;
  keys.primary = ItemField::Title;
  Result<SortOutcome> r = SortLibrary(editing.library, keys, progress);
  EXPECT_EQ(r.outcome, SortOutcome::Failed);
  EXPECT_EQ(r.status.message(), kSortNeedsLibraryAlone);
  EXPECT_EQ(testing::ReadBytes(path), before);
  viewer.reset();  // the other station closes the library
  r = SortLibrary(editing.library, keys, progress);
  EXPECT_EQ(r.outcome, SortOutcome::Sorted) << r.status.message();
  // And the station that sorted still holds what it held: presence, not more.
  Station later(path);
  EXPECT_EQ(later.library.TakeExclusiveUse(), Library::LockResult::Busy);
}

// A command that holds the library to itself around another that does the
// same (the tool around a sort) keeps it to itself until its own end.
TEST_F(StationLockTest, ExclusiveUseTakenAgainIsKeptUntilTheOuterHoldEnds) {
  Station holder(path);
  auto shared_probe = [&] {
    auto probe = PosixFile::Open(path, false);
    return probe.outcome->lock(Library::kPresenceLockOffset, BlockFile::LockKind::Shared);
  };
  ASSERT_EQ(holder.library.TakeExclusiveUse(), Library::LockResult::Ok);
  {
    ExclusiveUse inner(holder.library);
    EXPECT_FALSE(inner.busy());
  }
  EXPECT_EQ(shared_probe(), Library::LockResult::Busy);
  holder.library.ReleaseExclusiveUse();
  EXPECT_EQ(shared_probe(), Library::LockResult::Ok);
  {
    Station other(path);
    ExclusiveUse refused(holder.library);  // another station is there
    EXPECT_TRUE(refused.busy());
  }
  EXPECT_EQ(shared_probe(), Library::LockResult::Ok);
}

// A file system without byte-range locks: the lock file beside the library
// stands in for them, and the station says so once.
TEST_F(StationLockTest, WithoutFileLocksTheLockFileStandsInForTheLocks) {
  FileOpener opener = NoLocksOpener();
  Station a(path, opener);
  EXPECT_FALSE(a.library.station_locks_supported());
  a.prompts.expect_message(kNoStationLocks);
  a.commands.ChooseStartMode();
  EXPECT_TRUE(a.library.EditMode);
  a.commands.ViewModeCommand();
  a.commands.EditModeCommand();  // told once only
  EXPECT_TRUE(a.library.EditMode);
  EXPECT_TRUE(std::filesystem::exists(EditClaim::PathFor(path)));
  Station b(path, opener);
  b.commands.ChooseStartMode();
  EXPECT_FALSE(b.library.EditMode);
  EXPECT_FALSE(b.commands.EditModeAvailable());
  a.commands.ViewModeCommand();
  EXPECT_FALSE(std::filesystem::exists(EditClaim::PathFor(path)));
}

// Without locks the lock file is made and the flag set before the user is
// told: a station that decides while that message is on the screen finds
// them taken.
TEST_F(StationLockTest, WithoutFileLocksTheFlagIsTakenBeforeTheMessage) {
  Station a(path, NoLocksOpener()), b(path, NoLocksOpener());
  bool b_decided = false;
  a.prompts.while_shown = [&] {
    EXPECT_EQ(a.Flag(), kTrue);
    b.commands.ChooseStartMode();  // no message of its own: it simply views
    b_decided = true;
  };
  a.prompts.expect_message(kNoStationLocks);
  a.commands.ChooseStartMode();
  EXPECT_TRUE(b_decided);
  EXPECT_TRUE(a.library.EditMode);
  EXPECT_FALSE(b.library.EditMode);
  EXPECT_EQ(a.Flag(), kTrue);
}

// A station that took Edit mode after this one first read the flag (here,
// while the lock call fails) keeps it: its lock file is there.
TEST_F(StationLockTest, WithoutFileLocksAFlagTakenAfterTheFirstLookIsKept) {
  std::function<void()> on_lock;
  Station a(path, NoLocksOpener(&on_lock)), b(path, NoLocksOpener());
  on_lock = [&] {
    b.prompts.expect_message(kNoStationLocks);
    b.commands.ChooseStartMode();
  };
  a.prompts.expect_message(kAnotherStationEdits);
  a.commands.ChooseStartMode();
  EXPECT_TRUE(b.library.EditMode);
  EXPECT_FALSE(a.library.EditMode);
  EXPECT_EQ(a.Flag(), kTrue);
  // The user asking for Edit mode meets the same test.
  a.prompts.expect_message(kAnotherStationEdits);
  a.commands.EditModeCommand();
  EXPECT_FALSE(a.library.EditMode);
  // Network mode off refuses a second live editor, as it does where there are locks.
  a.settings.NetworkMode = false;
  a.prompts.expect_message(kAnotherStationEdits);
  a.commands.ChooseStartMode();
  EXPECT_FALSE(a.library.EditMode);
}

// Without file locks, network mode off still clears a flag left by a station
// that stopped (its lock file names a process that no longer runs, or there
// is none), and refuses while the station that set it lives; another
// machine's lock file cannot be told and counts as live, the refusal naming it.
TEST_F(StationLockTest, WithoutFileLocksNetworkModeOffClearsOnlyAFlagLeftBehind) {
  const std::string claim = EditClaim::PathFor(path);
  testing::ChildProcess ended({"/bin/true"});
  ASSERT_EQ(ended.Wait(), 0);
  const EditClaimWorld here = SystemEditClaimWorld();
  struct Case {
    const char* what;
    std::string lock_file;  // empty: none
    bool edits;
    std::string note;
  } cases[] = {
      {"no lock file", "", true, ""},
      {"a lock file of a process that ended",
       EditClaimText({here.host, static_cast<long>(ended.pid()), here.boot, 1, 0}), true, ""},
      {"a lock file of this machine's previous boot", EditClaimText({here.host, here.pid, "an earlier boot", 1, 0}),
       true, ""},
      {"a lock file of a process that runs", EditClaimText({here.host, here.pid, here.boot, here.started, 0}), false,
       ""},
      {"another machine's lock file", EditClaimText({"elsewhere", 4242, "b", 1, 0}), false,
       "The station in Edit mode is process 4242 on elsewhere; its edit lock is the file " + claim +
           ".  Should that station have stopped, delete that file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::WriteBytes(path, testing::LibraryBytes({testing::RecordBytes::Blank().record_count(1).edit_lock(true)}));
    std::filesystem::remove(claim);
    if (!c.lock_file.empty()) testing::WriteBytes(claim, c.lock_file);
    Station s(path, NoLocksOpener());
    s.settings.NetworkMode = false;
    if (c.edits) s.prompts.expect_message(kNoStationLocks);
    else s.prompts.expect_message(c.note.empty() ? kAnotherStationEdits : kAnotherStationEdits + ("\r\n\r\n" + c.note));
    s.commands.ChooseStartMode();
    EXPECT_EQ(s.library.EditMode, c.edits);
    EXPECT_EQ(s.Flag(), kTrue);
    if (c.edits) {
      EXPECT_EQ(ParseEditClaim(testing::ReadBytes(claim))->pid, here.pid);
      ASSERT_TRUE(s.commands.Shutdown(dir.path().string()));
      EXPECT_EQ(s.Flag(), kFalse);
      EXPECT_FALSE(std::filesystem::exists(claim));
    } else {
      EXPECT_EQ(testing::ReadBytes(claim), c.lock_file);
    }
  }
}

// Something planted at the lock file's name: no station waits on it, follows
// it or enters Edit mode; each says why, and the name stays as it was.
TEST_F(StationLockTest, WithoutFileLocksANamePlantedAtTheLockFileKeepsStationsInViewMode) {
  const std::string claim = EditClaim::PathFor(path);
  ASSERT_EQ(::mkfifo(claim.c_str(), 0644), 0);
  const std::string said = "The file " + claim + " beside the library is a FIFO, not the edit lock Vantrel makes.";
  for (bool network : {true, false}) {
    SCOPED_TRACE(network ? "network mode on" : "network mode off");
    Station s(path, NoLocksOpener());
    s.settings.NetworkMode = network;
    s.prompts.expect_message(said + "\r\n\r\n" + kLockUnreadable);
    s.commands.ChooseStartMode();
    EXPECT_FALSE(s.library.EditMode);
    EXPECT_EQ(s.Flag(), kFalse);
  }
  struct stat st {};
  ASSERT_EQ(::lstat(claim.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
}  // namespace vantrel
