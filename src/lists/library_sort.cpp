// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/library_sort.h"

#include <algorithm>
#include <numeric>

#include "common/ansi_text.h"
#include "storage/library_rewrite.h"

namespace vantrel {

// Reorders the whole library file by a text key made from one or two fields. SortLibrary reads the
// records once for their keys, SortedOrder turns the keys into a list of record numbers, and a
// second pass copies the raw records in that order into a LibraryRewrite. The keys have no record
// numbers of their own: the key at index i belongs to record i + 1, so they must be gathered in
// record order without gaps. The library is replaced at Commit, after both passes have succeeded.
std::string SortKey(const ItemRecord& record, const SortKeys& keys) {
  std::string key = KindOf(keys.primary) == FieldKind::Text ? std::string(Trim(Text(record, keys.primary)))
                                                            : std::to_string(IntegerValue(record, keys.primary));
  if (keys.secondary) key += Text(record, *keys.secondary);
  return key;
}

// Keys "b", "A", "B" become "B", "A", "B" and give 2, 1, 3; reversed, 3, 1, 2, so records with
// equal keys change places too.
std::vector<int32_t> SortedOrder(std::vector<std::string>& keys, bool reverse) {
  for (std::string& k : keys) k = AnsiUpper(k);
  std::vector<int32_t> order(keys.size());
  std::iota(order.begin(), order.end(), 1);
  // std::string compares its bytes unsigned, which is the code page's order.
  std::stable_sort(order.begin(), order.end(), [&keys](int32_t a, int32_t b) { return keys[a - 1] < keys[b - 1]; });
  if (reverse) std::reverse(order.begin(), order.end());
  return order;
}

namespace {

Result<SortOutcome> Failed(Status status) { return {SortOutcome::Failed, std::move(status)}; }

// Used by both passes; its last sentence holds because they return before Commit.
Status NotInFile(const Library& library, int32_t n) {
  return Status::Error("Record " + std::to_string(n) + " is no longer in the library file " + library.LibraryPath() +
                       " (another station may have shortened it).  Nothing was sorted.");
}

}  // namespace

Result<SortOutcome> SortLibrary(Library& library, const SortKeys& keys, Progress& progress, FileOps& ops) {
  // Refused before the library is touched.
  if (keys.secondary && *keys.secondary == keys.primary)
    return {SortOutcome::KeysMatch, Status::Error(kSortKeysMatchText)};
  if (library.RefreshRecordCount() == ReadResult::Error) return Failed(library.ReadFailure());
  // The sort replaces the file: no other station may have it open meanwhile.
  ExclusiveUse alone(library);
  if (alone.busy()) return Failed(Status::Error(kSortNeedsLibraryAlone));
  if (library.format_is_old())
    return Failed(Status::Error("The library file " + library.LibraryPath() +
                                " is still in an older format; it is updated when opened in Edit mode, "
                                "and can be sorted after that."));
  const int32_t n = library.record_count();
  if (n > kSortLimit) return {SortOutcome::OverLimit, Status::Error(kSortLimitText)};

  ProgressScope busy(progress, kSortingCaption);
  std::vector<std::string> sort_keys;
  sort_keys.reserve(static_cast<size_t>(n));
  ItemRecord record;
  for (int32_t r = 1; r <= n; ++r) {
    progress.step(r, n);
    switch (library.ReadRecord(r, record)) {
      case ReadResult::Error: return Failed(library.ReadFailure());
      case ReadResult::EndOfFile: return Failed(NotInFile(library, r));
      case ReadResult::Ok: break;
    }
    sort_keys.push_back(SortKey(record, keys));
  }
  const std::vector<int32_t> order = SortedOrder(sort_keys, keys.reverse);
  // The key texts are dropped before the writing pass, which needs the order alone.
  sort_keys = {};

  progress.caption(kWritingToDiskCaption);
  // Slots are put in order: they go out in spans of up to 128 KB.
  LibraryRewrite rewrite(library, ops, LibraryRewrite::kMaxGatherBytes);
  if (Status s = rewrite.Begin(); !s) return Failed(s);
  // Records are copied as stored: bytes the program would not have written
  // itself (an older version's, a garbled field) move unchanged.
  uint8_t bytes[ItemRecord::kSize];
  for (int32_t slot = 1; slot <= n; ++slot) {
    progress.step(slot, n);
    // The order is indexed by target slot: if order[0] is 7, record 7 goes to slot 1. Writes run
    // in sequence while reads jump about the file.
    const int32_t from = order[static_cast<size_t>(slot - 1)];
    switch (library.ReadRaw(from, bytes)) {
      case ReadResult::Error: return Failed(library.ReadFailure());
      case ReadResult::EndOfFile: return Failed(NotInFile(library, from));
      case ReadResult::Ok: break;
    }
    if (Status s = rewrite.PutRaw(slot, bytes); !s) return Failed(s);
  }
  if (Status s = rewrite.Commit(n); !s) return Failed(s);
  // The old current number would now name whichever record was moved into that slot.
  library.CurrentRecord = 1;
  return {SortOutcome::Sorted, Status::Ok()};
}

// Matches the layout name, not the caption on screen. A real field that is missing from the
// choices gives none: "Location" is not found among kSortPrimaryFields.
std::optional<ItemField> SortFieldNamed(std::string_view name, std::span<const ItemField> choices) {
  for (ItemField f : choices)
    if (AnsiCompareNoCase(FieldInfo(f).name, name) == 0) return f;
  return std::nullopt;
}

}  // namespace vantrel
