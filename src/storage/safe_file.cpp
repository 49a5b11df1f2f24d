#include "storage/safe_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace vantrel {
namespace {

std::string WriteFailure(const std::filesystem::path& path, int err) {
  return "Could not write the file " + path.string() + ": " + std::strerror(err);
}

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

constexpr std::string_view kTempMark = ".~vantrel~";
constexpr std::string_view kTempEnd = ".tmp";

}  // namespace

// Host names hold no "~" or "/", but a garbled one must not make a path of it.
std::string ThisHost() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  std::string host(name);
  for (char& c : host)
    if (c == '~' || c == '/') c = '_';
  return host;
}

namespace {

// Opens a fresh temporary file in the target's folder (rename only works
// within one file system).
int OpenTemporary(const std::filesystem::path& path, std::string& temp_name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_name = TemporaryName(path, ThisHost(), ::getpid(), counter.fetch_add(1));
    int fd = ::open(temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

std::string TemporaryName(const std::filesystem::path& target, const std::string& host, long pid, unsigned n) {
  return target.string() + std::string(kTempMark) + host + "~" + std::to_string(pid) + "~" + std::to_string(n) +
         std::string(kTempEnd);
}

std::optional<TemporaryOwner> ParseTemporaryName(const std::string& file_name) {
  size_t mark = file_name.find(kTempMark);
  if (mark == std::string::npos || file_name.size() < kTempEnd.size() ||
      file_name.compare(file_name.size() - kTempEnd.size(), kTempEnd.size(), kTempEnd) != 0)
    return std::nullopt;
  std::string rest = file_name.substr(mark + kTempMark.size(), file_name.size() - mark - kTempMark.size() -
                                                                   kTempEnd.size());
  size_t a = rest.find('~');
  if (a == std::string::npos || a == 0) return std::nullopt;
  size_t b = rest.find('~', a + 1);
  if (b == std::string::npos) return std::nullopt;
  std::string pid = rest.substr(a + 1, b - a - 1);
  std::string n = rest.substr(b + 1);
  auto digits = [](const std::string& t) {
    return !t.empty() && t.size() <= 18 && t.find_first_not_of("0123456789") == std::string::npos;
  };
  if (!digits(pid) || !digits(n)) return std::nullopt;
  return TemporaryOwner{rest.substr(0, a), std::stol(pid)};
}

int RemoveStaleTemporaries(const std::filesystem::path& dir, const std::function<bool(long)>& process_alive) {
  const std::string host = ThisHost();
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::error_code type_ec;
    if (!entry.is_regular_file(type_ec)) continue;
    std::optional<TemporaryOwner> owner = ParseTemporaryName(entry.path().filename().string());
    // Another machine's files are its own business: its processes are not ours to see.
    if (!owner || owner->host != host || process_alive(owner->pid)) continue;
    std::error_code rm_ec;
    if (std::filesystem::remove(entry.path(), rm_ec)) ++removed;
  }
  return removed;
}

bool ProcessAlive(long pid) {
  if (pid <= 0) return true;  // not a process we could have been
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

Status ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes) {
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode))
    return Status::Error("Could not write the file " + path.string() + ": it is a folder.");
  // Replacing by rename would get round a file the user made read-only.
  if (exists && ::access(path.c_str(), W_OK) != 0) return Status::Error(WriteFailure(path, errno));

  std::string temp;
  int fd = OpenTemporary(path, temp);
  if (fd < 0) return Status::Error(WriteFailure(path, errno));

  bool ok = WriteAll(fd, bytes);
  if (ok && exists) ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
  if (ok) ok = ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return Status::Error(WriteFailure(path, err));
  }
  // Make the rename itself durable; some file systems cannot sync a folder,
  // which does not make the write fail.
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return Status::Ok();
}

ReadOutcome ReadFileStart(const std::filesystem::path& path, size_t max_bytes, std::string& out,
                          std::string* error) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ReadOutcome::Missing;
    if (error) *error = std::strerror(errno);
    return ReadOutcome::Error;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    if (error) *error = "it is a folder, not a file";
    return ReadOutcome::Error;
  }
  char buf[8192];
  while (out.size() < max_bytes) {
    size_t want = max_bytes - out.size() < sizeof buf ? max_bytes - out.size() : sizeof buf;
    ssize_t n = ::read(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = std::strerror(errno);
      ::close(fd);
      return ReadOutcome::Error;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadOutcome::Ok;
}

}  // namespace vantrel
