/*
 * Turns a Settings value into its 1145-byte record and back, and fills in the default list
 * columns. Encode and Decode must use the same offset and size for a field, or a saved record
 * reads back wrong. Writer stores without a bounds check, so Encode needs room for the whole
 * record; Reader skips a field the input does not hold whole. LoadSettings therefore sets the
 * defaults first and decodes over them.
 */
#include <cstring>

#include "storage/byte_order.h"
#include "storage/settings.h"

namespace vantrel {

namespace o = settings_offset;

namespace {

struct Writer {
  uint8_t* out;
  void i16(size_t at, int16_t v) { PutLe16(out + at, v); }
  void i32(size_t at, int32_t v) { PutLe32(out + at, v); }
  // True becomes the bytes FF FF and false 00 00: a 16-bit integer, not one byte.
  void b(size_t at, bool v) { PutLe16(out + at, v ? -1 : 0); }
  void dbl(size_t at, double v) { PutLeDouble(out + at, v); }
  void bytes(size_t at, const char* p, size_t n) { std::memcpy(out + at, p, n); }
};

// `length` counts the bytes that may be read from `in`. A field ending past it leaves its target
// untouched, so no half-read number appears.
struct Reader {
  const uint8_t* in;
  size_t length;
  // With length 700 the 15 bytes at 679 end at 694 and are read; the 15 at 694 would end at 709
  // and are not.
  bool has(size_t at, size_t n) const { return at + n <= length; }
  void i16(size_t at, int16_t& v) const {
    if (has(at, 2)) v = GetLe16(in + at);
  }
  void i32(size_t at, int32_t& v) const {
    if (has(at, 4)) v = GetLe32(in + at);
  }
  void b(size_t at, bool& v) const {
    if (has(at, 2)) v = GetLe16(in + at) != 0;
  }
  void dbl(size_t at, double& v) const {
    if (has(at, 8)) v = GetLeDouble(in + at);
  }
  void bytes(size_t at, char* p, size_t n) const {
    if (has(at, n)) std::memcpy(p, in + at, n);
  }
};

}  // namespace

Settings::Settings() {
  // The array has no initializer in the class, so without this fill its bytes would be
  // indeterminate.
  MasterPassword.fill(' ');
  SetDefaultListHeaders();
}

void Settings::SetDefaultListHeaders() {
  // UpgradeSettings calls this on a decoded record, so the old cells have to go first: the loop
  // below sets columns 1 to 4 only.
  ListFieldCode.clear();
  ListColumnWidth.clear();
  ListColumnGap.clear();
  struct Cell {
    int16_t code, width, gap;
  };
  static const Cell kDefaults[7][4] = {
      {{1, 40, 1}, {3, 20, 1}, {4, 15, 1}, {10, 8, 0}}, {{1, 40, 1}, {2, 45, 0}, {0, 0, 0}, {0, 0, 0}},
      {{2, 45, 1}, {1, 40, 0}, {0, 0, 0}, {0, 0, 0}},   {{11, 30, 1}, {12, 10, 1}, {1, 42, 0}, {0, 0, 0}},
      {{5, 30, 1}, {1, 50, 0}, {0, 0, 0}, {0, 0, 0}},   {{3, 20, 1}, {1, 50, 0}, {0, 0, 0}, {0, 0, 0}},
      {{7, 20, 1}, {4, 15, 1}, {1, 50, 0}, {0, 0, 0}},
  };
  for (int h = 1; h <= 7; ++h)
    for (int c = 1; c <= 4; ++c) {
      // The array counts from 0, the layout from 1: header 4, column 2 takes kDefaults[3][1], code
      // 12, which lands in cell 4 + 8 * 2 = 20.
      const Cell& cell = kDefaults[h - 1][c - 1];
      ListFieldCode.set(h, c, cell.code);
      ListColumnWidth.set(h, c, cell.width);
      ListColumnGap.set(h, c, cell.gap);
    }
}

void Settings::Encode(uint8_t* out) const {
  std::memset(out, 0, kSize);
  Writer w{out};
  w.i32(o::SettingsMark, SettingsMark);
  // Stored as it stands: SettingsFileBytes protects the password in a copy before it encodes.
  w.bytes(o::MasterPassword, MasterPassword.data(), 20);
  for (size_t k = 0; k < 11; ++k) w.bytes(o::OldMediaTypes + 20 * k, OldMediaTypes[k].data(), 20);
  w.i16(o::OldMediaListMode, OldMediaListMode);
  w.i16(o::Reserved246, Reserved246);
  w.i16(o::Reserved248, Reserved248);
  w.bytes(o::DefaultLibrary, DefaultLibrary.data(), 50);
  w.i32(o::Reserved300, Reserved300);
  w.i32(o::Reserved304, Reserved304);
  w.i16(o::Reserved308, Reserved308);
  w.i16(o::Reserved310, Reserved310);
  w.b(o::ResetOnListReturn, ResetOnListReturn);
  w.b(o::ResetAfterSearchList, ResetAfterSearchList);
  w.b(o::ResetOnLibraryOpen, ResetOnLibraryOpen);
  w.b(o::ViewModeMayLend, ViewModeMayLend);
  w.b(o::PasswordAtStartup, PasswordAtStartup);
  w.b(o::PasswordForEdit, PasswordForEdit);
  for (size_t k = 0; k < 11; ++k) w.bytes(o::OldCategories + 30 * k, OldCategories[k].data(), 30);
  w.i16(o::OldCategoryListMode, OldCategoryListMode);
  w.b(o::NetworkMode, NetworkMode);
  w.b(o::PopupHelp, PopupHelp);
  w.b(o::ReuseMediaType, ReuseMediaType);
  w.b(o::ReuseCategory, ReuseCategory);
  w.b(o::ReuseLocation, ReuseLocation);
  w.dbl(o::SettingsVersion, SettingsVersion);
  // This single byte puts the 16-bit fields after it at odd offsets, so the record does not match
  // the natural alignment of a struct.
  w.bytes(o::CurrencySymbol, CurrencySymbol.data(), 1);
  w.b(o::AutoSortOnBuild, AutoSortOnBuild);
  w.b(o::AutoSortOnHeaderChange, AutoSortOnHeaderChange);
  w.bytes(o::TitleCaption, TitleCaption.data(), 15);
  w.bytes(o::ArtistCaption, ArtistCaption.data(), 15);
  w.b(o::HideRatedField, HideRatedField);
  w.b(o::HidePersonalRatingField, HidePersonalRatingField);
  for (size_t k = 0; k < LayoutTable::kCells; ++k) {
    w.i16(o::ListFieldCode + 2 * k, ListFieldCode.raw(k));
    w.i16(o::ListColumnWidth + 2 * k, ListColumnWidth.raw(k));
    w.i16(o::ListColumnGap + 2 * k, ListColumnGap.raw(k));
  }
}

void Settings::Decode(const uint8_t* in, size_t length) {
  Reader r{in, length < kSize ? length : kSize};
  r.i32(o::SettingsMark, SettingsMark);
  r.bytes(o::MasterPassword, MasterPassword.data(), 20);
  for (size_t k = 0; k < 11; ++k) r.bytes(o::OldMediaTypes + 20 * k, OldMediaTypes[k].data(), 20);
  r.i16(o::OldMediaListMode, OldMediaListMode);
  r.i16(o::Reserved246, Reserved246);
  r.i16(o::Reserved248, Reserved248);
  r.bytes(o::DefaultLibrary, DefaultLibrary.data(), 50);
  r.i32(o::Reserved300, Reserved300);
  r.i32(o::Reserved304, Reserved304);
  r.i16(o::Reserved308, Reserved308);
  r.i16(o::Reserved310, Reserved310);
  r.b(o::ResetOnListReturn, ResetOnListReturn);
  r.b(o::ResetAfterSearchList, ResetAfterSearchList);
  r.b(o::ResetOnLibraryOpen, ResetOnLibraryOpen);
  r.b(o::ViewModeMayLend, ViewModeMayLend);
  r.b(o::PasswordAtStartup, PasswordAtStartup);
  r.b(o::PasswordForEdit, PasswordForEdit);
  for (size_t k = 0; k < 11; ++k) r.bytes(o::OldCategories + 30 * k, OldCategories[k].data(), 30);
  r.i16(o::OldCategoryListMode, OldCategoryListMode);
  r.b(o::NetworkMode, NetworkMode);
  r.b(o::PopupHelp, PopupHelp);
  r.b(o::ReuseMediaType, ReuseMediaType);
  r.b(o::ReuseCategory, ReuseCategory);
  r.b(o::ReuseLocation, ReuseLocation);
  // LoadSettings compares this for equality with kSettingsVersion, and any other value starts an
  // upgrade.
  r.dbl(o::SettingsVersion, SettingsVersion);
  r.bytes(o::CurrencySymbol, CurrencySymbol.data(), 1);
  r.b(o::AutoSortOnBuild, AutoSortOnBuild);
  r.b(o::AutoSortOnHeaderChange, AutoSortOnHeaderChange);
  r.bytes(o::TitleCaption, TitleCaption.data(), 15);
  r.bytes(o::ArtistCaption, ArtistCaption.data(), 15);
  r.b(o::HideRatedField, HideRatedField);
  r.b(o::HidePersonalRatingField, HidePersonalRatingField);
  // Cells are tested one by one, so a cut table ends up mixed: at length 900 ListColumnWidth gets
  // cells 0 to 20 (the last ends at 857 + 40 + 2 = 899) and keeps its current values in the rest.
  for (size_t k = 0; k < LayoutTable::kCells; ++k) {
    r.i16(o::ListFieldCode + 2 * k, ListFieldCode.raw(k));
    r.i16(o::ListColumnWidth + 2 * k, ListColumnWidth.raw(k));
    r.i16(o::ListColumnGap + 2 * k, ListColumnGap.raw(k));
  }
}

}  // namespace vantrel
