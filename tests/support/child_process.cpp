// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

// Runs a program with its stdin, stdout and stderr on pipes, so that a test can feed it bytes,
// read its lines, and wait for it to stop or end. WaitStopped and Wait share ended_ and
// exit_code_, so a child reaped by one is not waited for again by the other. ReadLine and
// RestOfOutput share buffered_, which holds output read but not yet returned.
extern char** environ;

namespace vantrel::testing {

namespace {

// Blocks until every write end of the pipe is closed; a read error ends it like end of file,
// keeping what came so far.
std::string ReadAll(int fd) {
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  int in[2], out[2], err[2];
  // Close-on-exec leaves the child just the copies made on 0, 1 and 2. If it inherited the write
  // end of its own stdin, it would never see end of file there.
  if (::pipe2(in, O_CLOEXEC) != 0) return;
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<std::string> args = argv, env;
  // A variable given here replaces one of the same name: the child's loader
  // and sanitizer read the first, so the parent's (ASAN_OPTIONS under make
  // sanitize) must not stand in front of it.
  auto named = [](const std::string& e) { return e.substr(0, e.find('=') + 1); };
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    for (const std::string& given : environment) replaced = replaced || named(given) == named(entry);
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), environment.begin(), environment.end());
  // The pointers lead into the strings of args and env, so they are gathered once both vectors
  // have stopped growing.
  std::vector<char*> arg_ptrs, env_ptrs;
  for (std::string& a : args) arg_ptrs.push_back(a.data());
  arg_ptrs.push_back(nullptr);
  for (std::string& e : env) env_ptrs.push_back(e.data());
  env_ptrs.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, arg_ptrs.data(), env_ptrs.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  // The other methods test pid_ > 0 before they wait or signal, so it is set only after a
  // successful spawn.
  if (rc == 0) pid_ = pid;
}

ChildProcess::~ChildProcess() {
  // Killing first keeps the wait from hanging on a child that is still running or stopped; SIGKILL
  // ends both.
  if (pid_ > 0 && !ended_) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
  for (int fd : {in_, out_, err_})
    if (fd >= 0) ::close(fd);
}

bool ChildProcess::Send(char c) {
  // A child that has ended must not end the test through SIGPIPE.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  bool sent = ::write(in_, &c, 1) == 1;
  ::sigaction(SIGPIPE, &old, nullptr);
  return sent;
}

std::optional<std::string> ChildProcess::ReadLine() {
  for (;;) {
    // One read may bring several lines: after "a\nb\nc", two calls return "a" and "b", and "c"
    // stays buffered.
    if (size_t nl = buffered_.find('\n'); nl != std::string::npos) {
      std::string line = buffered_.substr(0, nl);
      buffered_.erase(0, nl + 1);
      return line;
    }
    char buf[512];
    ssize_t n = ::read(out_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // A last line without a newline is not returned here; it stays for RestOfOutput.
    if (n <= 0) return std::nullopt;
    buffered_.append(buf, static_cast<size_t>(n));
  }
}

bool ChildProcess::WaitStopped() {
  if (pid_ <= 0 || ended_) return false;
  int status = 0;
  // WUNTRACED makes waitpid report a stop as well as an end.
  while (::waitpid(pid_, &status, WUNTRACED) < 0)
    if (errno != EINTR) return false;
  if (WIFSTOPPED(status)) return true;
  ended_ = true;
  // Death by a signal is coded as 128 plus its number, so SIGKILL (9) gives 137.
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  while (!ended_) {
    int status = 0;
    if (::waitpid(pid_, &status, 0) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      ended_ = true;
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }
  return exit_code_;
}

void ChildProcess::Signal(int sig) {
  // Once the child is reaped its pid may belong to another process, so no signal is sent.
  if (pid_ > 0 && !ended_) ::kill(pid_, sig);
}

std::string ChildProcess::RestOfOutput() { return std::exchange(buffered_, {}) + ReadAll(out_); }
std::string ChildProcess::Errors() { return ReadAll(err_); }

}  // namespace vantrel::testing
