// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>

#include "storage/byte_order.h"
#include "storage/settings.h"

namespace vantrel {

namespace o = settings_offset;

namespace {

// Turns the settings into a fixed-size little-endian byte record and back. Encode and Decode each
// wrap the caller's buffer in a small visitor, Writer or Reader, and pass it to VisitFields, which
// calls it with each field's offset and value. Writer's fields are const references and Reader's
// are mutable ones, so one walk serves both directions. Reader also knows the input length and
// skips a field that does not fit, which leaves the value already in the object.
struct Writer {
  uint8_t* out;
  void i16(size_t at, const int16_t& v) { PutLe16(out + at, v); }
  void i32(size_t at, const int32_t& v) { PutLe32(out + at, v); }
  // True is stored as -1, the bytes FF FF; Reader takes any nonzero value as true, so a stored 1
  // comes back out as -1.
  void b(size_t at, const bool& v) { PutLe16(out + at, v ? -1 : 0); }
  void dbl(size_t at, const double& v) { PutLeDouble(out + at, v); }
  void bytes(size_t at, const char* p, size_t n) { std::memcpy(out + at, p, n); }
};

struct Reader {
  const uint8_t* in;
  size_t length;
  // A field counts only when it lies wholly inside the input: 4 bytes at offset 8 need a length of
  // 12, and with 11 the field is left untouched, never half read.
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

// Every field of the record once, with its offset: encoding and decoding walk
// the same table, so the two can never drift apart.
template <class Self, class Visitor>
void VisitFields(Self& s, Visitor& v) {
  v.i32(o::SettingsMark, s.SettingsMark);
  v.bytes(o::MasterPassword, s.MasterPassword.data(), 20);
  // Entries sit back to back, 20 bytes each, so the last (k = 10) starts 200 bytes into the table.
  for (size_t k = 0; k < 11; ++k) v.bytes(o::OldMediaTypes + 20 * k, s.OldMediaTypes[k].data(), 20);
  v.i16(o::OldMediaListMode, s.OldMediaListMode);
  v.i16(o::Reserved246, s.Reserved246);
  v.i16(o::Reserved248, s.Reserved248);
  v.bytes(o::DefaultLibrary, s.DefaultLibrary.data(), 50);
  v.i32(o::Reserved300, s.Reserved300);
  v.i32(o::Reserved304, s.Reserved304);
  v.i16(o::Reserved308, s.Reserved308);
  v.i16(o::Reserved310, s.Reserved310);
  v.b(o::ResetOnListReturn, s.ResetOnListReturn);
  v.b(o::ResetAfterSearchList, s.ResetAfterSearchList);
  v.b(o::ResetOnLibraryOpen, s.ResetOnLibraryOpen);
  v.b(o::ViewModeMayLend, s.ViewModeMayLend);
  v.b(o::PasswordAtStartup, s.PasswordAtStartup);
  v.b(o::PasswordForEdit, s.PasswordForEdit);
  for (size_t k = 0; k < 11; ++k) v.bytes(o::OldCategories + 30 * k, s.OldCategories[k].data(), 30);
  v.i16(o::OldCategoryListMode, s.OldCategoryListMode);
  v.b(o::NetworkMode, s.NetworkMode);
  v.b(o::PopupHelp, s.PopupHelp);
  v.b(o::ReuseMediaType, s.ReuseMediaType);
  v.b(o::ReuseCategory, s.ReuseCategory);
  v.b(o::ReuseLocation, s.ReuseLocation);
  v.dbl(o::SettingsVersion, s.SettingsVersion);
  v.bytes(o::CurrencySymbol, s.CurrencySymbol.data(), 1);
  v.b(o::AutoSortOnBuild, s.AutoSortOnBuild);
  v.b(o::AutoSortOnHeaderChange, s.AutoSortOnHeaderChange);
  v.bytes(o::TitleCaption, s.TitleCaption.data(), 15);
  v.bytes(o::ArtistCaption, s.ArtistCaption.data(), 15);
  v.b(o::HideRatedField, s.HideRatedField);
  v.b(o::HidePersonalRatingField, s.HidePersonalRatingField);
  for (size_t k = 0; k < LayoutTable::kCells; ++k) {
    v.i16(o::ListFieldCode + 2 * k, s.ListFieldCode.raw(k));
    v.i16(o::ListColumnWidth + 2 * k, s.ListColumnWidth.raw(k));
    v.i16(o::ListColumnGap + 2 * k, s.ListColumnGap.raw(k));
  }
}

}  // namespace

Settings::Settings() {
  MasterPassword.fill(' ');
  SetDefaultListHeaders();
}

// Clearing comes first because the loop sets just headers 1 to 7 and columns 1 to 4.
void Settings::SetDefaultListHeaders() {
  ListFieldCode.clear();
  ListColumnWidth.clear();
  ListColumnGap.clear();
  struct Cell {
    int16_t code, width, gap;
  };
  // One row per header, one cell per column; a cell of zeros is an unused column, and the last
  // used column of a row has gap 0.
  static const Cell kDefaults[7][4] = {
      {{1, 40, 1}, {3, 20, 1}, {4, 15, 1}, {10, 8, 0}}, {{1, 40, 1}, {2, 45, 0}, {0, 0, 0}, {0, 0, 0}},
      {{2, 45, 1}, {1, 40, 0}, {0, 0, 0}, {0, 0, 0}},   {{11, 30, 1}, {12, 10, 1}, {1, 42, 0}, {0, 0, 0}},
      {{5, 30, 1}, {1, 50, 0}, {0, 0, 0}, {0, 0, 0}},   {{3, 20, 1}, {1, 50, 0}, {0, 0, 0}, {0, 0, 0}},
      {{7, 20, 1}, {4, 15, 1}, {1, 50, 0}, {0, 0, 0}},
  };
  for (int h = 1; h <= 7; ++h)
    for (int c = 1; c <= 4; ++c) {
      // The tables count from 1 and the array from 0: header 4, column 2 reads kDefaults[3][1],
      // which is {12, 10, 1}.
      const Cell& cell = kDefaults[h - 1][c - 1];
      ListFieldCode.set(h, c, cell.code);
      ListColumnWidth.set(h, c, cell.width);
      ListColumnGap.set(h, c, cell.gap);
    }
}

void Settings::Encode(uint8_t* out) const {
  // `out` must have room for kSize bytes; zeroing them first gives bytes that belong to no field a
  // fixed value.
  std::memset(out, 0, kSize);
  Writer w{out};
  VisitFields(*this, w);
}

// Nothing is reset here, so fields missing from a short input get defaults only if the object
// still holds them.
void Settings::Decode(const uint8_t* in, size_t length) {
  Reader r{in, length < kSize ? length : kSize};
  VisitFields(*this, r);
}

}  // namespace vantrel
