// SPDX-License-Identifier: GPL-3.0-or-later
// Which volume or folder stands behind the drive letters A: and B:, and what a
// drive that is not ready tells the user.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/fake_drives.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::FakeDrives;
using testing::TempDir;

// What a letter shows: the label behind it, or "-" when it is not ready.
std::string Behind(Drives& drives, char letter) {
  Result<Volume> r = drives.drive(letter);
  return r.status ? r.outcome.label : "-";
}

TEST(DrivesTest, VolumesFillTheLettersNoFolderIsChosenFor) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "FolderA");
  std::filesystem::create_directory(dir.path() / "FolderB");
  const std::string missing = dir.file("Gone");
  struct {
    int volumes;
    std::string folder_a, folder_b;
    const char* a;
    const char* b;
    int count;
  } cases[] = {
      {0, "", "", "-", "-", 0},
      {1, "", "", "STICK", "-", 1},
      {2, "", "", "STICK", "CARD", 2},
      {1, dir.file("FolderA"), "", "FolderA", "STICK", 2},
      {2, "", dir.file("FolderB"), "STICK", "FolderB", 2},
      {2, dir.file("FolderA"), dir.file("FolderB"), "FolderA", "FolderB", 2},
      // A chosen folder that has gone keeps its letter, not ready.
      {2, missing, "", "-", "STICK", 1},
  };
  for (auto& c : cases) {
    FakeDrives drives;
    drives.floppies = c.volumes;
    drives.diskettes[0].label = "STICK";
    drives.diskettes[1].label = "CARD";
    drives.choose_folder('A', c.folder_a);
    drives.choose_folder('b', c.folder_b);
    SCOPED_TRACE(std::to_string(c.volumes) + " volumes, A: " + c.folder_a + ", B: " + c.folder_b);
    EXPECT_EQ(Behind(drives, 'A'), c.a);
    EXPECT_EQ(Behind(drives, 'b'), c.b);
    EXPECT_EQ(drives.floppy_count(), c.count);
  }
}

TEST(DrivesTest, NotReadyTellsWhy) {
  TempDir dir;
  FakeDrives drives;
  drives.floppies = 0;
  Result<Volume> r = drives.drive('A');
  EXPECT_EQ(r.status.message(), "Drive A: is not ready: no removable disk is mounted and no folder is chosen for it.");
  drives.choose_folder('B', dir.file("Gone"));
  r = drives.drive('B');
  EXPECT_EQ(r.status.message(),
            "Drive B: is not ready: the folder " + dir.file("Gone") + " cannot be opened (no such folder).");
  EXPECT_EQ(drives.drive('C').status.message(), "There is no diskette drive C:.");
  // An empty folder gives the letter back to the volumes.
  drives.floppies = 1;
  drives.choose_folder('B', "");
  EXPECT_EQ(drives.chosen_folder('B'), "");
  EXPECT_EQ(Behind(drives, 'B'), "-");
  EXPECT_EQ(Behind(drives, 'A'), "DISKETTE");
}

TEST(DrivesTest, AFakeDisketteFillsAsFilesAreWritten) {
  TempDir dir;
  FakeDrives drives;
  drives.diskettes[0].folder = dir.path().string();
  auto space = [&] { return drives.drive('A').outcome.space; };
  EXPECT_EQ(space().free_bytes, 1457664);
  EXPECT_EQ(space().total_bytes, 1457664);
  testing::WriteBytes(dir.file("ZORBAKUP.1"), std::string(970 * 1500 + 1357, 'x'));
  // The file takes whole 512-byte sectors.
  EXPECT_EQ(space().free_bytes, 1457664 - 2845 * 512);
  EXPECT_EQ(space().total_bytes, 1457664);
  // Chosen as a folder, the diskette's folder still counts as the diskette.
  drives.choose_folder('B', dir.path().string());
  EXPECT_EQ(drives.drive('B').outcome.space.free_bytes, space().free_bytes);
}

}  // namespace
}  // namespace vantrel
