// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/format_update.h"

#include <algorithm>
#include <string>

#include "common/number_text.h"

namespace vantrel {
namespace {

// Fields that versions before 4.1 never wrote start with a NUL byte.
template <size_t N>
bool NeverWritten(const FixedText<N>& f) {
  return f.data()[0] == '\0';
}

void UpdateRecord(ItemRecord& r, double v) {
  if (v < 3.1) {
    // The date used to live in the 5 bytes that now hold the rating.
    r.Dated.set(r.Rated.stored());
    r.Rated.set("?");
    r.Location.set("?");
  }
  if (v < 4) {
    r.Category.set("?");
    r.Date_Last_Borrowed.clear();
  }
  if (v < 4.1) {
    if (NeverWritten(r.Loaned_On) || NeverWritten(r.On_Loan_To)) {
      r.Loaned_On.clear();
      r.On_Loan_To.clear();
    }
    if (NeverWritten(r.Date_Last_Borrowed) || NeverWritten(r.Last_Loaned_To)) {
      r.Date_Last_Borrowed.clear();
      r.Last_Loaned_To.clear();
    }
  }
  if (v < 4) {
    // Counted once the never-written borrower fields are cleared, so NUL bytes
    // do not count as a borrower.
    r.Times_Borrowed = (r.Last_Loaned_To.blank() ? 0 : 1) + (r.On_Loan_To.blank() ? 0 : 1);
  }
  if (v < 5.2) {
    static constexpr std::string_view kOld = "GENERIC - ";
    static constexpr std::string_view kNew = "GENERAL - ";
    if (r.Category.stored().substr(0, kOld.size()) == kOld) std::copy(kNew.begin(), kNew.end(), r.Category.data());
  }
}

}  // namespace

bool NeedsFormatUpdate(const ItemRecord& first) { return first.FormatVersion.trimmed_right() != kProgramVersion; }

Status UpdateLibraryFormat(Library& library, Progress& progress) {
  ProgressScope scope(progress, std::string("Updating Library to ") + kProgramVersion + " Format...");
  ItemRecord record;
  ReadResult r = library.ReadRecord(1, record);
  if (r == ReadResult::Error) return library.ReadFailure();
  // An empty file has nothing to convert, and stamping it would invent a record.
  if (r == ReadResult::EndOfFile) return Status::Ok();
  // Record 1 keeps the old version until the very end, so a run that was cut
  // short and starts again converts by the same rules.
  const double v = NumericValue(record.FormatVersion.stored());

  // From a newer version no step applies: only record 1 is stamped.
  const int32_t count = v < kProgramVersionNumber ? library.record_count() : 1;
  // Records 2..n first, each stamped with the new version as it is written (in
  // those records the field means nothing to anyone else): a repeated run skips
  // what an interrupted one converted, since some steps must not run twice.
  for (int32_t i = 2; i <= count; ++i) {
    progress.step(i - 1, count);
    r = library.ReadRecord(i, record);
    if (r == ReadResult::Error) return library.ReadFailure();
    if (r == ReadResult::EndOfFile) break;  // nothing behind the end of the file to convert
    if (!NeedsFormatUpdate(record)) continue;
    UpdateRecord(record, v);
    record.FormatVersion.set(kProgramVersion);
    if (Status s = library.WriteRecord(i, record); !s) return s;
  }

  // Record 1 last, converted and stamped in one write.
  progress.step(count, count);
  r = library.ReadRecord(1, record);
  if (r == ReadResult::Error) return library.ReadFailure();
  if (r == ReadResult::EndOfFile)
    return Status::Error("Record 1 of the library file " + library.LibraryPath() + " has gone.");
  if (NeedsFormatUpdate(record)) UpdateRecord(record, v);
  record.FormatVersion.set(kProgramVersion);
  record.EditLock = kTrue;
  return library.WriteHeaderRecord(record);
}

}  // namespace vantrel
