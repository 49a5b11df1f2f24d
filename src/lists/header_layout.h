// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The column header editor's working copy of one list header: eight columns of
// field code, width and trailing spaces, with the width limits of each field.
#include <array>
#include <string>
#include <vector>

#include "storage/settings.h"

namespace vantrel {

inline constexpr const char* kNotInUseEntry = "NOT IN USE";
inline constexpr int kFieldEntryCount = 16;  // field codes 0..15
inline constexpr int kMaxTrailingSpaces = 11;

struct HeaderColumn {
  int code = 0;
  int width = 0;
  int gap = 0;  // trailing spaces; column 8's is kept as stored and not edited
};

class HeaderLayout {
 public:
  // The sixteen drop-down entries; entry index = field code (Windows-1252).
  static std::vector<std::string> FieldEntries(const Settings& settings);
  static int MinWidth(int code);
  static int MaxWidth(int code);

  // Header `header` is 1..7.
  static HeaderLayout Load(const Settings& settings, int header);
  // Stores codes and widths of all eight columns and the trailing spaces of
  // columns 1 to 7 into the settings (in memory).
  void SaveTo(Settings& settings) const;

  int header() const { return header_; }
  // «Edit Header # 3 of 7»
  std::string PanelCaption() const;

  // Columns are 0..7 here.
  const HeaderColumn& column(int j) const { return columns_[j]; }
  static bool HasTrailingSpaces(int j) { return j < 7; }

  // A user's choice of drop-down entry `entry` in column j; an entry reading
  // "NOT IN USE" (a hidden rating field too) takes the column out of use.
  void ChooseField(int j, int entry, const Settings& settings);
  void DecreaseWidth(int j);
  void IncreaseWidth(int j);
  void DecreaseTrailing(int j);
  void IncreaseTrailing(int j);

  int TotalWidth(int j) const;
  int GrandTotal() const;

 private:
  int header_ = 1;
  std::array<HeaderColumn, kListColumns> columns_{};
};

}  // namespace vantrel
