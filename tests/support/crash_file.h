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

}  // namespace vantrel::testing
