#include "storage/library_inspect.h"

#include "common/ansi_text.h"

namespace vantrel {

Status OpenForInspection(Library& library, const std::string& path) {
  library.EditMode = false;
  if (Status s = library.OpenLibraryFile(path); !s) return s;
  if (library.FileLength() < static_cast<int64_t>(ItemRecord::kSize)) {
    library.Close();
    return Status::Error(path + " is not a library (shorter than one record).");
  }
  return Status::Ok();
}

int64_t SlotsInFile(int64_t length) {
  return length <= 0 ? 0 : (length + kSlotSize - 1) / kSlotSize;
}

Status SummarizeLibrary(Library& library, LibrarySummary& out) {
  ItemRecord first;
  switch (library.ReadRecord(1, first)) {
    case ReadResult::Ok:
      break;
    case ReadResult::EndOfFile:
      return Status::Error(library.LibraryPath() + " is not a library (shorter than one record).");
    case ReadResult::Error:
      return Status::Error("Cannot read " + library.LibraryPath() + ": " + library.last_error());
  }
  out.record_count = library.record_count();
  out.stored_record_count = first.RecordCount;
  out.format_version = std::string(Trim(CleanText(first.FormatVersion.stored())));
  out.edit_lock = first.EditLock != kFalse;
  out.file_length = library.FileLength();
  if (out.file_length < 0)
    return Status::Error("Cannot read the length of " + library.LibraryPath() + ".");
  int64_t stale = SlotsInFile(out.file_length) - out.record_count;
  out.stale_slots = stale > 0 ? stale : 0;
  const int64_t in_last = out.file_length - (SlotsInFile(out.file_length) - 1) * kSlotSize;
  out.last_slot_bytes_short = in_last < static_cast<int64_t>(ItemRecord::kSize) ? in_last : 0;
  return Status::Ok();
}

std::string CleanText(std::string_view stored) {
  std::string s;
  s.reserve(stored.size());
  for (char c : stored)
    if (c != '\0') s.push_back(c);
  s.resize(TrimRight(s).size());
  return s;
}

std::vector<ItemFieldValue> ItemFieldValues(const ItemRecord& r) {
  using K = ItemFieldValue::Kind;
  auto text = [](const char* name, std::string_view stored) {
    return ItemFieldValue{name, K::Text, CleanText(stored)};
  };
  auto integer = [](const char* name, int64_t v) { return ItemFieldValue{name, K::Integer, {}, v}; };
  return {
      text("Title", r.Title.stored()),
      text("Artist", r.Artist.stored()),
      text("Rated", r.Rated.stored()),
      integer("Personal_Rating", r.Personal_Rating),
      text("Notes", r.Notes.stored()),
      text("Media_Type", r.Media_Type.stored()),
      text("On_Loan_To", r.On_Loan_To.stored()),
      text("Loaned_On", r.Loaned_On.stored()),
      text("Last_Loaned_To", r.Last_Loaned_To.stored()),
      text("Catalog_Number", r.Catalog_Number.stored()),
      ItemFieldValue{"Value", K::Double, {}, 0, r.Value},
      integer("Qty_in_Set", r.Qty_in_Set),
      text("Dated", r.Dated.stored()),
      text("Location", r.Location.stored()),
      integer("Times_Borrowed", r.Times_Borrowed),
      text("Date_Last_Borrowed", r.Date_Last_Borrowed.stored()),
      text("Category", r.Category.stored()),
  };
}

}  // namespace vantrel
