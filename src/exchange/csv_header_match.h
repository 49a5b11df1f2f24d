#pragma once
// Matches proposed from a first line of field names: the names today's
// catalogue and spreadsheet exports give their columns, recognised in any
// letter case with blanks and punctuation ignored, each routed to the record
// field of the same meaning. The user sees them as ordinary matches.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/csv_import.h"
#include "storage/settings.h"

namespace vantrel {

// A field name reduced to what is compared: its letters and digits, in
// capitals (Windows-1252). "Catalog #" and "catalog#" both give "CATALOG".
std::string CsvHeaderKey(std::string_view name);

// The record field a name stands for: the settings' title and artist captions
// first, then the table of common export names.
std::optional<CsvTarget> CsvTargetForName(std::string_view name, const Settings& settings);

// Matches for the data fields named `names` (Windows-1252, field 1 first): a
// record field other than NOTES takes the first data field naming it, NOTES
// every one in file order; a name that means nothing proposes nothing.
std::vector<CsvMatch> ProposeCsvMatches(std::span<const std::string> names, const Settings& settings);

// The first line's fields of `file` as Windows-1252 names, as they would be stored.
std::vector<std::string> CsvFirstLineNames(const CsvFile& file, CsvEncoding encoding);

}  // namespace vantrel
