// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sorting the library: every record moves to the slot its key gives it. The new
// order is staged beside the library and put in its place by rename (a
// LibraryRewrite), so a failed read or write, a full disk or a kill part-way
// leaves the library byte for byte as it was.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/progress.h"
#include "common/status.h"
#include "storage/item_fields.h"
#include "storage/item_record.h"
#include "storage/library_file.h"
#include "storage/output_file.h"

namespace vantrel {

inline constexpr const char* kSortNeedsLibraryAlone =
    "Another station has this library open.  Sorting replaces the whole file, so it needs the library to "
    "itself: close it on the other stations first.";
inline constexpr const char* kSortingCaption = "Sorting...";
inline constexpr const char* kWritingToDiskCaption = "Writing to disk...";
inline constexpr const char* kSortLimitText = "Sort limited to 32,000 records...";
inline constexpr const char* kSortKeysMatchText = "Primary and Secondary are not allowed to match";

// The fields a sort can be by, in the order the sort window offers them.
inline constexpr std::array<ItemField, 6> kSortPrimaryFields = {ItemField::Title,      ItemField::Artist,
                                                                ItemField::Category,   ItemField::Personal_Rating,
                                                                ItemField::Media_Type, ItemField::Catalog_Number};
inline constexpr std::array<ItemField, 3> kSortSecondaryFields = {ItemField::Title, ItemField::Artist,
                                                                  ItemField::Media_Type};

struct SortKeys {
  ItemField primary = ItemField::Title;
  // Orders the records whose primary texts are equal; none when not asked for.
  std::optional<ItemField> secondary;
  bool reverse = false;
};

// The key of a record: the primary field with its blanks trimmed (a number field
// as its decimal text, so ratings order 1, 10, 2), then the secondary field as
// stored, at its full width, with no separator.
std::string SortKey(const ItemRecord& record, const SortKeys& keys);

// Record numbers for slots 1..keys.size(): ascending keys compared in
// Windows-1252 upper case, equal keys in record order; `reverse` gives exactly
// that sequence backwards. The keys are upper-cased in place.
std::vector<int32_t> SortedOrder(std::vector<std::string>& keys, bool reverse);

enum class SortOutcome {
  Sorted,     // the library stands in the new order, record 1 current
  KeysMatch,  // refused: primary and secondary name the same field
  OverLimit,  // refused: more records than a sort may take
  Failed,     // a read or write failed; the library is as it was
};

// Start SORT: takes the record count afresh (another station may have added),
// reads every record for its key ("Sorting..."), writes the records in key order
// to a new library beside the open one ("Writing to disk..."), then commits it
// with the header set (count, "5.2", the lock as this station holds it). The
// status carries the message for anything but Sorted.
Result<SortOutcome> SortLibrary(Library& library, const SortKeys& keys, Progress& progress,
                                FileOps& ops = SystemFileOps());

// A sort field by its record-layout name, in any letter case ("Title",
// "personal_rating"), for the command line; none when it is not among `choices`.
std::optional<ItemField> SortFieldNamed(std::string_view name, std::span<const ItemField> choices);

}  // namespace vantrel
