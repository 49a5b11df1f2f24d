// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/quit_signals.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantrel {
namespace {

// Turns a process signal into an ordinary event: OnSignal writes one byte into a socket pair, and
// the notifier on the other end reads it in the event loop and runs the callback. The pair is
// global because a signal handler receives no object, so one QuitSignals may live at a time.
int g_pipe[2] = {-1, -1};

void OnSignal(int) {
  char byte = 1;
  // Only async-signal-safe work here; the interface thread does the rest.
  [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> close) : close_(std::move(close)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) return;
  notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char byte;
    [[maybe_unused]] ssize_t n = ::read(g_pipe[0], &byte, 1);
    if (close_) close_();
  });
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

QuitSignals::~QuitSignals() {
  // Default handling returns before the sockets close, so a later signal finds no handler writing
  // to them.
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
  if (g_pipe[0] >= 0) ::close(g_pipe[0]);
  if (g_pipe[1] >= 0) ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

}  // namespace vantrel
