// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One fuzz input: a library file with a record count that may be anything, and
// a run of main-window commands over it. Checks after every command that the
// file grew by no more than the records appended, and that the count and the
// current record stay within the file. Returns the failures found (empty when
// none). Shared by the libFuzzer target and the replay run with the unit tests.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::testing {

std::vector<std::string> RunMainCommandsFuzz(const uint8_t* data, size_t size, const std::string& dir);

}  // namespace vantrel::testing
