// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/no_hang.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace vantrel::testing {

// Runs the work in a forked child that sends its text back through a pipe, while the parent
// collects it until end of file or the deadline. End of file is the sign that the child is done,
// so the parent must close its own write end before reading. The child is reaped in either case.
std::optional<std::string> RunWithin(std::chrono::milliseconds limit, const std::function<std::string()>& work) {
  int answer[2];
  // Close-on-exec keeps a program started by the work from holding the pipe open after the child
  // has ended.
  if (::pipe2(answer, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(answer[0]);
    ::close(answer[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::setpgid(0, 0);
    ::close(answer[0]);
    const std::string text = work();
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(answer[1], text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::_exit(0);  // no test framework teardown in the copy
  }
  ::setpgid(child, child);  // either side may get there first
  ::close(answer[1]);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string text;
  bool ended = false;
  while (!ended) {
    // Worked out afresh each round, so neither signals nor text arriving in pieces extend the
    // limit.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{answer[0], POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buf[4096];
    const ssize_t n = ::read(answer[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended = true;  // the child closed its end: it is done
    } else {
      text.append(buf, static_cast<size_t>(n));
    }
  }
  ::close(answer[0]);
  // Must come before waitpid, which would otherwise wait on the hung child without a bound.
  if (!ended) ::kill(-child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ended) return std::nullopt;
  return text;
}

}  // namespace vantrel::testing
