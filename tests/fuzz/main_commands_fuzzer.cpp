// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer entry: cmake -DVANTREL_FUZZ=ON with clang, then
//   ./build-fuzz/fuzz_main_commands -max_total_time=600
#include <cstdlib>
#include <iostream>

#include "support/main_commands_fuzz.h"
#include "support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantrel::testing::TempDir dir;
  auto failures = vantrel::testing::RunMainCommandsFuzz(data, size, dir.path().string());
  if (!failures.empty()) {
    for (const auto& f : failures) std::cerr << f << "\n";
    // The abort is what makes libFuzzer report this input as a crash and save it, so the messages
    // have to be printed before it.
    std::abort();
  }
  return 0;
}
