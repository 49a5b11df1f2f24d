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

#include "common/status.h"
#include "storage/block_file.h"
#include "storage/item_record.h"
#include "storage/library_file.h"
#include "storage/output_file.h"

namespace vantrel {

class LibraryRewrite {
 public:
  explicit LibraryRewrite(Library& library, FileOps& ops = SystemFileOps());
  ~LibraryRewrite();  // aborts unless committed
  LibraryRewrite(const LibraryRewrite&) = delete;
  LibraryRewrite& operator=(const LibraryRewrite&) = delete;

  // Creates the temporary library beside the open one, through the library's
  // own file opener.
  Status Begin();
  // Slot k (1-based) of the new library; slots are put in any order, without gaps
  // at the end of the work. Record 1's header fields are set by Commit. A failed
  // write aborts the rewrite.
  Status Put(int32_t slot, const ItemRecord& record);
  Status PutRaw(int32_t slot, const uint8_t* bytes);
  // Writes the header (count, `version`, the lock as this station holds it)
  // into slot 1, flushes, renames the new file over the library, flushes the
  // folder and opens the new file as the library (current record 1). A restore
  // of an older set passes that set's version, so the file is never seen
  // stamped as current while its records are still in the older layout.
  Status Commit(int32_t count, std::string_view version = kProgramVersion);
  void Abort();

  const std::string& temporary() const { return temp_; }

 private:
  Status WriteFailure(int err) const;

  Library& library_;
  FileOps& ops_;
  std::string target_;
  std::string temp_;
  std::unique_ptr<BlockFile> file_;
};

}  // namespace vantrel
