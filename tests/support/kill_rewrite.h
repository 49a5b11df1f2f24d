// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The kill loop of a command that rewrites a library whole (staged, then
// renamed), with the check every such command must pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "storage/safe_file.h"
#include "support/crash_file.h"
#include "support/temp_dir.h"

namespace vantrel::testing {

// KillAtEveryWrite starting each time from `before` at `path`: before the
// rename the library is as it was (and one temporary that the next start
// removes), after it the whole new one, `after`. `also` adds checks of its own.
inline int KillRewriteAtEveryWrite(
    const std::string& path, const std::string& before, const std::string& after,
    const std::function<void(int fatal)>& command, const std::function<void()>& also = [] {}) {
  return KillAtEveryWrite([&] { WriteBytes(path, before); }, command,
                          [&](int fatal, bool killed) {
                            SCOPED_TRACE("killed before write " + std::to_string(fatal));
                            const std::string left = ReadBytes(path);
                            const int temporaries =
                                RemoveStaleTemporaries(std::filesystem::path(path).parent_path(), ProcessAlive);
                            if (killed && left == before) EXPECT_EQ(temporaries, 1);
                            else EXPECT_TRUE(left == after && temporaries == 0) << temporaries << " temporaries";
                            also();
                          });
}

}  // namespace vantrel::testing
