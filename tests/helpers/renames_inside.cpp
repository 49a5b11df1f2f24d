// SPDX-License-Identifier: GPL-3.0-or-later
// LD_PRELOAD shim: a rename whose new name lies outside the folder
// RENAMES_INSIDE is refused (EPERM) and told on stderr, so a test that plants a
// link to a device can never have a faulty build replace the device itself,
// even when the tests run as root.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename Fn>
Fn Real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

bool Inside(const char* to) {
  const char* folder = std::getenv("RENAMES_INSIDE");
  if (!folder) return true;
  char want[PATH_MAX], got[PATH_MAX];
  std::string parent(to);
  const size_t slash = parent.rfind('/');
  parent = slash == std::string::npos ? "." : slash == 0 ? "/" : parent.substr(0, slash);
  return ::realpath(folder, want) && ::realpath(parent.c_str(), got) && std::strcmp(want, got) == 0;
}

int Refused(const char* to) {
  std::fprintf(stderr, "renames_inside: refused a rename to %s\n", to);
  errno = EPERM;
  return -1;
}

}  // namespace

extern "C" {

int rename(const char* from, const char* to) {
  static const auto real = Real<int (*)(const char*, const char*)>("rename");
  return Inside(to) ? real(from, to) : Refused(to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
  if (to_dir != AT_FDCWD && to[0] != '/') return Refused(to);
  return Inside(to) ? real(from_dir, from, to_dir, to) : Refused(to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  if (to_dir != AT_FDCWD && to[0] != '/') return Refused(to);
  return Inside(to) ? real(from_dir, from, to_dir, to, flags) : Refused(to);
}

}  // extern "C"
