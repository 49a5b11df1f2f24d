// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For tests of what could hang for ever (a named pipe opened or read as a
// file): the work runs in a child process of its own process group, and the
// test waits for it only so long, so a hang fails the test instead of holding
// up the suite. Nothing waits when the work ends: the limit is only a bound.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace vantrel::testing {

// What `work` returned, or nothing when it had not ended within `limit` (the
// child and everything it started are then killed). The work runs in a copy
// of this process: what it changes in memory stays there, only its files and
// its answer come back; test assertions belong in the caller.
std::optional<std::string> RunWithin(std::chrono::milliseconds limit, const std::function<std::string()>& work);

// A bound far above what the work needs, for a loaded machine.
inline constexpr std::chrono::milliseconds kHangLimit{15000};

}  // namespace vantrel::testing
