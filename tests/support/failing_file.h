// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fault injection: a real file whose writes start failing (disk full) after a
// given number of successful ones; reads likewise fail with EIO when told to.
#include <memory>

#include "storage/block_file.h"

namespace vantrel::testing {

struct WriteBudget {
  int writes_left = 1 << 30;  // successful writes still allowed
  int failed = 0;             // writes refused so far
  int reads_left = 1 << 30;   // successful reads still allowed (EIO afterwards)
};

class FailingFile : public BlockFile {
 public:
  FailingFile(std::unique_ptr<BlockFile> inner, std::shared_ptr<WriteBudget> budget)
      : inner_(std::move(inner)), budget_(std::move(budget)) {}
  ssize_t read_at(void* buf, size_t n, int64_t offset) override;
  ssize_t write_at(const void* buf, size_t n, int64_t offset) override;
  int64_t size() override { return inner_->size(); }
  bool sync() override { return inner_->sync(); }
  bool writable() const override { return inner_->writable(); }
  bool same_file_as(const std::string& path) override { return inner_->same_file_as(path); }
  LockResult lock(int64_t offset, LockKind kind) override { return inner_->lock(offset, kind); }
  LockResult locked_elsewhere(int64_t offset) override { return inner_->locked_elsewhere(offset); }

 private:
  std::unique_ptr<BlockFile> inner_;
  std::shared_ptr<WriteBudget> budget_;
};

// An opener whose files share one write budget.
FileOpener FailingOpener(std::shared_ptr<WriteBudget> budget);

}  // namespace vantrel::testing
