// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Labels: three lines of fixed-width text per list entry, one to three across,
// on tractor-feed paper or single sheets.
#include <string>

#include "common/print_surface.h"
#include "common/progress.h"
#include "common/status.h"
#include "lists/record_list.h"
#include "storage/item_record.h"
#include "storage/label_extras.h"
#include "storage/label_settings.h"
#include "storage/library_file.h"
#include "storage/settings.h"

namespace vantrel {

// The entries of each line's drop-down, in index order.
std::string LabelLineContentName(const Settings& settings, int index);

// Line text of content `content`: the field's first `width` characters, filled
// with spaces to `width`.
std::string LabelLineText(const ItemRecord& record, int content, int width);

// The font size the labels print at: a size below 1 asks for the smallest, 1 point.
int LabelPrintPoints(const LabelSettings& settings);

// A character's width and a line's height of the label font, in inches, as the
// printer measures them.
struct LabelFontMeasure {
  double char_width = 0;
  double line_height = 0;
};
// The measure of a fixed-pitch font of `points` whose character is 0.6 of the size.
LabelFontMeasure NominalMeasure(double points);

// A label's barcode stands under its text lines, as high as this many lines.
inline constexpr int kBarcodeLines = 3;
// The widest a module (the narrowest bar) is printed, in inches; a narrower
// label makes it narrower.
inline constexpr double kWidestBarcodeModule = 0.02;

// The lines one label takes down the paper.
int LabelLines(const LabelExtras& extras);

// Where a label's barcode goes across: `offset` inches right of the line's
// start, `module` inches a module, quiet zones inside the label's width.
struct BarcodePlace {
  double offset = 0;
  double module = 0;
};
BarcodePlace PlaceBarcode(int modules, double label_left, double label_width);

// The layout must fit the page across and, on single sheets, one sheet's rows
// down: told before the printer is started.
Status CheckLabelLayout(const LabelSettings& settings, const LabelFontMeasure& measure, double paper_width,
                        double paper_height, const LabelExtras& extras = {});

// Checks the entries, then prints every entry's label in list order: its text
// lines and, when `extras` ask for it, the barcode of its catalog number (none
// for a record without one).
Status PrintLabels(PrintSurface& surface, const RecordList& list, Library& library, const LabelSettings& settings,
                   Progress& progress, const LabelExtras& extras = {});

}  // namespace vantrel
