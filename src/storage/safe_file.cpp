/*
 * Names temporaries so that their owner can be read back, clears away those whose process has
 * ended, and offers whole-file replacement and bounded reading. Building and parsing a name are a
 * pair and must change together, as the cleanup deletes files on the strength of what the parser
 * returns. Replacement itself is left to an OutputFile.
 */
#include "storage/safe_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "storage/output_file.h"

namespace vantrel {
namespace {

constexpr std::string_view kTempMark = ".~vantrel~";
constexpr std::string_view kTempEnd = ".tmp";

}  // namespace

// Host names hold no "~" or "/", but a garbled one must not make a path of it.
std::string ThisHost() {
  // Zero-filled and passed one byte short, so the name stays terminated even if gethostname cuts
  // it without an end mark.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  std::string host(name);
  for (char& c : host)
    if (c == '~' || c == '/') c = '_';
  return host;
}

std::string TemporaryName(const std::filesystem::path& target, const std::string& host, long pid, unsigned n) {
  return target.string() + std::string(kTempMark) + host + "~" + std::to_string(pid) + "~" + std::to_string(n) +
         std::string(kTempEnd);
}

// For "A.LST.~vantrel~PC1~42~0.tmp" the part between mark and ending is "PC1~42~0", giving host
// "PC1" and pid 42. The final number is checked but not returned.
std::optional<TemporaryOwner> ParseTemporaryName(const std::string& file_name) {
  size_t mark = file_name.find(kTempMark);
  if (mark == std::string::npos || file_name.size() < kTempEnd.size() ||
      file_name.compare(file_name.size() - kTempEnd.size(), kTempEnd.size(), kTempEnd) != 0)
    return std::nullopt;
  // The mark ends in "~" and the ending starts with ".", so the two cannot overlap and this length
  // cannot go below zero.
  std::string rest =
      file_name.substr(mark + kTempMark.size(), file_name.size() - mark - kTempMark.size() - kTempEnd.size());
  size_t a = rest.find('~');
  if (a == std::string::npos || a == 0) return std::nullopt;
  size_t b = rest.find('~', a + 1);
  if (b == std::string::npos) return std::nullopt;
  std::string pid = rest.substr(a + 1, b - a - 1);
  std::string n = rest.substr(b + 1);
  auto digits = [](const std::string& t) {
    // Eighteen digits always fit a 64-bit long, so stol cannot throw there; signs and a further
    // "~" are refused too.
    return !t.empty() && t.size() <= 18 && t.find_first_not_of("0123456789") == std::string::npos;
  };
  if (!digits(pid) || !digits(n)) return std::nullopt;
  return TemporaryOwner{rest.substr(0, a), std::stol(pid)};
}

int RemoveStaleTemporaries(const std::filesystem::path& dir, const std::function<bool(long)>& process_alive) {
  const std::string host = ThisHost();
  int removed = 0;
  std::error_code ec;
  // A folder that cannot be opened gives an empty iteration and a result of 0.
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
  // kill takes zero and negative numbers as process groups, so they must not reach it; answering
  // true keeps the file.
  if (pid <= 0) return true;  // not a process we could have been
  // Failing for lack of permission still proves that the process exists.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

Status ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes, FileOps& ops) {
  OutputFile out(path, ops);
  // On an early return the destructor of `out` discards the temporary.
  if (Status s = out.Open(); !s) return s;
  if (Status s = out.Write(bytes); !s) return s;
  return out.Commit();
}

// A missing file is an outcome of its own with an Ok status, so callers must look at the outcome.
// After a read error `out` may hold the bytes read before it.
Result<ReadOutcome> ReadFileStart(const std::filesystem::path& path, size_t max_bytes, std::string& out) {
  out.clear();
  auto error = [&](const std::string& why) {
    return Result<ReadOutcome>{ReadOutcome::Error, Status::Error("Cannot read the file " + path.string() + ": " + why)};
  };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return {ReadOutcome::Missing, Status::Ok()};
    return error(std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return error("it is a folder, not a file");
  }
  char buf[8192];
  while (out.size() < max_bytes) {
    // Caps the last read: for a limit of 10,000 the requests are at most 8192 and then, after a
    // full read, 1808.
    size_t want = max_bytes - out.size() < sizeof buf ? max_bytes - out.size() : sizeof buf;
    ssize_t n = ::read(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return error(std::strerror(err));
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return {ReadOutcome::Ok, Status::Ok()};
}

}  // namespace vantrel
