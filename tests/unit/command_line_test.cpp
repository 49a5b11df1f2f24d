// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line and the folder it chooses to work in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::TempDir;
using Action = CommandLine::Action;

TEST(CommandLine, ParsesTheOptions) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::string folder;   // the data folder, or what the misuse says
    std::string library;  // the library to open
  };
  const std::vector<Case> cases = {
      {{}, Action::Run, "", ""},
      {{"--data-folder", "/srv/catalogue"}, Action::Run, "/srv/catalogue", ""},
      {{"--data-folder=My Things"}, Action::Run, "My Things", ""},
      {{"--help"}, Action::Help, "", ""},
      {{"-h"}, Action::Help, "", ""},
      {{"--version"}, Action::Version, "", ""},
      // Asked for help, the user gets it whatever else is wrong.
      {{"--bogus", "--help"}, Action::Help, "", ""},
      {{"--data-folder"}, Action::Misuse, "'--data-folder' needs a folder", ""},
      {{"--data-folder="}, Action::Misuse, "'--data-folder' needs a folder", ""},
      {{"--data-folder", "a", "--data-folder", "b"}, Action::Misuse, "'--data-folder' is given twice", ""},
      {{"--bogus"}, Action::Misuse, "unknown argument '--bogus'", ""},
      {{"-x", "RECORDS.ZOR"}, Action::Misuse, "unknown argument '-x'", ""},
      // The file a file manager hands over, with or without the other options.
      {{"RECORDS.ZOR"}, Action::Run, "", "RECORDS.ZOR"},
      {{"/home/ann/My Films.ZOR", "--data-folder", "/srv/x"}, Action::Run, "/srv/x", "/home/ann/My Films.ZOR"},
      {{"notes.txt"}, Action::Run, "", "notes.txt"},  // OPEN itself refuses it, with its own message
      {{"--", "-odd name.ZOR"}, Action::Run, "", "-odd name.ZOR"},
      {{"--", "--help"}, Action::Run, "", "--help"},
      {{"A.ZOR", "B.ZOR"}, Action::Misuse, "one library is opened at a time, but 'A.ZOR' and 'B.ZOR' are given", ""},
      {{""}, Action::Misuse, "an empty library name is given", ""},
      // The toolkit's own options are its business, values and all.
      {{"-platform", "offscreen", "-style=fusion", "--reverse", "-session", "s1", "X.ZOR"}, Action::Run, "", "X.ZOR"},
      {{"-display", ":3", "-name", "n", "-title", "t", "-geometry", "9x9", "--data-folder", "d"}, Action::Run, "d", ""},
  };
  for (const Case& c : cases) {
    CommandLine line = ParseCommandLine(c.args);
    std::string shown = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(line.action, c.action) << shown;
    if (c.action == Action::Misuse) {
      EXPECT_EQ(line.misuse, c.folder) << shown;
    }
    if (c.action == Action::Run) {
      EXPECT_EQ(line.data_folder.value_or("").string(), c.folder) << shown;
      EXPECT_EQ(line.library.value_or("").string(), c.library) << shown;
    }
  }
  EXPECT_NE(HelpText().find("--data-folder FOLDER"), std::string::npos);
  EXPECT_NE(HelpText().find("LIBRARY.ZOR"), std::string::npos);
  EXPECT_EQ(VersionText().substr(0, VersionText().find('\n') + 1), "Vantrel 5.2 (10-25-1995)\n");
}

TEST(CommandLine, KnowsWhenTheToolkitIsGivenADisplay) {
  EXPECT_FALSE(ParseCommandLine({}).display_given);
  EXPECT_FALSE(ParseCommandLine({"-style", "fusion", "X.ZOR"}).display_given);
  EXPECT_TRUE(ParseCommandLine({"-platform", "offscreen"}).display_given);
  EXPECT_TRUE(ParseCommandLine({"--display", ":1"}).display_given);
  // A file named like an option is a file.
  EXPECT_FALSE(ParseCommandLine({"--", "-platform"}).display_given);
}

TEST(CommandLine, TakesARelativeLibraryFromTheFolderStartedIn) {
  EXPECT_EQ(LibraryToOpen("/srv/a/B.ZOR", "/home/ann"), "/srv/a/B.ZOR");
  EXPECT_EQ(LibraryToOpen("B.ZOR", "/home/ann"), "/home/ann/B.ZOR");
  EXPECT_EQ(LibraryToOpen("./films/./B.ZOR", "/home/ann"), "/home/ann/films/B.ZOR");
  // A link before ".." decides where it leads: left for the file system.
  EXPECT_EQ(LibraryToOpen("link/../B.ZOR", "/home/ann"), "/home/ann/link/../B.ZOR");
}

TEST(CommandLine, ChoosesAFolderOfItsOwnWhenStartedAtHome) {
  TempDir home;
  const std::filesystem::path own = home.path() / kOwnFolderName;
  std::filesystem::create_directories(home.path() / "work");
  // Started from the desktop's menu: the working folder is the home folder.
  EXPECT_EQ(ChooseDataFolder(std::nullopt, home.path(), home.path()), own);
  // The same folder under another spelling.
  EXPECT_EQ(ChooseDataFolder(std::nullopt, home.path() / "work" / "..", home.path()), own);
  // Some launchers start programs in the root folder.
  EXPECT_EQ(ChooseDataFolder(std::nullopt, "/", home.path()), own);
  // Started in a folder of the user's choosing, the program works there.
  EXPECT_EQ(ChooseDataFolder(std::nullopt, home.path() / "work", home.path()), home.path() / "work");
  // No home known: the working folder, as it is.
  EXPECT_EQ(ChooseDataFolder(std::nullopt, home.path(), ""), home.path());
  // Named on the command line: that folder, a relative one from the working folder.
  EXPECT_EQ(ChooseDataFolder(std::filesystem::path("/srv/x"), home.path(), home.path()), "/srv/x");
  EXPECT_EQ(ChooseDataFolder(std::filesystem::path("lib"), home.path() / "work", home.path()),
            home.path() / "work" / "lib");
}

TEST(CommandLine, PreparesTheDataFolder) {
  TempDir dir;
  const std::filesystem::path nested = dir.path() / "a" / "b";
  ASSERT_TRUE(PrepareDataFolder(nested));
  EXPECT_TRUE(std::filesystem::is_directory(nested));
  EXPECT_TRUE(PrepareDataFolder(nested));  // already there

  testing::WriteBytes(dir.file("plain"), "x");
  Status s = PrepareDataFolder(dir.path() / "plain");
  EXPECT_FALSE(s);
  EXPECT_NE(s.message().find("plain"), std::string::npos) << s.message();
  EXPECT_FALSE(PrepareDataFolder(dir.path() / "plain" / "below"));
}

TEST(CommandLine, TellsWhetherADisplayIsNamed) {
  EXPECT_FALSE(DisplayNamed(nullptr, nullptr, nullptr));
  EXPECT_FALSE(DisplayNamed("", "", ""));
  EXPECT_TRUE(DisplayNamed(":0", nullptr, nullptr));
  EXPECT_TRUE(DisplayNamed(nullptr, "wayland-0", nullptr));
  EXPECT_TRUE(DisplayNamed(nullptr, nullptr, "offscreen"));
}

}  // namespace
}  // namespace vantrel
