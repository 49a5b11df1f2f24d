// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/failing_file_ops.h"

#include <cerrno>

namespace vantrel::testing {

// Fails chosen file operations with a fitting errno, without making the real call, and passes the
// others to FileOps. write and pwrite share one counter: with fail_write_at 2, a write succeeds
// and the pwrite after it fails. Later ones go through again, as only the equal count fails.
ssize_t FailingFileOps::write(int fd, const void* data, size_t n) {
  if (++writes == fail_write_at) {
    errno = ENOSPC;
    return -1;
  }
  return FileOps::write(fd, data, n);
}

ssize_t FailingFileOps::pwrite(int fd, const void* data, size_t n, off_t offset) {
  if (++writes == fail_write_at) {
    errno = ENOSPC;
    return -1;
  }
  return FileOps::pwrite(fd, data, n, offset);
}

int FailingFileOps::fsync(int fd) {
  if (fail_fsync) {
    errno = EIO;
    return -1;
  }
  return FileOps::fsync(fd);
}

int FailingFileOps::rename(const std::string& from, const std::string& to) {
  if (fail_rename) {
    errno = EXDEV;
    return -1;
  }
  return FileOps::rename(from, to);
}

int FailingFileOps::fsync_folder(const std::string& folder) {
  // Recorded before the failure test, so a refused flush is listed too.
  folders_flushed.push_back(folder);
  if (fail_folder_fsync) {
    errno = EIO;
    return -1;
  }
  return FileOps::fsync_folder(folder);
}

int FailingFileOps::copy_attributes(const std::string& from, int to_fd) {
  attributes_copied_from.push_back(from);
  if (fail_attribute_copy) {
    errno = ENOSPC;
    return -1;
  }
  return FileOps::copy_attributes(from, to_fd);
}

}  // namespace vantrel::testing
