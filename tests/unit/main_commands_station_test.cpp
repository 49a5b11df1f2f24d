// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's record operations over library files made byte by byte:
// starts in any state, corrupt counts, read-only and old-format libraries, and
// read errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <limits>

#include "mainwin/main_commands.h"
#include "search/search_criteria.h"
#include "storage/settings_file.h"
#include "support/failing_file.h"
#include "support/fake_main_view.h"
#include "support/record_bytes.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::FakeView;
using testing::RecordingProgress;
using testing::ScriptedPrompts;
using testing::TempDir;

TEST(MainCommandsReadErrors, SearchReportsTheReadErrorNotNoMatch) {
  TempDir dir;
  auto budget = std::make_shared<testing::WriteBudget>();
  Library library(testing::FailingOpener(budget));
  Settings settings;
  ScriptedPrompts prompts([](const std::string& m) { ADD_FAILURE() << m; });
  RecordingProgress progress;
  FakeView view;
  MainCommands commands(library, settings, prompts, progress, view);
  ASSERT_TRUE(library.OpenLibraryFile(dir.file("lib.ZOR")));
  ItemRecord r = ItemRecord::Blank();
  r.RecordCount = 3;
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(library.WriteRecord(i, r));
  library.set_record_count(3);
  commands.EnterViewMode();
  SearchCriteria c;
  c.search_by = SearchBy::Title;
  c.lock_on = "never there";
  budget->reads_left = 0;
  // One message: the search stops where record 1 cannot be read.
  prompts.expect_message_starting("Cannot read the library file ");
  commands.Next(c);
  EXPECT_EQ(library.CurrentRecord, 1);
}

// The commands over a library file made byte by byte, for a start in any state.
struct Station {
  explicit Station(const std::string& path, FileOpener opener = PosixFileOpener()) : library(std::move(opener)) {
    EXPECT_TRUE(library.OpenLibraryFile(path));
  }
  Library library;
  Settings settings;
  ScriptedPrompts prompts{[](const std::string& m) { ADD_FAILURE() << m; }};
  RecordingProgress progress;
  FakeView view;
  MainCommands commands{library, settings, prompts, progress, view};
};

std::string TwoRecords(std::string_view version) {
  return testing::LibraryBytes(
      {testing::RecordBytes::Blank().record_count(2).title("One").notes("keep these notes").format_version(version),
       testing::RecordBytes::Blank().title("Two")});
}

// Quitting before record 1 is shown (during the start-up window or the format
// update's wait) stores nothing: the form holds no record yet.
TEST(MainCommandsStart, QuitBeforeRecordOneIsShownLeavesTheLibraryAsItWas) {
  for (const char* version : {"5.2", "4.1"}) {
    SCOPED_TRACE(version);
    TempDir dir;
    const std::string path = dir.file("LIB.ZOR");
    const std::string bytes = TwoRecords(version);
    testing::WriteBytes(path, bytes);
    Station st(path);
    st.commands.ChooseStartMode();  // Edit mode: the lock is taken...
    ASSERT_TRUE(st.library.EditMode);
    st.view.fields.media_type = "Audio CD";  // what an unfilled form may hold
    st.view.fields.category = "BOOK - Fiction";
    EXPECT_TRUE(st.commands.StoreScreenToRecord());
    ASSERT_TRUE(st.commands.Shutdown(dir.path().string()));  // ...and given back
    EXPECT_EQ(testing::ReadBytes(path), bytes);
  }
}

// Count 2,147,483,647 on a file of three records: browsing and adding never
// write beyond one new slot.
TEST(MainCommandsCorruptCount, HugeCountNeverGrowsTheFileBeyondOneSlot) {
  TempDir dir;
  const std::string path = dir.file("LIB.ZOR");
  testing::WriteBytes(path,
                      testing::LibraryBytes(
                          {testing::RecordBytes::Blank().record_count(std::numeric_limits<int32_t>::max()).title("One"),
                           testing::RecordBytes::Blank().title("Two"), testing::RecordBytes::Blank().title("Three")}));
  Station st(path);
  EXPECT_EQ(st.library.record_count(), 3);
  EXPECT_NE(st.library.open_warning().find("2147483647"), std::string::npos) << st.library.open_warning();
  st.commands.ChooseStartMode();
  st.commands.ShowCurrentRecord();
  const int64_t length = st.library.FileLength();
  SearchCriteria none;
  st.commands.Last();
  EXPECT_EQ(st.view.shown.fields.title, "Three");
  EXPECT_EQ(st.view.shown.counter, "Record  3 of  3");
  st.view.fields.title = "Three, typed";
  st.commands.Previous(none);
  st.commands.Previous(none);
  st.commands.Previous(none);  // wraps to the last record, not to record 2,147,483,647
  EXPECT_EQ(st.library.CurrentRecord, 3);
  EXPECT_EQ(st.library.FileLength(), length);
  SearchCriteria title;
  title.search_by = SearchBy::Title;
  title.lock_on = "nowhere";
  st.prompts.expect_message_starting("NO records meet the search criteria");
  st.commands.Next(title);
  st.commands.AddRecord();
  EXPECT_EQ(st.library.record_count(), 4);
  EXPECT_EQ(st.library.FileLength(), 3 * 1500 + 1357);
  ItemRecord first;
  ASSERT_EQ(st.library.ReadRecord(1, first), ReadResult::Ok);
  EXPECT_EQ(first.RecordCount, 4);
}

// A library the user may only read: View mode, no lending, nothing written,
// and Edit Mode says why it cannot be had.
TEST(MainCommandsReadOnly, ShownInViewModeAndNeverWritten) {
  TempDir dir;
  const std::string path = dir.file("LIB.ZOR");
  const std::string bytes = TwoRecords("5.2");
  testing::WriteBytes(path, bytes);
  Station st(path, ReadOnlyFileOpener());
  st.settings.ViewModeMayLend = true;
  ASSERT_FALSE(st.library.writable());
  st.commands.ChooseStartMode();
  st.commands.ShowCurrentRecord();
  EXPECT_FALSE(st.library.EditMode);
  EXPECT_FALSE(st.view.edit_mode);
  EXPECT_FALSE(st.view.lending);
  EXPECT_FALSE(st.commands.EditModeAvailable());
  st.prompts.expect_message(ReadOnlyLibraryText(path));
  st.commands.EditModeCommand();
  EXPECT_FALSE(st.library.EditMode);
  st.view.fields.title = "typed";
  st.commands.Next(SearchCriteria());
  ASSERT_TRUE(st.commands.Shutdown(dir.path().string()));
  EXPECT_EQ(testing::ReadBytes(path), bytes);
}

// A View-mode station never converts an old library; entering Edit mode from
// the menu hands it to the update, once the lock is this station's.
TEST(MainCommandsOldFormat, EditModeFromTheMenuRunsTheUpdate) {
  TempDir dir;
  const std::string path = dir.file("LIB.ZOR");
  const std::string bytes = TwoRecords("4.1");
  testing::WriteBytes(path, bytes);
  Station st(path);
  int updates = 0;
  st.commands.set_format_update([&] { ++updates; });
  st.settings.NetworkMode = true;
  st.settings.PasswordForEdit = true;  // starts in View mode
  st.commands.ChooseStartMode();
  st.commands.ShowCurrentRecord();
  EXPECT_FALSE(st.library.EditMode);
  EXPECT_EQ(testing::ReadBytes(path), bytes);
  st.prompts.expect_input(kPasswordPrompt, "");  // no master password set: Cancel passes
  st.commands.EditModeCommand();
  EXPECT_TRUE(st.library.EditMode);
  EXPECT_EQ(updates, 1);
  // Until the update has run, saving the header does not claim the new version.
  ASSERT_TRUE(st.library.SaveHeader());
  ItemRecord first;
  ASSERT_EQ(st.library.ReadRecord(1, first), ReadResult::Ok);
  EXPECT_EQ(first.FormatVersion.trimmed(), "4.1");
}

// A record 1 that cannot be read may hold another station's lock: the station
// starts in View mode and says why, naming the file.
TEST(MainCommandsReadErrors, UnreadableLockCountsAsHeld) {
  TempDir dir;
  const std::string path = dir.file("LIB.ZOR");
  testing::WriteBytes(path, TwoRecords("5.2"));
  auto budget = std::make_shared<testing::WriteBudget>();
  Station st(path, testing::FailingOpener(budget));
  st.settings.NetworkMode = true;
  budget->reads_left = 0;
  st.prompts.expect_message_starting("Cannot read the library file " + path);
  st.commands.ChooseStartMode();
  EXPECT_FALSE(st.library.EditMode);
  EXPECT_FALSE(st.view.edit_mode);
  EXPECT_FALSE(st.commands.EditModeAvailable());
  EXPECT_NE(st.prompts.messages().back().text.find(kLockUnreadable), std::string::npos);
  // An empty new library has no lock to read: that is no failure.
  TempDir empty;
  Station fresh(empty.file("NEW.ZOR"));
  fresh.settings.NetworkMode = true;
  fresh.commands.ChooseStartMode();
  EXPECT_TRUE(fresh.library.EditMode);
}

}  // namespace
}  // namespace vantrel
