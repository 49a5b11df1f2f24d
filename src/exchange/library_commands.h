// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands that act on whole library files: OPEN another library, create a
// NEW one, COPY the open one to another file, MERGE another library's records
// into it, COMPRESS it and explain compressing. Plain C++ over the library;
// everything asked or told goes through Prompts, progress through Progress.
//
// Safety decisions:
// - OPEN and NEW open (or create) the new file before the old library is let
//   go of, so a file that cannot be opened leaves the old library as it was.
//   The new library opens with no mode chosen: nothing writes its header until
//   the caller has chosen the mode, so no station stamps a lock it does not hold.
// - NEW and COPY write through OutputFile: a failure leaves no half-written file.
// - MERGE counts the appended records only after all of them are written; a
//   failure puts back the slots it overwrote and cuts the file to its old length.
// - COMPRESS cuts the file behind the last live record: records 1 to the count
//   are already in place, so nothing is copied, no space is needed and there is
//   never a moment without the library.
#include <cstdint>
#include <functional>
#include <string>

#include "common/drives.h"
#include "common/progress.h"
#include "common/prompts.h"
#include "common/status.h"
#include "storage/block_file.h"
#include "storage/library_file.h"
#include "storage/output_file.h"

namespace vantrel {

// The file dialog's filter lists both letter cases: file names on this system
// are case-sensitive, and libraries come from systems where they were not.
inline constexpr const char* kLibraryFilter = "ZOR Library Files|*.ZOR;*.zor";
inline constexpr const char* kLibraryExtension = "ZOR";

inline constexpr const char* kOpenTitle = "OPEN Library File";
inline constexpr const char* kNewTitle = "NAME the NEW Library File";
inline constexpr const char* kCopyTitle = "Copy Library to...";
inline constexpr const char* kMergeTitle = "Library File to MERGE from";

inline constexpr const char* kNotZorFile = "Chosen file is not an ZOR file.";
inline constexpr const char* kNeedsZorExtension = "File name must have (.ZOR) extension.";
inline constexpr const char* kFileMissing = "Chosen file does not exist.";
inline constexpr const char* kFileExists = "Chosen file already exist.";
inline constexpr const char* kNoRoomToCopy = "Not enough available space on drive to copy library...";
inline constexpr const char* kNoRoomToMerge = "Insufficient free space on drive for the specified MERGE...";
inline constexpr const char* kOlderMergeSource =
    "CAN'T MERGE OLDER ZOR FILE....  You need to OPEN this file once to update it to the current version.  "
    "Then, you can MERGE.";
inline constexpr const char* kExplainCompress =
    "Compressing rewrites the library file.  If you've deleted a lot of records and want to recover the disk "
    "space, then compress.  If you will be adding additional records, then don't bother.  They will fill the "
    "space of the deleted ones.  Compressing does not improve performance.";

inline constexpr const char* kCopyingCaption = "Copying...";
inline constexpr const char* kMergingCaption = "Merging...";
inline constexpr const char* kCompressingCaption = "Compressing Library...";

// Cuts the file at `path` to `length` bytes: 0, or -1 with errno set.
int TruncateFile(const std::string& path, int64_t length);

// How the commands reach files other than the open library; tests put failing
// doubles here.
struct LibraryFileAccess {
  FileOps* ops = &SystemFileOps();                  // the new library and the copy
  FileOpener source_opener = ReadOnlyFileOpener();  // merge sources are only read
  std::function<int(const std::string& path, int64_t length)> truncate = TruncateFile;
};

// The last four characters are ".ZOR", in either letter case.
bool HasLibraryExtension(const std::string& path);

// Whether OPEN or NEW let go of the open library. When it did, a library is open
// again (the chosen one, or the old one when the chosen one failed at the last
// step) with EditMode false: the caller chooses the mode and shows record 1.
enum class LibraryChange { Unchanged, Replaced };

LibraryChange OpenLibraryCommand(Library& library, Prompts& prompts);
// OPEN without the dialog, for a path chosen another way (the recent
// libraries): the same checks and messages from there on.
LibraryChange OpenChosenLibrary(Library& library, Prompts& prompts, const std::string& path);
LibraryChange NewLibraryCommand(Library& library, Prompts& prompts, const LibraryFileAccess& files = {});

// The open library, records 1 to the count, written to a new file whose record
// 1 carries no lock. The open library is not changed.
void CopyLibraryCommand(Library& library, Prompts& prompts, Progress& progress, Drives& drives,
                        const LibraryFileAccess& files = {});

// Appends another library's live records behind the open library's. Edit mode
// only. True when records were added; on any failure the library is as it was.
bool MergeLibraryCommand(Library& library, Prompts& prompts, Progress& progress, Drives& drives,
                         const LibraryFileAccess& files = {});

struct CompressOutcome {
  int32_t records = 0;
  int64_t length_before = 0;
  int64_t length_after = 0;
};
// Cuts the stale slots behind the last live record: the file becomes
// (count - 1) * 1500 + 1357 bytes long. The count is the larger of the one in
// memory and the one in record 1, so no live record is ever cut. Writes nothing
// else; a file already that short is left alone. The temporaries this machine's
// killed processes left beside the library are removed.
Result<CompressOutcome> CompressLibrary(Library& library, Progress& progress, const LibraryFileAccess& files = {});
// The menu command: CompressLibrary, telling a failure.
bool CompressLibraryCommand(Library& library, Prompts& prompts, Progress& progress,
                            const LibraryFileAccess& files = {});
void ExplainCompressCommand(Prompts& prompts);

}  // namespace vantrel
