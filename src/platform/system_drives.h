#pragma once
// Drives of this machine: removable volumes mounted under /media, /run/media or
// /mnt stand in for the diskette drives; free space comes from statvfs.
#include "common/drives.h"

namespace vantrel {

class SystemDrives : public Drives {
 public:
  int floppy_count() override;
  int64_t free_bytes(const std::string& path) override;
};

}  // namespace vantrel
