// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// LIST.TXT: the record list written as text, either the lines as shown or one
// block of labelled field lines per record. Windows-1252, CR LF line ends.
#include <array>
#include <filesystem>
#include <string>

#include "common/progress.h"
#include "common/prompts.h"
#include "common/status.h"
#include "lists/record_list.h"
#include "storage/library_file.h"
#include "storage/output_file.h"
#include "storage/settings.h"

namespace vantrel {

inline constexpr const char* kListFileName = "LIST.TXT";
inline constexpr int kExportFieldCount = 17;
inline constexpr int kExportNotesField = 16;

enum class ListFileStyle { SingleLine, MultiLine };

struct ListExportOptions {
  ListFileStyle style = ListFileStyle::SingleLine;
  std::array<bool, kExportFieldCount> fields{true};  // only the title ticked
  bool page_breaks = false;
  int records_per_page = 3;  // 1..20
};

// The caption of field check box `index` (Windows-1252); the title and artist
// captions keep their stored 15 characters.
std::string ExportFieldCaption(const Settings& settings, int index);
// False for the rating fields the settings hide.
bool ExportFieldShown(const Settings& settings, int index);

// Writes <directory>/LIST.TXT, replacing an older one. The file is written beside
// it under a temporary name and renamed into place, so a failed write leaves the
// older file (or none) and no half-written one.
Status WriteListFile(const std::string& directory, const RecordList& list, Library& library, const Settings& settings,
                     const ListExportOptions& options, Progress& progress, Prompts& prompts,
                     FileOps& ops = SystemFileOps());

// The same file written to `file` rather than <directory>/LIST.TXT.
Status WriteListFileTo(const std::filesystem::path& file, const RecordList& list, Library& library,
                       const Settings& settings, const ListExportOptions& options, Progress& progress, Prompts& prompts,
                       FileOps& ops = SystemFileOps());

enum class ExportOutcome { Declined, Written, Failed };

// The EXPORT button: confirmation, the file, then the success or failure message.
ExportOutcome ExportListFile(const std::string& directory, const RecordList& list, Library& library,
                             const Settings& settings, const ListExportOptions& options, Progress& progress,
                             Prompts& prompts);
// Its two halves, for a window that shows the hourglass between them.
bool ConfirmListExport(Prompts& prompts);
ExportOutcome WriteListFileAndReport(const std::string& directory, const RecordList& list, Library& library,
                                     const Settings& settings, const ListExportOptions& options, Progress& progress,
                                     Prompts& prompts);

}  // namespace vantrel
