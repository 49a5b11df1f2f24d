// SPDX-License-Identifier: GPL-3.0-or-later
// The end the system asks for (logout, shut-down, a signal): everything that
// can be saved is, nothing is asked, and what is kept back is told in lines.
#include <gtest/gtest.h>

#include <memory>

#include "mainwin/main_commands.h"
#include "storage/settings_file.h"
#include "support/failing_file.h"
#include "support/fake_main_view.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::FakeView;
using testing::RecordingProgress;
using testing::ScriptedPrompts;
using testing::TempDir;

// A station in Edit mode on a library of two records, record 1 shown. Every
// message box is a failure: nobody is there to answer it.
struct EndingStation {
  explicit EndingStation(FileOpener opener = PosixFileOpener()) : library(std::move(opener)) {
    EXPECT_TRUE(library.OpenLibraryFile(dir.file("lib.ZOR")));
    for (int i = 1; i <= 2; ++i) {
      ItemRecord r = ItemRecord::Blank();
      r.Title.set("Item " + std::to_string(i));
      r.Value = 12.5;
      r.Personal_Rating = 7;
      r.Qty_in_Set = 3;
      if (i == 1) r.RecordCount = 2;
      EXPECT_TRUE(library.WriteRecord(i, r));
    }
    library.set_record_count(2);
    commands.ChooseStartMode();
    commands.ShowCurrentRecord();
  }
  ItemRecord Read(int n) {
    ItemRecord r;
    EXPECT_EQ(library.ReadRecord(n, r), ReadResult::Ok);
    return r;
  }
  // Another process's view of the lock: is any station in Edit mode now?
  bool LockHeld() {
    Library other;
    EXPECT_TRUE(other.OpenLibraryFile(dir.file("lib.ZOR")));
    return other.EditLockHeldElsewhere() == Library::LockResult::Busy;
  }
  std::vector<std::string> End() { return commands.EndSession(dir.path().string()); }

  TempDir dir;
  Library library;
  Settings settings;
  ScriptedPrompts prompts{[](const std::string& m) { ADD_FAILURE() << m; }};
  RecordingProgress progress;
  FakeView view;
  MainCommands commands{library, settings, prompts, progress, view};
};

// One refused field among typed ones: the others are stored, it keeps its
// stored value, one line names it, and the lock and the settings are dealt with.
TEST(SessionEnd, StoresEveryFieldItCanAndKeepsTheRefusedOne) {
  struct Case {
    std::string RecordFields::*field;
    const char* text;
    const char* line;
  } cases[] = {
      {&RecordFields::value, "$5", "The VALUE field keeps its stored value: \"$5\" is not a number."},
      {&RecordFields::value, "1,200.00", "The VALUE field keeps its stored value: \"1,200.00\" is not a number."},
      {&RecordFields::rating, "40000",
       "The PERSONAL RATING field keeps its stored value: \"40000\" is not a number from -32768 to 32767."},
      {&RecordFields::quantity, "two", "The QUANTITY IN SET field keeps its stored value: \"two\" is not a number."},
      {&RecordFields::title, "Omega \xCE\xA9",
       "The TITLE field keeps its stored value: it holds a character that cannot be stored (\"\xCE\xA9\")."},
      {&RecordFields::notes, "line one\nthen \xE2\x86\x92",
       "The NOTES field keeps its stored value: it holds a character that cannot be stored (\"\xE2\x86\x92\")."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EndingStation st;
    ASSERT_TRUE(st.library.EditMode);
    ASSERT_TRUE(st.LockHeld());
    const ItemRecord before = st.Read(1);
    st.settings.PopupHelp = false;
    RecordFields typed = st.view.fields;
    typed.media_type = "  Book  ";
    typed.title = "Typed title";
    typed.dated = "1999";
    typed.value = "20";
    typed.*c.field = c.text;
    st.view.fields = typed;

    EXPECT_EQ(st.End(), std::vector<std::string>{c.line});

    ItemRecord want = before;
    want.Media_Type.set("Book");
    if (c.field != &RecordFields::title) want.Title.set("Typed title");
    want.Dated.set("1999");
    if (c.field != &RecordFields::value) want.Value = 20;
    want.EditLock = kFalse;
    EXPECT_EQ(st.Read(1), want);
    EXPECT_FALSE(st.LockHeld());
    Settings loaded;
    ASSERT_TRUE(LoadSettings(loaded, st.dir.path()));
    EXPECT_FALSE(loaded.PopupHelp);
  }
}

TEST(SessionEnd, EachRefusedFieldIsOneLine) {
  EndingStation st;
  st.view.fields.value = "$5";
  st.view.fields.quantity = "99999";
  st.view.fields.location = "Shelf\xE2\x80\x83"
                            "3";  // an em space: not in Windows-1252
  st.view.fields.artist = "Stored anyway";
  const std::vector<std::string> lines = st.End();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("The LOCATION field keeps its stored value", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("The QUANTITY IN SET field keeps its stored value", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("The VALUE field keeps its stored value", 0), 0u) << lines[2];
  ItemRecord r = st.Read(1);
  EXPECT_EQ(r.Artist.trimmed(), "Stored anyway");
  EXPECT_EQ(r.Value, 12.5);
  EXPECT_EQ(r.Qty_in_Set, 3);
  EXPECT_EQ(r.Location.trimmed(), "");
}

// A command that reorders or replaces records can stand between showing a
// record and the end (a message box of a sort, a restore): the screen is then
// not that record's any more and must not be written over it.
TEST(SessionEnd, ScreenOfARecordThatChangedOnDiskIsNotStored) {
  EndingStation st;
  ItemRecord moved = st.Read(2);
  moved.RecordCount = 2;
  ASSERT_TRUE(st.library.WriteRecord(1, moved));  // record 2 now stands first
  st.view.fields.title = "Typed over Item 1";
  EXPECT_EQ(st.End(),
            std::vector<std::string>{"The shown record was not saved: record 1 changed on disk after it was shown."});
  EXPECT_EQ(st.Read(1).Title.trimmed(), "Item 2");
  EXPECT_EQ(st.Read(1).EditLock, kFalse);
  EXPECT_FALSE(st.LockHeld());
}

TEST(SessionEnd, ViewModeWritesNothingAndLeavesAnotherStationsFlag) {
  EndingStation st;
  st.commands.ViewModeCommand();
  ItemRecord first = st.Read(1);
  first.EditLock = kTrue;  // another station took Edit mode meanwhile
  ASSERT_TRUE(st.library.WriteHeaderRecord(first));
  st.view.fields.title = "typed in view mode";
  st.view.fields.value = "$5";
  EXPECT_TRUE(st.End().empty());
  EXPECT_EQ(st.Read(1), first);
}

TEST(SessionEnd, BeforeARecordIsShownOnlyTheLockIsGivenBack) {
  TempDir dir;
  Library library;
  ASSERT_TRUE(library.OpenLibraryFile(dir.file("lib.ZOR")));
  ItemRecord r = ItemRecord::Blank();
  r.RecordCount = 1;
  r.Title.set("Item 1");
  ASSERT_TRUE(library.WriteRecord(1, r));
  library.set_record_count(1);
  Settings settings;
  ScriptedPrompts prompts([](const std::string& m) { ADD_FAILURE() << m; });
  RecordingProgress progress;
  FakeView view;
  MainCommands commands(library, settings, prompts, progress, view);
  commands.ChooseStartMode();  // start-up takes the lock before it shows record 1
  ItemRecord after;
  ASSERT_EQ(library.ReadRecord(1, after), ReadResult::Ok);
  ASSERT_EQ(after.EditLock, kTrue);
  view.fields.title = "nothing shown yet";
  EXPECT_TRUE(commands.EndSession(dir.path().string()).empty());
  ASSERT_EQ(library.ReadRecord(1, after), ReadResult::Ok);
  EXPECT_EQ(after.Title.trimmed(), "Item 1");
  EXPECT_EQ(after.EditLock, kFalse);
}

// A disk that takes no more writes: the failures are told as lines, never as
// message boxes, and the end goes on to the lock.
TEST(SessionEnd, FailedWritesAreToldAsLines) {
  auto budget = std::make_shared<testing::WriteBudget>();
  EndingStation st(testing::FailingOpener(budget));
  st.view.fields.title = "cannot be written";
  budget->writes_left = 0;
  const std::vector<std::string> lines = st.End();
  ASSERT_GE(lines.size(), 2u);  // the record, the header, the flag
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    EXPECT_NE(line.find("lib.ZOR"), std::string::npos) << line;
  }
  EXPECT_FALSE(st.LockHeld());  // the station's own lock goes with the process in any case
}

}  // namespace
}  // namespace vantrel
