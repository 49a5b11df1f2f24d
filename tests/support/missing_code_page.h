// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A system whose iconv cannot load the Windows-1252 code page, for as long as
// the object lives: every converter the program loads meanwhile fails to load,
// as iconv_open fails there.
#include <cerrno>

#include "common/ansi_text.h"

namespace vantrel::testing {

class MissingCodePage {
 public:
  MissingCodePage() { SetCodecLoader(&Refuse); }
  ~MissingCodePage() { SetCodecLoader(nullptr); }
  MissingCodePage(const MissingCodePage&) = delete;
  MissingCodePage& operator=(const MissingCodePage&) = delete;

 private:
  static iconv_t Refuse(const char*, const char*) {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
  }
};

}  // namespace vantrel::testing
