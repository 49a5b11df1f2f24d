// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drives with diskettes of a fixed capacity in drives A: and B:, and one fixed
// free space for every other folder. A diskette's free bytes are its capacity less
// the allocation units its files take (each file a whole number of them), so a
// test sees a diskette fill as it writes; writes through DisketteOps that would take
// more than the capacity fail as on a full disk.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/drives.h"
#include "storage/output_file.h"

namespace vantrel::testing {

struct FakeDiskette {
  static constexpr int64_t kCapacity = 1457664;  // an empty 1.44 MB diskette
  std::string folder;                            // where its files go (a test's temporary folder); empty holds none
  std::string label = "DISKETTE";
  int64_t capacity = kCapacity;
  int64_t unit = 512;  // a diskette's sector; a stick's 4096
  bool read_only = false;
};

inline int64_t WholeUnits(int64_t bytes, int64_t unit) { return unit > 1 ? (bytes + unit - 1) / unit * unit : bytes; }

class FakeDrives : public Drives {
 public:
  // How many of `diskettes` are in their drives, A: first.
  int floppies = 1;
  std::array<FakeDiskette, 2> diskettes;
  // The space of every folder that is not a diskette's.
  int64_t free = int64_t(1) << 40;
  int64_t total = int64_t(1) << 41;
  int64_t unit = 4096;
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
    if (const FakeDiskette* d = DisketteAt(folder)) return {VolumeOf(*d), Status::Ok()};
    return {{std::filesystem::path(folder).filename().string(), folder, space(folder), false}, Status::Ok()};
  }

  Space space(const std::string& folder) override {
    asked.push_back(folder);
    if (const FakeDiskette* d = DisketteAt(folder)) return SpaceOf(*d);
    return {free, total, unit};
  }

  // The diskette whose files go into `folder`, if any.
  const FakeDiskette* DisketteAt(const std::string& folder) const {
    for (const FakeDiskette& d : diskettes)
      if (!d.folder.empty() && d.folder == folder) return &d;
    return nullptr;
  }
  // The allocation units the files in a diskette's folder take.
  static int64_t BytesIn(const FakeDiskette& d) {
    int64_t bytes = 0;
    std::error_code ec;
    if (d.folder.empty()) return 0;
    for (auto it = std::filesystem::recursive_directory_iterator(d.folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec)) bytes += WholeUnits(static_cast<int64_t>(it->file_size(ec)), d.unit);
    return bytes;
  }

 private:
  static Space SpaceOf(const FakeDiskette& d) {
    return {std::max<int64_t>(d.capacity - BytesIn(d), 0), d.capacity, d.unit};
  }
  static Volume VolumeOf(const FakeDiskette& d) { return {d.label, d.folder, SpaceOf(d), d.read_only}; }
};

// File operations on which a diskette of `drives` is as full as its capacity
// says: a write that would take more fails with ENOSPC.
class DisketteOps : public FileOps {
 public:
  explicit DisketteOps(FakeDrives& drives) : drives_(drives) {}
  int create_exclusive(const std::string& path, mode_t mode) override {
    const int fd = FileOps::create_exclusive(path, mode);
    if (fd >= 0) paths_[fd] = path;
    return fd;
  }
  ssize_t write(int fd, const void* data, size_t n) override {
    auto it = paths_.find(fd);
    const FakeDiskette* d =
        it == paths_.end() ? nullptr : drives_.DisketteAt(std::filesystem::path(it->second).parent_path().string());
    struct stat st {};
    if (d && ::fstat(fd, &st) == 0) {
      const int64_t grows = WholeUnits(st.st_size + static_cast<int64_t>(n), d->unit) - WholeUnits(st.st_size, d->unit);
      if (FakeDrives::BytesIn(*d) + grows > d->capacity) {
        errno = ENOSPC;
        return -1;
      }
    }
    return FileOps::write(fd, data, n);
  }
  int close(int fd) override {
    paths_.erase(fd);
    return FileOps::close(fd);
  }

 private:
  FakeDrives& drives_;
  std::map<int, std::string> paths_;
};

}  // namespace vantrel::testing
