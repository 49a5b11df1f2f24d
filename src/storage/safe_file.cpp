// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/safe_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "storage/output_file.h"
#include "storage/plain_file.h"

namespace vantrel {
namespace {

// Replaces whole files, names and clears away their temporaries, and reads the start of a file.
// TemporaryName and ParseTemporaryName share this mark and end and must change together, or
// RemoveStaleTemporaries no longer recognises what was written. That function deletes a file only
// when name, host, process, file type and owner all agree. ReplaceFileContents takes an OutputFile
// through open, write and commit in that order and stops at the first failure.
constexpr std::string_view kTempMark = ".~vantrel~";
constexpr std::string_view kTempEnd = ".tmp";

}  // namespace

// Host names hold no "~" or "/", but a garbled one must not make a path of it.
std::string ThisHost() {
  // The array starts zeroed and its last byte is not offered to gethostname(), so even a name cut
  // short ends in a zero.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  std::string host(name);
  // A "~" in the host would also shift the fields that ParseTemporaryName splits at that
  // character.
  for (char& c : host)
    if (c == '~' || c == '/') c = '_';
  return host;
}

std::string TemporaryName(const std::filesystem::path& target, const std::string& host, long pid,
                          std::string_view unique) {
  // Target "a.lst", host "pc", pid 42 and unique "0f" give "a.lst.~vantrel~pc~42~0f.tmp".
  return target.string() + std::string(kTempMark) + host + "~" + std::to_string(pid) + "~" + std::string(unique) +
         std::string(kTempEnd);
}

std::string RandomTemporaryPart() {
  uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    // No entropy yet (very early at boot): the clock and a counter, mixed,
    // still give a name that no one can list in advance.
    static std::atomic<uint64_t> counter{0};
    // The counter makes two calls within one clock tick differ, and the process id goes into the
    // upper half.
    uint64_t z = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(::getpid()) << 32);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    bits = z ^ (z >> 31);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(16, '0');
  // The lowest four bits come first: 0x1F gives "f1" and then fourteen zeros.
  for (size_t i = 0; i < out.size(); ++i) out[i] = kHex[(bits >> (4 * i)) & 0xF];
  return out;
}

std::optional<TemporaryOwner> ParseTemporaryName(const std::string& file_name) {
  size_t mark = file_name.find(kTempMark);
  if (mark == std::string::npos || file_name.size() < kTempEnd.size() ||
      file_name.compare(file_name.size() - kTempEnd.size(), kTempEnd.size(), kTempEnd) != 0)
    return std::nullopt;
  // The mark and the end cannot overlap, so this length never drops below zero.
  // "a.lst.~vantrel~pc~42~0f.tmp" leaves "pc~42~0f".
  std::string rest =
      file_name.substr(mark + kTempMark.size(), file_name.size() - mark - kTempMark.size() - kTempEnd.size());
  size_t a = rest.find('~');
  if (a == std::string::npos || a == 0) return std::nullopt;
  size_t b = rest.find('~', a + 1);
  if (b == std::string::npos) return std::nullopt;
  std::string pid = rest.substr(a + 1, b - a - 1);
  std::string n = rest.substr(b + 1);
  auto made_of = [](const std::string& t, const char* chars, size_t most) {
    return !t.empty() && t.size() <= most && t.find_first_not_of(chars) == std::string::npos;
  };
  // The last part is random hex (earlier versions counted in decimal).
  if (!made_of(pid, "0123456789", 18) || !made_of(n, "0123456789abcdef", 32)) return std::nullopt;
  // With at most 18 digits and nothing else in it, the pid fits a 64-bit long, so std::stol does
  // not throw there.
  return TemporaryOwner{rest.substr(0, a), std::stol(pid)};
}

uid_t RunningUser() { return ::geteuid(); }

int RemoveStaleTemporaries(const std::filesystem::path& dir, const std::function<bool(long)>& process_alive,
                           uid_t owner) {
  const std::string host = ThisHost();
  int removed = 0;
  std::error_code ec;
  // With ec passed, a folder that cannot be opened gives an empty loop and a result of 0.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::optional<TemporaryOwner> writer = ParseTemporaryName(entry.path().filename().string());
    // Another machine's files are its own business: its processes are not ours to see.
    if (!writer || writer->host != host || process_alive(writer->pid)) continue;
    // Anyone may have put a file of that name here; ours are plain files of our own.
    struct stat st {};
    // lstat() does not follow links, so a link bearing such a name is kept, whatever it points to.
    if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != owner) continue;
    std::error_code rm_ec;
    if (std::filesystem::remove(entry.path(), rm_ec)) ++removed;
  }
  return removed;
}

bool ProcessAlive(long pid) {
  // kill() takes zero and negative numbers as process groups, so they must not reach it; answering
  // true keeps the file.
  if (pid <= 0) return true;  // not a process we could have been
  // Signal 0 only tests. A refusal such as EPERM means the process exists under another user, so
  // only ESRCH counts as gone.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

Status ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes, FileOps& ops) {
  OutputFile out(path, ops);
  if (Status s = out.Open(); !s) return s;
  if (Status s = out.Write(bytes); !s) return s;
  return out.Commit();
}

Result<ReadOutcome> ReadFileStart(const std::filesystem::path& path, size_t max_bytes, std::string& out) {
  out.clear();
  auto error = [&](const std::string& why) {
    return Result<ReadOutcome>{ReadOutcome::Error, Status::Error("Cannot read the file " + path.string() + ": " + why)};
  };
  std::string why;
  int fd = OpenPlainFile(path.string(), O_RDONLY, why);
  if (fd < 0) {
    // The status is Ok here too, so a caller has to look at the outcome to tell a missing file
    // from an empty one.
    if (errno == ENOENT) return {ReadOutcome::Missing, Status::Ok()};
    return error(why);
  }
  char buf[8192];
  while (out.size() < max_bytes) {
    // Never asks for more than is still allowed: with a limit of 10000, a full first read of 8192
    // leaves 1808 for the next.
    size_t want = max_bytes - out.size() < sizeof buf ? max_bytes - out.size() : sizeof buf;
    ssize_t n = ::read(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return error(std::strerror(err));
    }
    // A file shorter than max_bytes is still Ok; the caller sees it from the size of out.
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return {ReadOutcome::Ok, Status::Ok()};
}

}  // namespace vantrel
