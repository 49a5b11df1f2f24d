// LD_PRELOAD shim: a folder whose file system offers no byte-range locks.
// Every fcntl lock call fails with ENOLCK, as on a share mounted without
// them; every other fcntl call goes through.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {

bool IsLockCommand(int cmd) {
  switch (cmd) {
    case F_GETLK:
    case F_SETLK:
    case F_SETLKW:
    case F_OFD_GETLK:
    case F_OFD_SETLK:
    case F_OFD_SETLKW: return true;
    default: return false;
  }
}

using FcntlFn = int (*)(int, int, ...);

FcntlFn Real(const char* name) {
  void* f = dlsym(RTLD_NEXT, name);
  if (!f) f = dlsym(RTLD_NEXT, "fcntl");
  return reinterpret_cast<FcntlFn>(f);
}

int Refuse() {
  errno = ENOLCK;
  return -1;
}

}  // namespace

extern "C" {

// The third argument, when there is one, is an int or a pointer; passing it on
// as a pointer is how the C library itself forwards it.
int fcntl(int fd, int cmd, ...) {
  va_list ap;
  va_start(ap, cmd);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  static const FcntlFn real = Real("fcntl");
  return IsLockCommand(cmd) ? Refuse() : real(fd, cmd, arg);
}

int fcntl64(int fd, int cmd, ...) {
  va_list ap;
  va_start(ap, cmd);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  static const FcntlFn real = Real("fcntl64");
  return IsLockCommand(cmd) ? Refuse() : real(fd, cmd, arg);
}

}  // extern "C"
