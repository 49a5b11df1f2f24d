// SPDX-License-Identifier: GPL-3.0-or-later
// LD_PRELOAD shim: the process stops itself (SIGSTOP) just before its first
// write to a file, so a test can act while a command is part-way and then let
// it go on (SIGCONT) or kill it. STOP_AT_WRITE=commit waits for the step that
// makes the change take effect (a rename or a cut) instead of the first write.
#include <dlfcn.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<bool> stopped{false};

void StopOnce(bool commit_step) {
  const char* when = std::getenv("STOP_AT_WRITE");
  const bool at_commit = when && std::strcmp(when, "commit") == 0;
  if (at_commit && !commit_step) return;
  if (!stopped.exchange(true)) ::raise(SIGSTOP);
}

template <typename Fn>
Fn Real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  StopOnce(false);
  return real(fd, buf, n, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t offset) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  StopOnce(false);
  return real(fd, buf, n, offset);
}

ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t offset) {
  static const auto real = Real<ssize_t (*)(int, const struct iovec*, int, off_t)>("pwritev");
  StopOnce(false);
  return real(fd, iov, count, offset);
}

int ftruncate(int fd, off_t length) {
  static const auto real = Real<int (*)(int, off_t)>("ftruncate");
  StopOnce(true);
  return real(fd, length);
}

int ftruncate64(int fd, off64_t length) {
  static const auto real = Real<int (*)(int, off64_t)>("ftruncate64");
  StopOnce(true);
  return real(fd, length);
}

int truncate(const char* path, off_t length) {
  static const auto real = Real<int (*)(const char*, off_t)>("truncate");
  StopOnce(true);
  return real(path, length);
}

int rename(const char* from, const char* to) {
  static const auto real = Real<int (*)(const char*, const char*)>("rename");
  StopOnce(true);
  return real(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
  StopOnce(true);
  return real(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  StopOnce(true);
  return real(from_dir, from, to_dir, to, flags);
}

}  // extern "C"
