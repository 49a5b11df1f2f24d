// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/file_commit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "storage/plain_file.h"
#include "storage/safe_file.h"

namespace vantrel {

int FileOps::create_exclusive(const std::string& path, mode_t mode) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}
int FileOps::access(const std::string& path, int mode) { return ::access(path.c_str(), mode); }
ssize_t FileOps::write(int fd, const void* data, size_t n) { return ::write(fd, data, n); }
ssize_t FileOps::pwrite(int fd, const void* data, size_t n, off_t offset) { return ::pwrite(fd, data, n, offset); }
int FileOps::fsync(int fd) { return ::fsync(fd); }
int FileOps::close(int fd) { return ::close(fd); }
int FileOps::rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }
int FileOps::unlink(const std::string& path) { return ::unlink(path.c_str()); }

int FileOps::fsync_folder(const std::string& folder) {
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return -1;
  const int r = ::fsync(dfd);
  const int err = errno;
  ::close(dfd);
  errno = err;
  return r;
}

int FileOps::copy_attributes(const std::string& from, int to_fd) {
  // The file replaced may have been swapped meanwhile for a link or a pipe:
  // neither is followed nor waited on.
  std::string why;
  const int from_fd = OpenPlainFile(from, O_RDONLY | O_NOFOLLOW, why);
  if (from_fd < 0) return -1;
  int result = 0, err = 0;
  auto failed = [&] {
    if (result == 0) result = -1, err = errno;
  };
  ssize_t n = ::flistxattr(from_fd, nullptr, 0);
  std::vector<char> names(n > 0 ? static_cast<size_t>(n) : 0);
  if (n > 0) n = ::flistxattr(from_fd, names.data(), names.size());
  if (n < 0) failed();
  for (ssize_t i = 0; n > 0 && i < n;) {
    const char* name = names.data() + i;
    ssize_t size = ::fgetxattr(from_fd, name, nullptr, 0);
    if (size >= 0) {
      std::vector<char> value(static_cast<size_t>(size));
      size = ::fgetxattr(from_fd, name, value.data(), value.size());
      if (size < 0 || ::fsetxattr(to_fd, name, value.data(), static_cast<size_t>(size), 0) != 0) failed();
    } else {
      failed();
    }
    i += static_cast<ssize_t>(std::strlen(name)) + 1;
  }
  ::close(from_fd);
  errno = err;
  return result;
}

FileOps& SystemFileOps() {
  static FileOps ops;
  return ops;
}

std::string FreshTemporaryName(const std::filesystem::path& target) {
  return TemporaryName(target, ThisHost(), ::getpid(), RandomTemporaryPart());
}

Result<std::filesystem::path> FileToReplace(const std::filesystem::path& path, LinkRule rule) {
  auto refused = [](std::string why) { return Result<std::filesystem::path>{{}, Status::Error(std::move(why))}; };
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return {path, Status::Ok()};
    return refused(std::strerror(errno));
  }
  if (!S_ISLNK(st.st_mode)) {
    if (std::string why = NotAPlainFile(st.st_mode); !why.empty()) return refused(why);
    return {path, Status::Ok()};
  }
  if (rule == LinkRule::Refuse) return refused(NotAPlainFile(st.st_mode));
  // A link that leads nowhere makes no file where it points.
  if (::stat(path.c_str(), &st) != 0)
    return refused(errno == ENOENT ? "it is a symbolic link to a file that does not exist, not a file"
                                   : std::strerror(errno));
  if (!S_ISREG(st.st_mode))
    return refused(std::string("it is a symbolic link to ") + FileKind(st.st_mode) + ", not to a file");
  std::error_code ec;
  std::filesystem::path resolved = std::filesystem::canonical(path, ec);
  if (ec) return refused("the symbolic link cannot be followed: " + ec.message());
  return {resolved, Status::Ok()};
}

namespace {

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  std::filesystem::path dir = file.parent_path();
  return dir.empty() ? "." : dir;
}

}  // namespace

int StagedFile::Create(const std::filesystem::path& target) {
  Abort();
  target_ = target;
  struct stat st {};
  // Never through a link: the name is the file, as it was checked.
  target_exists_ = ::lstat(target.c_str(), &st) == 0;
  if (target_exists_ && !S_ISREG(st.st_mode)) return EEXIST;
  mode_ = st.st_mode & 07777;
  uid_ = st.st_uid;
  gid_ = st.st_gid;
  // Whatever a killed process of this machine was writing here is no one's now.
  RemoveStaleTemporaries(FolderOf(target), ProcessAlive);
  // Never more open than the file it replaces; we can always write our own.
  const mode_t mode = target_exists_ ? (mode_ & 0777) | S_IRUSR | S_IWUSR : 0666;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_ = FreshTemporaryName(target);
    fd_ = ops_.create_exclusive(temp_, mode);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) {
    int err = errno;
    temp_.clear();
    return err;
  }
  // The umask may have taken bits the file to replace has.
  if (target_exists_) ::fchmod(fd_, mode);
  return 0;
}

std::string StagedFile::ReopenPath() const {
  std::error_code ec;
  if (fd_ >= 0 && std::filesystem::is_directory("/proc/self/fd", ec)) return "/proc/self/fd/" + std::to_string(fd_);
  return temp_;
}

int StagedFile::Seal() {
  if (fd_ < 0) return EBADF;
  if (target_exists_) {
    // Only root or the owner's own group may give the file away; a user
    // replacing their own file keeps it theirs either way.
    if (::fchown(fd_, uid_, gid_) != 0) (void)::fchown(fd_, static_cast<uid_t>(-1), gid_);
    ::fchmod(fd_, mode_);  // after the owner: a new owner clears the set-id bits
    // Extended attributes go with the contents where the file system keeps
    // them; where it does not, there is nothing to lose.
    (void)ops_.copy_attributes(target_.string(), fd_);
  }
  int err = 0;
  if (ops_.fsync(fd_) != 0) err = errno;
  if (ops_.close(fd_) != 0 && err == 0) err = errno;
  fd_ = -1;
  if (err != 0) Abort();
  return err;
}

int StagedFile::PutInPlace() {
  if (fd_ >= 0 || temp_.empty()) return EBADF;
  if (ops_.rename(temp_, target_.string()) != 0) {
    int err = errno;
    Abort();
    return err;
  }
  temp_.clear();
  // Make the rename itself durable; a folder that cannot be flushed does not
  // make the write fail.
  (void)ops_.fsync_folder(FolderOf(target_).string());
  return 0;
}

void StagedFile::Abort() {
  if (fd_ >= 0) {
    ops_.close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ops_.unlink(temp_);
    temp_.clear();
  }
}

}  // namespace vantrel
