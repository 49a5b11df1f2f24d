// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small text files the program keeps beside its own (the desktop habits,
// the label choices): a first line naming the file and its version, then one
// setting a line, LF or CR LF ended.
#include <functional>
#include <string_view>

namespace vantrel {

// Calls `each` with every line after the first, its line end taken off. False,
// calling nothing, when the first line is not `first_line` (not our file, or
// another version of it).
bool ForEachLineAfter(std::string_view text, std::string_view first_line,
                      const std::function<void(std::string_view)>& each);

}  // namespace vantrel
