// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The edit lock where the folder offers no byte-range locks: a small file
// beside the library («SHARED.ZOR.edit-lock»), made only when no file of that
// name exists (O_CREAT|O_EXCL, atomic on the share itself), so of stations
// deciding at once exactly one makes it. Its maker holds it for as long as it
// edits and removes it when it stops.
//
// It names its holder: the machine, the process, that machine's boot and when
// the process started. One left by a process of this machine that no longer
// runs (or whose number another process has taken since) is taken over; one
// that names no holder (cut short as it was made, or not ours) counts once it
// is older than kEditClaimUnnamedAge. Another machine's processes cannot be
// seen from here, so its file counts as held: the refusal names it, for the
// user to remove once that station has surely stopped.
//
// The name lies in a shared folder and may have been planted: it is never
// followed as a link, never opened in a way that could wait (a FIFO), and
// anything there but a regular file is refused with a message.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/status.h"
#include "storage/block_file.h"

namespace vantrel {

inline constexpr const char* kEditClaimSuffix = ".edit-lock";
inline constexpr int64_t kEditClaimUnnamedAge = 60;  // seconds

struct EditClaimHolder {
  std::string host;
  long pid = 0;
  std::string boot;        // the machine's boot it ran in
  long long started = -1;  // when the process started, in clock ticks after boot (-1: not told)
  int64_t since = 0;       // when it took the lock, seconds since 1970
};

// How this process and the others on this machine are seen; tests put their own in place.
struct EditClaimWorld {
  std::string host;
  long pid = 0;
  std::string boot;
  long long started = -1;
  std::function<bool(long pid)> alive;
  // When process `pid` of this machine started, as `started` above; unset when not known.
  std::function<std::optional<long long>(long pid)> started_of;
  std::function<int64_t()> now;
  // Called when a file has been judged left behind, just before it is moved
  // out of the way (tests have another station act at that moment).
  std::function<void()> before_break = nullptr;
};
EditClaimWorld SystemEditClaimWorld();

class EditClaim {
 public:
  using LockResult = BlockFile::LockResult;
  EditClaim() = default;  // this machine as it is, looked at when first needed
  explicit EditClaim(EditClaimWorld world) : world_(std::move(world)) {}
  ~EditClaim();  // a claim still held is given back
  EditClaim(const EditClaim&) = delete;
  EditClaim& operator=(const EditClaim&) = delete;

  static std::string PathFor(const std::string& library_path);

  // Ok: this claim holds the lock of `library_path` now (made, or taken over
  // from a holder that stopped); Busy: a live station holds it (holder());
  // Error: the name cannot be used (status()).
  LockResult Take(const std::string& library_path);
  // Removes the file, unless it is no longer the one this claim made.
  void Release();
  bool held() const { return held_; }
  // Ok when no live station but this claim's holds the lock of
  // `library_path`, Busy when one does (holder()), Error as for Take.
  LockResult HeldElsewhere(const std::string& library_path);

  // The live holder that Take or HeldElsewhere last found.
  const EditClaimHolder& holder() const { return holder_; }
  // Whether that holder runs on this machine (it surely runs) or another (it may have stopped).
  bool holder_on_this_machine() const { return holder_.host == World().host; }
  const Status& status() const { return status_; }

 private:
  enum class Kind { Absent, Live, Stale, Refused };
  struct Seen {
    Kind kind = Kind::Absent;
    // Which file it was: its number alone is not enough, as a file made
    // since may get the number of one just removed.
    uint64_t device = 0, inode = 0;
    int64_t modified_ns = 0;
    std::string text;
    EditClaimHolder holder;
  };
  Seen Inspect(const std::string& claim_path);
  bool Stale(const EditClaimHolder& h) const;
  // Moves a stale file out of the way, leaving one made since in place.
  bool Break(const std::string& claim_path, const Seen& seen);
  std::string Describe() const;

  const EditClaimWorld& World() const;

  mutable std::optional<EditClaimWorld> world_;
  bool held_ = false;
  std::string path_;  // of the file held
  uint64_t device_ = 0, inode_ = 0;
  std::string text_;  // what it wrote there
  EditClaimHolder holder_;
  Status status_;
};

// The owner text of a claim file, and back (unset when it names no holder).
std::string EditClaimText(const EditClaimHolder& holder);
std::optional<EditClaimHolder> ParseEditClaim(const std::string& text);

}  // namespace vantrel
