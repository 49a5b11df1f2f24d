// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's writing commands beside stations in other processes: the tool
// runs as a process of its own and stops itself at its first write (or at
// the step that commits), while the test acts as a station.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

using testing::ChildProcess;
using testing::LibraryBytes;
using testing::ReadBytes;
using testing::RecordBytes;
using testing::WriteBytes;

struct Station {
  explicit Station(const std::string& path) {
    EXPECT_TRUE(library.OpenLibraryFile(path));
    settings.NetworkMode = true;
  }
  ~Station() { prompts.verify(); }
  Library library;
  Settings settings;
  testing::ScriptedPrompts prompts{[](const std::string& m) { ADD_FAILURE() << m; }};
  testing::RecordingProgress progress;
  testing::FakeView view;
  MainCommands commands{library, settings, prompts, progress, view};
};

// A library of three live records (unsorted) and two stale slots behind them.
std::string ThreeRecordsAndStaleSlots() {
  std::vector<std::string> slots;
  const char* titles[] = {"cherry", "apple", "banana", "stale 1", "stale 2"};
  for (const char* t : titles) slots.push_back(RecordBytes::Blank().title(t));
  slots[0] = RecordBytes::Blank().title(titles[0]).record_count(3);
  return LibraryBytes(slots);
}

// Titles of records 1 to the stored count.
std::vector<std::string> LiveTitles(const std::string& bytes) {
  std::vector<std::string> out;
  if (bytes.size() < RecordBytes::kSize) return out;
  const int32_t count = static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8;
  for (int32_t n = 1; n <= count && static_cast<size_t>(n - 1) * 1500 + RecordBytes::kSize <= bytes.size(); ++n) {
    std::string t = bytes.substr(static_cast<size_t>(n - 1) * 1500 + 4, 50);
    out.push_back(t.substr(0, t.find_last_not_of(' ') + 1));
  }
  return out;
}

struct WritingCommand {
  const char* name;
  std::vector<std::string> args;  // LIB stands for the library, SRC for the file to import
  const char* source_name;
  std::string source_bytes;
  bool replaces_whole_file;
};
void PrintTo(const WritingCommand& c, std::ostream* os) { *os << c.name; }

const std::vector<WritingCommand>& WritingCommands() {
  static const std::vector<WritingCommand> commands = {
      {"compress", {"compress", "LIB"}, nullptr, "", false},
      {"sort", {"sort", "LIB", "--by", "Title"}, nullptr, "", true},
      {"import csv",
       {"import", "csv", "SRC", "LIB", "--match", "1=TITLE"},
       "list.csv",
       "Help!,Beatles\r\nRevolver,Beatles\r\n",
       true},
      {"import music",
       {"import", "music", "SRC", "LIB"},
       "SONGBASE.DAT",
       "Help!" + std::string(445, ' ') + "Revolver" + std::string(442, ' '),
       true},
  };
  return commands;
}

class ToolLockTest : public ::testing::TestWithParam<WritingCommand> {
 protected:
  void SetUp() override {
    WriteBytes(lib, before);
    if (GetParam().source_name) WriteBytes(dir.file(GetParam().source_name), GetParam().source_bytes);
  }
  // The tool on this case's command, stopping itself at `stop_at` ("first"
  // write or "commit").
  // On a folder without file locks when `no_locks`.
  std::unique_ptr<ChildProcess> StartTool(const char* stop_at, bool no_locks = false) {
    std::vector<std::string> argv{VANTREL_TOOL_PATH};
    for (const std::string& a : GetParam().args)
      argv.push_back(a == "LIB" ? lib : a == "SRC" ? dir.file(GetParam().source_name) : a);
    std::string preload = std::string("LD_PRELOAD=") + STOP_AT_WRITE_SHIM;
    if (no_locks) preload += std::string(":") + NO_FILE_LOCKS_SHIM;
    return std::make_unique<ChildProcess>(argv,
                                          std::vector<std::string>{preload, std::string("STOP_AT_WRITE=") + stop_at,
                                                                   "ASAN_OPTIONS=verify_asan_link_order=0"});
  }
  testing::TempDir dir;
  std::string lib = dir.file("LIB.ZOR");
  std::string before = ThreeRecordsAndStaleSlots();
};

// A station starting while the command is part-way stays in View mode: the
// tool holds the edit lock from before it reads the library to the end. Were
// the station let in, what it added would be cut off or replaced, and its
// flag written over by the tool.
TEST_P(ToolLockTest, AStationStartingWhileTheCommandWritesStaysInViewMode) {
  std::unique_ptr<ChildProcess> tool = StartTool("first");
  ASSERT_TRUE(tool->started());
  ASSERT_TRUE(tool->WaitStopped()) << tool->Errors();
  {
    Station station(lib);
    station.prompts.expect_message(kAnotherStationEdits);
    station.commands.ChooseStartMode();
    EXPECT_FALSE(station.library.EditMode);
    if (station.library.EditMode) {  // what it adds must survive the command
      ASSERT_TRUE(station.library.AppendBlankRecord());
      ItemRecord added = station.library.blank_record();
      added.Title.set("Added meanwhile");
      ASSERT_TRUE(station.library.WriteRecord(station.library.record_count(), added));
    }
    tool->Signal(SIGCONT);
    EXPECT_EQ(tool->Wait(), 0) << tool->Errors();
    const std::string after = ReadBytes(lib);
    if (station.library.EditMode) {
      EXPECT_EQ(LiveTitles(after).back(), "Added meanwhile");
      EXPECT_EQ(after.substr(1311, 2), std::string(2, '\xff'));  // its flag
    } else {
      EXPECT_EQ(after.substr(1311, 2), std::string(2, '\0'));
    }
  }
  // Done, the tool leaves nothing behind: the next station edits unasked.
  Station next(lib);
  next.commands.ChooseStartMode();
  EXPECT_TRUE(next.library.EditMode);
}

// Killed just before its change takes effect, the command leaves the library
// as it was, and the next station opens it in Edit mode (no flag to clear).
TEST_P(ToolLockTest, KilledPartWayItLeavesTheLibraryAsItWasAndUnlocked) {
  std::unique_ptr<ChildProcess> tool = StartTool("commit");
  ASSERT_TRUE(tool->started());
  ASSERT_TRUE(tool->WaitStopped()) << tool->Errors();
  tool->Signal(SIGKILL);
  EXPECT_EQ(tool->Wait(), 128 + SIGKILL);
  EXPECT_EQ(ReadBytes(lib), before);
  Station next(lib);
  next.commands.ChooseStartMode();
  EXPECT_TRUE(next.library.EditMode);
}

// A station in Edit mode keeps every command out, and one in View mode every
// command that replaces the whole file; refused, the tool writes nothing at all.
TEST_P(ToolLockTest, RefusedBesideAStationItWritesNothing) {
  struct Beside {
    const char* name;
    bool edit;
  };
  for (const Beside& b : {Beside{"in Edit mode", true}, Beside{"in View mode", false}}) {
    SCOPED_TRACE(b.name);
    WriteBytes(lib, before);
    Station station(lib);
    if (b.edit) station.commands.EnterEditMode();
    ASSERT_EQ(station.library.EditMode, b.edit);
    const std::string held = ReadBytes(lib);
    std::unique_ptr<ChildProcess> tool = StartTool("first");
    ASSERT_TRUE(tool->started());
    if (!b.edit && !GetParam().replaces_whole_file) {
      // Cutting stale slots leaves every record a viewer reads.
      ASSERT_TRUE(tool->WaitStopped());
      tool->Signal(SIGCONT);
      EXPECT_EQ(tool->Wait(), 0) << tool->Errors();
      continue;
    }
    EXPECT_FALSE(tool->WaitStopped()) << "it went on to write";
    tool->Signal(SIGCONT);
    EXPECT_EQ(tool->Wait(), 1);
    const std::string err = tool->Errors();
    EXPECT_NE(err.find(b.edit ? "open in Edit mode on a station now" : "another station has the library"),
              std::string::npos)
        << err;
    EXPECT_EQ(ReadBytes(lib), held);
  }
}

// Where the folder offers no file locks the flag stands in for them: set
// before the command reads the library, so a station starting meanwhile stays
// in View mode, and cleared at the end. A flag already set keeps the command out.
TEST_P(ToolLockTest, WithoutFileLocksTheFlagIsHeldInstead) {
  std::unique_ptr<ChildProcess> tool = StartTool("commit", true);
  ASSERT_TRUE(tool->started());
  ASSERT_TRUE(tool->WaitStopped()) << tool->Errors();
  EXPECT_EQ(ReadBytes(lib).substr(1311, 2), std::string(2, '\xff'));
  {
    Station station(lib);
    station.commands.ChooseStartMode();
    EXPECT_FALSE(station.library.EditMode);
  }
  tool->Signal(SIGCONT);
  EXPECT_EQ(tool->Wait(), 0) << tool->Errors();
  const std::string done = ReadBytes(lib);
  EXPECT_EQ(done.substr(1311, 2), std::string(2, '\0'));

  WriteBytes(lib, done.substr(0, 1311) + std::string(2, '\xff') + done.substr(1313));
  const std::string flagged = ReadBytes(lib);
  tool = StartTool("first", true);
  EXPECT_FALSE(tool->WaitStopped()) << "it went on to write";
  tool->Signal(SIGCONT);
  EXPECT_EQ(tool->Wait(), 1);
  EXPECT_NE(tool->Errors().find("its edit lock is set"), std::string::npos);
  EXPECT_EQ(ReadBytes(lib), flagged);
}

// Without file locks the lock file beside the library tells whether a
// station holds the flag: clear-lock clears a flag no live station holds and
// leaves one a station holds, and a name planted at the lock file's place
// keeps the flag as it is.
TEST(ToolWithoutFileLocks, ClearLockClearsOnlyAFlagNoStationHolds) {
  testing::ChildProcess ended({"/bin/true"});
  ASSERT_EQ(ended.Wait(), 0);
  const EditClaimWorld here = SystemEditClaimWorld();
  struct Case {
    const char* what;
    std::string lock_file;  // empty: none; "FIFO": a FIFO
    bool cleared;
    const char* said;
  } cases[] = {
      {"no lock file", "", true, "edit lock cleared"},
      {"the lock file of a process that ended",
       EditClaimText({here.host, static_cast<long>(ended.pid()), here.boot, 1, 0}), true, "edit lock cleared"},
      {"the lock file of a process that runs", EditClaimText({here.host, here.pid, here.boot, here.started, 0}), false,
       "a station is in Edit mode"},
      {"another machine's lock file", EditClaimText({"elsewhere", 4242, "b", 1, 0}), false,
       "a station is in Edit mode"},
      {"a FIFO at its name", "FIFO", false, "is a FIFO, not the edit lock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::string lib = dir.file("LIB.ZOR");
    const std::string claim = EditClaim::PathFor(lib);
    WriteBytes(lib, RecordBytes::Blank().record_count(1).edit_lock(true));
    if (c.lock_file == "FIFO") ASSERT_EQ(::mkfifo(claim.c_str(), 0644), 0);
    else if (!c.lock_file.empty()) WriteBytes(claim, c.lock_file);
    ChildProcess tool({VANTREL_TOOL_PATH, "clear-lock", lib},
                      {std::string("LD_PRELOAD=") + NO_FILE_LOCKS_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0"});
    EXPECT_EQ(tool.Wait(), c.cleared ? 0 : 1);
    EXPECT_NE((tool.RestOfOutput() + tool.Errors()).find(c.said), std::string::npos) << tool.Errors();
    EXPECT_EQ(ReadBytes(lib), RecordBytes::Blank().record_count(1).edit_lock(!c.cleared).bytes());
    if (c.cleared) {
      EXPECT_FALSE(std::filesystem::exists(claim));
    } else if (c.lock_file != "FIFO") {
      EXPECT_EQ(ReadBytes(claim), c.lock_file);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(WritingCommands, ToolLockTest, ::testing::ValuesIn(WritingCommands()),
                         [](const ::testing::TestParamInfo<WritingCommand>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace vantrel
