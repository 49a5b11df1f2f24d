// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/timing_marks.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace vantrel {
namespace {

constexpr int kUnread = -2;
constexpr int kOff = -1;
int mark_fd = kUnread;

int OpenMarks() {
  const char* target = std::getenv("VANTREL_TIMING");
  if (!target || !*target) return kOff;
  if (std::string(target) == "2") return STDERR_FILENO;
  // Appending: the script reads the file while the program writes it, and
  // every line lands whole after the ones before.
  const int fd = ::open(target, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  return fd >= 0 ? fd : kOff;
}

}  // namespace

void TimingMark(const std::string& name) {
  if (mark_fd == kOff) return;
  if (mark_fd == kUnread) {
    mark_fd = OpenMarks();
    if (mark_fd == kOff) return;
  }
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  char stamp[32];
  const int n =
      std::snprintf(stamp, sizeof stamp, "%lld ", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  std::string line(stamp, static_cast<size_t>(n));
  line += name;
  line += '\n';
  // A mark that cannot be written is lost; the program goes on.
  [[maybe_unused]] const ssize_t written = ::write(mark_fd, line.data(), line.size());
}

void ResetTimingMarks() {
  if (mark_fd > STDERR_FILENO) ::close(mark_fd);
  mark_fd = kUnread;
}

}  // namespace vantrel
