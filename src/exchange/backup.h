// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Backup and restore of the library across a set of media: removable volumes or
// folders standing in for the diskette drives A: and B:. Medium n of a set holds
// ZORBAKUP.n (library records in 1500-byte slots, the last one cut to 1357 bytes)
// and a small ZORBAKUP.ID naming the set, so media of two sets are never mixed.
// A restore is staged beside the library and put in its place only when the whole
// set has been read; until then the library is exactly as it was.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/drives.h"
#include "exchange/backup_set.h"
#include "common/progress.h"
#include "common/prompts.h"
#include "common/status.h"
#include "storage/library_file.h"
#include "storage/output_file.h"

namespace vantrel {

inline constexpr const char* kBackupTitle = "ZOR Backup & Restore";
inline constexpr const char* kBackupHeading = "Library Backup";
inline constexpr const char* kBackupDescription =
    "BACKUP - Makes a backup copy of the current library.  Have diskettes ready, either formatted blanks or "
    "previous backup disks.  Make sure disks are not write-protected.";
inline constexpr const char* kRestoreDescription =
    "RESTORE - Restores library file from previous backup disks into the currently open library.  This will "
    "overwrite the currently open library and its contents.  Create new library first if you're unsure!";
inline constexpr const char* kNeedTwoRecordsText = "Need at least 2 records to use BACKUP.";
inline constexpr const char* kBackingUpCaption = "Backing up...";
inline constexpr const char* kRestoringCaption = "Restoring...";
inline constexpr const char* kProblemWithDisketteText =
    "Problem with diskette.  Insert new disk and click RETRY, or click CANCEL.";
inline constexpr const char* kBackupHaltedSuffix = ".  Backup halted.";
inline constexpr const char* kBackupSuccessText =
    "Backup Successful!  Label the disk(s) and store them in a safe location.";
inline constexpr const char* kRestoreWarningText =
    "WARNING - Restore process will overwrite the currently open library.  If you want to restore to a new "
    "library file, click NO and create a new library file, then restore.  ARE YOU SURE you want to proceed?";
inline constexpr const char* kRestoreSuccessText = "Restore Successful";
// Said of every restore that ends without its set complete: the staged records
// are thrown away, so nothing of the library was lost.
inline constexpr const char* kRestoreKeptText =
    "RESTORE operation failed.  The library is exactly as it was before the restore.";
inline constexpr const char* kRestoreNeedsLibraryAlone =
    "Another station has this library open.  A restore replaces the whole file, so it needs the library "
    "to itself: close it on the other stations first.";
// The insert prompt's buttons (OK when the medium is in, Cancel to stop) and
// the answer that goes on.
inline constexpr Buttons kInsertButtons = Buttons::OkCancel;
inline constexpr Answer kInsertGoOn = Answer::Ok;

// How the prompts name drive `letter` now: "drive A:" followed by the volume's
// label, or the chosen folder.
std::string MediumName(Drives& drives, char letter);
// "Insert diskette # 1 into drive A: (STICK)".
std::string InsertPrompt(int32_t n, const std::string& medium);

struct BackupRequest {
  Library& library;
  Drives& drives;
  char letter = 'A';
  Prompts& prompts;
  Progress& progress;
  FileOps& ops = SystemFileOps();
  // Names the set on its media; empty takes a fresh one.
  std::string set_identity = {};
};

enum class BackupOutcome {
  Done,       // every medium written and synced, the user told
  Refused,    // fewer than 2 records (told); the window closes
  Cancelled,  // at a prompt; the window closes
  Halted,     // a read or write failed (told); the window stays open
};
// BACKUP: records 1 to the count onto as many media as they need, each medium
// asked for, checked and written through a safe output file. A medium already
// holding this set's earlier media takes the next one beside them. An earlier
// set on a medium goes after a question, and only once the new part is whole
// on the medium, unless there is no room for both (the question says so). The
// library is never changed.
BackupOutcome BackupLibrary(BackupRequest request);

enum class RestoreOutcome {
  Restored,   // the set is the library now, record 1 current, the user told
  NotAsked,   // No to the warning; the window closes
  Cancelled,  // at the first prompt, nothing read yet
  Kept,       // cancelled or failed later; the library is as it was (told)
};
// RESTORE: reads medium after medium into a staged library until the records
// read reach medium 1's count, then puts it in the library's place. A set of an
// older format keeps its version in record 1, so the format update runs next.
RestoreOutcome RestoreLibrary(BackupRequest request);

}  // namespace vantrel
