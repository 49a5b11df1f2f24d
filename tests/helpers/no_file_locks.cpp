// SPDX-License-Identifier: GPL-3.0-or-later
// LD_PRELOAD shim: a folder whose file system offers no byte-range locks.
// Every fcntl lock call fails with ENOLCK, as on a share mounted without
// them; every other fcntl call goes through. With NO_FILE_LOCKS_DELAY_MS set,
// every positioned read and write (each record the library reads or writes)
// takes that long first, as on a slow share.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <ctime>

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

long DelayMs() {
  static const long ms = [] {
    const char* text = std::getenv("NO_FILE_LOCKS_DELAY_MS");
    return text ? std::strtol(text, nullptr, 10) : 0L;
  }();
  return ms;
}

void SlowShare() {
  const long ms = DelayMs();
  if (ms <= 0) return;
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  const int saved = errno;
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
  errno = saved;
}

template <typename Fn>
Fn Next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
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

ssize_t pread(int fd, void* buf, size_t n, off_t offset) {
  static const auto real = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  SlowShare();
  return real(fd, buf, n, offset);
}

ssize_t pread64(int fd, void* buf, size_t n, off_t offset) {
  static const auto real = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread64");
  SlowShare();
  return real(fd, buf, n, offset);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) {
  static const auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  SlowShare();
  return real(fd, buf, n, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t offset) {
  static const auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
  SlowShare();
  return real(fd, buf, n, offset);
}

}  // extern "C"
