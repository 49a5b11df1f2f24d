// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/list_print.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/ansi_text.h"
#include "common/number_text.h"
#include "storage/item_fields.h"
#include "storage/library_scan.h"

namespace vantrel {
namespace {

// 8.5, 11, 8.27: two decimals at most, no trailing zeros.
std::string InchesText(double inches) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", inches);
  std::string t = text;
  while (t.back() == '0') t.pop_back();
  // The loop stops at the point, so "10.00" shrinks to "10." and then to "10", never to "1".
  if (t.back() == '.') t.pop_back();
  return t;
}

const std::string kRule(kPrintedLineLength, '_');

// The record field of each check box, in printing order.
constexpr ItemField kPrintFields[kExportFieldCount] = {
    ItemField::Title,      ItemField::Artist,         ItemField::Catalog_Number,
    ItemField::Media_Type, ItemField::Rated,          ItemField::Personal_Rating,
    ItemField::On_Loan_To, ItemField::Loaned_On,      ItemField::Last_Loaned_To,
    ItemField::Qty_in_Set, ItemField::Dated,          ItemField::Location,
    ItemField::Value,      ItemField::Times_Borrowed, ItemField::Date_Last_Borrowed,
    ItemField::Category,   ItemField::Notes,
};
// PrintMultiLine picks out the notes by index and wraps them instead of using this table, so the
// index and the table's order must agree.
static_assert(kPrintFields[kExportNotesField] == ItemField::Notes);

// Appends the field's printed text to `line`.
void AppendValueText(std::string& line, const ItemRecord& r, ItemField field) {
  switch (KindOf(field)) {
    // Trailing blanks print as nothing; leaving them out keeps lines within 80.
    case FieldKind::Text: line += TrimRight(Text(r, field)); return;
    case FieldKind::Integer:
    case FieldKind::Long: line += NumberText(IntegerValue(r, field)); return;
    case FieldKind::Double: {
      const double v = NumberValue(r, field);
      // An infinity or a NaN held in the record prints as 0.
      line += NumberText(std::isfinite(v) ? v : 0.0);
      return;
    }
  }
}

// Calls `line` with each printed line of the notes in turn (see WrapNotes), until
// it returns a failure.
template <typename LineFn>
Status ForEachNotesLine(std::string_view notes, size_t width, LineFn&& line) {
  notes = TrimRight(notes);
  // With a width of 0 the branch for long runs would never move pos on, and the loop would not
  // end.
  if (width == 0) width = 1;
  size_t start = 0;
  // The test is <= so that empty notes still make one pass and give one blank line.
  while (start <= notes.size()) {
    size_t end = FindLineBreak(notes, start);
    if (end == std::string_view::npos) end = notes.size();
    std::string_view para = notes.substr(start, end - start);
    // The inner loop does nothing for an empty paragraph, so its blank line is passed on here.
    if (para.empty())
      if (Status s = line(std::string_view{}); !s) return s;
    size_t pos = 0;
    // Cuts one paragraph into lines. For "hello brave world" at width 11 the search finds the
    // blank at index 11 and the first line is "hello brave"; at width 10 it finds the one at index
    // 5, giving "hello", "brave" and "world".
    while (pos < para.size()) {
      if (para.size() - pos <= width) {
        if (Status s = line(para.substr(pos)); !s) return s;
        break;
      }
      // The last blank that lets the line end within the width (one just past
      // it still does: the blank itself is not printed).
      const size_t blank = para.rfind(' ', pos + width);
      std::string_view piece = blank == std::string_view::npos || blank <= pos
                                   ? std::string_view{}
                                   : TrimRight(para.substr(pos, blank - pos));
      // Nothing but blanks lies before the break, or there is no break in reach, so the text is
      // cut at the width. An unbroken run of 170 characters at width 80 gives lines of 80, 80 and
      // 10.
      if (piece.empty()) {
        if (Status s = line(para.substr(pos, width)); !s) return s;  // one run longer than the line
        pos += width;
        continue;
      }
      if (Status s = line(piece); !s) return s;
      // Skips the whole gap between the words, so the next line starts with a word. Blanks that
      // open a paragraph are not skipped.
      pos = blank + 1;
      while (pos < para.size() && para[pos] == ' ') ++pos;
    }
    if (end == notes.size()) break;
    // CR LF is stepped over as one break; taken singly, its LF would add an empty paragraph.
    // notes[end] is in range because the last paragraph has already left the loop.
    start = end + (notes[end] == '\r' && end + 1 < notes.size() && notes[end + 1] == '\n' ? 2 : 1);
  }
  return Status::Ok();
}

// The page number, a full-width rule and a blank line, in whatever font is current.
Status PrintPageHeader(PrintSurface& surface) {
  if (Status s = surface.PrintLine("Page " + NumberText(static_cast<int64_t>(surface.page()))); !s) return s;
  if (Status s = surface.PrintLine(kRule); !s) return s;
  return surface.PrintLine();
}

// Prints the text already stored in each entry and never reads the library, which is why
// CheckListPrint checks record numbers for the multi-line style alone.
Status PrintSingleLine(PrintSurface& surface, const RecordList& list, const Settings& settings, Progress& progress) {
  const std::string header = HeaderTitleLine(settings, list.current_header());
  surface.SetBold(true);
  if (Status s = surface.PrintLine(); !s) return s;
  if (Status s = surface.PrintLine(header); !s) return s;
  // PrintList has set Courier New, where each character is equally wide, so one underscore per
  // character underlines the header exactly.
  if (Status s = surface.PrintLine(std::string(header.size(), '_')); !s) return s;
  if (Status s = surface.PrintLine(); !s) return s;
  surface.SetBold(false);
  const auto& entries = list.entries();
  const int64_t count = static_cast<int64_t>(entries.size());
  for (int64_t n = 1; n <= count; ++n) {
    progress.step(n, count);
    if (Status s = surface.PrintLine(entries[n - 1].line); !s) return s;
  }
  return Status::Ok();
}

Status PrintMultiLine(PrintSurface& surface, const RecordList& list, Library& library, const Settings& settings,
                      const ListPrintOptions& options, Progress& progress) {
  // Built once for the whole job, since the captions do not depend on the record. Labels of
  // unticked fields stay empty and are not used.
  std::array<std::string, kExportFieldCount> labels;
  for (int i = 0; i < kExportFieldCount; ++i)
    if (options.fields[i]) labels[i] = AnsiUpper(Trim(ExportFieldCaption(settings, i))) + ":  ";
  if (Status s = surface.PrintLine(); !s) return s;
  // The first page gets its header here, below the report title; later pages get theirs after
  // NewPage.
  if (options.page_breaks)
    if (Status s = PrintPageHeader(surface); !s) return s;
  // At least 1, or the remainder taken with it below would divide by zero.
  const int per_page = std::clamp(options.records_per_page, 1, 20);
  const auto& entries = list.entries();
  const int64_t count = static_cast<int64_t>(entries.size());
  ItemRecord record;
  std::string line;
  LibraryScan scan(library);
  // Gives ScanRuns the record number at a list position. Positions count from 0, while n counts
  // from 1 for the progress display, hence the n - 1 below.
  auto record_at = [&entries](int64_t p) { return entries[static_cast<size_t>(p)].record; };
  ScanRuns runs(record_at, count, 1, scan.slots_per_buffer());
  for (int64_t n = 1; n <= count; ++n) {
    progress.step(n, count);
    const int32_t through = runs.At(n - 1);
    // The first read error ends the job; lines sent before it are not taken back.
    if (scan.Read(entries[n - 1].record, through, record) == ReadResult::Error) return library.ReadFailure();
    for (int i = 0; i < kExportFieldCount; ++i) {
      if (!options.fields[i]) continue;
      if (i == kExportNotesField) {
        // The notes caption has a line to itself, so the wrapped text below it can use the full
        // width.
        if (Status s = surface.PrintLine("NOTES: "); !s) return s;
        if (Status s = ForEachNotesLine(record.Notes.stored(), kPrintedLineLength,
                                        [&surface](std::string_view l) { return surface.PrintLine(l); });
            !s)
          return s;
        continue;
      }
      line = labels[i];
      AppendValueText(line, record, kPrintFields[i]);
      if (Status s = surface.PrintLine(line); !s) return s;
    }
    if (Status s = surface.PrintLine(kRule); !s) return s;
    // No break follows the last record, which would leave a page holding just a header. At 3 per
    // page, 7 records break after 3 and 6, but 6 records break after 3 alone.
    if (options.page_breaks && n < count && n % per_page == 0) {
      if (Status s = surface.NewPage(); !s) return s;
      if (Status s = PrintPageHeader(surface); !s) return s;
    }
  }
  return Status::Ok();
}

}  // namespace

Status CheckPrintMargins(double left, double top, double line_points, double paper_width, double paper_height) {
  const double width = std::min(kPageWidth, paper_width), height = std::min(kPageHeight, paper_height);
  // The top margin counts twice because the bottom one matches it, and 72 points make an inch. An
  // 18-point line needs 0.25 inch, so on 11 inches the top margin may be at most 5.375.
  const bool room = std::isfinite(left) && std::isfinite(top) && left >= 0 && top >= 0 && left < width &&
                    height - 2 * top >= line_points / 72;
  if (!room)
    return Status::Error("The margins leave no room to print on the page.  Give margins of 0 or more inches "
                         "that leave room on a page of " +
                         InchesText(width) + " by " + InchesText(height) + " inches.");
  return Status::Ok();
}

Status CheckListRecords(const RecordList& list, const Library& library) {
  const int32_t count = library.record_count();
  // Record numbers start at 1; the first one out of range ends the check and is named in the
  // message.
  for (const ListEntry& e : list.entries())
    if (e.record < 1 || e.record > count)
      return Status::Error("The list names record " + std::to_string(e.record) + ", but the library holds " +
                           std::to_string(count) + " records.  Build the list again before printing it.");
  return Status::Ok();
}

Status EndAfter(PrintSurface& surface, Status failure) {
  // The document is ended even after a failure; an error from ending it is returned only when
  // nothing failed before.
  Status ended = surface.EndDocument();
  return failure.ok() ? ended : failure;
}

Status CheckListPrint(const ListPrintOptions& options, const RecordList& list, const Library& library) {
  for (double points : {options.title_points, options.list_points}) {
    // Negated so that NaN is refused as well, since every comparison with it is false.
    if (!(points >= 3)) return Status::Error(kInvalidFontSizes);
    if (!(points <= kMaxFontPoints))
      return Status::Error("invalid font sizes.  must be no greater than " +
                           std::to_string(static_cast<int>(kMaxFontPoints)) + ".");
  }
  // Measured with the larger font, so a line of either size fits. No paper is given, so this tests
  // the letter page alone.
  if (Status s = CheckPrintMargins(options.left_margin, options.top_margin,
                                   std::max(options.title_points, options.list_points));
      !s)
    return s;
  if (options.style == ListPrintStyle::MultiLine) {
    bool any = false;
    for (bool f : options.fields) any = any || f;
    if (!any) return Status::Error(kNothingToPrint);
    return CheckListRecords(list, library);
  }
  return Status::Ok();
}

std::vector<std::string> WrapNotes(std::string_view notes, size_t width) {
  std::vector<std::string> out;
  (void)ForEachNotesLine(notes, width, [&out](std::string_view l) {
    // Copied, because the view points into the caller's notes. The callback always succeeds, so
    // the status of the walk can be dropped.
    out.emplace_back(l);
    return Status::Ok();
  });
  return out;
}

Status PrintList(PrintSurface& surface, const RecordList& list, Library& library, const Settings& settings,
                 const ListPrintOptions& options, Progress& progress) {
  if (Status s = CheckListPrint(options, list, library); !s) return s;
  if (Status s = surface.SetPage({kPageWidth, kPageHeight, options.left_margin, options.top_margin}); !s) return s;
  ProgressScope scope(progress, "Printing...");
  // Wrapped in a lambda so that each early return still reaches EndAfter, which ends the document
  // and keeps the first failure.
  Status printed = [&]() -> Status {
    if (Status s = surface.SetFont({"Arial", options.title_points, true}); !s) return s;
    surface.MoveTo(0, 0);
    if (Status s = surface.PrintLine(options.title); !s) return s;
    if (Status s = surface.SetFont({"Courier New", options.list_points, false}); !s) return s;
    return options.style == ListPrintStyle::SingleLine
               ? PrintSingleLine(surface, list, settings, progress)
               : PrintMultiLine(surface, list, library, settings, options, progress);
  }();
  return EndAfter(surface, printed);
}

}  // namespace vantrel
