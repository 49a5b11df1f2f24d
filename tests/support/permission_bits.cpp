// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/permission_bits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vantrel::testing {
namespace {

// Whether the bits of an existing `path` refuse the access; false when there
// is nothing there (the real call then says so).
bool Refused(const char* path, bool read, bool write) {
  struct stat st {};
  if (::stat(path, &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return (read && (st.st_mode & 0444) == 0) || (write && (st.st_mode & 0222) == 0);
}

}  // namespace

int OpenAsOrdinaryUser(const char* path, int flags, mode_t mode) {
  const int access = flags & O_ACCMODE;
  if (Refused(path, access != O_WRONLY, access != O_RDONLY)) {
    errno = EACCES;
    return -1;
  }
  return ::open(path, flags, mode);
}

int OrdinaryUserFileOps::access(const std::string& path, int mode) {
  if (Refused(path.c_str(), (mode & R_OK) != 0, (mode & W_OK) != 0)) {
    errno = EACCES;
    return -1;
  }
  return FileOps::access(path, mode);
}

}  // namespace vantrel::testing
