// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Printing the record list: the lines as listed, or a block of labelled field
// lines per record with optional page breaks. Also the checks every print
// command makes before the printer is started.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/print_surface.h"
#include "common/progress.h"
#include "common/status.h"
#include "lists/list_export.h"
#include "lists/record_list.h"
#include "storage/library_file.h"
#include "storage/settings.h"

namespace vantrel {

// Printed pages are a letter page's inches, whatever the paper.
inline constexpr double kPageWidth = 8.5;
inline constexpr double kPageHeight = 11;
// Larger sizes leave no line on the page.
inline constexpr double kMaxFontPoints = 400;
inline constexpr size_t kPrintedLineLength = 80;

inline constexpr const char* kInvalidFontSizes = "invalid font sizes.  must be greater than 3.";
inline constexpr const char* kNothingToPrint = "Nothing to print...";

// Left and top margins (the bottom one is as deep as the top) must leave room for
// one line of `line_points` on the page: the letter page, or the part of it the
// chosen paper holds when that is smaller (A4 is narrower than 8.5 inches).
Status CheckPrintMargins(double left, double top, double line_points, double paper_width = kPageWidth,
                         double paper_height = kPageHeight);
// Every entry must name a record of the library; a list kept past a change of the
// library could name records it no longer holds.
Status CheckListRecords(const RecordList& list, const Library& library);
// Ends the job after a failure part-way, keeping the first reason.
Status EndAfter(PrintSurface& surface, Status failure);

enum class ListPrintStyle { SingleLine, MultiLine };

struct ListPrintOptions {
  std::string title = "Media List";
  double title_points = 18;
  double list_points = 10;
  double left_margin = 0.5;
  double top_margin = 0.5;
  ListPrintStyle style = ListPrintStyle::SingleLine;
  std::array<bool, kExportFieldCount> fields{true};  // only the title ticked
  bool page_breaks = false;
  int records_per_page = 3;  // 1..20
};

// The font sizes, the margins, a field ticked (multi-line) and the entries: the
// message for the first that fails, before any job is opened.
Status CheckListPrint(const ListPrintOptions& options, const RecordList& list, const Library& library);

// The notes as printed lines of at most 80 characters: CR LF, a lone CR or a lone
// LF ends a line; a word that would run past the line starts the next one; a run
// longer than the line is broken at the line's width.
std::vector<std::string> WrapNotes(std::string_view notes, size_t width = kPrintedLineLength);

// Prints after CheckListPrint. Style 1 prints the list's own lines under the
// current header's title line; style 2 reads one record per entry.
Status PrintList(PrintSurface& surface, const RecordList& list, Library& library, const Settings& settings,
                 const ListPrintOptions& options, Progress& progress);

}  // namespace vantrel
