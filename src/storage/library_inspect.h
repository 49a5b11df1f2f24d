// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Read-only views of a library file for tools and reports: a summary of the
// header and the file, and each record's item fields by name.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "storage/item_record.h"
#include "storage/library_file.h"

namespace vantrel {

struct LibrarySummary {
  int32_t record_count = 0;         // with the recovery rule applied (in memory only)
  int32_t stored_record_count = 0;  // RecordCount as record 1 holds it
  std::string format_version;       // Windows-1252, trimmed, NUL bytes removed
  bool edit_lock = false;           // any value but False counts as held
  int64_t file_length = 0;
  // Slots wholly or partly in the file behind the last live record.
  int64_t stale_slots = 0;
  // Bytes of the last slot's record in the file, when fewer than a whole record
  // (a write cut short); 0 when the file ends after a whole record.
  int64_t last_slot_bytes_short = 0;
};

// Opens `path` in `library`, which must have been made with ReadOnlyFileOpener()
// and be in view mode, so nothing is written. A file shorter than one record is
// refused as not a library.
Status OpenForInspection(Library& library, const std::string& path);

// The summary of a library opened by OpenForInspection.
Status SummarizeLibrary(Library& library, LibrarySummary& out);

// Number of slots that hold at least one byte of a file of `length` bytes.
int64_t SlotsInFile(int64_t length);

// A stored text as a reader shows it: NUL bytes (left by older versions in
// fields they never wrote) removed and trailing blanks trimmed.
std::string CleanText(std::string_view stored);

struct ItemFieldValue {
  enum class Kind { Text, Integer, Double };
  const char* name;
  Kind kind;
  std::string text;     // Kind::Text: Windows-1252, cleaned by CleanText
  int64_t integer = 0;  // Kind::Integer
  double number = 0;    // Kind::Double
};

// The seventeen item fields in record order, under their own names.
std::vector<ItemFieldValue> ItemFieldValues(const ItemRecord& record);

}  // namespace vantrel
