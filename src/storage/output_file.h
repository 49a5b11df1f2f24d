// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole file written from start to end: the new contents go to a temporary
// beside the target (a StagedFile), every write checked, and only a commit
// (flush to disk, rename over the target, flush the folder) makes them the
// file. A reader, a crash or a full disk therefore meets the old file or the
// new one, never half of either. Abort, or destruction without commit, deletes
// the temporary.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/status.h"
#include "storage/file_commit.h"

namespace vantrel {

class OutputFile {
 public:
  // The program's own files refuse a link at `target`; a library the user
  // named may be reached through one (LinkRule).
  explicit OutputFile(std::filesystem::path target, FileOps& ops = SystemFileOps(), LinkRule links = LinkRule::Refuse);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary. Refuses a target that is not a plain file (see
  // FileToReplace) or that the user may not write (replacing it by rename
  // would get round its permissions).
  Status Open();
  Status Write(std::string_view bytes);
  // Writes over bytes already written, from `offset` on, for a header that
  // is known only at the end; the file's end stays where it is.
  Status WriteAt(uint64_t offset, std::string_view bytes);
  // Flushes, keeps the target's mode, owner, group and extended attributes,
  // renames over the target and flushes the folder.
  Status Commit();
  void Abort();

  // The file that is replaced: the target, or the file its link names.
  const std::filesystem::path& target() const { return target_; }
  const std::string& temporary() const { return staged_.path(); }

 private:
  Status Failure(int err) const;
  Status Flush();
  Status WriteAll(const char* data, size_t size);

  std::filesystem::path target_;
  std::string shown_name_;  // the name the caller gave, for messages
  FileOps& ops_;
  LinkRule links_;
  StagedFile staged_;
  std::string buffer_;
  uint64_t written_ = 0;  // bytes handed to the file so far
  bool failed_ = false;
};

}  // namespace vantrel
