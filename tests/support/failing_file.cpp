#include "support/failing_file.h"

#include <cerrno>

namespace vantrel::testing {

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
  --budget_->writes_left;
  return inner_->write_at(buf, n, offset);
}

FileOpener FailingOpener(std::shared_ptr<WriteBudget> budget) {
  return [budget](const std::string& path, bool create, std::string* error) -> std::unique_ptr<BlockFile> {
    auto inner = PosixFile::Open(path, create, error);
    if (!inner) return nullptr;
    return std::make_unique<FailingFile>(std::move(inner), budget);
  };
}

}  // namespace vantrel::testing
