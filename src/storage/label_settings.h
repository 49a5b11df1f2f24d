// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ZORLABEL.CFG: the label layout kept between runs, twelve 16-bit little-endian
// integers (24 bytes) in the working folder.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/status.h"
#include "storage/safe_file.h"

namespace vantrel {

inline constexpr const char* kLabelSettingsFileName = "ZORLABEL.CFG";
inline constexpr size_t kLabelSettingsSize = 24;
inline constexpr int kLabelLineContents = 6;  // *LEAVE BLANK*, title, artist, catalog number, location, category
inline constexpr int kMaxLabelRows = 20;

struct LabelSettings {
  int16_t sheet_type = 1;  // 0 single sheets, 1 tractor feed
  int16_t columns = 0;     // 0 single, 1 double, 2 triple
  int16_t rows_index = 7;  // rows per sheet minus 1
  int16_t from_left = 5;
  int16_t from_top = 5;
  int16_t between_rows = 2;
  int16_t between_columns = 5;
  int16_t max_chars = 30;
  std::array<int16_t, 3> lines{1, 2, 3};
  int16_t font = 8;  // 0: the smallest size the printer takes
  bool operator==(const LabelSettings&) const = default;

  int labels_across() const { return columns + 1; }
  int rows_per_sheet() const { return rows_index + 1; }
  bool single_sheets() const { return sheet_type == 0; }
};

// The bounds of each value: none of them can hang or crash a print.
inline constexpr int kMaxLabelSpacing = 99;  // spaces and line feeds
inline constexpr int kMaxLabelChars = 255;
inline constexpr int kMaxLabelFont = 400;
// A file shorter than this holds no settings at all.
inline constexpr size_t kLabelSettingsTooShort = 5;

// Each value outside its bounds takes its initial value.
LabelSettings Sanitized(const LabelSettings& settings);

std::string EncodeLabelSettings(const LabelSettings& settings);
// The settings the dialog opens on: a record shorter than 24 bytes gives the
// initial values, and a font size below 1 (a stored 0 included) shows as 8.
LabelSettings DecodeLabelSettings(std::string_view bytes);

// Reads the file as the dialog opens, never creating or rewriting it; a
// missing, short or unreadable file gives the initial values. A file shorter
// than kLabelSettingsTooShort bytes is deleted.
LabelSettings OpenLabelSettings(const std::filesystem::path& path);
// Replaces the file whole, so a failed save leaves the older one.
Status SaveLabelSettings(const std::filesystem::path& path, const LabelSettings& settings,
                         FileOps& ops = SystemFileOps());

}  // namespace vantrel
