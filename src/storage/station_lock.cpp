// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/station_lock.h"

namespace vantrel {

MaintenanceHold::MaintenanceHold(Library& library, HoldScope scope) : library_(library) {
  outcome_ = Take(scope);
  if (outcome_ != Outcome::Held) (void)Release();
}

MaintenanceHold::Outcome MaintenanceHold::Take(HoldScope scope) {
  using LockResult = Library::LockResult;
  const LockResult edit = library_.TakeStationEditLock();
  if (edit == LockResult::Busy) return Outcome::StationEditing;
  if (edit == LockResult::Error && !library_.station_locks_supported()) {
    status_ = library_.edit_lock_failure();
    return Outcome::Failed;
  }
  edit_lock_ = edit == LockResult::Ok;
  if (edit_lock_ && scope == HoldScope::WholeFile) {
    const LockResult alone = library_.TakeExclusiveUse();
    if (alone == LockResult::Busy) return Outcome::StationHasItOpen;
    exclusive_ = alone == LockResult::Ok;
  }
  if (edit_lock_ && library_.station_locks_supported()) {
    // With the lock held, a flag that is set was left by a station that
    // stopped: the user clears it knowingly (clear-lock), not a command by the way.
    ItemRecord first;
    if (library_.ReadRecord(1, first) == ReadResult::Error) {
      status_ = library_.ReadFailure();
      return Outcome::Failed;
    }
    if (first.EditLock != kFalse) return Outcome::FlagSet;
  } else {
    // No byte-range locks (the lock is the file beside the library, or
    // nothing): the flag is set too, for stations that go by it alone.
    Result<bool> taken = library_.TakeEditLockIfFree();
    if (!taken.status) {
      status_ = taken.status;
      return Outcome::Failed;
    }
    if (!taken.outcome) return Outcome::FlagSet;
    flag_taken_ = true;
  }
  // The count as it is now that no station can change it.
  if (library_.RefreshRecordCount() == ReadResult::Error) {
    status_ = library_.ReadFailure();
    return Outcome::Failed;
  }
  return Outcome::Held;
}

MaintenanceHold::~MaintenanceHold() { (void)Release(); }

Status MaintenanceHold::Release() {
  Status cleared;
  if (flag_taken_) {
    flag_taken_ = false;
    // After a rewrite the library is the new file, whose flag came from ours.
    if (library_.is_open()) cleared = library_.ReleaseEditLock();
  }
  if (exclusive_) {
    exclusive_ = false;
    library_.ReleaseExclusiveUse();
  }
  if (edit_lock_) {
    edit_lock_ = false;
    library_.ReleaseStationEditLock();
  }
  return cleared;
}

}  // namespace vantrel
