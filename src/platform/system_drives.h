// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drives of this machine: removable volumes mounted under /media, /run/media or
// /mnt stand in for the diskette drives; space comes from statvfs.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/drives.h"

namespace vantrel {

struct MountedVolume {
  std::string device;
  std::string mount_point;
  bool read_only = false;  // mounted "ro"
};

// The distinct devices, at most two (A: and B:), among `mounts` (the text of
// /proc/self/mounts) that are mounted under /media, /run/media or /mnt and that
// `removable` accepts, in the order they were mounted. A fixed disk mounted there
// is not a diskette.
std::vector<MountedVolume> RemovableMounts(std::string_view mounts,
                                           const std::function<bool(const std::string& device)>& removable);

// Whether the kernel marks the disk holding block device `name` ("sdb1" or "sdb")
// as removable; a partition is judged by its parent disk.
bool KernelMarksRemovable(const std::string& name, const std::filesystem::path& sys = "/sys");

// The label udev gives `device` (a name in `by_label`, /dev/disk/by-label, that
// leads to the same device); empty when it has none.
std::string VolumeLabel(const std::string& device, const std::filesystem::path& by_label = "/dev/disk/by-label");

class SystemDrives : public Drives {
 public:
  std::vector<Volume> removable_volumes() override;
  Result<Volume> folder_volume(const std::string& folder) override;
  Space space(const std::string& folder) override;
};

}  // namespace vantrel
