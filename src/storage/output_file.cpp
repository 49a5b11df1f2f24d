#include "storage/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "storage/safe_file.h"

namespace vantrel {

int FileOps::create_exclusive(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
ssize_t FileOps::write(int fd, const void* data, size_t n) { return ::write(fd, data, n); }
int FileOps::fsync(int fd) { return ::fsync(fd); }
int FileOps::close(int fd) { return ::close(fd); }
int FileOps::rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }
int FileOps::unlink(const std::string& path) { return ::unlink(path.c_str()); }

FileOps& SystemFileOps() {
  static FileOps ops;
  return ops;
}

std::string FreshTemporaryName(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  return TemporaryName(target, ThisHost(), ::getpid(), counter.fetch_add(1));
}

namespace {

constexpr size_t kBufferSize = 64 * 1024;

// Extended attributes (labels, tags) go with the contents where the file
// system keeps them; where it does not, there is nothing to lose.
void CopyExtendedAttributes(const std::filesystem::path& from, int to_fd) {
  int from_fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (from_fd < 0) return;
  ssize_t n = ::flistxattr(from_fd, nullptr, 0);
  if (n > 0) {
    std::vector<char> names(static_cast<size_t>(n));
    n = ::flistxattr(from_fd, names.data(), names.size());
    for (ssize_t i = 0; n > 0 && i < n;) {
      const char* name = names.data() + i;
      ssize_t size = ::fgetxattr(from_fd, name, nullptr, 0);
      if (size >= 0) {
        std::vector<char> value(static_cast<size_t>(size));
        size = ::fgetxattr(from_fd, name, value.data(), value.size());
        if (size >= 0) ::fsetxattr(to_fd, name, value.data(), static_cast<size_t>(size), 0);
      }
      i += static_cast<ssize_t>(std::strlen(name)) + 1;
    }
  }
  ::close(from_fd);
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path target, FileOps& ops)
    : target_(std::move(target)), shown_name_(target_.string()), ops_(ops) {}

OutputFile::~OutputFile() { Abort(); }

Status OutputFile::Failure(int err) const {
  return Status::Error("Could not write the file " + shown_name_ + ": " + std::strerror(err));
}

Status OutputFile::Open() {
  // Through a symbolic link the file it names is replaced, and the link stays.
  std::error_code ec;
  if (std::filesystem::is_symlink(target_, ec)) {
    std::filesystem::path resolved = std::filesystem::weakly_canonical(target_, ec);
    if (!ec) target_ = resolved;
  }
  struct stat st {};
  exists_ = ::stat(target_.c_str(), &st) == 0;
  if (exists_ && S_ISDIR(st.st_mode))
    return Status::Error("Could not write the file " + shown_name_ + ": it is a folder.");
  if (exists_ && ::access(target_.c_str(), W_OK) != 0) return Failure(errno);
  mode_ = st.st_mode & 07777;
  uid_ = st.st_uid;
  gid_ = st.st_gid;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_ = FreshTemporaryName(target_);
    fd_ = ops_.create_exclusive(temp_);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) {
    int err = errno;
    temp_.clear();
    return Failure(err);
  }
  buffer_.reserve(kBufferSize);
  return Status::Ok();
}

Status OutputFile::WriteAll(const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ops_.write(fd_, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      return Failure(n == 0 ? ENOSPC : errno);
    }
    done += static_cast<size_t>(n);
  }
  return Status::Ok();
}

Status OutputFile::Flush() {
  Status s = WriteAll(buffer_.data(), buffer_.size());
  buffer_.clear();
  return s;
}

Status OutputFile::Write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return Status::Error("Could not write the file " + shown_name_ + ": it is not open.");
  if (buffer_.size() + bytes.size() > kBufferSize) {
    if (Status s = Flush(); !s) return s;
    // A piece as large as the buffer goes out as it is, not copied first.
    if (bytes.size() >= kBufferSize) return WriteAll(bytes.data(), bytes.size());
  }
  buffer_.append(bytes);
  return Status::Ok();
}

Status OutputFile::Commit() {
  if (fd_ < 0 || failed_) return Status::Error("Could not write the file " + shown_name_ + ": it is not open.");
  if (Status s = Flush(); !s) {
    Abort();
    return s;
  }
  if (exists_) {
    ::fchmod(fd_, mode_);
    // Only the owner's own group or root may give the file away; a user
    // replacing their own file keeps it theirs either way.
    if (::fchown(fd_, uid_, gid_) != 0) (void)::fchown(fd_, static_cast<uid_t>(-1), gid_);
    CopyExtendedAttributes(target_, fd_);
  }
  int err = 0;
  if (ops_.fsync(fd_) != 0) err = errno;
  if (ops_.close(fd_) != 0 && err == 0) err = errno;
  fd_ = -1;
  if (err == 0 && ops_.rename(temp_, target_.string()) != 0) err = errno;
  if (err != 0) {
    Abort();
    return Failure(err);
  }
  temp_.clear();
  // Make the rename itself durable; a folder that cannot be flushed does not
  // make the write fail.
  std::filesystem::path dir = target_.parent_path();
  if (dir.empty()) dir = ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return Status::Ok();
}

void OutputFile::Abort() {
  if (fd_ >= 0) {
    ops_.close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ops_.unlink(temp_);
    temp_.clear();
  }
  buffer_.clear();
}

}  // namespace vantrel
