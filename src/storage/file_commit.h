// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way this program puts a new file in place of another (or where none
// was): the new contents go to a temporary beside the target, and the commit
// gives it the target's owner, mode and extended attributes, flushes it,
// renames it over the target and flushes the folder. Whole-file writes
// (OutputFile) and library rewrites (LibraryRewrite) both stage this way.
//
// The folder may be one others can write to: the temporary is created
// exclusively and never through a link, so nothing planted at its name is
// followed or taken for it, and it is never more open than the file it will
// replace. What this machine's killed processes left in the folder goes first.
#include <sys/types.h>

#include <filesystem>
#include <string>

#include "common/status.h"

namespace vantrel {

// The system calls a whole-file write makes; tests substitute one that fails
// at the n-th write, at the flush, at the rename, at the folder's flush or at
// copying the attributes, or refuses as the permission bits refuse an
// ordinary user (tests run as root too).
class FileOps {
 public:
  virtual ~FileOps() = default;
  // As access(2): 0, or -1 with errno set (EACCES when the user may not).
  virtual int access(const std::string& path, int mode);
  // As open(O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode): a descriptor, or
  // -1 with errno set (EEXIST when anything, a link too, has that name).
  virtual int create_exclusive(const std::string& path, mode_t mode);
  virtual ssize_t write(int fd, const void* data, size_t n);
  virtual ssize_t pwrite(int fd, const void* data, size_t n, off_t offset);
  virtual int fsync(int fd);
  virtual int close(int fd);
  virtual int rename(const std::string& from, const std::string& to);
  virtual int unlink(const std::string& path);
  // Flushes the folder, so a rename in it survives a power cut. 0, or -1 with
  // errno; a failure leaves the new file in place and the write done.
  virtual int fsync_folder(const std::string& folder);
  // Gives the open file `to_fd` the extended attributes of the file at `from`
  // (labels, tags). 0, or -1 with errno; a file system without them, or a
  // failure, leaves the new file without them and the write goes on.
  virtual int copy_attributes(const std::string& from, int to_fd);
};
FileOps& SystemFileOps();

// Where a temporary beside `target` goes: a name no one else uses yet, with a
// random part, so no one can take or plant it in advance.
std::string FreshTemporaryName(const std::filesystem::path& target);

// What a write may meet at the name it replaces. Anyone may have planted a link
// there, pointing at any file the user (or root) may write.
enum class LinkRule {
  // The program's own side files, lists and exports: a link is refused, never
  // followed, and the file it names is left as it is.
  Refuse,
  // A library the user chose: a link leads to the file it names (the link
  // stays), which must be a plain file that exists.
  FollowToPlainFile,
};
// The file a write to `path` replaces: `path` itself, or the file its link
// names where `rule` allows it; nothing there yet is fine. Anything but a plain
// file (a link where refused, a pipe, a device, a socket, a folder) is refused
// with the reason ("it is a named pipe, not a file").
Result<std::filesystem::path> FileToReplace(const std::filesystem::path& path, LinkRule rule);

class StagedFile {
 public:
  explicit StagedFile(FileOps& ops = SystemFileOps()) : ops_(ops) {}
  ~StagedFile() { Abort(); }
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Creates the temporary beside `target` (checked by FileToReplace) with the
  // target's permissions, or those of a new file when there is none; a name
  // already taken is passed over. 0, or the errno of the failure (EEXIST when
  // something other than a plain file has taken the target's name since).
  int Create(const std::filesystem::path& target);
  // Open for writing until Seal; -1 before Create and after Seal.
  int fd() const { return fd_; }
  const std::string& path() const { return temp_; }
  // A name under which the open temporary itself is opened again, whatever
  // has been put at its name since (a link, another file).
  std::string ReopenPath() const;

  // Gives the temporary the target's owner, group, mode and extended
  // attributes, flushes and closes it. 0, or the errno of the failure (the
  // temporary is then removed).
  int Seal();
  // Renames the sealed temporary over the target and flushes the folder. 0,
  // or the errno of the failure (the temporary is then removed, the target
  // as it was).
  int PutInPlace();
  // Closes and removes the temporary, unless it was put in place.
  void Abort();

 private:
  FileOps& ops_;
  std::filesystem::path target_;
  std::string temp_;
  int fd_ = -1;
  bool target_exists_ = false;
  mode_t mode_ = 0;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

}  // namespace vantrel
