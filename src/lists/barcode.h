// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Code 128 barcodes for labels, encoded by libzint; what comes back is the row
// of bars in modules (the narrowest bar's width), for any device to draw.
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

namespace vantrel {

// Code 128 asks for ten modules of blank paper on each side of the bars.
inline constexpr int kBarcodeQuietModules = 10;

struct BarRun {
  int start = 0;  // in modules from the first bar
  int width = 0;
  bool operator==(const BarRun&) const = default;
};

struct Barcode {
  int modules = 0;  // the width of the bars, without the quiet zones
  std::vector<BarRun> bars;
};

// The text the label's barcode carries for a stored catalog number: the blanks
// at both ends dropped, as the Loan & Receive window drops them when it
// matches a typed number. Empty: the label gets no barcode.
std::string BarcodeText(std::string_view catalog_ansi);

// The bars of `bytes` in Code 128 (bytes above 127 through its FNC4 shift, as
// ISO 8859-1 readers take them). Refused for an empty text.
Status EncodeCode128(std::string_view bytes, Barcode& out);

}  // namespace vantrel
