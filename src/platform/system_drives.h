#pragma once
// Drives of this machine: removable volumes mounted under /media, /run/media or
// /mnt stand in for the diskette drives; free space comes from statvfs.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/drives.h"

namespace vantrel {

// The distinct devices, at most two (A: and B:), among `mounts` (the text of
// /proc/self/mounts) that are mounted under /media, /run/media or /mnt and that
// `removable` accepts. A fixed disk mounted there is not a diskette.
int CountRemovableVolumes(std::string_view mounts, const std::function<bool(const std::string& device)>& removable);

// Whether the kernel marks the disk holding block device `name` ("sdb1" or "sdb")
// as removable; a partition is judged by its parent disk.
bool KernelMarksRemovable(const std::string& name, const std::filesystem::path& sys = "/sys");

class SystemDrives : public Drives {
 public:
  int floppy_count() override;
  int64_t free_bytes(const std::string& path) override;
};

}  // namespace vantrel
