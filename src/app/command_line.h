// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program is asked on its command line, and the folder it works in.
// The settings, the pick lists and the default library are files in that
// folder; the program makes it the working directory before start-up.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/status.h"

namespace vantrel {

inline constexpr const char* kOwnFolderName = "Vantrel";

struct CommandLine {
  enum class Action { Run, Help, Version, Misuse };
  Action action = Action::Run;
  std::string misuse;  // what was wrong, for Action::Misuse
  std::optional<std::filesystem::path> data_folder;
  // The library to open once started (the file a file manager hands over).
  std::optional<std::filesystem::path> library;
  // The toolkit was given a platform or a display of its own (-platform, -display).
  bool display_given = false;
};

// The arguments after the program's name. The windowing toolkit's own options
// (-platform NAME, -style NAME, -reverse and the like) are passed over, so the
// line can be read before the toolkit starts: a misuse is told without a
// display. --help and --version win over everything else; one name that is not
// an option is the library to open ("--" ends the options).
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The library named on the command line as a path that still holds once the
// program works in its data folder: a relative one is taken from the folder it
// was started in.
std::filesystem::path LibraryToOpen(const std::filesystem::path& named, const std::filesystem::path& working);

std::string HelpText();
std::string VersionText();

// The folder to work in: the one named on the command line; else the working
// folder, unless that is the home folder or the root (a start from the desktop
// menu, where the program must not spread its files among the user's): then
// the folder of its own, ~/Vantrel. An empty `home` has no such rule.
std::filesystem::path ChooseDataFolder(const std::optional<std::filesystem::path>& named,
                                       const std::filesystem::path& working, const std::filesystem::path& home);

// Creates the folder when it is missing; an error when it cannot be made or is
// not a folder.
Status PrepareDataFolder(const std::filesystem::path& folder);

// Whether a windowing session is there to show the program in: a display or a
// platform named in the environment. Without, the program says how to get one.
bool DisplayNamed(const char* display, const char* wayland_display, const char* qpa_platform);
inline constexpr const char* kNoDisplayText =
    "no display found: start Vantrel in a desktop session, over 'ssh -X', or under 'xvfb-run'";

}  // namespace vantrel
