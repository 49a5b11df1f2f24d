// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/library_inspect.h"

#include "common/ansi_text.h"
#include "storage/item_fields.h"

namespace vantrel {

// Opens a library with edit mode off and reports on it: header values, how far the file runs past
// its live records, and a record's item fields as named values. OpenForInspection has to succeed
// before SummarizeLibrary, which reads through the same Library. SlotsInFile does the slot
// arithmetic, and CleanText prepares stored text for both the summary and the field list.
Status OpenForInspection(Library& library, const std::string& path) {
  library.EditMode = false;
  if (Status s = library.OpenLibraryFile(path); !s) return s;
  if (library.FileLength() < static_cast<int64_t>(ItemRecord::kSize)) {
    library.Close();
    return Status::Error(path + " is not a library (shorter than one record).");
  }
  return Status::Ok();
}

// Rounds up so that a partly filled slot counts: kSlotSize bytes give 1, kSlotSize + 1 give 2.
int64_t SlotsInFile(int64_t length) { return length <= 0 ? 0 : (length + kSlotSize - 1) / kSlotSize; }

Status SummarizeLibrary(Library& library, LibrarySummary& out) {
  ItemRecord first;
  switch (library.ReadRecord(1, first)) {
    case ReadResult::Ok: break;
    case ReadResult::EndOfFile:
      return Status::Error(library.LibraryPath() + " is not a library (shorter than one record).");
    case ReadResult::Error: return Status::Error("Cannot read " + library.LibraryPath() + ": " + library.last_error());
  }
  out.record_count = library.record_count();
  out.stored_record_count = first.RecordCount;
  out.format_version = std::string(Trim(CleanText(first.FormatVersion.stored())));
  out.edit_lock = first.EditLock != kFalse;
  out.file_length = library.FileLength();
  if (out.file_length < 0) return Status::Error("Cannot read the length of " + library.LibraryPath() + ".");
  // Twelve slots with 10 live records give 2; a count larger than the file's slots goes negative
  // and is reported as 0.
  int64_t stale = SlotsInFile(out.file_length) - out.record_count;
  out.stale_slots = stale > 0 ? stale : 0;
  // Bytes from the start of the last slot to the end of the file; the record comes first in a
  // slot, so kSize or more means it is whole.
  const int64_t in_last = out.file_length - (SlotsInFile(out.file_length) - 1) * kSlotSize;
  out.last_slot_bytes_short = in_last < static_cast<int64_t>(ItemRecord::kSize) ? in_last : 0;
  return Status::Ok();
}

std::string CleanText(std::string_view stored) {
  std::string s;
  s.reserve(stored.size());
  for (char c : stored)
    if (c != '\0') s.push_back(c);
  // Trimming follows the NUL removal because blanks standing before NULs are trailing only once
  // those are gone.
  s.resize(TrimRight(s).size());
  return s;
}

std::vector<ItemFieldValue> ItemFieldValues(const ItemRecord& r) {
  using K = ItemFieldValue::Kind;
  std::vector<ItemFieldValue> out;
  out.reserve(kItemFields.size());
  for (ItemField f : kItemFields) {
    const char* name = FieldInfo(f).name;
    switch (KindOf(f)) {
      case FieldKind::Text: out.push_back({name, K::Text, CleanText(Text(r, f))}); break;
      case FieldKind::Integer:
      case FieldKind::Long: out.push_back({name, K::Integer, {}, IntegerValue(r, f)}); break;
      case FieldKind::Double: out.push_back({name, K::Double, {}, 0, NumberValue(r, f)}); break;
    }
  }
  return out;
}

}  // namespace vantrel
