#pragma once
// The one way this program replaces a whole file: the new contents go to a
// temporary beside the target, every write checked, and only a commit (flush
// to disk, rename over the target, flush the folder) makes them the file. A
// reader, a crash or a full disk therefore meets the old file or the new one,
// never half of either. Abort, or destruction without commit, deletes the
// temporary.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/status.h"

namespace vantrel {

// The system calls a whole-file write makes; tests substitute one that fails
// at the n-th write, at the flush or at the rename.
class FileOps {
 public:
  virtual ~FileOps() = default;
  // As open(O_WRONLY | O_CREAT | O_EXCL): a descriptor, or -1 with errno set.
  virtual int create_exclusive(const std::string& path);
  virtual ssize_t write(int fd, const void* data, size_t n);
  virtual int fsync(int fd);
  virtual int close(int fd);
  virtual int rename(const std::string& from, const std::string& to);
  virtual int unlink(const std::string& path);
};
FileOps& SystemFileOps();

class OutputFile {
 public:
  explicit OutputFile(std::filesystem::path target, FileOps& ops = SystemFileOps());
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary. Refuses a target that is a folder or that the user
  // may not write (replacing it by rename would get round its permissions).
  Status Open();
  Status Write(std::string_view bytes);
  // Flushes, keeps the target's mode, owner, group and extended attributes,
  // renames over the target and flushes the folder.
  Status Commit();
  void Abort();

  // The file that is replaced: the target with symbolic links resolved.
  const std::filesystem::path& target() const { return target_; }
  const std::string& temporary() const { return temp_; }

 private:
  Status Failure(int err) const;
  Status Flush();
  Status WriteAll(const char* data, size_t size);

  std::filesystem::path target_;
  std::string shown_name_;  // the name the caller gave, for messages
  FileOps& ops_;
  std::string temp_;
  int fd_ = -1;
  bool exists_ = false;
  mode_t mode_ = 0;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::string buffer_;
  bool failed_ = false;
};

// Where a temporary beside `target` goes: a name no one else uses yet.
std::string FreshTemporaryName(const std::filesystem::path& target);

}  // namespace vantrel
