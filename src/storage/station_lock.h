// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a command run beside the stations (the command-line tool) holds while
// it writes a library. It is taken before the command reads anything it will
// write, and kept to the end:
//  - the edit lock, so that no station enters Edit mode meanwhile (a station
//    that tries starts in View mode, as beside any station in Edit mode);
//  - for a command that replaces the whole file, the presence lock held
//    exclusively as well, so that no station has the file open at all.
// Both are file locks, which go with the process: a command killed part-way
// leaves no flag behind, and the flag of a station is never written. Where
// the folder offers no file locks, the edit lock is the file beside the
// library (storage/edit_claim.h) and the edit-lock flag in record 1 is taken
// as well, for stations that go by the flag alone, and cleared at the end.
#include "common/status.h"
#include "storage/library_file.h"

namespace vantrel {

enum class HoldScope {
  Records,    // changes records in place or cuts stale slots: no station may edit
  WholeFile,  // replaces the file: no other station may have it open
};

class MaintenanceHold {
 public:
  enum class Outcome {
    Held,
    StationEditing,    // a station holds the edit lock now
    StationHasItOpen,  // another station has the library open (WholeFile)
    FlagSet,           // the flag is set: a station edits, or one stopped and left it
    Failed,            // record 1 could not be read or written: status()
  };
  // Takes what `scope` needs on the open library, then reads the record count
  // afresh. Nothing is held unless outcome() is Held.
  MaintenanceHold(Library& library, HoldScope scope);
  ~MaintenanceHold();
  MaintenanceHold(const MaintenanceHold&) = delete;
  MaintenanceHold& operator=(const MaintenanceHold&) = delete;

  Outcome outcome() const { return outcome_; }
  const Status& status() const { return status_; }
  // Gives everything back: the locks, or the flag taken for want of them (a
  // failure to clear it is the status).
  Status Release();

 private:
  Outcome Take(HoldScope scope);

  Library& library_;
  Outcome outcome_ = Outcome::Failed;
  Status status_;
  bool edit_lock_ = false;
  bool exclusive_ = false;
  bool flag_taken_ = false;
};

}  // namespace vantrel
