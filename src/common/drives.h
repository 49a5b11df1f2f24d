// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drive information the commands need: the removable volumes that stand in for
// the diskette drives A: and B:, a folder the user may choose in a volume's place,
// and the space of the file system holding a folder. There is no "current drive":
// a command asks about the folder it is going to write in.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/status.h"

namespace vantrel {

// Space of a file system; -1 where it cannot be told.
struct Space {
  int64_t free_bytes = -1;  // what an ordinary user may still write
  int64_t total_bytes = -1;
  // The allocation unit: every file takes a whole number of them (512 bytes on a
  // diskette, 4 KiB or more on most sticks and disks); 0 where it cannot be told.
  int64_t unit_bytes = 0;
};

// What stands behind a diskette drive letter: a removable volume or a chosen folder.
struct Volume {
  std::string label;        // the volume's label, or the folder's name
  std::string mount_point;  // the folder holding its files (the diskette's root)
  Space space;
  bool read_only = false;
};

class Drives {
 public:
  virtual ~Drives() = default;

  // The removable volumes mounted now, at most two, in the order they take the
  // letters left free by chosen folders.
  virtual std::vector<Volume> removable_volumes() = 0;
  // The volume a folder makes, or why it cannot serve (missing, not a folder).
  virtual Result<Volume> folder_volume(const std::string& folder) = 0;
  // Space of the file system holding `folder`.
  virtual Space space(const std::string& folder) = 0;

  // Makes `folder` stand in for drive `letter` ('A' or 'B'); an empty folder gives
  // the letter back to the removable volumes.
  void choose_folder(char letter, std::string folder);
  const std::string& chosen_folder(char letter) const;
  // Selecting drive `letter`: what is behind it now, with its space; when nothing
  // is, a message fit to show the user ("Drive A: is not ready: ...").
  Result<Volume> drive(char letter);
  // Number of diskette drives: letters with something behind them.
  int floppy_count();

 private:
  std::array<std::string, 2> chosen_;
};

}  // namespace vantrel
