#pragma once
// Fault injection for whole-file writes: the n-th write fails (disk full), or
// the flush, or the rename. Everything else goes to the real file system.
#include "storage/output_file.h"

namespace vantrel::testing {

class FailingFileOps : public FileOps {
 public:
  int fail_write_at = 0;  // 1-based write call that fails with ENOSPC; 0 never
  bool fail_fsync = false;
  bool fail_rename = false;
  int writes = 0;

  ssize_t write(int fd, const void* data, size_t n) override;
  int fsync(int fd) override;
  int rename(const std::string& from, const std::string& to) override;
};

}  // namespace vantrel::testing
