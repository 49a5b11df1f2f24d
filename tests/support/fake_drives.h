#pragma once
// Drives with diskettes of a fixed capacity in drives A: and B:, and one fixed
// free space for every other folder. A diskette's free bytes are its capacity less
// the bytes of the files in its folder, so a test sees a diskette fill as it writes.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "common/drives.h"

namespace vantrel::testing {

struct FakeDiskette {
  static constexpr int64_t kCapacity = 1457664;  // an empty 1.44 MB diskette
  std::string folder;  // where its files go (a test's temporary folder); empty holds none
  std::string label = "DISKETTE";
  int64_t capacity = kCapacity;
  bool read_only = false;
};

class FakeDrives : public Drives {
 public:
  // How many of `diskettes` are in their drives, A: first.
  int floppies = 1;
  std::array<FakeDiskette, 2> diskettes;
  // The space of every folder that is not a diskette's.
  int64_t free = int64_t(1) << 40;
  int64_t total = int64_t(1) << 41;
  // Every folder whose space was asked for, in order.
  std::vector<std::string> asked;

  std::vector<Volume> removable_volumes() override {
    std::vector<Volume> volumes;
    for (int i = 0; i < floppies && i < 2; ++i) volumes.push_back(VolumeOf(diskettes[i]));
    return volumes;
  }

  Result<Volume> folder_volume(const std::string& folder) override {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
      return {{}, Status::Error("the folder " + folder + " cannot be opened (no such folder).")};
    for (const FakeDiskette& d : diskettes)
      if (!d.folder.empty() && d.folder == folder) return {VolumeOf(d), Status::Ok()};
    return {{std::filesystem::path(folder).filename().string(), folder, space(folder), false}, Status::Ok()};
  }

  Space space(const std::string& folder) override {
    asked.push_back(folder);
    for (const FakeDiskette& d : diskettes)
      if (!d.folder.empty() && d.folder == folder) return {d.capacity - BytesIn(d.folder), d.capacity};
    return {free, total};
  }

 private:
  static int64_t BytesIn(const std::string& folder) {
    int64_t bytes = 0;
    std::error_code ec;
    if (folder.empty()) return 0;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec)) bytes += static_cast<int64_t>(it->file_size(ec));
    return bytes;
  }

  static Volume VolumeOf(const FakeDiskette& d) {
    return {d.label, d.folder, {d.capacity - BytesIn(d.folder), d.capacity}, d.read_only};
  }
};

}  // namespace vantrel::testing
