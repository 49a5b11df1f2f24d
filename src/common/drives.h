#pragma once
// Drive information the commands need: diskette drives and free space.
#include <cstdint>
#include <string>

namespace vantrel {

class Drives {
 public:
  virtual ~Drives() = default;
  // Number of diskette drives (removable volumes standing in for A: and B:).
  virtual int floppy_count() = 0;
  // Free bytes on the drive holding `path` (the working directory for "."); -1 unknown.
  virtual int64_t free_bytes(const std::string& path) = 0;
};

}  // namespace vantrel
