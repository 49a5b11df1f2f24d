// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A stand-in for kill -9 part-way through a command: the command runs in a
// child process whose library file kills the process (SIGKILL: nothing flushed,
// nothing closed, no destructor) just before a chosen write.
#include <functional>

#include "storage/block_file.h"

namespace vantrel::testing {

// Files whose process is killed just before write number `fatal_write` (1-based)
// counted over every file the opener opens; 0 never kills.
FileOpener KillingOpener(int fatal_write);

// Runs `work` in a child process. True when the child was killed by SIGKILL,
// false when `work` returned (the child then exits normally).
bool RunUntilKilled(const std::function<void()>& work);

// A command killed at every write in turn: `prepare` sets the files up, then
// `command(fatal)` runs in a child that dies just before write `fatal` (the
// command builds its files with KillingOpener(fatal) or its like), and
// `check(fatal, killed)` looks at what is left, for fatal = 1, 2, 3 … until a
// run gets through without being killed (checked too, with killed false).
// How many runs were killed; -1 when the command was still being killed
// after kMaxKills runs (it never finishes).
inline constexpr int kMaxKills = 10000;
int KillAtEveryWrite(const std::function<void()>& prepare, const std::function<void(int fatal)>& command,
                     const std::function<void(int fatal, bool killed)>& check);

}  // namespace vantrel::testing
