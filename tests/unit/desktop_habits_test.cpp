// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's side file (window place and size, libraries opened last): its
// text both ways, what a damaged file gives, the recent-list rules and where a
// remembered window may go on today's screens.
#include "mainwin/desktop_habits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

TEST(DesktopHabits, SavedFileReadsBackAsItWasWritten) {
  TempDir dir;
  DesktopHabits habits;
  // The negative x stands for a place left of the origin and has to survive both ways.
  habits.window = ScreenRect{-120, 40, 900, 600};
  habits.maximized = true;
  habits.recent = {"/home/ann/Vantrel/RECORDS.ZOR", "/media/usb/Caf\xc3\xa9 & Co/MUSIC.ZOR"};
  ASSERT_TRUE(SaveDesktopHabits(dir.path(), habits));
  // Compared byte for byte, so the order of the lines counts. A path runs to the end of its line
  // and is written as it stands, with its blanks, ampersand and UTF-8 bytes.
  EXPECT_EQ(ReadBytes(dir.file(kDesktopHabitsFile)),
            "Vantrel desktop 1\nwindow -120 40 900 600\nmaximized 1\n"
            "recent /home/ann/Vantrel/RECORDS.ZOR\nrecent /media/usb/Caf\xc3\xa9 & Co/MUSIC.ZOR\n");
  EXPECT_EQ(LoadDesktopHabits(dir.path()).outcome, habits);
  // With nothing set, the window line is left out, but maximized is written even when it is 0.
  EXPECT_EQ(FormatDesktopHabits(DesktopHabits()), "Vantrel desktop 1\nmaximized 0\n");
}

TEST(DesktopHabits, TheDaysOfTheLongLoansListAreKeptWhenNotTheDefault) {
  DesktopHabits habits;
  EXPECT_EQ(habits.on_loan_days, 30);
  habits.on_loan_days = 45;
  EXPECT_EQ(FormatDesktopHabits(habits), "Vantrel desktop 1\nmaximized 0\non-loan-days 45\n");
  EXPECT_EQ(ParseDesktopHabits(FormatDesktopHabits(habits)), habits);
  // A negative number, letters, too large a number and no number at all each leave the default of
  // 30, as if the line were not there.
  for (const char* bad : {"-1", "x", "100000", ""})
    EXPECT_EQ(ParseDesktopHabits(std::string("Vantrel desktop 1\non-loan-days ") + bad + "\n").on_loan_days, 30) << bad;
}

TEST(DesktopHabits, MissingOrDamagedFileGivesWhatItCanAndNeverFails) {
  TempDir dir;
  // The folder is still empty here, so this is the start without a file.
  EXPECT_EQ(LoadDesktopHabits(dir.path()).outcome, DesktopHabits());

  // The first line decides whether anything is read: without it even good window and recent lines
  // are ignored. After it each line stands alone, so a bad window line costs the window and not
  // the paths. Of seven paths the first six are kept, as the list is written most recent first.
  struct Case {
    const char* name;
    std::string text;
    std::optional<ScreenRect> window;
    std::vector<std::string> recent;
  } cases[] = {
      {"empty", "", std::nullopt, {}},
      {"not ours", "window 1 2 300 400\nrecent /a.ZOR\n", std::nullopt, {}},
      {"binary", std::string("\0\xff\x01window", 9), std::nullopt, {}},
      {"window line of letters", "Vantrel desktop 1\nwindow a b c d\nrecent /a.ZOR\n", std::nullopt, {"/a.ZOR"}},
      {"window with three numbers", "Vantrel desktop 1\nwindow 1 2 300\n", std::nullopt, {}},
      {"window with five numbers", "Vantrel desktop 1\nwindow 1 2 300 400 5\n", std::nullopt, {}},
      {"window of no size", "Vantrel desktop 1\nwindow 1 2 0 -5\n", std::nullopt, {}},
      {"window a world away", "Vantrel desktop 1\nwindow 99999999 2 300 400\n", std::nullopt, {}},
      {"written on another system",
       "Vantrel desktop 1\r\nwindow 1 2 300 400\r\nrecent /a.ZOR\r\n",
       ScreenRect{1, 2, 300, 400},
       {"/a.ZOR"}},
      {"cut off in the last line",
       "Vantrel desktop 1\nwindow 1 2 300 400\nrecent /a.Z",
       ScreenRect{1, 2, 300, 400},
       {"/a.Z"}},
      {"relative, empty and repeated paths",
       "Vantrel desktop 1\nrecent lib.ZOR\nrecent \nrecent /a.ZOR\nrecent /a.ZOR\n",
       std::nullopt,
       {"/a.ZOR"}},
      {"unknown lines", "Vantrel desktop 1\ncolour blue\nnonsense\nrecent /a.ZOR\n", std::nullopt, {"/a.ZOR"}},
      {"too many paths",
       "Vantrel desktop 1\nrecent /1\nrecent /2\nrecent /3\nrecent /4\nrecent /5\nrecent /6\nrecent /7\n",
       std::nullopt,
       {"/1", "/2", "/3", "/4", "/5", "/6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Goes through a real file, so that reading it is tested along with the parsing.
    WriteBytes(dir.file(kDesktopHabitsFile), c.text);
    DesktopHabits got = LoadDesktopHabits(dir.path()).outcome;
    EXPECT_EQ(got.window, c.window);
    EXPECT_EQ(got.recent, c.recent);
  }

  // A huge file is not ours either.
  WriteBytes(dir.file(kDesktopHabitsFile), "Vantrel desktop 1\nrecent /a.ZOR\n" + std::string(100000, 'x'));
  // The start of the file is well formed, yet not even its path is taken: the size alone rules it
  // out.
  EXPECT_EQ(LoadDesktopHabits(dir.path()).outcome, DesktopHabits());
  // Nor is a folder of that name.
  fs::remove(dir.file(kDesktopHabitsFile));
  // The file had to be removed first, as a folder cannot be made under a name in use.
  fs::create_directory(dir.file(kDesktopHabitsFile));
  EXPECT_EQ(LoadDesktopHabits(dir.path()).outcome, DesktopHabits());
}

TEST(DesktopHabits, RecentLibrariesAreMostRecentFirstWithoutRepeatsAndAtMostSix) {
  std::vector<std::string> recent;
  // Naming the first library again moves it to the front instead of adding it: 3, 2, 1 becomes 1,
  // 3, 2.
  for (const char* p : {"/1.ZOR", "/2.ZOR", "/3.ZOR", "/1.ZOR"}) RememberLibrary(recent, p);
  EXPECT_EQ(recent, (std::vector<std::string>{"/1.ZOR", "/3.ZOR", "/2.ZOR"}));
  // Four more would make seven entries, so the oldest, /2.ZOR, drops off the end.
  for (const char* p : {"/4.ZOR", "/5.ZOR", "/6.ZOR", "/7.ZOR"}) RememberLibrary(recent, p);
  EXPECT_EQ(recent, (std::vector<std::string>{"/7.ZOR", "/6.ZOR", "/5.ZOR", "/4.ZOR", "/1.ZOR", "/3.ZOR"}));
  // Paths the file cannot hold are not taken.
  RememberLibrary(recent, "");
  // A recent entry is one line of the file, so a path with a line break would come back cut in
  // two.
  RememberLibrary(recent, "/two\nlines.ZOR");
  RememberLibrary(recent, "relative.ZOR");
  EXPECT_EQ(recent.front(), "/7.ZOR");
  ForgetLibrary(recent, "/5.ZOR");
  // Forgetting a path that is not in the list changes nothing; the comparison below checks the
  // whole list after all five calls.
  ForgetLibrary(recent, "/not-there.ZOR");
  EXPECT_EQ(recent, (std::vector<std::string>{"/7.ZOR", "/6.ZOR", "/4.ZOR", "/1.ZOR", "/3.ZOR"}));
}

TEST(DesktopHabits, OneLibraryReachedTwoWaysIsOneEntry) {
  TempDir dir;
  fs::create_directory(dir.path() / "sub");
  WriteBytes(dir.file("sub/LIB.ZOR"), "xx");
  fs::create_directory_symlink(dir.path() / "sub", dir.path() / "link");
  // The expected path is resolved as well, since the temporary folder may itself be reached
  // through a link on some systems.
  const std::string real = fs::canonical(dir.path() / "sub" / "LIB.ZOR").string();
  // The same file by its plain path, through dots, through a linked folder and relative to the
  // folder given as the second argument. All must give one text, or the recent list would show the
  // library several times.
  for (const std::string& way :
       {(dir.path() / "sub" / "LIB.ZOR").string(), (dir.path() / "sub/./../sub/LIB.ZOR").string(),
        (dir.path() / "link/LIB.ZOR").string(), std::string("sub/LIB.ZOR")}) {
    SCOPED_TRACE(way);
    EXPECT_EQ(NormaliseLibraryPath(way, dir.path()), real);
  }
  // A library that is gone keeps a clean absolute path.
  EXPECT_EQ(NormaliseLibraryPath("/no/such/../where/LIB.ZOR", "/"), "/no/where/LIB.ZOR");
  // An empty path stays empty and does not turn into the base folder.
  EXPECT_EQ(NormaliseLibraryPath("", dir.path()), "");
}

TEST(DesktopHabits, RememberedWindowGoesOnlyWhereAScreenIs) {
  // The two screens touch: the first covers x from 0 up to 1920, where the second begins and runs
  // to 3200.
  const ScreenRect left{0, 0, 1920, 1050};
  const ScreenRect right{1920, 0, 1280, 1000};
  const std::vector<ScreenRect> both{left, right};
  // A window past an edge is moved, keeping its size: 1500 + 1040 passes 1920, so x becomes 880,
  // and 700 + 680 passes 1050, so y becomes 370. Across two screens, 220 of its 1040 columns lie
  // on the first and 820 on the second, so it moves to x 1920. Only when larger than the screen is
  // it shrunk.
  struct Case {
    const char* name;
    ScreenRect saved;
    std::vector<ScreenRect> screens;
    // Empty when no place is given. That includes a window showing only a corner 40 wide and 30
    // high, which is not pulled back.
    std::optional<ScreenRect> placed;
  } cases[] = {
      {"wholly on the first screen", {100, 80, 1040, 680}, both, ScreenRect{100, 80, 1040, 680}},
      {"wholly on the second screen", {2000, 100, 1040, 680}, both, ScreenRect{2000, 100, 1040, 680}},
      {"on the second screen, now unplugged", {2000, 100, 1040, 680}, {left}, std::nullopt},
      {"far off every screen", {-5000, -5000, 1040, 680}, both, std::nullopt},
      {"only a sliver showing", {1880, 1020, 1040, 680}, {left}, std::nullopt},
      {"partly off the edge: pulled back", {1500, 700, 1040, 680}, {left}, ScreenRect{880, 370, 1040, 680}},
      {"above the top: pulled down", {100, -300, 1040, 680}, {left}, ScreenRect{100, 0, 1040, 680}},
      {"across two screens: onto the one it covers most", {1700, 50, 1040, 680}, both, ScreenRect{1920, 50, 1040, 680}},
      {"larger than today's screen: made to fit", {0, 0, 2500, 1400}, {left}, ScreenRect{0, 0, 1920, 1050}},
      {"larger than the screen it is on", {1900, 0, 2500, 1400}, {right}, ScreenRect{1920, 0, 1280, 1000}},
      {"no screens at all", {100, 80, 1040, 680}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlaceOnScreens(c.saved, c.screens), c.placed);
  }
}

}  // namespace
}  // namespace vantrel
