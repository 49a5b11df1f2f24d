// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// EXPORT to "Comma delimited, UTF-8 with field names": the whole library as a
// CSV file that today's spreadsheets and catalogues read as it stands. RFC 4180
// (every text field quoted, so a spreadsheet keeps it as text, numbers bare,
// quotes doubled, line breaks kept, CR LF after every record), UTF-8 with a byte-order
// mark, a first line of the seventeen field names in the Access table's order
// and under its column names, then one record a line, loan fields included.
#include <filesystem>
#include <string>

#include "exchange/csv_export.h"

namespace vantrel {

inline constexpr const char* kUtf8CsvFileName = "ASCIICOM-UTF8.CSV";

// The first line, without its CR LF.
std::string Utf8CsvHeaderLine();

// Appends the record's line, without CR LF. Texts as a reader shows them
// (NUL bytes left out, trailing blanks trimmed, leading blanks kept), in UTF-8;
// numbers in the fewest digits that read back as the very same value ("12.5",
// "0.1", "1.7976931348623157e+308"). A Value that is no number is written 0.
void AppendUtf8CsvLine(std::string& out, const ItemRecord& record);

// Writes the whole library to `file` through a temporary renamed over it: on
// any failure an older file of that name stays as it was.
Result<ExportCount> WriteUtf8CsvFile(Library& library, const std::filesystem::path& file, Progress& progress,
                                     FileOps& ops = SystemFileOps());

// The menu item: the confirmation, the file in `folder`, the closing message.
ExportResult ExportUtf8CsvCommand(Library& library, const std::filesystem::path& folder, Prompts& prompts,
                                  Progress& progress, FileOps& ops = SystemFileOps());

}  // namespace vantrel
