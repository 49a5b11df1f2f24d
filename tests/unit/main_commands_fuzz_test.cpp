// SPDX-License-Identifier: GPL-3.0-or-later
// The main-window commands' fuzz target replayed on a fixed set of inputs, so
// every test run covers corrupt counts, cut files and random command runs.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/main_commands_fuzz.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

TEST(MainCommandsFuzz, RandomRunsNeverGrowTheFileOrLeaveTheCount) {
  std::mt19937 random(20261222);
  std::vector<uint8_t> input;
  for (int run = 0; run < 300; ++run) {
    input.resize(16 + random() % 160);
    for (uint8_t& b : input) b = static_cast<uint8_t>(random());
    // Every third run starts from one of the counts that have done harm.
    if (run % 3 == 0) {
      const int32_t counts[] = {std::numeric_limits<int32_t>::max(), 1000000000, 0, -1, 40000};
      int32_t c = counts[run / 3 % 5];
      for (int i = 0; i < 4; ++i) input[1 + i] = static_cast<uint8_t>(static_cast<uint32_t>(c) >> (8 * i));
    }
    testing::TempDir dir;
    auto failures = testing::RunMainCommandsFuzz(input.data(), input.size(), dir.path().string());
    ASSERT_TRUE(failures.empty()) << "run " << run << ": " << failures.front();
  }
}

}  // namespace
}  // namespace vantrel
