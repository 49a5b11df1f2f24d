// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/plain_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vantrel {

// Opens a path without waiting on it and accepts the descriptor only for a regular file, otherwise
// giving a reason in words. OpenPlainFile hands the descriptor to CheckPlainFile, so the file
// examined is the very one read later, whatever happens to the path meanwhile.
const char* FileKind(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFREG: return "a file";
    case S_IFDIR: return "a folder";
    case S_IFLNK: return "a symbolic link";
    case S_IFIFO: return "a named pipe";
    case S_IFSOCK: return "a socket";
    case S_IFCHR:
    case S_IFBLK: return "a device";
    default: return "something other than a file";
  }
}

std::string NotAPlainFile(mode_t mode) {
  if (S_ISREG(mode)) return {};
  return std::string("it is ") + FileKind(mode) + ", not a file";
}

std::string CheckPlainFile(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::strerror(errno);
  if (std::string why = NotAPlainFile(st.st_mode); !why.empty()) return why;
  // The current flags are fetched first so that only O_NONBLOCK is cleared and the others stay
  // set.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return std::strerror(errno);
  return {};
}

int OpenPlainFile(const std::string& path, int flags, std::string& why) {
  why.clear();
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    // O_NOFOLLOW met a link.
    why = err == ELOOP && (flags & O_NOFOLLOW) ? NotAPlainFile(S_IFLNK) : std::strerror(err);
    // Building the message may have changed errno, and callers such as ReadFileStart compare it
    // with ENOENT.
    errno = err;
    return -1;
  }
  why = CheckPlainFile(fd);
  if (why.empty()) return fd;
  ::close(fd);
  // Set after close(), so a refused file is not mistaken for a missing one.
  errno = EINVAL;
  return -1;
}

}  // namespace vantrel
