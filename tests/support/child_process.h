// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A program started by a test as a process of its own (another station, the
// command-line tool), with its standard input, output and error on pipes.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace vantrel::testing {

class ChildProcess {
 public:
  // Starts argv[0] with `argv`, and `environment` ("NAME=value") added to this
  // process's environment, each replacing a variable of the same name there.
  // started() is false when it could not be started.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});
  ~ChildProcess();  // one still running is killed and reaped
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Writes one byte to its standard input.
  bool Send(char c = '.');
  // The next line of its standard output, without the line end; nothing once
  // it has closed its output.
  std::optional<std::string> ReadLine();
  // Waits until it stops (SIGSTOP, true) or ends (false).
  bool WaitStopped();
  // Waits until it ends: its exit code, or 128 + the signal that ended it.
  int Wait();
  void Signal(int sig);
  // Everything left on its standard output and error; call after Wait().
  std::string RestOfOutput();
  std::string Errors();

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  bool ended_ = false;
  int exit_code_ = -1;
  std::string buffered_;
};

}  // namespace vantrel::testing
