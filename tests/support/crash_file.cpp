// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/crash_file.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

namespace vantrel::testing {
namespace {

// Kills the calling process part-way through its writes, to show what a crash leaves on disk.
// KillAtEveryWrite forks a child through RunUntilKilled for each value of `fatal`; in it, files
// from KillingOpener count down one shared counter and raise SIGKILL when it reaches zero. The
// parent then checks the files the child left.
class KillingFile : public BlockFile {
 public:
  KillingFile(std::unique_ptr<BlockFile> inner, std::shared_ptr<int> writes_left)
      : inner_(std::move(inner)), writes_left_(std::move(writes_left)) {}
  ssize_t read_at(void* buf, size_t n, int64_t offset) override { return inner_->read_at(buf, n, offset); }
  ssize_t write_at(const void* buf, size_t n, int64_t offset) override {
    // The signal comes before the inner write: with 3, two writes reach the file and the third
    // does not. A counter that starts at 0 fails the first test and never kills.
    if (*writes_left_ > 0 && --*writes_left_ == 0) ::raise(SIGKILL);
    return inner_->write_at(buf, n, offset);
  }
  int64_t size() override { return inner_->size(); }
  bool sync() override { return inner_->sync(); }
  bool writable() const override { return inner_->writable(); }
  bool same_file_as(const std::string& path) override { return inner_->same_file_as(path); }
  LockResult lock(int64_t offset, LockKind kind) override { return inner_->lock(offset, kind); }
  LockResult locked_elsewhere(int64_t offset) override { return inner_->locked_elsewhere(offset); }

 private:
  std::unique_ptr<BlockFile> inner_;
  std::shared_ptr<int> writes_left_;
};

}  // namespace

FileOpener KillingOpener(int fatal_write) {
  auto left = std::make_shared<int>(fatal_write);
  return [left](const std::string& path, bool create) -> OpenedFile {
    auto inner = PosixFile::Open(path, create);
    if (!inner.outcome) return {nullptr, inner.status};
    return {std::make_unique<KillingFile>(std::move(inner.outcome), left), Status::Ok()};
  };
}

bool RunUntilKilled(const std::function<void()>& work) {
  pid_t pid = ::fork();
  if (pid == 0) {
    // Leaving by _exit keeps exit handlers and the test framework's teardown from running in the
    // copy.
    work();
    ::_exit(0);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return false;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

int KillAtEveryWrite(const std::function<void()>& prepare, const std::function<void(int fatal)>& command,
                     const std::function<void(int fatal, bool killed)>& check) {
  for (int fatal = 1; fatal <= kMaxKills; ++fatal) {
    prepare();
    const bool killed = RunUntilKilled([&] { command(fatal); });
    check(fatal, killed);
    // A command of three writes is killed in runs 1 to 3 and gets through in run 4, giving 3.
    if (!killed) return fatal - 1;
  }
  return -1;
}

}  // namespace vantrel::testing
