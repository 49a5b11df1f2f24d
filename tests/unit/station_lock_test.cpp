// Stations on one library: two opens of one path in this process are two
// stations to the file locks, exactly as two machines are.
#include <gtest/gtest.h>

#include <memory>

#include "lists/library_sort.h"
#include "mainwin/main_commands.h"
#include "support/fake_main_view.h"
#include "support/record_bytes.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::FakeView;
using testing::ScriptedPrompts;

struct Station {
  explicit Station(const std::string& path, FileOpener opener = PosixFileOpener()) : library(std::move(opener)) {
    EXPECT_TRUE(library.OpenLibraryFile(path));
    settings.NetworkMode = true;
  }
  Library library;
  Settings settings;
  ScriptedPrompts prompts{[](const std::string& m) { ADD_FAILURE() << m; }};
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

// A file system without byte-range locks: the flag alone decides, as it
// always did, and the station says so once.
TEST_F(StationLockTest, WithoutFileLocksTheFlagAloneCounts) {
  class NoLocks : public BlockFile {
   public:
    explicit NoLocks(std::unique_ptr<BlockFile> inner) : inner_(std::move(inner)) {}
    ssize_t read_at(void* b, size_t n, int64_t o) override { return inner_->read_at(b, n, o); }
    ssize_t write_at(const void* b, size_t n, int64_t o) override { return inner_->write_at(b, n, o); }
    int64_t size() override { return inner_->size(); }
    bool sync() override { return inner_->sync(); }

   private:
    std::unique_ptr<BlockFile> inner_;
  };
  FileOpener opener = [](const std::string& p, bool create) -> OpenedFile {
    auto inner = PosixFile::Open(p, create);
    if (!inner.outcome) return {nullptr, inner.status};
    return {std::make_unique<NoLocks>(std::move(inner.outcome)), Status::Ok()};
  };
  Station a(path, opener);
  EXPECT_FALSE(a.library.station_locks_supported());
  a.prompts.expect_message(kNoStationLocks);
  a.commands.ChooseStartMode();
  EXPECT_TRUE(a.library.EditMode);
  a.commands.ViewModeCommand();
  a.commands.EditModeCommand();  // told once only
  EXPECT_TRUE(a.library.EditMode);
  Station b(path, opener);
  b.commands.ChooseStartMode();
  EXPECT_FALSE(b.library.EditMode);
  EXPECT_FALSE(b.commands.EditModeAvailable());
}

}  // namespace
}  // namespace vantrel
