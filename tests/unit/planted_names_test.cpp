// SPDX-License-Identifier: GPL-3.0-or-later
// Names planted in a data folder others can write: a link to someone's file or
// to a device, a named pipe or a folder where the program keeps a file of its
// own. Every writer of those files refuses, naming the file and what stands
// there, and leaves the planted thing and what it leads to as they were; every
// reader gives up at once instead of waiting on a pipe, and start-up goes on
// with what it has. Anything that could hang runs under RunWithin, so a hang
// fails the test instead of holding up the suite.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/startup.h"
#include "exchange/access_export.h"
#include "exchange/csv_export.h"
#include "exchange/csv_reader.h"
#include "exchange/utf8_csv_export.h"
#include "lists/list_export.h"
#include "lists/record_list.h"
#include "mainwin/desktop_habits.h"
#include "storage/label_settings.h"
#include "storage/output_file.h"
#include "storage/pick_lists.h"
#include "storage/settings_file.h"
#include "support/no_hang.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "unit/list_fixture.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

constexpr const char* kTheirWords = "their own words\r\n";

// What is planted at `at`; `outside` is a folder of someone else's.
struct Plant {
  const char* name;
  std::function<void(const fs::path& at, const fs::path& outside)> make;
  const char* reason;  // what the refusal says stands there
  std::function<void(const fs::path& at, const fs::path& outside)> expect_untouched;
};

const std::vector<Plant>& WritePlants() {
  static const std::vector<Plant> plants = {
      {"a link to an outside file",
       [](const fs::path& at, const fs::path& outside) {
         WriteBytes((outside / "theirs.txt").string(), kTheirWords);
         fs::create_symlink(outside / "theirs.txt", at);
       },
       "it is a symbolic link, not a file",
       [](const fs::path& at, const fs::path& outside) {
         EXPECT_EQ(fs::read_symlink(at), outside / "theirs.txt");
         EXPECT_EQ(ReadBytes((outside / "theirs.txt").string()), kTheirWords);
         EXPECT_EQ(std::distance(fs::directory_iterator(outside), {}), 1);
       }},
      // Renames out of the test's folders are refused by the ops (and the
      // shim for the tool), so a faulty build cannot replace the device.
      {"a link to a device", [](const fs::path& at, const fs::path&) { fs::create_symlink("/dev/null", at); },
       "it is a symbolic link, not a file",
       [](const fs::path& at, const fs::path&) {
         EXPECT_EQ(fs::read_symlink(at), "/dev/null");
         EXPECT_TRUE(fs::is_character_file("/dev/null"));
       }},
      {"a named pipe", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); },
       "it is a named pipe, not a file", [](const fs::path& at, const fs::path&) { EXPECT_TRUE(fs::is_fifo(at)); }},
      {"a folder",
       [](const fs::path& at, const fs::path&) {
         fs::create_directory(at);
         WriteBytes((at / "inside.txt").string(), kTheirWords);
       },
       "it is a folder, not a file",
       [](const fs::path& at, const fs::path&) {
         EXPECT_TRUE(fs::is_directory(at));
         EXPECT_EQ(ReadBytes((at / "inside.txt").string()), kTheirWords);
       }},
  };
  return plants;
}

// The real calls, but a rename may only put a file into `folder`.
class RenamesInside : public FileOps {
 public:
  explicit RenamesInside(fs::path folder) : folder_(std::move(folder)) {}
  int rename(const std::string& from, const std::string& to) override {
    if (fs::path(to).parent_path() != folder_) {
      errno = EPERM;
      return -1;
    }
    return FileOps::rename(from, to);
  }

 private:
  fs::path folder_;
};

std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// A writer of one of the program's own files in `dir`; what it tells the user
// comes back (the tool: its exit code and what it wrote on stderr).
struct Writer {
  const char* file;
  std::function<std::string(const fs::path& dir, FileOps& ops)> write;
};

std::string Told(const Status& s) { return s ? "(no message)" : s.message(); }
template <typename T>
std::string Told(const Result<T>& r) {
  return Told(r.status);
}

TEST(PlantedNames, NoOwnFileIsWrittenThroughALinkOrOverAPipeOrAFolder) {
  testing::ListLibrary lib({testing::Item("One"), testing::Item("Two")});
  RecordList list;
  Settings settings;
  testing::ScriptedPrompts prompts([](const std::string& m) { ADD_FAILURE() << m; });
  testing::RecordingProgress progress;
  ASSERT_TRUE(list.BuildNew(lib.library, settings, {}, progress, prompts));
  const std::string library_path = lib.library.LibraryPath();
  auto tool = [&](std::vector<std::string> args, const fs::path& dir) {
    TempDir logs;
    testing::ToolRun run =
        testing::RunTool(logs, args,
                         {std::string("LD_PRELOAD=") + RENAMES_INSIDE_SHIM, "RENAMES_INSIDE=" + dir.string(),
                          "ASAN_OPTIONS=verify_asan_link_order=0"});
    return "exit " + std::to_string(run.exit_code) + ": " + run.err;
  };

  const Writer writers[] = {
      {kSettingsFileName, [](const fs::path& dir, FileOps& ops) { return Told(SaveSettings(Settings(), dir, ops)); }},
      {kDesktopHabitsFile,
       [](const fs::path& dir, FileOps& ops) { return Told(SaveDesktopHabits(dir, DesktopHabits(), ops)); }},
      {kListFileName,
       [&](const fs::path& dir, FileOps& ops) {
         return Told(
             WriteListFile(dir.string(), list, lib.library, settings, ListExportOptions(), progress, prompts, ops));
       }},
      {kMediaListFileName,
       [](const fs::path& dir, FileOps& ops) { return Told(SaveList(dir / kMediaListFileName, {"Tape"}, ops)); }},
      {kCategoryListFileName,
       [](const fs::path& dir, FileOps& ops) { return Told(WriteDefaultCategoryList(dir, ops)); }},
      {kCommaFileName,
       [&](const fs::path& dir, FileOps& ops) {
         return Told(WriteCommaDelimitedFile(lib.library, dir / kCommaFileName, progress, ops));
       }},
      {kUtf8CsvFileName,
       [&](const fs::path& dir, FileOps& ops) {
         return Told(WriteUtf8CsvFile(lib.library, dir / kUtf8CsvFileName, progress, ops));
       }},
      {kAccessFileName,
       [&](const fs::path& dir, FileOps& ops) {
         return Told(WriteAccessDatabase(lib.library, dir / kAccessFileName, progress, 40000.0, ops));
       }},
      {kLabelSettingsFileName,
       [](const fs::path& dir, FileOps& ops) {
         return Told(SaveLabelSettings(dir / kLabelSettingsFileName, LabelSettings{}, ops));
       }},
      {"OUT.TXT",
       [&](const fs::path& dir, FileOps&) {
         return tool({"list", library_path, "--style", "single", "--out", (dir / "OUT.TXT").string()}, dir);
       }},
      {kCommaFileName,
       [&](const fs::path& dir, FileOps&) {
         return tool({"export", "csv", library_path, (dir / kCommaFileName).string()}, dir);
       }},
  };
  for (const Writer& w : writers) {
    for (const Plant& plant : WritePlants()) {
      SCOPED_TRACE(std::string(w.file) + ", " + plant.name);
      TempDir dir, outside;
      const fs::path at = dir.path() / w.file;
      plant.make(at, outside.path());
      const std::set<std::string> before = FilesIn(dir.path());

      RenamesInside ops(dir.path());
      std::optional<std::string> told =
          testing::RunWithin(testing::kHangLimit, [&] { return w.write(dir.path(), ops); });
      ASSERT_TRUE(told) << "the write hung";
      EXPECT_NE(told->find("Could not write the file " + at.string() + ": " + plant.reason), std::string::npos)
          << *told;
      EXPECT_EQ(told->find("renames_inside"), std::string::npos) << *told;
      plant.expect_untouched(at, outside.path());
      EXPECT_EQ(FilesIn(dir.path()), before);  // no temporary left either
    }
  }
}

// A library the user named may be reached through a link, to a plain file only.
TEST(PlantedNames, ALibraryIsRewrittenThroughALinkToAFileButNotToADeviceOrPipe) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& at)> make;
    const char* told;  // empty: written
  } cases[] = {
      {"a link to a library file",
       [](const fs::path& at) {
         WriteBytes((at.parent_path() / "real.ZOR").string(), "");
         fs::create_symlink(at.parent_path() / "real.ZOR", at);
       },
       ""},
      {"a link to a device", [](const fs::path& at) { fs::create_symlink("/dev/null", at); },
       "it is a symbolic link to a device, not to a file"},
      {"a link that leads nowhere", [](const fs::path& at) { fs::create_symlink(at.parent_path() / "gone.ZOR", at); },
       "it is a symbolic link to a file that does not exist, not a file"},
      {"a link to a named pipe",
       [](const fs::path& at) {
         ASSERT_EQ(::mkfifo((at.parent_path() / "pipe").c_str(), 0666), 0);
         fs::create_symlink(at.parent_path() / "pipe", at);
       },
       "it is a symbolic link to a named pipe, not to a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path at = dir.path() / "NEW.ZOR";
    c.make(at);
    RenamesInside ops(dir.path());
    std::optional<std::string> told = testing::RunWithin(testing::kHangLimit, [&] {
      OutputFile out(at, ops, LinkRule::FollowToPlainFile);
      Status s = out.Open();
      if (s) s = out.Write("library");
      if (s) s = out.Commit();
      return s ? std::string() : s.message();
    });
    ASSERT_TRUE(told) << "the write hung";
    EXPECT_TRUE(fs::is_symlink(at));
    if (*c.told == '\0') {
      EXPECT_EQ(*told, "");
      EXPECT_EQ(ReadBytes((dir.path() / "real.ZOR").string()), "library");
    } else {
      EXPECT_EQ(*told, "Could not write the file " + at.string() + ": " + c.told + ".  It has been left as it is.");
      EXPECT_FALSE(fs::exists(dir.path() / "gone.ZOR"));
    }
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// Every message shown, one to a line.
class CollectingPrompts : public Prompts {
 public:
  Answer message(const std::string& text, Icon, Buttons, const std::string&) override {
    told += text + "\n";
    return Answer::Ok;
  }
  std::string input(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::string file_dialog(const FileDialogRequest&) override { return {}; }
  std::string told;
};

// A link that leads nowhere makes no library where it points, however the
// library is named.
TEST(PlantedNames, NoLibraryIsMadeThroughALinkThatLeadsNowhere) {
  TempDir dir, outside;
  const fs::path at = dir.path() / kFallbackLibrary;
  fs::create_symlink(outside.path() / "made-here.ZOR", at);
  CollectingPrompts prompts;
  Library library;
  Status s = OpenStartupLibrary(dir.path(), Settings(), library, prompts);
  EXPECT_EQ(s.message(), "Cannot open the library file " + at.string() +
                             ": it is a symbolic link to a file that does not exist, not a file");
  EXPECT_FALSE(fs::exists(outside.path() / "made-here.ZOR"));
  EXPECT_TRUE(fs::is_symlink(at));
}

// What is planted where the program reads a file of its own (or one the user
// names): a reader never waits, and says what stands there.
const std::vector<Plant>& ReadPlants() {
  static const std::vector<Plant> plants = {
      {"a named pipe", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); },
       "it is a named pipe, not a file", [](const fs::path& at, const fs::path&) { EXPECT_TRUE(fs::is_fifo(at)); }},
      {"a link to a named pipe",
       [](const fs::path& at, const fs::path& outside) {
         ASSERT_EQ(::mkfifo((outside / "pipe").c_str(), 0666), 0);
         fs::create_symlink(outside / "pipe", at);
       },
       "it is a named pipe, not a file",
       [](const fs::path&, const fs::path& outside) { EXPECT_TRUE(fs::is_fifo(outside / "pipe")); }},
      {"a link to a device", [](const fs::path& at, const fs::path&) { fs::create_symlink("/dev/zero", at); },
       "it is a device, not a file", [](const fs::path&, const fs::path&) {}},
      {"a folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, "it is a folder, not a file",
       [](const fs::path& at, const fs::path&) { EXPECT_TRUE(fs::is_directory(at)); }},
  };
  return plants;
}

TEST(PlantedNames, NoReaderWaitsOnAPipeOrTakesADeviceOrFolderForAFile) {
  struct Reader {
    const char* file;
    std::function<std::string(const fs::path& at)> read;
  } readers[] = {
      {kSettingsFileName,
       [](const fs::path& at) {
         Settings settings;
         settings.NetworkMode = true;
         Status s = LoadSettings(settings, at.parent_path());
         // The defaults are taken.
         return settings.NetworkMode ? "(not the defaults)" : Told(s);
       }},
      {kMediaListFileName, [](const fs::path& at) { return Told(LoadMediaTypeList(at.parent_path()).status); }},
      {kDesktopHabitsFile, [](const fs::path& at) { return Told(LoadDesktopHabits(at.parent_path())); }},
      {"LIST.CSV",
       [](const fs::path& at) {
         CsvFileSource source(at);
         return Told(source.Open());
       }},
      {"LIB.ZOR",
       [](const fs::path& at) {
         Library library;
         return Told(library.OpenLibraryFile(at.string()));
       }},
      {"LIB.ZOR",
       [](const fs::path& at) {
         TempDir logs;
         testing::ToolRun run = testing::RunTool(logs, {"info", at.string()});
         return "exit " + std::to_string(run.exit_code) + ": " + run.err;
       }},
  };
  for (const Reader& r : readers) {
    for (const Plant& plant : ReadPlants()) {
      SCOPED_TRACE(std::string(r.file) + ", " + plant.name);
      TempDir dir, outside;
      const fs::path at = dir.path() / r.file;
      plant.make(at, outside.path());
      std::optional<std::string> told = testing::RunWithin(testing::kHangLimit, [&] { return r.read(at); });
      ASSERT_TRUE(told) << "the read hung";
      EXPECT_NE(told->find(at.string()), std::string::npos) << *told;
      EXPECT_NE(told->find(plant.reason), std::string::npos) << *told;
      plant.expect_untouched(at, outside.path());
    }
  }
}

// Start-up with pipes for the settings and both lists: it goes on with the
// defaults, says which file it could not use, and leaves the pipes alone.
TEST(PlantedNames, StartUpGoesOnWithDefaultsWhenTheSettingsAndListsArePipes) {
  TempDir dir;
  for (const char* name : {kSettingsFileName, kMediaListFileName, kCategoryListFileName})
    ASSERT_EQ(::mkfifo((dir.path() / name).c_str(), 0666), 0);
  std::optional<std::string> told = testing::RunWithin(testing::kHangLimit, [&] {
    CollectingPrompts prompts;
    Settings settings;
    PrepareStartupFiles(dir.path(), settings, prompts);
    Library library;
    Status s = OpenStartupLibrary(dir.path(), settings, library, prompts);
    prompts.told += "library: " + (s ? library.LibraryPath() : s.message()) + "\n";
    ListLoad media = LoadMediaTypeList(dir.path());
    prompts.told += "media: " + Told(media.status) + "\n";
    if (media.entries == DefaultMediaTypes()) prompts.told += "media: the built-in list\n";
    return prompts.told;
  });
  ASSERT_TRUE(told) << "start-up hung";
  for (const char* name : {kSettingsFileName, kMediaListFileName}) {
    EXPECT_NE(told->find((dir.path() / name).string() + ": it is a named pipe, not a file"), std::string::npos)
        << *told;
    EXPECT_TRUE(fs::is_fifo(dir.path() / name)) << name;
  }
  EXPECT_TRUE(fs::is_fifo(dir.path() / kCategoryListFileName));
  EXPECT_NE(told->find("library: " + (dir.path() / kFallbackLibrary).string()), std::string::npos) << *told;
  EXPECT_NE(told->find("media: the built-in list"), std::string::npos) << *told;
}

}  // namespace
}  // namespace vantrel
