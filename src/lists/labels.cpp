// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/labels.h"

#include <algorithm>
#include <array>

#include "lists/barcode.h"
#include "lists/list_print.h"
#include "storage/item_fields.h"
#include "storage/library_scan.h"

namespace vantrel {
namespace {

// Prints the entries of a record list as rows of fixed-width text labels, with optional barcodes
// under each row's text. PrintLabels sanitizes the layout, checks the entries and sets page and
// font; PrintAll then reads one row's records into a small array and prints across them line by
// line. Positions are counted in characters and line feeds and turned into inches for bars and
// layout checks, so text and bars line up only in a fixed-pitch font. CheckLabelLayout repeats
// PrintAll's spacing as a sum, so the two must change together.
constexpr ItemField kLineFields[kLabelLineContents] = {ItemField::RecordCount, ItemField::Title,
                                                       ItemField::Artist,      ItemField::Catalog_Number,
                                                       ItemField::Location,    ItemField::Category};

Status PrintEmptyLines(PrintSurface& surface, int n) {
  for (int i = 0; i < n; ++i)
    if (Status s = surface.PrintLine(); !s) return s;
  return Status::Ok();
}

// The barcodes of one row of labels, under the text lines just printed.
Status PrintBarcodes(PrintSurface& surface, const std::array<ItemRecord, 3>& records, int here,
                     const LabelSettings& s) {
  const double char_width = surface.char_width();
  // The bars take 2.5 of the 3 lines fed below them, which leaves half a line clear before the
  // next print.
  const double height = (kBarcodeLines - 0.5) * surface.line_spacing();
  Barcode code;
  for (int c = 0; c < here; ++c) {
    const std::string text = BarcodeText(Text(records[c], ItemField::Catalog_Number));
    if (text.empty()) continue;
    if (Status st = EncodeCode128(text, code); !st) return st;
    // Must match the spacing PrintAll gives the text: with 2 characters from the left, labels of
    // 30 and 3 between, column 1 starts after 2 + 1 * 33 = 35 characters. A label skipped above
    // does not shift the others.
    const int chars_before = s.from_left + c * (s.max_chars + s.between_columns);
    const BarcodePlace place = PlaceBarcode(code.modules, chars_before * char_width, s.max_chars * char_width);
    for (const BarRun& bar : code.bars)
      if (Status st = surface.DrawBar(place.offset + bar.start * place.module, bar.width * place.module, height); !st)
        return st;
  }
  // Fed even when no label of the row has a barcode, so a row is as tall as LabelLines says.
  return PrintEmptyLines(surface, kBarcodeLines);
}

Status PrintAll(PrintSurface& surface, const RecordList& list, Library& library, const LabelSettings& s,
                Progress& progress, const LabelExtras& extras) {
  const int across = s.labels_across();
  const int width = s.max_chars;
  const auto& entries = list.entries();
  const int64_t count = static_cast<int64_t>(entries.size());
  if (Status st = PrintEmptyLines(surface, s.from_top); !st) return st;
  // One row of records; labels_across must not exceed its size.
  std::array<ItemRecord, 3> records;
  std::string line;
  LibraryScan scan(library);
  auto record_at = [&entries](int64_t p) { return entries[static_cast<size_t>(p)].record; };
  ScanRuns runs(record_at, count, 1, scan.slots_per_buffer());
  int on_sheet = 0;
  // e is the list position of a row's first label: 7 entries, 3 across, give rows at 0, 3 and 6,
  // the last with one label.
  for (int64_t e = 0; e < count; e += across) {
    progress.step(e, count);
    const int here = static_cast<int>(std::min<int64_t>(across, count - e));
    // One read per label: its three lines come from the same record.
    for (int c = 0; c < here; ++c) {
      const int32_t through = runs.At(e + c);
      if (scan.Read(entries[e + c].record, through, records[c]) == ReadResult::Error) return library.ReadFailure();
    }
    if (extras.barcode) {
      // A label is not split between two pages of tractor feed.
      if (Status st = surface.KeepTogether(LabelLines(extras) * surface.line_spacing()); !st) return st;
    }
    for (int k = 0; k < 3; ++k) {
      line.clear();
      for (int c = 0; c < here; ++c) {
        // LabelLineText pads to the full width, so a short text does not pull the next column to
        // the left.
        line.append(static_cast<size_t>(c == 0 ? s.from_left : s.between_columns), ' ');
        line += LabelLineText(records[c], s.lines[k], width);
      }
      if (Status st = surface.PrintLine(line); !st) return st;
    }
    if (extras.barcode)
      if (Status st = PrintBarcodes(surface, records, here, s); !st) return st;
    const bool last = e + across >= count;
    // Between sheets, the top margin replaces the feed between rows, just as CheckLabelLayout
    // counts one gap fewer than rows. On tractor feed this branch is not taken and the top margin
    // is fed once.
    if (++on_sheet == s.rows_per_sheet() && s.single_sheets()) {
      on_sheet = 0;
      // A full last sheet needs no fresh one after it.
      if (last) break;
      if (Status st = surface.NewPage(); !st) return st;
      if (Status st = PrintEmptyLines(surface, s.from_top); !st) return st;
    } else if (Status st = PrintEmptyLines(surface, s.between_rows); !st) {
      return st;
    }
  }
  return Status::Ok();
}

}  // namespace

// The cases must keep the order of kLineFields, because LabelLineText finds the field by the same
// index.
std::string LabelLineContentName(const Settings& settings, int index) {
  switch (index) {
    case 0: return "*LEAVE BLANK*";
    case 1: return std::string(settings.TitleCaption.stored());
    case 2: return std::string(settings.ArtistCaption.stored());
    case 3: return "Catalog Number";
    case 4: return "Location";
    case 5: return "Category";
  }
  return {};
}

// Content 0 or an index out of range gives a line of spaces, so the placeholder at the start of
// kLineFields is not looked up. A negative width gives an empty text.
std::string LabelLineText(const ItemRecord& record, int content, int width) {
  std::string text;
  if (content > 0 && content < kLabelLineContents) text = Text(record, kLineFields[content]).substr(0, width);
  text.resize(static_cast<size_t>(std::max(width, 0)), ' ');
  return text;
}

int LabelPrintPoints(const LabelSettings& settings) { return settings.font < 1 ? 1 : Sanitized(settings).font; }

LabelFontMeasure NominalMeasure(double points) { return {0.6 * points / 72, points / 72}; }

int LabelLines(const LabelExtras& extras) { return 3 + (extras.barcode ? kBarcodeLines : 0); }

// On a label 2 inches wide, 160 modules with the quiet zones get 2 / 160 = 0.0125 inch each and
// fill the width; 80 modules would get 0.025, are held to 0.02, and end 0.4 inch short of the
// right edge.
BarcodePlace PlaceBarcode(int modules, double label_left, double label_width) {
  const int with_quiet = modules + 2 * kBarcodeQuietModules;
  const double module = std::min(kWidestBarcodeModule, label_width / std::max(with_quiet, 1));
  return {label_left + kBarcodeQuietModules * module, module};
}

Status CheckLabelLayout(const LabelSettings& settings, const LabelFontMeasure& measure, double paper_width,
                        double paper_height, const LabelExtras& extras) {
  const LabelSettings& s = settings;
  const int across = s.labels_across();
  const int chars = s.from_left + across * s.max_chars + (across - 1) * s.between_columns;
  // The tiny allowance keeps rounding in the product from refusing a layout that fits exactly.
  if (chars * measure.char_width > paper_width + 1e-9)
    return Status::Error("The labels do not fit across the paper: " + std::to_string(across) + " labels of " +
                         std::to_string(s.max_chars) + " characters with the spaces between them need " +
                         std::to_string(chars) +
                         " characters.  Choose fewer characters, spaces or columns, "
                         "or a smaller font.");
  const int rows = s.single_sheets() ? s.rows_per_sheet() : 1;
  // Ten rows of 3 lines, 1 line from the top and 3 between rows need 1 + 30 + 27 = 58 lines.
  const int lines = s.from_top + rows * LabelLines(extras) + (rows - 1) * s.between_rows;
  if (lines * measure.line_height > paper_height + 1e-9)
    return Status::Error("The rows of labels do not fit down the paper: " + std::to_string(rows) +
                         " rows with the line feeds need " + std::to_string(lines) +
                         " lines.  Choose fewer rows or line feeds, or a smaller font.");
  return Status::Ok();
}

Status PrintLabels(PrintSurface& surface, const RecordList& list, Library& library, const LabelSettings& settings,
                   Progress& progress, const LabelExtras& extras) {
  const LabelSettings s = Sanitized(settings);
  if (Status st = CheckListRecords(list, library); !st) return st;
  if (Status st = surface.SetPage({kPageWidth, kPageHeight, 0, 0}); !st) return st;
  // Takes the caller's settings, not the sanitized copy, so that a size below 1 is still seen as
  // such.
  const double points = LabelPrintPoints(settings);
  if (Status st = surface.SetFont({"Courier New", points, false}); !st) return st;
  surface.MoveTo(0, 0);
  ProgressScope scope(progress, "Printing...");
  return EndAfter(surface, PrintAll(surface, list, library, s, progress, extras));
}

}  // namespace vantrel
