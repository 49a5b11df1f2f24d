// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/backup_set.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "storage/item_record.h"
#include "storage/library_file.h"
#include "storage/safe_file.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

constexpr int64_t kRecordBytes = static_cast<int64_t>(ItemRecord::kSize);
// Room kept on each medium for its ZORBAKUP.ID: at least one diskette sector,
// and on other media at least one whole allocation unit. On a diskette the
// last slot's unused 143 bytes count towards it, so an empty 1.44 MB diskette
// still takes 971 records.
constexpr int64_t kIdReserve = 512;
// The allocation unit of a medium that does not tell it: what most file
// systems of sticks and disks use.
constexpr int64_t kUnknownUnit = 4096;

}  // namespace

int64_t AllocationUnit(const Space& space) { return space.unit_bytes > 0 ? space.unit_bytes : kUnknownUnit; }

// Rounds up: 1357 bytes in units of 512 give 1868 / 512 = 3 units, or 1536 bytes. A unit of 1 or
// less leaves the size as it is, which also keeps a zero unit out of the division.
int64_t WholeUnits(int64_t bytes, int64_t unit) { return unit > 1 ? (bytes + unit - 1) / unit * unit : bytes; }

// With 20480 bytes free, units of 4096 and a small side file, 16384 bytes are left, and (16384 -
// 1357) / 1500 + 1 gives 11 records, a file of 16357 bytes.
int32_t RecordsFitting(int64_t free_bytes, int64_t unit, int64_t id_bytes) {
  const int64_t room = free_bytes - WholeUnits(std::max(id_bytes, kIdReserve), unit);
  // The room can be negative on a full medium. Past this test the rounded-down room still holds
  // one record, so the subtraction below cannot go negative.
  if (room < WholeUnits(kRecordBytes, unit)) return 0;
  // The file may end anywhere in its last unit.
  const int64_t usable = unit > 1 ? room / unit * unit : room;
  const int64_t k = (usable - kRecordBytes) / kSlotSize + 1;
  return static_cast<int32_t>(std::min<int64_t>(k, INT32_MAX));
}

int64_t SizeOf(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return -1;
  const auto size = fs::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(size);
}

std::vector<fs::path> SetFilesIn(const std::string& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if ((IsBackupFileName(name) || name == kIdFileName) && !it->is_directory(ec)) files.push_back(it->path());
  }
  // The order is that of text, not of numbers: ZORBAKUP.10 comes before ZORBAKUP.2, and
  // ZORBAKUP.ID after both. A folder that cannot be opened gives an empty list.
  std::sort(files.begin(), files.end());
  return files;
}

std::optional<SetIdentity> ReadIdentity(const std::string& folder) {
  // Not waited on: a pipe at the name is no identity.
  std::string text;
  if (ReadFileStart(fs::path(folder) / kIdFileName, 4097, text).outcome != ReadOutcome::Ok) return std::nullopt;
  if (text.size() > 4096) return std::nullopt;
  return ParseIdentity(text);
}

int64_t BackupFileLength(int32_t records) {
  return records < 1 ? 0 : (static_cast<int64_t>(records) - 1) * kSlotSize + kRecordBytes;
}

std::optional<int32_t> RecordsInBackupFile(int64_t length) {
  // Only the last slot is cut short, so the remainder must be one bare record: 4357 = 2 * 1500 +
  // 1357 is 3 records, while 3000 is refused.
  if (length < kRecordBytes || length % kSlotSize != kRecordBytes) return std::nullopt;
  const int64_t k = length / kSlotSize + 1;
  if (k > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(k);
}

int32_t RecordsPerMedium(int64_t free_bytes, int64_t unit_bytes) {
  return RecordsFitting(free_bytes, unit_bytes > 0 ? unit_bytes : kUnknownUnit, kIdReserve);
}

bool IsBackupFileName(const std::string& name) {
  static constexpr std::string_view kStem = "ZORBAKUP.";
  if (name.size() <= kStem.size() || name.compare(0, kStem.size(), kStem) != 0) return false;
  return std::all_of(name.begin() + kStem.size(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string BackupFileName(int32_t n) { return "ZORBAKUP." + std::to_string(n); }

std::optional<MediumPart> SetIdentity::part(int32_t n) const {
  if (n == medium) return MediumPart{medium, first, last};
  for (const MediumPart& p : earlier)
    if (p.medium == n) return p;
  return std::nullopt;
}

// The medium written last in the keys every version reads; earlier media of the
// same folder as "also=medium,first,last", which a reader of one medium skips.
std::string FormatIdentity(const SetIdentity& id) {
  std::string text = "ZORBAKUP\r\nset=" + id.set + "\r\nmedium=" + std::to_string(id.medium) +
                     "\r\nfirst=" + std::to_string(id.first) + "\r\nlast=" + std::to_string(id.last) +
                     "\r\ntotal=" + std::to_string(id.total) + "\r\n";
  for (const MediumPart& p : id.earlier)
    text += "also=" + std::to_string(p.medium) + "," + std::to_string(p.first) + "," + std::to_string(p.last) + "\r\n";
  return text;
}

namespace {

// A whole number from 1 to INT32_MAX, and nothing else.
std::optional<int32_t> PositiveNumber(const std::string& text) {
  // At most ten digits fit easily in a long long, so stoll cannot throw; 2147483648 passes here
  // and is refused by the range test below.
  if (text.empty() || text.size() > 10 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const long long v = std::stoll(text);
  if (v < 1 || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

std::optional<MediumPart> ParsePart(const std::string& text) {
  std::istringstream in(text);
  std::string a, b, c, rest;
  // The fourth read must find nothing: "2,972,1942" is medium 2 with records 972 to 1942, while
  // "2,972,1942,5" is refused.
  if (!std::getline(in, a, ',') || !std::getline(in, b, ',') || !std::getline(in, c, ',') || std::getline(in, rest))
    return std::nullopt;
  std::optional<int32_t> m = PositiveNumber(a), f = PositiveNumber(b), l = PositiveNumber(c);
  if (!m || !f || !l) return std::nullopt;
  return MediumPart{*m, *f, *l};
}

}  // namespace

std::optional<SetIdentity> ParseIdentity(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line.rfind("ZORBAKUP", 0) != 0) return std::nullopt;
  SetIdentity id;
  // One bit for each required key: set 1, medium 2, first 4, last 8, total 16. Together they make
  // 31, whatever the order of the lines.
  int seen = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 1);
    if (key == "also") {
      std::optional<MediumPart> p = ParsePart(value);
      if (!p) return std::nullopt;
      id.earlier.push_back(*p);
      continue;
    }
    if (key == "set") {
      id.set = value;
      seen |= 1;
      continue;
    }
    int32_t* field = key == "medium"  ? &id.medium
                     : key == "first" ? &id.first
                     : key == "last"  ? &id.last
                     : key == "total" ? &id.total
                                      : nullptr;
    // Unknown keys are skipped, so a side file with added keys still reads; a known key with a bad
    // number refuses the whole text.
    if (!field) continue;
    std::optional<int32_t> v = PositiveNumber(value);
    if (!v) return std::nullopt;
    *field = *v;
    seen |= key == "medium" ? 2 : key == "first" ? 4 : key == "last" ? 8 : 16;
  }
  if (seen != 31 || id.set.empty() || id.first > id.last || id.last > id.total) return std::nullopt;
  // These ranges can be checked only now, since total may stand after the also lines. A medium
  // number may appear only once, or part() would answer with whichever entry came first.
  for (size_t i = 0; i < id.earlier.size(); ++i) {
    const MediumPart& p = id.earlier[i];
    if (p.first > p.last || p.last > id.total || p.medium == id.medium) return std::nullopt;
    for (size_t j = 0; j < i; ++j)
      if (id.earlier[j].medium == p.medium) return std::nullopt;
  }
  return id;
}

}  // namespace vantrel
