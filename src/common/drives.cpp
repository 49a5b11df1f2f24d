// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/drives.h"

#include <cctype>

namespace vantrel {

namespace {

// Resolves a diskette letter of either case to what stands behind it. A folder chosen for the
// letter wins, and only without one are the mounted removable volumes asked. Other letters give
// index -1, which is tested before chosen_ is touched.
int LetterIndex(char letter) {
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  return upper == 'A' ? 0 : upper == 'B' ? 1 : -1;
}

}  // namespace

void Drives::choose_folder(char letter, std::string folder) {
  const int i = LetterIndex(letter);
  if (i >= 0) chosen_[i] = std::move(folder);
}

const std::string& Drives::chosen_folder(char letter) const {
  // Static, so the reference returned for an unknown letter outlives the call.
  static const std::string none;
  const int i = LetterIndex(letter);
  return i >= 0 ? chosen_[i] : none;
}

Result<Volume> Drives::drive(char letter) {
  const int i = LetterIndex(letter);
  const std::string name = std::string(1, i == 1 ? 'B' : 'A') + ":";
  if (i < 0) return {{}, Status::Error(std::string("There is no diskette drive ") + letter + ":.")};
  if (!chosen_[i].empty()) {
    // A chosen folder that fails ends here with its reason; no removable volume takes its place.
    Result<Volume> r = folder_volume(chosen_[i]);
    if (!r.status) r.status = Status::Error("Drive " + name + " is not ready: " + r.status.message());
    return r;
  }
  // Volumes fill the letters that have no folder chosen, A: first.
  const int volume_index = i == 1 && chosen_[0].empty() ? 1 : 0;
  std::vector<Volume> volumes = removable_volumes();
  // With a folder on A: alone, B: gets volume 0; with none chosen, B: needs a second volume.
  if (volume_index < static_cast<int>(volumes.size())) return {volumes[volume_index], Status::Ok()};
  return {{},
          Status::Error("Drive " + name +
                        " is not ready: no removable disk is mounted and no folder is "
                        "chosen for it.")};
}

int Drives::floppy_count() {
  int n = 0;
  for (char letter : {'A', 'B'})
    if (drive(letter).status) ++n;
  return n;
}

}  // namespace vantrel
