// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/barcode.h"

#include <zint.h>

#include <cmath>
#include <memory>

#include "common/ansi_text.h"

namespace vantrel {

std::string BarcodeText(std::string_view catalog_ansi) { return std::string(Trim(catalog_ansi)); }

Status EncodeCode128(std::string_view bytes, Barcode& out) {
  out = {};
  if (bytes.empty()) return Status::Error("A barcode needs a text.");
  std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
  if (!symbol) return Status::Error("The barcode could not be made: out of memory.");
  symbol->symbology = BARCODE_CODE128;
  // The stored bytes as they are, not read as UTF-8.
  symbol->input_mode = DATA_MODE;
  symbol->whitespace_width = 0;
  symbol->show_hrt = 0;
  int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<int>(bytes.size()));
  if (rc < ZINT_ERROR) rc = ZBarcode_Buffer_Vector(symbol.get(), 0);
  if (rc >= ZINT_ERROR || !symbol->vector || symbol->width <= 0)
    return Status::Error(std::string("The barcode could not be made: ") + symbol->errtxt);
  // The vector is drawn at a scale of its own: its width over the module count.
  const double unit = static_cast<double>(symbol->vector->width) / symbol->width;
  out.modules = symbol->width;
  for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
    out.bars.push_back({static_cast<int>(std::lround(r->x / unit)), static_cast<int>(std::lround(r->width / unit))});
  return Status::Ok();
}

}  // namespace vantrel
