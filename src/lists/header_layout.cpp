// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/header_layout.h"

#include <cstdint>

#include "lists/record_list.h"
#include "storage/item_fields.h"

namespace vantrel {
namespace {

// The narrowest each field code's column may be: wide enough for its title.
// The widest is the list's own limit (ListColumnMaxWidth).
constexpr int kMinWidth[kFieldEntryCount] = {0, 15, 15, 10, 15, 10, 10, 10, 10, 10, 8, 10, 10, 12, 15, 5};
static_assert(kFieldEntryCount == kLastListFieldCode + 1);

bool ValidCode(int code) { return code >= 0 && code < kFieldEntryCount; }

}  // namespace

std::vector<std::string> HeaderLayout::FieldEntries(const Settings& settings) {
  std::vector<std::string> entries{kNotInUseEntry};
  for (int code = 1; code < kFieldEntryCount; ++code) {
    const ItemField field = *ListCodeField(code);
    if (HiddenBySettings(settings, field)) entries.push_back(kNotInUseEntry);
    // The editor names the value column its own way; the list title pads it.
    else if (field == ItemField::Value) entries.push_back("Value " + std::string(settings.CurrencySymbol.stored()));
    else entries.push_back(ListFieldTitle(settings, code));
  }
  return entries;
}

int HeaderLayout::MinWidth(int code) { return ValidCode(code) ? kMinWidth[code] : 0; }
int HeaderLayout::MaxWidth(int code) { return ListColumnMaxWidth(code); }

HeaderLayout HeaderLayout::Load(const Settings& settings, int header) {
  HeaderLayout layout;
  layout.header_ = header;
  for (int j = 0; j < kListColumns; ++j) {
    HeaderColumn& c = layout.columns_[j];
    c.code = settings.ListFieldCode.get(header, j + 1);
    c.width = settings.ListColumnWidth.get(header, j + 1);
    c.gap = settings.ListColumnGap.get(header, j + 1);
  }
  return layout;
}

void HeaderLayout::SaveTo(Settings& settings) const {
  for (int j = 0; j < kListColumns; ++j) {
    const HeaderColumn& c = columns_[j];
    settings.ListFieldCode.set(header_, j + 1, static_cast<int16_t>(c.code));
    settings.ListColumnWidth.set(header_, j + 1, static_cast<int16_t>(c.width));
    if (HasTrailingSpaces(j)) settings.ListColumnGap.set(header_, j + 1, static_cast<int16_t>(c.gap));
  }
}

std::string HeaderLayout::PanelCaption() const { return "Edit Header # " + std::to_string(header_) + " of 7"; }

void HeaderLayout::ChooseField(int j, int entry, const Settings& settings) {
  if (!ValidCode(entry)) return;
  HeaderColumn& c = columns_[j];
  c.code = FieldEntries(settings)[entry] == kNotInUseEntry ? 0 : entry;
  c.width = MinWidth(c.code);
  if (HasTrailingSpaces(j)) c.gap = c.code == 0 ? 0 : 1;
}

// The buttons stop at MIN and MAX exactly, so a stored width outside the limits
// can still move further out; it never goes below 0 or past what the settings
// file can hold.
void HeaderLayout::DecreaseWidth(int j) {
  HeaderColumn& c = columns_[j];
  if (c.code == 0 || c.width == MinWidth(c.code) || c.width <= 0) return;
  --c.width;
}

void HeaderLayout::IncreaseWidth(int j) {
  HeaderColumn& c = columns_[j];
  if (c.code == 0 || c.width == MaxWidth(c.code) || c.width >= INT16_MAX) return;
  ++c.width;
}

void HeaderLayout::DecreaseTrailing(int j) {
  HeaderColumn& c = columns_[j];
  if (!HasTrailingSpaces(j) || c.code == 0 || c.gap <= 0) return;
  --c.gap;
}

void HeaderLayout::IncreaseTrailing(int j) {
  HeaderColumn& c = columns_[j];
  if (!HasTrailingSpaces(j) || c.code == 0 || c.gap > 10) return;
  ++c.gap;
}

int HeaderLayout::TotalWidth(int j) const {
  const HeaderColumn& c = columns_[j];
  return HasTrailingSpaces(j) ? c.width + c.gap : c.width;
}

int HeaderLayout::GrandTotal() const {
  int sum = 0;
  for (int j = 0; j < kListColumns; ++j) sum += TotalWidth(j);
  return sum;
}

}  // namespace vantrel
