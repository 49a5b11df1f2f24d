// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fault injection for whole-file writes: the n-th write fails (disk full), or
// the flush, or the rename, or the folder's flush, or the attribute copy. The
// folders flushed and the files whose attributes were copied are recorded.
// Everything else goes to the real file system.
#include <string>
#include <vector>

#include "storage/output_file.h"

namespace vantrel::testing {

class FailingFileOps : public FileOps {
 public:
  int fail_write_at = 0;  // 1-based write (or pwrite) call that fails with ENOSPC; 0 never
  bool fail_fsync = false;
  bool fail_rename = false;
  bool fail_folder_fsync = false;
  bool fail_attribute_copy = false;
  int writes = 0;
  std::vector<std::string> folders_flushed;
  std::vector<std::string> attributes_copied_from;

  // Writes over a written part count as writes too.
  ssize_t write(int fd, const void* data, size_t n) override;
  ssize_t pwrite(int fd, const void* data, size_t n, off_t offset) override;
  int fsync(int fd) override;
  int rename(const std::string& from, const std::string& to) override;
  int fsync_folder(const std::string& folder) override;
  int copy_attributes(const std::string& from, int to_fd) override;
};

}  // namespace vantrel::testing
