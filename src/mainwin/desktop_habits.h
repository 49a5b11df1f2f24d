// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the desktop remembers between runs beside the library's own files: the
// main window's place and size, the libraries opened last and the days last
// asked for by the list of long loans. Kept in a small
// file of its own in the data folder, so ZOR.CFG keeps its layout and older
// stations that share the folder are not disturbed. Losing this file only ever
// costs the habit: a missing or garbled file reads as "nothing remembered".
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "lists/loans_by_age.h"
#include "storage/file_commit.h"

namespace vantrel {

inline constexpr const char* kDesktopHabitsFile = "vantrel-desktop.cfg";
inline constexpr std::size_t kRecentLibraryLimit = 6;

// A rectangle in screen pixels: the window's frame corner and its inner size,
// or a screen's available area.
struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ScreenRect&) const = default;
};

struct DesktopHabits {
  std::optional<ScreenRect> window;  // the size and place when not maximised
  bool maximized = false;
  std::vector<std::string> recent;        // normalised library paths, most recent first
  int on_loan_days = kDefaultOnLoanDays;  // Reports > QUICK LISTS > ON LOAN longer than…
  bool operator==(const DesktopHabits&) const = default;
};

// The file's text and back. Parsing takes what it can use and ignores the
// rest; a file without the first line is not ours and gives nothing.
std::string FormatDesktopHabits(const DesktopHabits& habits);
DesktopHabits ParseDesktopHabits(std::string_view text);

// None when the file is missing or not ours; the status says why a file that
// is there could not be read (a pipe, a device or a folder is not waited on).
Result<DesktopHabits> LoadDesktopHabits(const std::filesystem::path& folder);
// Written whole through OutputFile: a reader meets the old file or the new one.
Status SaveDesktopHabits(const std::filesystem::path& folder, const DesktopHabits& habits,
                         FileOps& ops = SystemFileOps());

// An absolute path without "." and ".." parts and with symbolic links resolved
// where they exist, so one library reached two ways is one entry. Relative
// paths are taken from `base`.
std::string NormaliseLibraryPath(const std::string& path, const std::filesystem::path& base);

// Puts `path` (already normalised) first, drops an older entry of it and keeps
// at most kRecentLibraryLimit. A path the file cannot hold (empty, a line
// break in it) is left out.
void RememberLibrary(std::vector<std::string>& recent, const std::string& path);
void ForgetLibrary(std::vector<std::string>& recent, const std::string& path);

// Whether OPEN would call the file missing: no file, or not a library's size.
bool LibraryFileGone(const std::string& path);

// Where to put a window remembered at `saved` on today's screens: on the screen
// it overlaps most, made no larger than that screen and moved wholly onto it.
// Nothing when too little of it would lie on any screen (a screen unplugged
// since): the caller then places the window as it would without a habit.
std::optional<ScreenRect> PlaceOnScreens(const ScreenRect& saved, const std::vector<ScreenRect>& screens);

}  // namespace vantrel
