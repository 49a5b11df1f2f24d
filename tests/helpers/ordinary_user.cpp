// SPDX-License-Identifier: GPL-3.0-or-later
// LD_PRELOAD shim: the permission bits stop the process as they stop an
// ordinary user, even when the tests run as root. Opening a file that has no
// write bit for writing (or no read bit for reading) fails with EACCES, as
// the kernel refuses a user; everything else goes through.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>

namespace {

bool Refused(int dirfd, const char* path, int flags) {
  struct stat st {};
  if (::fstatat(dirfd, path, &st, 0) != 0 || S_ISDIR(st.st_mode)) return false;
  const int access = flags & O_ACCMODE;
  return (access != O_WRONLY && (st.st_mode & 0444) == 0) || (access != O_RDONLY && (st.st_mode & 0222) == 0);
}

using OpenFn = int (*)(const char*, int, ...);
using OpenatFn = int (*)(int, const char*, int, ...);

template <typename Fn>
Fn Real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

mode_t ModeArgument(int flags, va_list ap) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(ap, int)) : 0;
}

int Refuse() {
  errno = EACCES;
  return -1;
}

}  // namespace

extern "C" {

#define VANTREL_OPEN_SHIM(name)                          \
  int name(const char* path, int flags, ...) {           \
    va_list ap;                                          \
    va_start(ap, flags);                                 \
    const mode_t mode = ModeArgument(flags, ap);         \
    va_end(ap);                                          \
    if (Refused(AT_FDCWD, path, flags)) return Refuse(); \
    static const OpenFn real = Real<OpenFn>(#name);      \
    return real(path, flags, mode);                      \
  }
#define VANTREL_OPENAT_SHIM(name)                         \
  int name(int dirfd, const char* path, int flags, ...) { \
    va_list ap;                                           \
    va_start(ap, flags);                                  \
    const mode_t mode = ModeArgument(flags, ap);          \
    va_end(ap);                                           \
    if (Refused(dirfd, path, flags)) return Refuse();     \
    static const OpenatFn real = Real<OpenatFn>(#name);   \
    return real(dirfd, path, flags, mode);                \
  }

VANTREL_OPEN_SHIM(open)
VANTREL_OPEN_SHIM(open64)
VANTREL_OPENAT_SHIM(openat)
VANTREL_OPENAT_SHIM(openat64)

}  // extern "C"
