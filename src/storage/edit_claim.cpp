// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/edit_claim.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include "storage/safe_file.h"

namespace vantrel {
namespace {

// A small file read whole without following a link or waiting on a FIFO;
// unset (errno set) when it cannot be opened. `st` is what it is.
std::optional<std::string> ReadSmall(const std::string& path, struct stat& st, bool must_be_regular) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  // A refused kind of file gives empty text, not an unset result, so the caller must look at `st`
  // to tell it from an empty file.
  if (::fstat(fd, &st) == 0 && (!must_be_regular || S_ISREG(st.st_mode))) {
    char buf[1024];
    // Reads to the end without asking for the size, which files in /proc report as 0. The limit is
    // tested before each read, so the text can reach 4095 + 1024 = 5119 bytes.
    while (text.size() < 4096) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
  }
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return text;
}

// A file that cannot be opened gives an empty string, which the callers take as "not known".
std::string ProcText(const std::string& path) {
  struct stat st {};
  std::optional<std::string> text = ReadSmall(path, st, false);
  return text ? *text : std::string();
}

std::string BootId() {
  // The newline must go: it would add an empty line to the claim text, and the id read back would
  // differ from this one.
  std::string id = ProcText("/proc/sys/kernel/random/boot_id");
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

// Field 22 of /proc/PID/stat: the process's start, in clock ticks after boot.
std::optional<long long> ProcessStart(long pid) {
  const std::string stat = ProcText("/proc/" + std::to_string(pid) + "/stat");
  // The command name in field 2 stands in parentheses and may itself hold spaces or ')', so fields
  // are counted from the last ')'.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  size_t at = close + 1;
  // `at` starts on the space before field 3 and each round moves it to the next space; after 19
  // rounds it stands before field 22.
  for (int field = 3; field < 22; ++field) {
    at = stat.find(' ', at + 1);
    if (at == std::string::npos) return std::nullopt;
  }
  long long ticks = 0;
  if (std::sscanf(stat.c_str() + at, " %lld", &ticks) != 1) return std::nullopt;
  return ticks;
}

const char* WhatItIs(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// One number lets Break compare times in a single test: 5 s and 7 ns give 5000000007.
int64_t ModifiedNs(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::string RandomPart() {
  std::random_device rd;
  char buf[17];
  // Two 32-bit draws, padded to 8 hex digits each, fill 16 characters and the closing NUL.
  std::snprintf(buf, sizeof buf, "%08x%08x", rd(), rd());
  return buf;
}

}  // namespace

// Host, process number, boot and start are read once here, while the three functions look afresh
// at each call. A start that cannot be read becomes -1, which Stale does not compare.
EditClaimWorld SystemEditClaimWorld() {
  EditClaimWorld w;
  w.host = ThisHost();
  w.pid = static_cast<long>(::getpid());
  w.boot = BootId();
  w.started = ProcessStart(w.pid).value_or(-1);
  w.alive = ProcessAlive;
  w.started_of = ProcessStart;
  w.now = [] { return static_cast<int64_t>(std::time(nullptr)); };
  return w;
}

// The first line has no '=', so ParseEditClaim skips it. Every line ends in a newline, since the
// parser drops a last line without one.
std::string EditClaimText(const EditClaimHolder& h) {
  return "Vantrel edit lock: the station in Edit mode on the library beside this file.\n"
         "host=" +
         h.host + "\npid=" + std::to_string(h.pid) + "\nboot=" + h.boot + "\nstarted=" + std::to_string(h.started) +
         "\nsince=" + std::to_string(h.since) + "\n";
}

// Only host and pid are required; the other fields keep their defaults when absent or malformed.
// Unknown keys, such as the "claim" that Take adds, are ignored, and a repeated key takes its last
// valid value.
std::optional<EditClaimHolder> ParseEditClaim(const std::string& text) {
  EditClaimHolder h;
  bool host = false, pid = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) break;  // a last line cut short tells nothing
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    // Accepts a value only if all of it is a number in range: "12x" stops early, too large a value
    // sets errno, and an empty one needs its own test because strtoll reports no error for it.
    // `out` changes only on success.
    auto number = [&value](long long& out) {
      char* stop = nullptr;
      errno = 0;
      const long long n = std::strtoll(value.c_str(), &stop, 10);
      if (value.empty() || errno != 0 || *stop != '\0') return false;
      out = n;
      return true;
    };
    long long n = 0;
    if (key == "host" && !value.empty()) {
      h.host = value;
      host = true;
    } else if (key == "pid" && number(n) && n > 0) {
      h.pid = static_cast<long>(n);
      pid = true;
    } else if (key == "boot") {
      h.boot = value;
    } else if (key == "started" && number(n)) {
      h.started = n;
    } else if (key == "since" && number(n)) {
      h.since = n;
    }
  }
  if (!host || !pid) return std::nullopt;
  return h;
}

// Looking at the machine waits until the first call, and the result is then kept for the life of
// the claim.
const EditClaimWorld& EditClaim::World() const {
  if (!world_) world_ = SystemEditClaimWorld();
  return *world_;
}

EditClaim::~EditClaim() { Release(); }

std::string EditClaim::PathFor(const std::string& library_path) { return library_path + kEditClaimSuffix; }

std::string EditClaim::Describe() const {
  const EditClaimWorld& w = World();
  return EditClaimText({w.host, w.pid, w.boot, w.started, w.now()});
}

// The order matters: boot, process number and start time mean something only on the same host. If
// a claim says pid 4321 started at 5000 and that pid now shows 9000, the claim is stale; a start
// unknown on either side leaves it live.
bool EditClaim::Stale(const EditClaimHolder& h) const {
  const EditClaimWorld& w = World();
  if (h.host != w.host) return false;  // another machine's processes are not ours to see
  if (!h.boot.empty() && !w.boot.empty() && h.boot != w.boot) return true;  // the machine restarted since
  if (!w.alive(h.pid)) return true;
  // The number of a process that ended may have gone to another since.
  const std::optional<long long> started = w.started_of(h.pid);
  return h.started >= 0 && started && *started != h.started;
}

// Sorts what stands at the name into one of the four kinds. It sets `status_` only for Refused and
// leaves `holder_` to the callers.
EditClaim::Seen EditClaim::Inspect(const std::string& claim_path) {
  Seen seen;
  struct stat st {};
  std::optional<std::string> text = ReadSmall(claim_path, st, true);
  if (!text) {
    // Kept now because the lstat below may overwrite errno, and the message needs the reason the
    // open failed.
    const int err = errno;
    if (err == ENOENT) return seen;
    seen.kind = Kind::Refused;
    // What stands there when it cannot be opened at all (a link, a socket), told by its name alone.
    struct stat named {};
    if (::lstat(claim_path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
      status_ = Status::Error("The file " + claim_path + " beside the library is " +
                              (S_ISLNK(named.st_mode) ? "a link" : WhatItIs(named.st_mode)) +
                              ", not the edit lock Vantrel makes.");
    } else {
      status_ = Status::Error("Cannot read the edit lock " + claim_path + ": " + std::strerror(err));
    }
    return seen;
  }
  // A FIFO or a folder can be opened with these flags, so it is caught here and not in the branch
  // above.
  if (!S_ISREG(st.st_mode)) {
    seen.kind = Kind::Refused;
    status_ = Status::Error("The file " + claim_path + " beside the library is " + WhatItIs(st.st_mode) +
                            ", not the edit lock Vantrel makes.");
    return seen;
  }
  // These marks let Break check, after moving the file, that it moved the one judged here.
  seen.device = static_cast<uint64_t>(st.st_dev);
  seen.inode = static_cast<uint64_t>(st.st_ino);
  seen.modified_ns = ModifiedNs(st);
  seen.text = *text;
  if (std::optional<EditClaimHolder> h = ParseEditClaim(*text)) {
    seen.holder = *h;
    seen.kind = Stale(*h) ? Kind::Stale : Kind::Live;
  } else {
    // Being written this moment, or cut short when its maker stopped.
    seen.holder = {};
    // At exactly 60 seconds the file still counts as live, at 61 as stale. A modification time in
    // the future gives a negative age, hence live.
    seen.kind =
        World().now() - static_cast<int64_t>(st.st_mtim.tv_sec) > kEditClaimUnnamedAge ? Kind::Stale : Kind::Live;
  }
  return seen;
}

// Moves the file first and checks it afterwards, so no other station can swap it between check and
// removal. True means only that the name is worth trying again, not that the lock is taken.
bool EditClaim::Break(const std::string& claim_path, const Seen& seen) {
  if (World().before_break) World().before_break();
  // rename replaces an existing target silently, so stations breaking at once need different
  // names.
  const std::string aside = claim_path + ".stale-" + RandomPart();
  if (::rename(claim_path.c_str(), aside.c_str()) != 0) {
    if (errno == ENOENT) return true;  // another station moved it first
    status_ = Status::Error("Cannot remove the edit lock " + claim_path +
                            " left by a station that stopped: " + std::strerror(errno));
    return false;
  }
  struct stat st {};
  const std::optional<std::string> text = ReadSmall(aside, st, true);
  // A rename leaves contents, inode and modification time as they were, so any difference means
  // another file was moved.
  const bool same = text && *text == seen.text && static_cast<uint64_t>(st.st_dev) == seen.device &&
                    static_cast<uint64_t>(st.st_ino) == seen.inode && ModifiedNs(st) == seen.modified_ns;
  // Not the one judged stale: a station made it since; it goes back unless yet another was made meanwhile.
  if (!same) (void)::link(aside.c_str(), claim_path.c_str());
  ::unlink(aside.c_str());
  return true;
}

// Tries to create the file and, where one exists, inspects it and perhaps breaks it before trying
// again. A claim already held returns Ok whatever path is given, so Release must come before
// taking another library.
EditClaim::LockResult EditClaim::Take(const std::string& library_path) {
  if (held_) return LockResult::Ok;
  status_ = Status::Ok();
  const std::string claim_path = PathFor(library_path);
  // A few rounds: each one that fails has met a file another station made or removed just then.
  for (int round = 0; round < 4; ++round) {
    const int fd = ::open(claim_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd >= 0) {
      // The random part tells this claim's file from any other, whatever number the file system gives it.
      const std::string text = Describe() + "claim=" + RandomPart() + "\n";
      struct stat st {};
      // Taken from the descriptor, not the name, so the identity is that of the file made here.
      bool ok = ::fstat(fd, &st) == 0;
      size_t done = 0;
      while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write may take only part of the text, so the loop goes on from `done`; one that takes
        // nothing counts as a failure rather than looping forever.
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
      }
      const int err = errno;
      // close comes first in the condition so that it runs even after a failed write. Its own
      // failure counts too, as some file systems report a late write error there.
      ok = ::close(fd) == 0 && ok;
      if (!ok) {
        ::unlink(claim_path.c_str());
        status_ = Status::Error("Cannot write the edit lock " + claim_path + ": " + std::strerror(err ? err : EIO));
        return LockResult::Error;
      }
      // Set only once the whole text is written and closed; Release relies on the four values
      // stored below.
      held_ = true;
      path_ = claim_path;
      device_ = static_cast<uint64_t>(st.st_dev);
      inode_ = static_cast<uint64_t>(st.st_ino);
      text_ = text;
      return LockResult::Ok;
    }
    // Only an existing name is worth inspecting; another failure, such as a folder the user may
    // not write, ends the attempt.
    if (errno != EEXIST) {
      status_ = Status::Error("Cannot make the edit lock " + claim_path + ": " + std::strerror(errno));
      return LockResult::Error;
    }
    const Seen seen = Inspect(claim_path);
    switch (seen.kind) {
      case Kind::Absent: continue;  // removed just now
      case Kind::Live: holder_ = seen.holder; return LockResult::Busy;
      case Kind::Refused: return LockResult::Error;
      case Kind::Stale:
        // Breaking gives no right to the name: the exclusive create of the next round decides
        // among the stations. `continue` here goes on with the loop, using up one of its four
        // rounds.
        if (!Break(claim_path, seen)) return LockResult::Error;
        continue;
    }
  }
  status_ = Status::Error("Cannot make the edit lock " + claim_path + ": other stations keep making and removing it.");
  return LockResult::Error;
}

// Only looks: a stale file is left where it is for Take to break, and the answer may be outdated
// as soon as it is given.
EditClaim::LockResult EditClaim::HeldElsewhere(const std::string& library_path) {
  const std::string claim_path = PathFor(library_path);
  if (held_ && claim_path == path_) return LockResult::Ok;
  status_ = Status::Ok();
  const Seen seen = Inspect(claim_path);
  switch (seen.kind) {
    case Kind::Absent:
    case Kind::Stale: return LockResult::Ok;
    case Kind::Live: holder_ = seen.holder; return LockResult::Busy;
    // Inspect has already put the reason in `status_`.
    case Kind::Refused: break;
  }
  return LockResult::Error;
}

void EditClaim::Release() {
  if (!held_) return;
  // Cleared before anything else, so a second call, or the destructor after an explicit Release,
  // does nothing.
  held_ = false;
  struct stat st {};
  // Only the file this claim made: one that replaced it is another station's.
  const std::optional<std::string> text = ReadSmall(path_, st, true);
  // The text holds this claim's random part, so a later file that got the same inode number does
  // not match. If the file is gone or cannot be read, nothing is removed.
  if (text && *text == text_ && static_cast<uint64_t>(st.st_dev) == device_ &&
      static_cast<uint64_t>(st.st_ino) == inode_)
    ::unlink(path_.c_str());
  path_.clear();
  text_.clear();
}

}  // namespace vantrel
