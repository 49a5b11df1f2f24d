// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/failing_file.h"

#include <cerrno>

namespace vantrel::testing {

// Hands reads and writes to the real file until the shared budget is used up, then fails them with
// errno set and the file untouched. With writes_left at 2, two writes succeed over all files of
// one FailingOpener together.
ssize_t FailingFile::read_at(void* buf, size_t n, int64_t offset) {
  if (budget_->reads_left <= 0) {
    errno = EIO;
    return -1;
  }
  --budget_->reads_left;
  return inner_->read_at(buf, n, offset);
}

ssize_t FailingFile::write_at(const void* buf, size_t n, int64_t offset) {
  if (budget_->writes_left <= 0) {
    ++budget_->failed;
    errno = ENOSPC;
    return -1;
  }
  // Spent before the inner call, so a write the real file refuses counts too.
  --budget_->writes_left;
  return inner_->write_at(buf, n, offset);
}

FileOpener FailingOpener(std::shared_ptr<WriteBudget> budget) {
  return [budget](const std::string& path, bool create) -> OpenedFile {
    auto inner = PosixFile::Open(path, create);
    if (!inner.outcome) return {nullptr, inner.status};
    return {std::make_unique<FailingFile>(std::move(inner.outcome), budget), Status::Ok()};
  };
}

}  // namespace vantrel::testing
