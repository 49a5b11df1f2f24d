#include "support/failing_file_ops.h"

#include <cerrno>

namespace vantrel::testing {

ssize_t FailingFileOps::write(int fd, const void* data, size_t n) {
  if (++writes == fail_write_at) {
    errno = ENOSPC;
    return -1;
  }
  return FileOps::write(fd, data, n);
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

}  // namespace vantrel::testing
