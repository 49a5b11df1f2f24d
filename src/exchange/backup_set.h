// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A backup set as it lies on its media: ZORBAKUP.n holds library records in
// 1500-byte slots (the last one cut to 1357 bytes), and ZORBAKUP.ID beside it
// names the set and the media of it that the folder holds. How many records a
// medium takes, counted in the whole allocation units its files take.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/drives.h"

namespace vantrel {

inline constexpr const char* kIdFileName = "ZORBAKUP.ID";

// A backup file of k records: (k - 1) * 1500 + 1357 bytes.
int64_t BackupFileLength(int32_t records);
// Records of a backup file `length` bytes long, or none when the length is not
// that of whole records (a file cut short, or not a backup file at all).
std::optional<int32_t> RecordsInBackupFile(int64_t length);
// Whole records a medium with `free_bytes` holds when every file takes whole
// allocation units of `unit_bytes` (0 when not known: taken as 4 KiB), with
// units left for its ZORBAKUP.ID; 0 when not even one fits.
int32_t RecordsPerMedium(int64_t free_bytes, int64_t unit_bytes);
// "ZORBAKUP." followed by one or more digits and nothing else.
bool IsBackupFileName(const std::string& name);
// "ZORBAKUP.1", "ZORBAKUP.2", ...
std::string BackupFileName(int32_t n);

// The allocation unit files on a medium take; where the medium does not tell,
// what most file systems of sticks and disks use (4 KiB).
int64_t AllocationUnit(const Space& space);
// The bytes a file of `bytes` takes in whole units of `unit`.
int64_t WholeUnits(int64_t bytes, int64_t unit);
// Whole records that fit in `free_bytes` of units of `unit` beside a side file
// of `id_bytes` (never less than one diskette sector).
int32_t RecordsFitting(int64_t free_bytes, int64_t unit, int64_t id_bytes);

// Which records of the set a medium holds.
struct MediumPart {
  int32_t medium = 0;
  int32_t first = 0;
  int32_t last = 0;
};
// The side file of each medium: what the set's media in its folder hold. A
// folder that takes medium after medium names them all.
struct SetIdentity {
  std::string set;     // the same text on every medium of one set
  int32_t medium = 0;  // the medium written there last
  int32_t first = 0;
  int32_t last = 0;
  int32_t total = 0;
  std::vector<MediumPart> earlier = {};  // media written there before it
  // Medium n when the folder holds it.
  std::optional<MediumPart> part(int32_t n) const;
};
std::string FormatIdentity(const SetIdentity& id);
// None when `text` is not a well-formed side file.
std::optional<SetIdentity> ParseIdentity(const std::string& text);

// The length of a regular file, or -1.
int64_t SizeOf(const std::filesystem::path& path);
// ZORBAKUP.<digits> and ZORBAKUP.ID in a medium's top folder, sorted.
std::vector<std::filesystem::path> SetFilesIn(const std::string& folder);
// The side file in `folder`, when there is a well-formed one.
std::optional<SetIdentity> ReadIdentity(const std::string& folder);

}  // namespace vantrel
