// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings record of ZOR.CFG: 1145 bytes holding every preference.
#include <array>
#include <cstdint>
#include <string>

#include "common/status.h"
#include "storage/fixed_text.h"

namespace vantrel {

inline constexpr const char* kSettingsFileName = "ZOR.CFG";
inline constexpr int kListHeaders = 7;  // headers 1..7
inline constexpr int kListColumns = 8;  // columns 1..8

// A layout array declared (0..7, 0..8): element (i, j) at 2 * (i + 8 * j).
// Index 0 of both dimensions is never used.
class LayoutTable {
 public:
  static constexpr size_t kCells = 72;
  int16_t get(int header, int column) const { return cells_[Index(header, column)]; }
  void set(int header, int column, int16_t v) { cells_[Index(header, column)] = v; }
  void clear() { cells_.fill(0); }
  int16_t& raw(size_t k) { return cells_[k]; }
  int16_t raw(size_t k) const { return cells_[k]; }
  bool operator==(const LayoutTable&) const = default;

 private:
  static size_t Index(int header, int column) { return static_cast<size_t>(header + 8 * column); }
  std::array<int16_t, kCells> cells_{};
};

namespace settings_offset {
inline constexpr size_t SettingsMark = 0;
inline constexpr size_t MasterPassword = 4;
inline constexpr size_t OldMediaTypes = 24;
inline constexpr size_t OldMediaListMode = 244;
inline constexpr size_t Reserved246 = 246;
inline constexpr size_t Reserved248 = 248;
inline constexpr size_t DefaultLibrary = 250;
inline constexpr size_t Reserved300 = 300;
inline constexpr size_t Reserved304 = 304;
inline constexpr size_t Reserved308 = 308;
inline constexpr size_t Reserved310 = 310;
inline constexpr size_t ResetOnListReturn = 312;
inline constexpr size_t ResetAfterSearchList = 314;
inline constexpr size_t ResetOnLibraryOpen = 316;
inline constexpr size_t ViewModeMayLend = 318;
inline constexpr size_t PasswordAtStartup = 320;
inline constexpr size_t PasswordForEdit = 322;
inline constexpr size_t OldCategories = 324;
inline constexpr size_t OldCategoryListMode = 654;
inline constexpr size_t NetworkMode = 656;
inline constexpr size_t PopupHelp = 658;
inline constexpr size_t ReuseMediaType = 660;
inline constexpr size_t ReuseCategory = 662;
inline constexpr size_t ReuseLocation = 664;
inline constexpr size_t SettingsVersion = 666;
inline constexpr size_t CurrencySymbol = 674;
inline constexpr size_t AutoSortOnBuild = 675;
inline constexpr size_t AutoSortOnHeaderChange = 677;
inline constexpr size_t TitleCaption = 679;
inline constexpr size_t ArtistCaption = 694;
inline constexpr size_t HideRatedField = 709;
inline constexpr size_t HidePersonalRatingField = 711;
inline constexpr size_t ListFieldCode = 713;
inline constexpr size_t ListColumnWidth = 857;
inline constexpr size_t ListColumnGap = 1001;
}  // namespace settings_offset

struct Settings {
  static constexpr size_t kSize = 1145;

  int32_t SettingsMark = 1;
  std::array<char, 20> MasterPassword;  // protected form, or readable text from old versions
  std::array<FixedText<20>, 11> OldMediaTypes;
  int16_t OldMediaListMode = 0;
  int16_t Reserved246 = 0;
  int16_t Reserved248 = -1;
  FixedText<50> DefaultLibrary{"RECORDS.ZOR"};
  int32_t Reserved300 = 0;
  int32_t Reserved304 = 0;
  int16_t Reserved308 = 0;
  int16_t Reserved310 = 0;
  bool ResetOnListReturn = false;
  bool ResetAfterSearchList = true;
  bool ResetOnLibraryOpen = true;
  bool ViewModeMayLend = false;
  bool PasswordAtStartup = false;
  bool PasswordForEdit = false;
  std::array<FixedText<30>, 11> OldCategories;
  int16_t OldCategoryListMode = 0;
  bool NetworkMode = false;
  bool PopupHelp = true;
  bool ReuseMediaType = true;
  bool ReuseCategory = false;
  bool ReuseLocation = false;
  double SettingsVersion = 5.2;
  FixedText<1> CurrencySymbol{"$"};
  bool AutoSortOnBuild = false;
  bool AutoSortOnHeaderChange = false;
  FixedText<15> TitleCaption{"Title"};
  FixedText<15> ArtistCaption{"Artist(s)"};
  bool HideRatedField = false;
  bool HidePersonalRatingField = false;
  LayoutTable ListFieldCode;
  LayoutTable ListColumnWidth;
  LayoutTable ListColumnGap;

  Settings();  // the defaults, with the default list headers

  // Booleans are written as -1/0; read back as "not zero".
  void Encode(uint8_t* out) const;
  // Reads the first `length` bytes (at most kSize); fields not wholly inside
  // keep their current value.
  void Decode(const uint8_t* in, size_t length);

  // All layout cells 0, then the seven default headers.
  void SetDefaultListHeaders();

  bool operator==(const Settings&) const = default;
};

}  // namespace vantrel
