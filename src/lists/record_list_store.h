// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Storage for a record list's lines: blocks that never move, so that the
// lines' views stay valid as more are added, drawn from a pool of the list's
// own that keeps the blocks of lines given up for the lines built next.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace vantrel {

// Blocks of one size for one list's stores. A rebuilt or re-formatted list
// takes the blocks its old lines gave back, whose pages are already there
// rather than faulted in afresh for every build. Not shared between lists; the
// lock is for the two threads that build one list's two halves.
class ListBlockPool {
 public:
  static constexpr size_t kBlockBytes = 256 * 1024;
  // At most a full list's worth of lines is kept.
  static constexpr size_t kMostKept = 16;

  ListBlockPool() = default;
  ListBlockPool(const ListBlockPool&) = delete;
  ListBlockPool& operator=(const ListBlockPool&) = delete;

  // A block of kBlockBytes, kept or new.
  std::unique_ptr<char[]> Take();
  // Keeps the block for a later Take while fewer than kMostKept are kept.
  void Give(std::unique_ptr<char[]> block);
  size_t kept() const {
    std::lock_guard hold(lock_);
    return kept_.size();
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::unique_ptr<char[]>> kept_;
};

class ListLineStore {
 public:
  // Without a pool, every block is allocated afresh and freed with the store.
  ListLineStore() = default;
  explicit ListLineStore(std::shared_ptr<ListBlockPool> pool) : pool_(std::move(pool)) {}
  ~ListLineStore() { clear(); }
  ListLineStore(const ListLineStore&) = delete;
  ListLineStore& operator=(const ListLineStore&) = delete;
  ListLineStore(ListLineStore&& other) noexcept { *this = std::move(other); }
  // Gives this store's blocks back, then takes the other's blocks and its pool.
  ListLineStore& operator=(ListLineStore&& other) noexcept;

  // Room for a line of up to `most` bytes; Commit says how many it took.
  char* Room(size_t most) { return left_ >= most ? next_ : NewBlock(most); }
  std::string_view Commit(char* at, size_t used) {
    left_ -= used;
    next_ += used;
    return {at, used};
  }
  std::string_view Add(std::string_view line);
  // Takes the other store's blocks too (their lines stay where they are); the
  // other is left empty.
  void Absorb(ListLineStore&& other);
  // Gives the blocks back to the pool.
  void clear();

  const std::shared_ptr<ListBlockPool>& pool() const { return pool_; }

 private:
  char* NewBlock(size_t most);

  std::shared_ptr<ListBlockPool> pool_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  size_t left_ = 0;
};

}  // namespace vantrel
