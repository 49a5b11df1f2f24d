// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// EXPORT to ASCII (comma delimited): every record of the library as one line of
// ASCIICOM.TXT, twelve quoted fields, Windows-1252, CR LF. Also the record pass
// both exports share (records 1 to the count, stopping where the file ends).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "common/progress.h"
#include "common/prompts.h"
#include "common/status.h"
#include "storage/item_record.h"
#include "storage/library_file.h"
#include "storage/output_file.h"

namespace vantrel {

inline constexpr const char* kCommaFileName = "ASCIICOM.TXT";
inline constexpr const char* kExportCaption = "Exporting...";

// Appends the record's line, without CR LF. Each field is cleaned on its own:
// NUL, CR and LF become blanks and a double quote an apostrophe, so the quotes
// around the fields are the only ones on the line and it always has twelve fields.
void AppendCommaDelimitedLine(std::string& out, const ItemRecord& record);
std::string CommaDelimitedLine(const ItemRecord& record);
// The number text (common/number_text.h) appended without a temporary; a
// value that is not a finite number is written as 0 (the export counts them).
void AppendNumberText(std::string& out, int64_t value);
void AppendNumberText(std::string& out, double value);

// What an export pass came to.
struct ExportCount {
  int32_t exported = 0;
  // Records the library's header names that the file does not hold.
  int32_t missing = 0;
  // Values that are not a number or infinite (a garbled file), exported as 0.
  int32_t bad_values = 0;
};

// Reads records 1 to the record count in order, each as its turn comes, and
// hands each to `each`; stops early, counting the rest as missing, where the
// file ends. The count is read afresh first (another station may have added).
Result<ExportCount> ForEachExportRecord(Library& library, Progress& progress,
                                        const std::function<Status(const ItemRecord&)>& each);

// Writes the whole library to `file` through a temporary renamed over it: on
// any failure an older file of that name stays as it was.
Result<ExportCount> WriteCommaDelimitedFile(Library& library, const std::filesystem::path& file, Progress& progress,
                                            FileOps& ops = SystemFileOps());

// The completion message of an export: `done` and, when records were missing
// or values garbled, a sentence saying how many.
std::string ExportReport(const std::string& done, const ExportCount& count);

enum class ExportResult { Declined, Refused, Written, Failed };
// How every export ends once its file is written or has failed: the failure
// with the stop icon, or the report of what went out.
ExportResult TellExportResult(Prompts& prompts, const Result<ExportCount>& written, const std::string& done);

// The menu item: the confirmation, the file ASCIICOM.TXT in `folder`, and the
// message that tells how it went.
ExportResult ExportCommaDelimitedCommand(Library& library, const std::filesystem::path& folder, Prompts& prompts,
                                         Progress& progress, FileOps& ops = SystemFileOps());

}  // namespace vantrel
