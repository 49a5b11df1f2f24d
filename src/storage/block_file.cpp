// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/block_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "storage/plain_file.h"

namespace vantrel {

// Opens plain files through POSIX calls and gives positioned reads and writes, size, sync and
// one-byte locks on them. Both ways of opening end in Adopt, which turns a descriptor into an
// owned object or an error status, and the two openers at the end wrap them for callers that take
// a FileOpener. ReadFully and WriteFully work on any BlockFile and repeat short transfers. Failure
// reasons travel in errno, so it must be read before another call can change it.
int SystemOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

Result<std::unique_ptr<PosixFile>> PosixFile::Open(const std::string& path, bool create, bool allow_read_only,
                                                   OpenCall open) {
  // Without waiting: a named pipe at the name would hold open() (and reads)
  // for ever. Only a plain file is kept.
  const int flags = O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  // The first try never creates, so an existing file is opened as it stands and only ENOENT leads
  // to the creating branch.
  int fd = open(path.c_str(), flags, 0);
  if (fd < 0 && errno == ENOENT && create) {
    // A new file goes at the name itself: O_CREAT alone would follow a link
    // that leads nowhere and make the file wherever it points.
    fd = open(path.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    struct stat st {};
    if (fd < 0 && errno == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
      return {nullptr, Status::Error("it is a symbolic link to a file that does not exist, not a file")};
    if (fd < 0 && errno == EEXIST) fd = open(path.c_str(), flags, 0);  // made meanwhile by another station
  }
  // A directory cannot be opened for writing, so it fails here before CheckPlainFile could see it.
  if (fd < 0 && errno == EISDIR) return {nullptr, Status::Error(NotAPlainFile(S_IFDIR))};
  bool ro = false;
  // Only a refusal of write access falls back to reading; other errors go on to Adopt with fd
  // still negative.
  if (fd < 0 && allow_read_only && (errno == EACCES || errno == EROFS)) {
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    ro = true;
  }
  return Adopt(fd, ro);
}

Result<std::unique_ptr<PosixFile>> PosixFile::OpenReadOnly(const std::string& path) {
  return Adopt(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), true);
}

// Takes over fd: it is closed here when refused, otherwise by the destructor. A negative fd is
// reported from errno, so nothing may run between the failed open and this call.
Result<std::unique_ptr<PosixFile>> PosixFile::Adopt(int fd, bool ro) {
  if (fd < 0) return {nullptr, Status::Error(std::strerror(errno))};
  if (std::string why = CheckPlainFile(fd); !why.empty()) {
    ::close(fd);
    return {nullptr, Status::Error(why)};
  }
  return {std::unique_ptr<PosixFile>(new PosixFile(fd, ro)), Status::Ok()};
}

PosixFile::~PosixFile() { ::close(fd_); }

ssize_t PosixFile::read_at(void* buf, size_t n, int64_t offset) {
  return ::pread(fd_, buf, n, static_cast<off_t>(offset));
}
ssize_t PosixFile::write_at(const void* buf, size_t n, int64_t offset) {
  return ::pwrite(fd_, buf, n, static_cast<off_t>(offset));
}
int64_t PosixFile::size() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}
bool PosixFile::sync() { return ::fsync(fd_) == 0; }
namespace {
// A conflicting lock may be reported as either EAGAIN or EACCES, so both mean Busy.
BlockFile::LockResult LockError(int err) {
  if (err == EAGAIN || err == EACCES) return BlockFile::LockResult::Busy;
  if (err == EINVAL || err == ENOLCK || err == EOPNOTSUPP || err == ENOSYS) return BlockFile::LockResult::Unsupported;
  return BlockFile::LockResult::Error;
}
}  // namespace

BlockFile::LockResult PosixFile::lock(int64_t offset, LockKind kind) {
  // Open file description locks require l_pid to be 0, which the empty braces provide.
  struct flock fl {};
  fl.l_type = kind == LockKind::Shared ? F_RDLCK : kind == LockKind::Exclusive ? F_WRLCK : F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = 1;
  // A file opened for reading only cannot take a write lock; it never needs one.
  if (fl.l_type == F_WRLCK && read_only_) return LockResult::Unsupported;
  // F_OFD_SETLK does not wait: a conflict comes back at once as Busy.
  if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return LockResult::Ok;
  return LockError(errno);
}

// Asks whether a write lock could be placed, so a shared lock held through another open of the
// file counts as well. Nothing is taken, and the answer may be out of date by the time it is used.
BlockFile::LockResult PosixFile::locked_elsewhere(int64_t offset) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = 1;
  if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0) return LockError(errno);
  return fl.l_type == F_UNLCK ? LockResult::Ok : LockResult::Busy;
}

bool PosixFile::same_file_as(const std::string& path) {
  struct stat open_file {
  }, named{};
  if (::fstat(fd_, &open_file) != 0 || ::stat(path.c_str(), &named) != 0) return true;  // nothing better to go to
  // An inode number is unique only within its device, so both must agree.
  return open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

FileOpener PosixFileOpener(OpenCall open) {
  return [open](const std::string& path, bool create) -> OpenedFile {
    auto opened = PosixFile::Open(path, create, /*allow_read_only=*/true, open);
    return {std::move(opened.outcome), opened.status};
  };
}

FileOpener ReadOnlyFileOpener() {
  // The create flag is ignored, so a missing file is an error here.
  return [](const std::string& path, bool) -> OpenedFile {
    auto opened = PosixFile::OpenReadOnly(path);
    return {std::move(opened.outcome), opened.status};
  };
}

// Returns fewer than n bytes only at the end of the file. With 100 bytes wanted at 1000 and the
// file ending at 1060, the first read gives 60, the next asks for 40 at 1060 and gets 0, and the
// result is 60. An error gives -1 even after some bytes arrived.
ssize_t ReadFully(BlockFile& f, void* buf, size_t n, int64_t offset) {
  size_t done = 0;
  auto* p = static_cast<char*>(buf);
  while (done < n) {
    ssize_t r = f.read_at(p + done, n - done, offset + static_cast<int64_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(done);
}

// On false, part of the data may already be in the file.
bool WriteFully(BlockFile& f, const void* buf, size_t n, int64_t offset) {
  size_t done = 0;
  auto* p = static_cast<const char*>(buf);
  while (done < n) {
    ssize_t r = f.write_at(p + done, n - done, offset + static_cast<int64_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write that makes no progress would repeat for ever, and it sets no errno, so one is
    // supplied for the caller.
    if (r == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(r);
  }
  return true;
}

}  // namespace vantrel
