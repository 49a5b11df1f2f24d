// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Replacing every record of the library at once (sort, restore, imports): the
// new records are staged slot by slot in a temporary library beside the open
// one, and only the commit puts the new file in its place by rename. Until
// then, and after any failure, cancel or crash, the library is untouched.
// Other stations notice the new file the next time they refresh the count.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "storage/block_file.h"
#include "storage/item_record.h"
#include "storage/library_file.h"
#include "storage/file_commit.h"

namespace vantrel {

class LibraryRewrite {
 public:
  // With `gather_bytes`, consecutive slots are gathered and written together,
  // up to that many bytes at a time (at most kMaxGatherBytes); without, each
  // slot is written as it is put.
  static constexpr size_t kMaxGatherBytes = 128 * 1024;
  explicit LibraryRewrite(Library& library, FileOps& ops = SystemFileOps(), size_t gather_bytes = 0);
  ~LibraryRewrite();  // aborts unless committed
  LibraryRewrite(const LibraryRewrite&) = delete;
  LibraryRewrite& operator=(const LibraryRewrite&) = delete;

  // Creates the temporary library beside the open one (a StagedFile) and opens
  // it through the library's own file opener.
  Status Begin();
  // Slot k (1-based) of the new library; slots are put in any order, without gaps
  // at the end of the work. Record 1's header fields are set by Commit. A failed
  // write aborts the rewrite.
  Status Put(int32_t slot, const ItemRecord& record);
  // When slots are gathered, a write failure may be reported by a later Put or
  // by Commit.
  Status PutRaw(int32_t slot, const uint8_t* bytes);
  // Writes the header (count, `version`, the lock as this station holds it)
  // into slot 1, flushes, renames the new file over the library, flushes the
  // folder and opens the new file as the library (current record 1). A restore
  // of an older set passes that set's version, so the file is never seen
  // stamped as current while its records are still in the older layout.
  Status Commit(int32_t count, std::string_view version = kProgramVersion);
  void Abort();

  const std::string& temporary() const { return staged_.path(); }

 private:
  Status WriteFailure(int err) const;
  // Writes the gathered slots.
  Status Flush();

  Library& library_;
  std::string target_;
  StagedFile staged_;
  std::unique_ptr<BlockFile> file_;
  size_t gather_bytes_;
  std::vector<uint8_t> pending_;  // slots pending_first_, ... laid out as in the file
  int32_t pending_first_ = 0;
  int32_t pending_count_ = 0;
};

}  // namespace vantrel
