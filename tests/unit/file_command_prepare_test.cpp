// SPDX-License-Identifier: GPL-3.0-or-later
// What every File command does before it runs: the typing into the record and
// the header saved, and nothing at all for an Edit-mode item in View mode.
#include <gtest/gtest.h>

#include <string>

#include "mainwin/main_commands.h"
#include "support/fake_main_view.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using Command = MainCommands::FileCommand;

struct Case {
  const char* name;
  Command command;
  bool edit_mode;
  const char* value_typed;  // "x" cannot be stored
  bool runs;
  bool typing_stored;
  bool header_saved;
};

TEST(PrepareFileCommand, StoresTheScreenAndHeaderOrStopsTheCommand) {
  const Case cases[] = {
      {"any mode, Edit mode", Command::AnyMode, true, "5", true, true, true},
      {"Edit-mode item, Edit mode", Command::EditModeOnly, true, "5", true, true, true},
      {"any mode, View mode", Command::AnyMode, false, "5", true, false, false},
      {"Edit-mode item, View mode", Command::EditModeOnly, false, "5", false, false, false},
      {"typing that cannot be stored", Command::AnyMode, true, "x", false, false, false},
      {"Edit-mode item, typing that cannot be stored", Command::EditModeOnly, true, "x", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    Library library;
    Settings settings;
    bool told = false;
    testing::ScriptedPrompts prompts{[&told](const std::string&) { told = true; }};
    testing::RecordingProgress progress;
    testing::FakeView view;
    MainCommands commands{library, settings, prompts, progress, view};
    ASSERT_TRUE(library.OpenLibraryFile(dir.file("lib.ZOR")));
    library.EditMode = true;
    for (int i = 1; i <= 3; ++i) {
      ItemRecord r = ItemRecord::Blank();
      r.Title.set("Item " + std::to_string(i));
      if (i == 1) r.RecordCount = 2;
      ASSERT_TRUE(library.WriteRecord(i, r));
    }
    if (c.edit_mode) {
      commands.EnterEditMode();
    } else {
      commands.EnterViewMode();
    }
    commands.ShowCurrentRecord();
    // Record 1's stored count falls behind the library's: saving the header mends it.
    library.set_record_count(3);
    view.fields.title = "Typed";
    view.fields.value = c.value_typed;

    EXPECT_EQ(commands.PrepareFileCommand(c.command), c.runs);
    ItemRecord first;
    ASSERT_EQ(library.ReadRecord(1, first), ReadResult::Ok);
    EXPECT_EQ(first.Title.trimmed(), c.typing_stored ? "Typed" : "Item 1");
    EXPECT_EQ(first.RecordCount, c.header_saved ? 3 : 2);
    // Only typing that cannot be stored is told to the user.
    EXPECT_EQ(told, std::string(c.value_typed) == "x");
  }
}

}  // namespace
}  // namespace vantrel
