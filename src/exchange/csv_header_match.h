// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Matches proposed from a first line of field names: the names today's
// catalogue and spreadsheet exports give their columns, recognised in any
// letter case with blanks and punctuation ignored, each routed to the record
// field of the same meaning. The user sees them as ordinary matches.
#include <cstdint>
#include <filesystem>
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

// What the values of one column hold, over the records below the names.
struct CsvColumnValues {
  int64_t filled = 0;    // records in which it is not blank
  int64_t numbers = 0;   // of those, the ones that are one number
  bool all_zero = true;  // every filled value is the number 0
  bool stars = true;     // every number lies in 0..5, a whole or a half
  bool per_cent = true;  // every number lies in 0..100
  double largest = 0;
};

// A file's names and the values of its columns.
struct CsvSurvey {
  std::vector<std::string> names;  // Windows-1252, field 1 first
  std::vector<CsvColumnValues> columns;
  bool values_known = false;  // unset: only the names are known
};

// The names on `names_line` (the first record starting there or after it) and
// the values of every record below them.
Status SurveyCsv(CsvSource& source, CsvEncoding encoding, int64_t names_line, CsvSurvey& survey);
Status SurveyCsvFile(const std::filesystem::path& path, CsvEncoding encoding, int64_t names_line, CsvSurvey& survey);

// The program's own UTF-8 export: exactly its seventeen field names, in order.
bool IsOwnCsvHeader(std::span<const std::string> names);

// How a column proposed for PERSONAL RATING is read: doubled when it holds
// numbers of 0 to 5 (halves allowed) and one above 1, divided by 10 when it
// holds numbers of 0 to 100 and one above 10.
CsvScale ProposeRatingScale(const CsvColumnValues& values);

// Matches for the data fields named in `survey`. The program's own export
// gets all seventeen fields. Otherwise a name that means nothing proposes
// nothing, nor does a column empty in every record, nor one of zeros for
// QUANTITY IN SET; among the columns naming a record field other than NOTES
// the one filled in most records takes it (the first of equals); NOTES takes
// every one. The rating is scaled as ProposeRatingScale says. In file order.
std::vector<CsvMatch> ProposeCsvMatches(const CsvSurvey& survey, const Settings& settings);
// From the names alone, every column taken for filled.
std::vector<CsvMatch> ProposeCsvMatches(std::span<const std::string> names, const Settings& settings);

// The line the field names stand on when it is not line 1: the first lines
// are followed by a blank line, and the first record after it names at least
// two record fields. Unset: line 1 (or nothing better was found).
std::optional<int64_t> ProposeCsvHeaderLine(CsvSource& source, CsvEncoding encoding, const Settings& settings);
std::optional<int64_t> ProposeCsvHeaderLineOf(const std::filesystem::path& path, CsvEncoding encoding,
                                              const Settings& settings);

// The first line's fields of `file` as Windows-1252 names, as they would be stored.
std::vector<std::string> CsvFirstLineNames(const CsvFile& file, CsvEncoding encoding);

}  // namespace vantrel
