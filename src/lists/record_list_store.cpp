// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/record_list_store.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace vantrel {

std::unique_ptr<char[]> ListBlockPool::Take() {
  std::lock_guard hold(lock_);
  if (kept_.empty()) return std::unique_ptr<char[]>(new char[kBlockBytes]);
  std::unique_ptr<char[]> block = std::move(kept_.back());
  kept_.pop_back();
  return block;
}

void ListBlockPool::Give(std::unique_ptr<char[]> block) {
  std::lock_guard hold(lock_);
  if (block && kept_.size() < kMostKept) kept_.push_back(std::move(block));
}

ListLineStore& ListLineStore::operator=(ListLineStore&& other) noexcept {
  if (this == &other) return *this;
  clear();
  pool_ = std::move(other.pool_);
  blocks_ = std::move(other.blocks_);
  next_ = other.next_;
  left_ = other.left_;
  other.blocks_.clear();
  other.next_ = nullptr;
  other.left_ = 0;
  return *this;
}

char* ListLineStore::NewBlock(size_t most) {
  // A line longer than a block gets a block of its own size, never pooled.
  if (pool_ && most <= ListBlockPool::kBlockBytes) {
    blocks_.push_back(pool_->Take());
    left_ = ListBlockPool::kBlockBytes;
  } else {
    const size_t size = std::max(ListBlockPool::kBlockBytes, most);
    blocks_.push_back(std::unique_ptr<char[]>(new char[size]));
    left_ = size;
  }
  next_ = blocks_.back().get();
  return next_;
}

std::string_view ListLineStore::Add(std::string_view line) {
  char* at = Room(line.size());
  if (!line.empty()) std::memcpy(at, line.data(), line.size());
  return Commit(at, line.size());
}

void ListLineStore::Absorb(ListLineStore&& other) {
  if (this == &other) return;
  // Added before this store's last block, which keeps taking lines.
  const auto at = blocks_.empty() ? blocks_.end() : blocks_.end() - 1;
  blocks_.insert(at, std::make_move_iterator(other.blocks_.begin()), std::make_move_iterator(other.blocks_.end()));
  other.blocks_.clear();
  other.next_ = nullptr;
  other.left_ = 0;
}

void ListLineStore::clear() {
  // A longer line's larger block serves later as one of the usual size.
  if (pool_)
    for (auto& b : blocks_) pool_->Give(std::move(b));
  blocks_.clear();
  next_ = nullptr;
  left_ = 0;
}

}  // namespace vantrel
